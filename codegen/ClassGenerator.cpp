/*
 * Lays out the C# source of one class: using lines, namespace, summary, attributes, header and a
 * body supplied by the caller. Generate gets the text from Text, which runs WriteFile on a
 * CodeWriter, and the body callback calls WriteField, WriteEnum or WriteSubClass with that writer.
 * The writer's indentation level is the state they share: it is the level of the enclosing class,
 * and members go at least one tab deeper. ClassField holds the naming rules, which class names
 * must meet too.
 */
#include "codegen/ClassGenerator.h"

#include <sstream>
#include <stdexcept>

#include "engine/collections/Extensions.h"
#include "engine/core/Debugger.h"
#include "host/system/Files.h"

namespace VantorEngine::Serialization {

namespace {

bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Decimal digits of the Basic Multilingual Plane (each set is ten code points from its zero). The
// rules were made for UTF-16 text, where a digit beyond that plane is two units and no digit.
bool IsDecimalDigit(char32_t c) {
  static constexpr char32_t zeros[] = {
      0x0030, 0x0660, 0x06F0, 0x07C0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6, 0x0C66, 0x0CE6, 0x0D66,
      0x0DE6, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x1090, 0x17E0, 0x1810, 0x1946, 0x19D0, 0x1A80, 0x1A90, 0x1B50,
      0x1BB0, 0x1C40, 0x1C50, 0xA620, 0xA8D0, 0xA900, 0xA9D0, 0xA9F0, 0xAA50, 0xABF0, 0xFF10,
  };
  for (char32_t z : zeros) {
    if (c >= z && c < z + 10) return true;
  }
  return false;
}

// The next code point of UTF-8 text; an invalid byte reads as itself (and is no letter or digit).
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  auto c = static_cast<unsigned char>(s[i]);
  // The lead byte tells how many bytes follow, and the mask below strips its length bits. 0xD9
  // 0xA3 has one extra byte: 0x19 shifted by six plus 0x23 is 0x0663, a decimal digit.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  // A sequence cut off by the end of the text is read as a single byte, so the loop does not run
  // past the end.
  if (i + static_cast<std::size_t>(extra) >= s.size()) extra = 0;
  char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k)
    cp = cp << 6 | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
  // Moves on by at least one byte, which is what ends the loops of the callers.
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// "{0}\n{1}[{2}]" for each attribute in order, starting from the empty text.
std::string AttributeText(const std::vector<std::string>& attributes, std::string_view tabulation) {
  std::string a;
  // Each attribute brings its own line break in front, so no attributes give an empty text that
  // callers can append or test.
  for (const std::string& attribute : attributes) a += "\n" + std::string(tabulation) + "[" + attribute + "]";
  return a;
}

// The writer innermost on this thread, so IndentationLevel() reads the generation in progress.
thread_local const CodeWriter* tCurrentWriter = nullptr;

}  // namespace

std::string ToString(ClassType type) {
  switch (type) {
    case ClassType::Class: return "class";
    case ClassType::Enum: return "enum";
  }
  // Reached when the value is none of the enumerators; its number is written instead.
  return std::to_string(static_cast<int>(type));
}

std::string ToString(ClassVisibility visibility) {
  switch (visibility) {
    case ClassVisibility::PUBLIC: return "public";
    case ClassVisibility::PRIVATE: return "private";
    case ClassVisibility::PROTECTED: return "protected";
    case ClassVisibility::INTERNAL: return "internal";
    case ClassVisibility::PUBLIC_CONST: return "public const";
    case ClassVisibility::PRIVATE_CONST: return "private const";
    case ClassVisibility::PROTECTED_CONST: return "protected const";
    case ClassVisibility::PUBLIC_STATIC: return "public static";
    case ClassVisibility::PRIVATE_STATIC: return "private static";
    case ClassVisibility::PROTECTED_STATIC: return "protected static";
  }
  return std::to_string(static_cast<int>(visibility));
}

// --- CodeWriter ---

