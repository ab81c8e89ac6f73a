#pragma once
// The source generator: writes one C# source file holding one type (class or enumeration) with an
// optional namespace, imports, comments, attributes and nested types. ClassField is one member line
// with the identifier rules every generated name must pass; the preference store checks its keys
// with the same rules (VP::Pref<T>::IsValid).
//
//   ClassGenerator r("R", ClassType::Class, ClassVisibility::PUBLIC_STATIC);
//   r.classNamespace = "VantorEngine.ResourceManagement";
//   r.Generate("out/", [&](CodeWriter& w) { ClassGenerator::WriteField(fields, w); });  // out/R.cs
//
// The layout of every line is fixed (tabs, blanks and line feeds exactly as written below): other
// tools read these files. The accessor headers this project compiles are written by
// codegen/AccessorClasses.h from the same rules.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace VantorEngine::Serialization {

enum class ClassType : int { Class = 0, Enum = 1 };

enum class ClassVisibility : int {
  PUBLIC = 0,
  PRIVATE = 1,
  PROTECTED = 2,
  INTERNAL = 3,
  PUBLIC_CONST = 4,
  PRIVATE_CONST = 5,
  PROTECTED_CONST = 6,
  PUBLIC_STATIC = 7,
  PRIVATE_STATIC = 8,
  PROTECTED_STATIC = 9,
};

// "class", "enum".
std::string ToString(ClassType type);
// The member name in lower case, each underscore a blank: "public static". Values outside the
// enumeration give their number.
std::string ToString(ClassVisibility visibility);

// The text writer a generation writes through. It carries the generation's nesting depth, so two
// generations (one started while the other writes) never share it.
class CodeWriter {
 public:
  explicit CodeWriter(std::ostream& out, int indentationLevel = 0);
  ~CodeWriter();
  CodeWriter(const CodeWriter&) = delete;
  CodeWriter& operator=(const CodeWriter&) = delete;

  void Write(std::string_view text);
  // The text and a line feed.
  void WriteLine(std::string_view text = {});

  int IndentationLevel() const { return mIndentationLevel; }
  void SetIndentationLevel(int level) { mIndentationLevel = level; }

 private:
  std::ostream& mOut;
  int mIndentationLevel;
  const CodeWriter* mOuter;  // the writer that was current on this thread before this one
};

class ClassField {
 public:
  static const std::vector<std::string> Separator;
  // The 74 reserved words ("in" is listed twice).
  static const std::vector<std::string_view> BuiltInWords;

  static constexpr const char* EMPTY_FIELD_NAME_ERROR = "EMPTY_FIELD_NAME_ERROR";
  static constexpr const char* SPACE_ERROR = "SPACE_ERROR";
  static constexpr const char* UNAUTHORIZED__START_CHAR_ERROR = "UNAUTHORIZED__START_CHAR_ERROR";
  static constexpr const char* UNAUTHORIZED_CHAR_ERROR = "UNAUTHORIZED_CHAR_ERROR";
  static constexpr const char* CSHARP_RESERVED_WORD_ERROR = "CSHARP_RESERVED_WORD_ERROR";

  // The key of the first rule `name` breaks, tested in order: empty, a blank, a first character
  // that is no letter a-z/A-Z nor "_", a character that is no such letter, "_" or decimal digit
  // (any Unicode digit; the text is UTF-8), a reserved word. Absent for a valid name.
  static std::optional<std::string> FindErrorInFieldName(std::string_view name);
  static bool IsValidFieldName(std::string_view name) { return !FindErrorInFieldName(name); }
  // Not one of BuiltInWords (exact, case-sensitive).
  static bool IsValidIdentifier(std::string_view value);

  // Every character (code point) that is no letter a-z/A-Z, digit or "_" becomes "_"; a reserved
  // word then gets a leading "_": "my-key" gives "my_key", "int" gives "_int".
  static std::string FixName(std::string_view name);
  // A capitalised identifier: FixName with its first character in upper case ("bomb" gives
  // "Bomb"), or with onlyLetter only the letters, each run of letters starting in upper case
  // ("my_font2x" gives "MyFontX", "int" gives "Int"). Throws std::invalid_argument for an empty
  // name or one without a letter a-z/A-Z.
  static std::string FixName(std::string_view name, bool onlyLetter);

  // Checks `name`; on a refusal keeps the error key and changes nothing else (false).
  bool InitializeLikeEnum(std::string name, std::string commentary);
  bool InitializeLikeObject(std::string name, std::string declarationCode, std::string commentary);

  // The member's text at the given indentation (a comment block first when there is a commentary).
  std::string DeclarationFormat(std::string_view tabulation) const;

  const std::string& Name() const { return mName; }
  bool IsEnum() const { return mIsEnum; }
  bool IsValid() const { return !mError; }
  const std::optional<std::string>& ErrorMessage() const { return mError; }
  void SetCustomAttributes(std::vector<std::string> attributes) { mCustoAttributes = std::move(attributes); }
  // The name that was refused (the member keeps no name then), for messages.
  const std::string& RefusedName() const { return mRefusedName; }

 private:
  bool Check(const std::string& name);

  std::string mName;
  std::optional<std::string> mError;
  std::string mDeclarationCode;
  bool mIsEnum = false;
  std::vector<std::string> mCustoAttributes;
  std::string mCommentary;
  std::string mRefusedName;
};

class ClassGenerator {
 public:
  // Throws std::invalid_argument whose message is the error key when `name` is no valid name.
  ClassGenerator(std::string name, ClassType type, ClassVisibility visibility);

  std::string path;
  std::string ClassCommentary;
  std::string classNamespace;
  ClassVisibility classVisibility;
  ClassType classType;
  std::string className;
  std::vector<std::string> classInheritance;
  // Imported namespaces; when set (even empty) the imports and an empty line open the file.
  std::optional<std::vector<std::string>> usings;
  std::vector<std::string> customAttributes;

  // The nesting depth of the generation in progress on this thread (0 when none).
  static int IndentationLevel();

  // Writes "{path}{className}.cs" (path is a directory prefix ending with a separator). The file is
  // written whole to a temporary file that then replaces it, so on any failure (an exception from
  // OnWriteBody, a file error: both go on to the caller) the old file stays as it was.
  void Generate(const std::string& path, const std::function<void(CodeWriter&)>& OnWriteBody);
  // The same text, returned instead of written.
  std::string Text(const std::function<void(CodeWriter&)>& OnWriteBody);

  // The type's comment, attributes, opening line and an empty line.
  void WriteHeader(std::string_view tabulation, CodeWriter& writer) const;

  // A nested enumeration one level below the writer's depth. A refused field is left out and logged.
  static void WriteEnum(std::string_view name, const std::vector<ClassField>& fields, CodeWriter& writer);
  // Member lines one level below the writer's depth. A refused field is left out and logged.
  static void WriteField(const std::vector<ClassField>& fields, CodeWriter& writer);
  // A nested type one level below the writer's depth; OnWriteBody writes its members.
  static void WriteSubClass(const ClassGenerator& classGenerator, CodeWriter& writer,
                            const std::function<void()>& OnWriteBody);

  static std::string CommentaryFormat(std::string_view commentary, std::string_view tabulation);
  static std::string GetIndentation(int indent);
  // "{0} is not is not a valid field name. <color='red'>{1}</color>", {0} the refused name.
  static std::string InvalidFieldMessage(const ClassField& field);

 private:
  void WriteFile(CodeWriter& writer, const std::function<void(CodeWriter&)>& OnWriteBody);
};

}  // namespace VantorEngine::Serialization
