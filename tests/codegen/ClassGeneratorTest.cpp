// The source generator: the identifier rules, name fixing, every template as exact text (tabs,
// blanks and line feeds), whole files, and the faults of the first design (a file deleted before it
// is written, a shared nesting depth, the letters-only name losing its last letter).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "codegen/ClassGenerator.h"
#include "support/HeadlessWorld.h"

using namespace VantorEngine::Serialization;

using namespace TestSupport;

namespace {

// Tests the generator from the smallest piece up: enum texts, the checking and repair of names by
// ClassField, the text of one member or header, and finally complete generated types. Enum and
// Object build the fields that the template and file tests pass on, and ReadFile reads results in
// binary mode so that line feeds are compared exactly as written. The GeneratedFile tests add the
// headless world, whose data folder takes the output and whose log records refused members. There
// control runs from Generate or Text through the header into a body callback, which writes members
// and nested types at the current nesting level, and then to the closing braces.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Uses EXPECT_TRUE because a fatal assertion is only allowed in a function returning void. After a
// refusal the test therefore goes on with the field as it was, with the name printed.
ClassField Enum(const std::string& name, const std::string& commentary = "") {
  ClassField f;
  EXPECT_TRUE(f.InitializeLikeEnum(name, commentary)) << name;
  return f;
}

// The identifier check sees only name, while code goes into the output as it stands. The caller
// has to keep the two in step, as in "x" with "int x;".
ClassField Object(const std::string& name, const std::string& code, const std::string& commentary = "") {
  ClassField f;
  EXPECT_TRUE(f.InitializeLikeObject(name, code, commentary)) << name;
  return f;
}

// The numeric values are pinned along with the texts, so a visibility inserted in the middle of
// the enum fails here. An underscore in a member name comes out as a blank: PUBLIC_CONST, value 4,
// gives "public const".
TEST(ClassTexts, TypesAndVisibilitiesAreTheirMemberNamesInLowerCase) {
  EXPECT_EQ(ToString(ClassType::Class), "class");
  EXPECT_EQ(ToString(ClassType::Enum), "enum");
  struct Case {
    ClassVisibility visibility;
    int value;
    const char* text;
  } cases[] = {
      {ClassVisibility::PUBLIC, 0, "public"},
      {ClassVisibility::PRIVATE, 1, "private"},
      {ClassVisibility::PROTECTED, 2, "protected"},
      {ClassVisibility::INTERNAL, 3, "internal"},
      {ClassVisibility::PUBLIC_CONST, 4, "public const"},
      {ClassVisibility::PRIVATE_CONST, 5, "private const"},
      {ClassVisibility::PROTECTED_CONST, 6, "protected const"},
      {ClassVisibility::PUBLIC_STATIC, 7, "public static"},
      {ClassVisibility::PRIVATE_STATIC, 8, "private static"},
      {ClassVisibility::PROTECTED_STATIC, 9, "protected static"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(c.visibility), c.value) << c.text;
    EXPECT_EQ(ToString(c.visibility), c.text);
  }
}

TEST(ClassFieldRules, ReservedWordsAndErrorKeysAreExact) {
  // Fatal, because the lines below index the list up to 66. The word "in" stands in it twice, at
  // 33 and 66, and both count: dropping either one would make the size 73 and shift the entries
  // behind it.
  ASSERT_EQ(ClassField::BuiltInWords.size(), 74u);
  EXPECT_EQ(ClassField::BuiltInWords.front(), "public");
  EXPECT_EQ(ClassField::BuiltInWords[20], "Single");
  EXPECT_EQ(ClassField::BuiltInWords[33], "in");
  EXPECT_EQ(ClassField::BuiltInWords[44], "get;");
  EXPECT_EQ(ClassField::BuiltInWords[66], "in");
  EXPECT_EQ(ClassField::BuiltInWords.back(), "sealed");
  EXPECT_EQ(std::count(ClassField::BuiltInWords.begin(), ClassField::BuiltInWords.end(), "in"), 2);
  EXPECT_EQ(ClassField::Separator, std::vector<std::string>{" "});
  EXPECT_STREQ(ClassField::EMPTY_FIELD_NAME_ERROR, "EMPTY_FIELD_NAME_ERROR");
  EXPECT_STREQ(ClassField::SPACE_ERROR, "SPACE_ERROR");
  EXPECT_STREQ(ClassField::UNAUTHORIZED__START_CHAR_ERROR, "UNAUTHORIZED__START_CHAR_ERROR");
  EXPECT_STREQ(ClassField::UNAUTHORIZED_CHAR_ERROR, "UNAUTHORIZED_CHAR_ERROR");
  EXPECT_STREQ(ClassField::CSHARP_RESERVED_WORD_ERROR, "CSHARP_RESERVED_WORD_ERROR");
}

// The rules are tried in a fixed order: empty, blank, first character, remaining characters,
// reserved word. A name that breaks several gets the earliest error, so "2 x" reports its blank
// and not its leading digit. A nullopt means the name is accepted.
TEST(ClassFieldRules, TheFirstRuleBrokenNamesTheError) {
  struct Case {
    const char* name;
    std::optional<std::string> error;
  } cases[] = {
      {"", "EMPTY_FIELD_NAME_ERROR"},
      {"my name", "SPACE_ERROR"},
      {" x", "SPACE_ERROR"},  // the blank is found before the first character is looked at
      {"2 x", "SPACE_ERROR"},
      {"a-b c", "SPACE_ERROR"},  // and before the other characters
      {"2x", "UNAUTHORIZED__START_CHAR_ERROR"},
      {"-x", "UNAUTHORIZED__START_CHAR_ERROR"},
      {"\xC3\xA9t\xC3\xA9", "UNAUTHORIZED__START_CHAR_ERROR"},
      {"\tx", "UNAUTHORIZED__START_CHAR_ERROR"},  // a tab is no blank
      {"a-b", "UNAUTHORIZED_CHAR_ERROR"},
      {"a\tb", "UNAUTHORIZED_CHAR_ERROR"},
      {"a\nb", "UNAUTHORIZED_CHAR_ERROR"},
      {"caf\xC3\xA9", "UNAUTHORIZED_CHAR_ERROR"},
      {"get;", "UNAUTHORIZED_CHAR_ERROR"},  // a reserved word, but its ";" is found first
      {"class", "CSHARP_RESERVED_WORD_ERROR"},
      {"in", "CSHARP_RESERVED_WORD_ERROR"},
      {"List", "CSHARP_RESERVED_WORD_ERROR"},
      {"Class", std::nullopt},
      {"_2x", std::nullopt},
      {"_", std::nullopt},
      {"x\xD9\xA3", std::nullopt},  // an Arabic-Indic digit is a digit
      {"woodB_part_0", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassField::FindErrorInFieldName(c.name), c.error) << c.name;
    // The yes-or-no form has to agree with the error form for every name in the table.
    EXPECT_EQ(ClassField::IsValidFieldName(c.name), !c.error) << c.name;
  }
  // Asked directly, the word list does catch "get;"; in the table above its ";" stops the name one
  // rule earlier.
  EXPECT_FALSE(ClassField::IsValidIdentifier("class"));
  EXPECT_FALSE(ClassField::IsValidIdentifier("get;"));
  EXPECT_TRUE(ClassField::IsValidIdentifier("Class"));
  EXPECT_TRUE(ClassField::IsValidIdentifier("a b"));  // only the word list counts
}

// Characters are replaced before the word list is consulted: "get;" turns into "get_", which is no
// reserved word, so it gets no leading "_". A fixed name can still be refused afterwards, since
// "2x" and "" come back unchanged.
TEST(ClassFieldNames, FixNameReplacesEveryOtherCharacterAndGuardsReservedWords) {
  struct Case {
    const char* name;
    const char* fixed;
  } cases[] = {
      {"my-key", "my_key"},       {"int", "_int"},         {"class", "_class"}, {"Class", "Class"},
      {"a b\tc\nd", "a_b_c_d"},   {"caf\xC3\xA9", "caf_"},  // one "_" per character, not per byte
      {"x\xD9\xA3", "x\xD9\xA3"}, {"get;", "get_"},        {"2x", "2x"},        {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassField::FixName(c.name), c.fixed) << c.name;
}

// The reserved-word guard comes before the upper-casing. "int" first becomes "_int", whose first
// character has no upper-case form, so the result is not "Int". The characters after the first
// keep their case.
TEST(ClassFieldNames, TheCapitalisedFormUpperCasesTheFirstCharacter) {
  struct Case {
    const char* name;
    const char* fixed;
  } cases[] = {
      {"bomb", "Bomb"},
      {"woodB_part_0", "WoodB_part_0"},
      {"lifeEmpty", "LifeEmpty"},
      {"UI_STAR_NORMAL", "UI_STAR_NORMAL"},
      {"my-key", "My_key"},
      {"int", "_int"},
      {"2x", "2x"},
      {"a", "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassField::FixName(c.name, false), c.fixed) << c.name;
}

// Anything that is not a letter is dropped and ends a run: "my_font2x" splits into "my", "font"
// and "x". Capitals inside a run stay, as the B in "WoodBPart". Because digits vanish,
// "woodB_part_0" and "woodB_part_1" would give the same result.
TEST(ClassFieldNames, TheLettersOnlyFormStartsEachRunInUpperCase) {
  struct Case {
    const char* name;
    const char* fixed;
  } cases[] = {
      {"my_font2x", "MyFontX"},
      {"woodB_part_0", "WoodBPart"},
      {"a-b c", "ABC"},
      {"bomb", "Bomb"},
      // A reserved word is given a leading "_" first; every letter after it still counts (the
      // first design looked only at as many characters as the input had, so "int" gave "In").
      {"int", "Int"},
      {"class", "Class"},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassField::FixName(c.name, true), c.fixed) << c.name;
}

// Passing the second argument, whichever its value, selects the forms that can throw; with one
// argument an empty name is simply returned. An accented letter alone does not count as a letter
// here, in line with its replacement by "_" in the one-argument form.
TEST(ClassFieldNames, TheCapitalisedFormsNeedALetter) {
  for (bool onlyLetter : {false, true}) {
    try {
      ClassField::FixName("", onlyLetter);
      // Reached only when nothing was thrown; without this line a missing exception would let the
      // test pass.
      ADD_FAILURE() << "no error for an empty name";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "The parameter name cannot be null or empty");
    }
    for (const char* name : {"123", "_-", "\xC3\xA9"}) {
      try {
        ClassField::FixName(name, onlyLetter);
        ADD_FAILURE() << "no error for " << name;
      } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "The parameter name must contains at least one letter");
      }
    }
  }
}

TEST(ClassFieldMembers, InitialisationChecksTheNameAndKeepsTheFieldOnARefusal) {
  ClassField red;
  EXPECT_TRUE(red.IsValid());  // nothing refused yet
  ASSERT_TRUE(red.InitializeLikeEnum("Red", "the colour"));
  EXPECT_EQ(red.Name(), "Red");
  EXPECT_TRUE(red.IsEnum());
  EXPECT_EQ(red.ErrorMessage(), std::nullopt);
  EXPECT_EQ(red.DeclarationFormat(""), "///<summary> \n///the colour\n///</summary>\nRed,");

  // A field that is already filled gets a bad name together with the other kind, so that a partial
  // overwrite would show in the name, the kind or the text checked below.
  EXPECT_FALSE(red.InitializeLikeObject("2x", "int 2x;", ""));
  EXPECT_FALSE(red.IsValid());
  EXPECT_EQ(red.ErrorMessage(), "UNAUTHORIZED__START_CHAR_ERROR");
  EXPECT_EQ(red.RefusedName(), "2x");
  // Nothing else changed.
  EXPECT_EQ(red.Name(), "Red");
  EXPECT_TRUE(red.IsEnum());
  EXPECT_EQ(red.DeclarationFormat(""), "///<summary> \n///the colour\n///</summary>\nRed,");

  ClassField size;
  ASSERT_TRUE(size.InitializeLikeObject("Size", "public int Size;", ""));
  EXPECT_EQ(size.Name(), "Size");
  EXPECT_FALSE(size.IsEnum());
  // Empty commentary writes no summary block at all. An object member then opens with a line feed
  // and has one blank between the tabulation and its code.
  EXPECT_EQ(size.DeclarationFormat("\t"), "\n\t public int Size;");
}

// Commentary is split at line feeds only, and each piece gets the tabulation and slashes in front.
// Blanks and tabs within a line survive, and a trailing line feed gives one more empty comment
// line. The block itself ends without a line feed, so whatever follows it supplies its own.
TEST(ClassTemplates, CommentBlocksAndIndentation) {
  struct Case {
    const char* commentary;
    const char* tabulation;
    const char* text;
  } cases[] = {
      {"Hello", "\t", "\t///<summary> \n\t///Hello\n\t///</summary>"},
      {"a\nb", "\t\t", "\t\t///<summary> \n\t\t///a\n\t\t///b\n\t\t///</summary>"},
      {"two  blanks\tand a tab", "", "///<summary> \n///two  blanks\tand a tab\n///</summary>"},
      {"ends\n", "\t", "\t///<summary> \n\t///ends\n\t///\n\t///</summary>"},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassGenerator::CommentaryFormat(c.commentary, c.tabulation), c.text);
  EXPECT_EQ(ClassGenerator::GetIndentation(0), "");
  EXPECT_EQ(ClassGenerator::GetIndentation(1), "\t");
  EXPECT_EQ(ClassGenerator::GetIndentation(3), "\t\t\t");
}

// Commentary changes the layout around a member as well as adding a block. Without it a blank
// stands between the tabulation and the member; with it that blank is gone. An object member with
// commentary also has the tabulation repeated at the end of the block's last line, before the line
// feed.
TEST(ClassTemplates, MemberTexts) {
  ClassField plainEnum = Enum("Red");
  ClassField commentedEnum = Enum("Red", "warm");
  ClassField plain = Object("x", "int x;");
  ClassField attributed = Object("x", "int x;");
  // Attributes are given bare and the template adds the square brackets: "B(1)" is written as
  // [B(1)].
  attributed.SetCustomAttributes({"A", "B(1)"});
  ClassField commented = Object("x", "int x;", "c");
  ClassField both = Object("x", "int x;", "c");
  both.SetCustomAttributes({"A"});
  struct Case {
    const ClassField* field;
    const char* tabulation;
    const char* text;
  } cases[] = {
      {&plainEnum, "\t\t", "\t\t Red,"},
      {&plainEnum, "", " Red,"},
      {&commentedEnum, "\t", "\t///<summary> \n\t///warm\n\t///</summary>\n\tRed,"},
      {&plain, "\t", "\n\t int x;"},
      {&attributed, "\t", "\n\t[A]\n\t[B(1)]\n\t int x;"},
      // The comment block, the tabulation, the attributes (each on a new line), then the member.
      {&commented, "\t", "\t///<summary> \n\t///c\n\t///</summary>\t\n\tint x;"},
      {&both, "\t", "\t///<summary> \n\t///c\n\t///</summary>\t\n\t[A]\n\tint x;"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.field->DeclarationFormat(c.tabulation), c.text);
}

// The header ends with an empty line after the brace. With no base types two blanks stand before
// the brace; with "Base" and "IOne" the part between becomes " : Base,IOne", joined by a comma
// without a blank.
TEST(ClassTemplates, TypeHeaders) {
  ClassGenerator plain("R", ClassType::Class, ClassVisibility::PUBLIC_STATIC);
  ClassGenerator full("Colours", ClassType::Enum, ClassVisibility::INTERNAL);
  full.ClassCommentary = "The colours.";
  full.customAttributes = {"Flags", "Obsolete"};
  full.classInheritance = {"Base", "IOne"};
  struct Case {
    const ClassGenerator* generator;
    const char* tabulation;
    const char* text;
  } cases[] = {
      {&plain, "\t", "\tpublic static class R  {\n\n"},
      {&plain, "", "public static class R  {\n\n"},
      {&full, "\t",
       "\t///<summary> \n\t///The colours.\n\t///</summary>\n"
       "\n\t[Flags]\n\t[Obsolete]\n"
       "\tinternal enum Colours : Base,IOne {\n\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    CodeWriter w(out);
    c.generator->WriteHeader(c.tabulation, w);
    EXPECT_EQ(out.str(), c.text);
  }
}

// The exception message is the bare error key, the same text that FindErrorInFieldName returns for
// a field name.
TEST(ClassGeneratorNames, TheConstructorRefusesAnInvalidName) {
  struct Case {
    const char* name;
    const char* error;
  } cases[] = {{"", "EMPTY_FIELD_NAME_ERROR"},
               {"my class", "SPACE_ERROR"},
               {"2R", "UNAUTHORIZED__START_CHAR_ERROR"},
               {"R-2", "UNAUTHORIZED_CHAR_ERROR"},
               {"class", "CSHARP_RESERVED_WORD_ERROR"}};
  for (const Case& c : cases) {
    try {
      ClassGenerator g(c.name, ClassType::Class, ClassVisibility::PUBLIC);
      ADD_FAILURE() << "accepted " << c.name;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
  // A digit is refused only in first place: "2R" threw above, while "R2" is accepted.
  ClassGenerator g("R2", ClassType::Enum, ClassVisibility::PRIVATE);
  EXPECT_EQ(g.className, "R2");
  EXPECT_EQ(g.classType, ClassType::Enum);
  EXPECT_EQ(g.classVisibility, ClassVisibility::PRIVATE);
}

class GeneratedFile : public HeadlessWorldTest {
 protected:
  // Ends in a slash because file names are appended to it directly, as in Dir() + "R.cs".
  std::string Dir() const { return mData.Path() + "/out/"; }
  void SetUp() override {
    HeadlessWorldTest::SetUp();
    // Generate does not create a folder and throws when it is absent, so the output folder has to
    // exist before a test body runs.
    std::filesystem::create_directories(Dir());
  }
};

// A null body is allowed and leaves the type empty. The namespace pushes the type one tab to the
// right; the type's closing brace has a blank after its tab, the namespace's has neither.
TEST_F(GeneratedFile, ANamespacedStaticClassOpensWithTheNamespaceAndItsHeader) {
  ClassGenerator r("R", ClassType::Class, ClassVisibility::PUBLIC_STATIC);
  r.classNamespace = "VantorEngine.ResourceManagement";
  r.Generate(Dir(), nullptr);
  EXPECT_EQ(ReadFile(Dir() + "R.cs"),
            "namespace VantorEngine.ResourceManagement {\n"
            "\tpublic static class R  {\n"
            "\n"
            "\t }\n"
            "}\n");
}

TEST_F(GeneratedFile, AWholeFileWithImportsNestedTypesAndMembers) {
  ClassGenerator g("Palette", ClassType::Class, ClassVisibility::PUBLIC);
  g.usings = std::vector<std::string>{"System", "UnityEngine"};
  g.classNamespace = "Art";
  g.ClassCommentary = "Colours\nby name";
  g.Generate(Dir(), [&](CodeWriter& w) {
    // Inside a namespace the level is 1, the depth of the type itself. Members stand one tab
    // deeper, which is why Count is expected behind two tabs.
    EXPECT_EQ(ClassGenerator::IndentationLevel(), 1);
    // WriteEnum has a header form of its own: a blank after the tabs and a single blank before the
    // brace, where WriteHeader gives "Names  {" with two. Its members are indented one tab more
    // than the enum.
    ClassGenerator::WriteEnum("Hue", {Enum("Red"), Enum("Green", "grass")}, w);
    ClassGenerator::WriteField({Object("Count", "public const int Count = 2;")}, w);
    ClassGenerator inner("Names", ClassType::Class, ClassVisibility::PUBLIC_STATIC);
    // The level is raised to 2 only while this callback runs, so the nested Red stands behind
    // three tabs. It must be back at 1 afterwards, or the following members would drift to the
    // right.
    ClassGenerator::WriteSubClass(inner, w, [&] {
      EXPECT_EQ(ClassGenerator::IndentationLevel(), 2);
      ClassGenerator::WriteField({Object("Red", "public const string Red = \"Red\";")}, w);
    });
    EXPECT_EQ(ClassGenerator::IndentationLevel(), 1);
  });
  // The level is read through a static call, without a generator, and has to be 0 again once
  // nothing is being written.
  EXPECT_EQ(ClassGenerator::IndentationLevel(), 0);
  EXPECT_EQ(ReadFile(Dir() + "Palette.cs"),
            "using System;\n"
            "using UnityEngine;\n"
            "\n"
            "namespace Art {\n"
            "\t///<summary> \n"
            "\t///Colours\n"
            "\t///by name\n"
            "\t///</summary>\n"
            "\tpublic class Palette  {\n"
            "\n"
            "\t\t public enum Hue {\n"
            "\t\t\t Red,\n"
            "\t\t\t///<summary> \n"
            "\t\t\t///grass\n"
            "\t\t\t///</summary>\n"
            "\t\t\tGreen,\n"
            "\t\t }\n"
            "\n"
            "\t\t public const int Count = 2;\n"
            "\t\tpublic static class Names  {\n"
            "\n"
            "\n"
            "\t\t\t public const string Red = \"Red\";\n"
            "\n"
            "\t\t }\n"
            "\t }\n"
            "}\n");
}

TEST_F(GeneratedFile, WithoutANamespaceTheTypeStartsTheFileAndImportsSetButEmptyLeaveOneLine) {
  ClassGenerator g("Keys", ClassType::Enum, ClassVisibility::PUBLIC);
  g.Generate(Dir(), [&](CodeWriter& w) { ClassGenerator::WriteField({Enum("A")}, w); });
  EXPECT_EQ(ReadFile(Dir() + "Keys.cs"), "public enum Keys  {\n\n\t A,\n }\n");
  // The imports now hold a list without entries: no using line comes out, but the line feed that
  // closes the import block is still written.
  g.usings = std::vector<std::string>{};
  EXPECT_EQ(g.Text(nullptr), "\npublic enum Keys  {\n\n }\n");
}

TEST_F(GeneratedFile, ARefusedMemberIsLeftOutAndLogged) {
  ClassField bad;
  // Initialised by hand, because the Enum helper would report the refusal as a test failure.
  EXPECT_FALSE(bad.InitializeLikeEnum("2x", ""));
  ClassGenerator g("Keys", ClassType::Enum, ClassVisibility::PUBLIC);
  std::string text = g.Text([&](CodeWriter& w) {
    // The members on both sides of a refused one are still written, and an enum left without
    // members keeps its header and closing brace.
    ClassGenerator::WriteField({Enum("A"), bad, Enum("B")}, w);
    ClassGenerator::WriteEnum("Inner", {bad}, w);
  });
  EXPECT_EQ(text, "public enum Keys  {\n\n\t A,\n\t B,\n\t public enum Inner {\n\t }\n }\n");
  // The bad field is handed to two writers, and each of them logs it once.
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 2);
  EXPECT_TRUE(
      mLog.Contains(Host::LogLevel::Error,
                    "2x is not is not a valid field name. <color='red'>UNAUTHORIZED__START_CHAR_ERROR</color>"));
}

// The first design deleted the old file and then wrote the new one: a failure half way left it
// missing or half written.
TEST_F(GeneratedFile, AFailureLeavesTheOldFileWhole) {
  std::string file = Dir() + "R.cs";
  { std::ofstream(file) << "old text"; }
  ClassGenerator g("R", ClassType::Class, ClassVisibility::PUBLIC_STATIC);
  EXPECT_THROW(g.Generate(Dir(),
                          [](CodeWriter& w) {
                            // Some text is written before the throw, so a generator working
                            // straight into the target file would leave "half" in it.
                            w.WriteLine("half");
                            throw std::runtime_error("body failed");
                          }),
               std::runtime_error);
  EXPECT_EQ(ReadFile(file), "old text");
  // Nothing else was left beside it.
  int files = 0;
  // Each regular file adds 1; a temporary file left behind would make the total 2.
  for (const auto& entry : std::filesystem::directory_iterator(Dir())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);

  // A file error goes to the caller.
  EXPECT_THROW(g.Generate(Dir() + "missing/", nullptr), std::runtime_error);
  // The same generator works again after two failures, with no indentation or half-written text
  // carried over.
  g.Generate(Dir(), nullptr);
  EXPECT_EQ(ReadFile(file), "public static class R  {\n\n }\n");
}

// The first design kept one nesting depth for every generator, reset by each constructor: a
// generator made while another one writes threw the first one's indentation off.
TEST_F(GeneratedFile, AGeneratorMadeWhileAnotherWritesChangesNothingInIt) {
  // Runs one body with and without a second generator between two members, so that the results can
  // be compared whole. The outer type has a namespace and the inner one has none, so their depths
  // differ: a shared depth would show in the tabs before X or before "int B;".
  auto write = [&](bool makeAnother) {
    ClassGenerator g("Outer", ClassType::Class, ClassVisibility::PUBLIC);
    g.classNamespace = "N";
    return g.Text([&](CodeWriter& w) {
      ClassGenerator::WriteField({Object("A", "int A;")}, w);
      if (makeAnother) {
        ClassGenerator other("Other", ClassType::Enum, ClassVisibility::PUBLIC);
        EXPECT_EQ(other.Text([&](CodeWriter& ow) { ClassGenerator::WriteField({Enum("X")}, ow); }),
                  "public enum Other  {\n\n\t X,\n }\n");
      }
      ClassGenerator::WriteField({Object("B", "int B;")}, w);
    });
  };
  std::string alone = write(false);
  // Pinning the undisturbed text as well keeps two equally wrong results from passing the
  // comparison below.
  EXPECT_EQ(alone, "namespace N {\n\tpublic class Outer  {\n\n\n\t\t int A;\n\n\t\t int B;\n\t }\n}\n");
  EXPECT_EQ(write(true), alone);
}

}  // namespace