CodeWriter::CodeWriter(std::ostream& out, int indentationLevel)
    : mOut(out), mIndentationLevel(indentationLevel), mOuter(tCurrentWriter) {
  // Writers form a stack through mOuter. They must be destroyed in reverse order and on the thread
  // that made them, or IndentationLevel() would read the wrong writer.
  tCurrentWriter = this;
}

CodeWriter::~CodeWriter() { tCurrentWriter = mOuter; }

void CodeWriter::Write(std::string_view text) { mOut << text; }

void CodeWriter::WriteLine(std::string_view text) { mOut << text << '\n'; }

// --- ClassField ---

const std::vector<std::string> ClassField::Separator = {" "};

const std::vector<std::string_view> ClassField::BuiltInWords = {
    "public",    "protected", "private",   "internal", "virtual",   "this",         "const",
    "readonly",  "lock",      "abstract",  "void",     "new",       "static",       "class",
    "enum",      "struct",    "interface", "var",      "int",       "float",        "Single",
    "Single64",  "Single32",  "bool",      "string",   "Exception", "Serializable", "SerializeField",
    "byte",      "double",    "short",     "long",     "out",       "in",           "ref",
    "try",       "catch",     "final",     "finally",  "goto",      "List",         "using",
    "namespace", "params",    "get;",      "set;",     "typeof",    "for",          "foreach",
    "if",        "else",      "switch",    "case",     "return",    "break",        "continue",
    "while",     "do",        "throw",     "base",     "where",     "from",         "select",
    "as",        "nameof",    "is",        "in",       "delegate",  "event",        "null",
    "true",      "false",     "object",    "sealed",
};

std::optional<std::string> ClassField::FindErrorInFieldName(std::string_view name) {
  // Has to come first, since the test of the starting character reads name[0].
  if (name.empty()) return EMPTY_FIELD_NAME_ERROR;
  if (name.find(' ') != std::string_view::npos) return SPACE_ERROR;
  if (!Extensions::IsInAlphabet(name[0]) && name[0] != '_') return UNAUTHORIZED__START_CHAR_ERROR;
  for (std::size_t i = 0; i < name.size();) {
    char32_t c = NextCodePoint(name, i);
    if (!IsAsciiLetter(c) && c != '_' && !IsDecimalDigit(c)) return UNAUTHORIZED_CHAR_ERROR;
  }
  // The comparison is exact and case-sensitive: "int" is refused, "Int" is accepted.
  if (!IsValidIdentifier(name)) return CSHARP_RESERVED_WORD_ERROR;
  return std::nullopt;
}

bool ClassField::IsValidIdentifier(std::string_view value) {
  for (std::string_view w : BuiltInWords) {
    if (w == value) return false;
  }
  return true;
}

std::string ClassField::FixName(std::string_view name) {
  std::string fixed;
  fixed.reserve(name.size());
  // Goes by code point, so a two-byte "é" becomes one underscore and not two. A leading digit and
  // an empty name pass through unchanged, which leaves them to FindErrorInFieldName.
  for (std::size_t i = 0; i < name.size();) {
    std::size_t start = i;
    char32_t c = NextCodePoint(name, i);
    if (IsAsciiLetter(c) || c == '_' || IsDecimalDigit(c)) fixed.append(name.substr(start, i - start));
    else fixed += '_';
  }
  // Checked after the replacement, on the text that will be written: "class" becomes "_class".
  if (!IsValidIdentifier(fixed)) fixed.insert(fixed.begin(), '_');
  return fixed;
}

std::string ClassField::FixName(std::string_view name, bool onlyLetter) {
  if (name.empty()) throw std::invalid_argument("The parameter name cannot be null or empty");
  bool hasLetter = false;
  // Looks at the original name, because the underscores put in by the fixing are no letters either
  // way. "12-3" throws.
  for (char c : name) hasLetter = hasLetter || IsAsciiLetter(static_cast<unsigned char>(c));
  if (!hasLetter) throw std::invalid_argument("The parameter name must contains at least one letter");
  std::string fixed = FixName(name);
  if (!onlyLetter) {
    std::string first(1, fixed[0]);
    // The first occurrence of the first character is the first character itself, so just that one
    // changes: "woodA" becomes "WoodA". An underscore has no capital, so "_int" stays.
    return Extensions::ReplaceFirst(fixed, first, std::string(1, Upper(fixed[0])));
  }
  // Every character of the fixed name counts, the "_" a reserved word was given included, so "int"
  // keeps its last letter ("Int").
  std::string letters;
  // True at the start and after each character that is no letter, so each run of letters begins
  // with a capital: "max_hp2up" becomes "MaxHpUp".
  bool runStart = true;
  for (char c : fixed) {
    if (IsAsciiLetter(static_cast<unsigned char>(c))) {
      letters += runStart ? Upper(c) : c;
      runStart = false;
    } else {
      runStart = true;
    }
  }
  return letters;
}

bool ClassField::Check(const std::string& name) {
  mError = FindErrorInFieldName(name);
  // The initialisers return before setting mName when the check fails, so the refused name is kept
  // separately for InvalidFieldMessage.
  if (mError) mRefusedName = name;
  return !mError;
}

bool ClassField::InitializeLikeEnum(std::string name, std::string commentary) {
  if (!Check(name)) return false;
  // Copied here and moved on the next line; the other order would leave mName without the text.
  mName = name;
  mDeclarationCode = std::move(name);
  mCommentary = std::move(commentary);
  mIsEnum = true;
  return true;
}

bool ClassField::InitializeLikeObject(std::string name, std::string declarationCode, std::string commentary) {
  if (!Check(name)) return false;
  mName = std::move(name);
  mDeclarationCode = std::move(declarationCode);
  mCommentary = std::move(commentary);
  mIsEnum = false;
  return true;
}

std::string ClassField::DeclarationFormat(std::string_view tabulation) const {
  std::string tab(tabulation);
  std::string comment = mCommentary.empty() ? std::string() : ClassGenerator::CommentaryFormat(mCommentary, tabulation);
  if (mIsEnum) {
    if (comment.empty()) return tab + " " + mDeclarationCode + ",";
    return comment + "\n" + tab + mDeclarationCode + ",";
  }
  std::string a = AttributeText(mCustoAttributes, tabulation);
  // Begins with a line break even without attributes, so members without commentary are set apart
  // by a blank line. With a tab as tabulation, the code "int x;" gives a break, the tab, a space
  // and "int x;".
  if (comment.empty()) return a + "\n" + tab + " " + mDeclarationCode;
  return comment + tab + a + "\n" + tab + mDeclarationCode;
}

// --- ClassGenerator ---

ClassGenerator::ClassGenerator(std::string name, ClassType type, ClassVisibility visibility)
    : classVisibility(visibility), classType(type) {
  // Throwing here means no generator can be constructed with a class name that breaks the field
  // rules, reserved words included.
  if (std::optional<std::string> error = ClassField::FindErrorInFieldName(name)) throw std::invalid_argument(*error);
  className = std::move(name);
}

// Outside a generation there is no writer on the thread, and the level is 0.
int ClassGenerator::IndentationLevel() { return tCurrentWriter ? tCurrentWriter->IndentationLevel() : 0; }

std::string ClassGenerator::GetIndentation(int indent) { return std::string(indent > 0 ? indent : 0, '\t'); }

std::string ClassGenerator::CommentaryFormat(std::string_view commentary, std::string_view tabulation) {
  std::string tab(tabulation);
  std::string body;
  for (char c : commentary) {
    // Each further line needs its own "///", or it would land in the source as code. The result
    // has no final line break, which the caller adds.
    if (c == '\n') body += "\n" + tab + "///";
    else body += c;
  }
  return tab + "///<summary> \n" + tab + "///" + body + "\n" + tab + "///</summary>";
}

std::string ClassGenerator::InvalidFieldMessage(const ClassField& field) {
  return field.RefusedName() + " is not is not a valid field name. <color='red'>" + field.ErrorMessage().value_or("") +
         "</color>";
}

void ClassGenerator::WriteHeader(std::string_view tabulation, CodeWriter& writer) const {
  std::string tab(tabulation);
  if (!ClassCommentary.empty()) writer.WriteLine(CommentaryFormat(ClassCommentary, tabulation));
  std::string a = AttributeText(customAttributes, tabulation);
  if (!a.empty()) writer.WriteLine(a);
  std::string inheritance;
  if (!classInheritance.empty()) {
    inheritance = ": ";
    for (std::size_t i = 0; i < classInheritance.size(); ++i) inheritance += (i ? "," : "") + classInheritance[i];
  }
  writer.WriteLine(tab + ToString(classVisibility) + " " + ToString(classType) + " " + className + " " + inheritance +
                   " {");
  writer.WriteLine();
}

void ClassGenerator::WriteFile(CodeWriter& writer, const std::function<void(CodeWriter&)>& OnWriteBody) {
  // Tells an unset list from an empty one: the latter writes no using line but still the blank
  // line.
  if (usings) {
    for (const std::string& u : *usings) writer.WriteLine("using " + u + ";");
    writer.WriteLine();
  }
  if (!classNamespace.empty()) {
    writer.WriteLine("namespace " + classNamespace + " {");
    // Must be set before the tabulation is computed. With a namespace the class stands at one tab,
    // its fields at two and the fields of a nested class at three; without one, each is a tab
    // less.
    writer.SetIndentationLevel(1);
  }
  std::string tabulation = GetIndentation(writer.IndentationLevel());
  WriteHeader(tabulation, writer);
  if (OnWriteBody) OnWriteBody(writer);
  writer.WriteLine(tabulation + " }");
  if (!classNamespace.empty()) writer.WriteLine("}");
}

std::string ClassGenerator::Text(const std::function<void(CodeWriter&)>& OnWriteBody) {
  std::ostringstream out;
  // Declared after the stream it writes to, so it is destroyed first.
  CodeWriter writer(out);
  WriteFile(writer, OnWriteBody);
  return out.str();
}

void ClassGenerator::Generate(const std::string& path, const std::function<void(CodeWriter&)>& OnWriteBody) {
  this->path = path;
  std::string file = path + className + ".cs";
  // The complete text is built before the file is touched, so a body callback that throws leaves
  // an existing file as it was.
  std::string text = Text(OnWriteBody);
  std::string error;
  if (!Host::Files::WriteAtomic(file, text, &error)) throw std::runtime_error(error);
}

void ClassGenerator::WriteEnum(std::string_view name, const std::vector<ClassField>& fields, CodeWriter& writer) {
  int level = writer.IndentationLevel();
  // Indents from the level it read and does not change the writer: the enum one tab in, its
  // entries two.
  writer.WriteLine(GetIndentation(level + 1) + " public enum " + std::string(name) + " {");
  for (const ClassField& field : fields) {
    if (field.IsValid()) writer.WriteLine(field.DeclarationFormat(GetIndentation(level + 2)));
    else Debugger::LogError(InvalidFieldMessage(field));
  }
  writer.WriteLine(GetIndentation(level + 1) + " }");
}

void ClassGenerator::WriteField(const std::vector<ClassField>& fields, CodeWriter& writer) {
  std::string tabulation = GetIndentation(writer.IndentationLevel() + 1);
  for (const ClassField& field : fields) {
    // An invalid field is logged and skipped, and the remaining fields are still written.
    if (field.IsValid()) writer.WriteLine(field.DeclarationFormat(tabulation));
    else Debugger::LogError(InvalidFieldMessage(field));
  }
}

void ClassGenerator::WriteSubClass(const ClassGenerator& classGenerator, CodeWriter& writer,
                                   const std::function<void()>& OnWriteBody) {
  int level = writer.IndentationLevel();
  // Takes just the header from the nested generator; its usings and namespace are not written.
  classGenerator.WriteHeader(GetIndentation(level + 1), writer);
  writer.SetIndentationLevel(level + 1);
  if (OnWriteBody) OnWriteBody();
  // Back to the outer level, so that what the caller writes next lines up with this class and not
  // with its members.
  writer.SetIndentationLevel(level);
  writer.WriteLine();
  writer.WriteLine(GetIndentation(level + 1) + " }");
}

}  // namespace VantorEngine::Serialization
