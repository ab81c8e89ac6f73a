// The accessor classes' members read from the data files, their checks (names that fix to one
// identifier, names C++ reserves, damaged files), the string literals and the texts written.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "codegen/AccessorClasses.h"
#include "support/HeadlessWorld.h"

using namespace VantorEngine::Serialization;

namespace {

// A well-formed layers file with no entries, so that a case about the registry passes or fails on
// the registry alone.
constexpr const char* kNoLayers = "<LayersAndTags/>";

AccessorClass Resources(const std::string& entries, const std::string& layersAndTags = kNoLayers) {
  return ResourceAccessors("<TeskResource useReleaseDatabase=\"false\">\n" + entries + "</TeskResource>\n",
                           "TeskResource.xml", layersAndTags, "LayersAndTags.xml");
}

// Returns a reference into the class passed in, so the caller must keep that class in a variable
// while it uses the section. A missing section throws, which fails the running test with the
// section's name.
const AccessorSection& Section(const AccessorClass& a, const std::string& name) {
  for (const AccessorSection& s : a.sections)
    if (s.name == name) return s;
  throw std::logic_error("no section " + name);
}

// Whether some fault names every one of the texts.
bool HasFault(const std::vector<std::string>& faults, const std::vector<std::string>& texts) {
  // The texts must all be found in the same fault; texts spread over two faults do not count. With
  // no faults the answer is false, and an empty list of texts is matched by the first fault there
  // is.
  for (const std::string& f : faults) {
    bool all = true;
    for (const std::string& t : texts) all = all && f.find(t) != std::string::npos;
    if (all) return true;
  }
  return false;
}

// Joins the faults one per line for assertion messages, so that a wrong count also shows what was
// really reported.
std::string Faults(const std::vector<std::string>& faults) {
  std::string out;
  for (const std::string& f : faults) out += f + "\n";
  return out;
}

TEST(ResourceAccessorClass, OneSectionPerKindThenLayersAndTags) {
  AccessorClass r = Resources(
      "  <ObjectTemplate name=\"bomb\" path=\"bomb\"/>\n"
      "  <Sprite name=\"woodB_part_0\" path=\"Sprites/woodB_part_0\"/>\n"
      "  <Sprite name=\"bomb\" path=\"Sprites/bomb\"/>\n"
      "  <ResToInclude kind=\"Sprite\"/>\n"
      "  <Int32 name=\"lives\" value=\"3\"/>\n",
      "<LayersAndTags><Layer name=\"GameItem\" index=\"8\"/><Tag name=\"Player\"/></LayersAndTags>");
  EXPECT_EQ(r.name, "R");
  EXPECT_EQ(r.classNamespace, "VantorEngine.ResourceManagement");
  std::vector<std::string> names;
  for (const AccessorSection& s : r.sections) names.push_back(s.name);
  // The list is compared as a whole, order included. Kinds without an entry here, such as mesh and
  // font, still get a section, and the order does not follow the entries: ObjectTemplate comes
  // first in the registry but is the fourth section.
  EXPECT_EQ(names, (std::vector<std::string>{"animationclip",
                                             "audioclip",
                                             "font",
                                             "objecttemplate",
                                             "uiskin",
                                             "material",
                                             "mesh",
                                             "physicsmaterial3d",
                                             "physics2dmaterial",
                                             "shader",
                                             "sprite",
                                             "textresource",
                                             "texture2d",
                                             "strings",
                                             "boolean",
                                             "color",
                                             "int32",
                                             "xmldocument",
                                             "layers",
                                             "tags"}));
  const AccessorSection& sprites = Section(r, "sprite");
  EXPECT_EQ(sprites.typeName, "Sprite");
  // Names keeps the registry's spelling and order, while the identifiers have their first letter
  // raised: woodB_part_0 is listed as it stands but becomes WoodB_part_0.
  EXPECT_EQ(sprites.Names(), "woodB_part_0,bomb");
  // An ASSERT and not an EXPECT, because the lines below index members[0] and members[1], which is
  // undefined on a shorter vector.
  ASSERT_EQ(sprites.members.size(), 2u);
  EXPECT_EQ(sprites.members[0].identifier, "WoodB_part_0");
  EXPECT_EQ(sprites.members[1].identifier, "Bomb");
  EXPECT_EQ(sprites.members[1].origin, "Sprite \"bomb\" (TeskResource.xml:4)");
  EXPECT_EQ(Section(r, "objecttemplate").members.at(0).text, "bomb");
  EXPECT_EQ(Section(r, "int32").members.at(0).identifier, "Lives");
  EXPECT_EQ(Section(r, "mesh").Names(), "");
  // A layer's member is its bit and not its index: index 8 gives 1 << 8 = 256.
  EXPECT_EQ(Section(r, "layers").members.at(0).mask, 256);
  EXPECT_EQ(Section(r, "tags").members.at(0).identifier, "Player");
  // The sprite and the object template both become Bomb, yet this is no fault, as they belong to
  // different sections.
  EXPECT_TRUE(FindFaults(r).empty()) << Faults(FindFaults(r));
}

TEST(ResourceAccessorClass, DamagedFilesAreRefusedNamingTheFileAndLine) {
  struct Case {
    std::string registry;
    std::string layersAndTags;
    std::string fault;
  } cases[] = {
      {"<TeskResource><Sprite name=\"a\"", kNoLayers, "TeskResource.xml: not well-formed XML"},
      {"<Registry/>", kNoLayers, "TeskResource.xml: the root element must be <TeskResource>"},
      {"<TeskResource>\n<Sprites name=\"a\"/></TeskResource>", kNoLayers,
       "TeskResource.xml:2: <Sprites> is no kind of resource"},
      {"<TeskResource><None name=\"a\"/></TeskResource>", kNoLayers, "TeskResource.xml:1: <None> is no kind"},
      {"<TeskResource><Sprite path=\"a\"/></TeskResource>", kNoLayers, "<Sprite> has no name"},
      {"<TeskResource><Sprite name=\"\"/></TeskResource>", kNoLayers, "<Sprite> has no name"},
      {"<TeskResource>\n<Sprite name=\"a\"/>\n<Font name=\"a\"/>\n<Sprite name=\"a\"/></TeskResource>", kNoLayers,
       "TeskResource.xml:4: <Sprite> is a second Sprite entry named \"a\" (the first is at TeskResource.xml:2)"},
      {"<TeskResource/>", "<LayersAndTags><Layer name=\"L\" index=\"32\"/></LayersAndTags>",
       "LayersAndTags.xml:1: <Layer> has the index \"32\", not one of 0 to 31"},
      {"<TeskResource/>", "<LayersAndTags><Layer name=\"L\" index=\"-1\"/></LayersAndTags>", "not one of 0 to 31"},
      {"<TeskResource/>", "<LayersAndTags><Layer name=\"L\"/></LayersAndTags>", "<Layer> has no index"},
      {"<TeskResource/>",
       "<LayersAndTags><Layer name=\"A\" index=\"3\"/><Layer name=\"B\" index=\"3\"/></LayersAndTags>",
       "<Layer> is a second layer with the index \"3\""},
      {"<TeskResource/>", "<LayersAndTags><Tag name=\"T\"/><Tag name=\"T\"/></LayersAndTags>",
       "<Tag> is a second tag named \"T\""},
      {"<TeskResource/>", "<LayersAndTags><Sorting name=\"T\"/></LayersAndTags>",
       "<Sorting> is neither a Layer nor a Tag"},
  };
  for (const Case& c : cases) {
    // ADD_FAILURE records the failure without leaving the loop, so the remaining cases still run.
    // Only std::runtime_error is caught here; an exception of an unrelated type would escape and
    // end the test as failed.
    try {
      ResourceAccessors(c.registry, "TeskResource.xml", c.layersAndTags, "LayersAndTags.xml");
      ADD_FAILURE() << "accepted " << c.registry << " " << c.layersAndTags;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
  }
}

TEST(AccessorFaults, NamesThatFixToOneIdentifierNameBothEntries) {
  AccessorClass r = Resources(
      "  <Sprite name=\"wood-A\" path=\"a\"/>\n"
      "  <Sprite name=\"wood_A\" path=\"b\"/>\n"
      "  <Sprite name=\"Wood_A\" path=\"c\"/>\n"
      "  <ObjectTemplate name=\"wood-A\" path=\"a\"/>\n");  // another section: no clash
  std::vector<std::string> faults = FindFaults(r);
  // Two faults and not three: the second and third sprites are each reported against the first,
  // but not against one another. The ASSERT also guards the index into faults below.
  ASSERT_EQ(faults.size(), 2u) << Faults(faults);
  EXPECT_EQ(faults[0],
            "Sprite \"wood-A\" (TeskResource.xml:2) and Sprite \"wood_A\" (TeskResource.xml:3) both become the member "
            "\"Wood_A\" of R::sprite");
  EXPECT_TRUE(HasFault(faults, {"Sprite \"wood-A\" (TeskResource.xml:2)", "Sprite \"Wood_A\" (TeskResource.xml:4)"}));
}

TEST(AccessorFaults, MembersThatCannotBeWrittenAreNamed) {
  // 123 has no letter to make a name from, and 2x starts with a digit. C++ reserves names with a
  // double underscore, as in __init, and names that start with an underscore and a capital, as in
  // _Bomb. The last two clash only after the fixing: names becomes Names and kind becomes Kind,
  // which the section declares itself.
  struct Case {
    std::string entry;
    std::vector<std::string> fault;
  } cases[] = {
      {"<Sprite name=\"123\"/>",
       {"Sprite \"123\"",
        "no member of R::sprite can be named after it: The parameter name must contains at least one letter"}},
      {"<Sprite name=\"2x\"/>", {"Sprite \"2x\"", "\"2x\"", "UNAUTHORIZED__START_CHAR_ERROR"}},
      {"<Sprite name=\"__init\"/>", {"Sprite \"__init\"", "a name C++ reserves"}},
      {"<Sprite name=\"_Bomb\"/>", {"Sprite \"_Bomb\"", "a name C++ reserves"}},
      {"<Sprite name=\"names\"/>", {"Sprite \"names\"", "the section's own Names"}},
      {"<Int32 name=\"kind\" value=\"1\"/>", {"Int32 \"kind\"", "the section's own Kind"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> faults = FindFaults(Resources(c.entry));
    // Exactly one, so a name caught by one check must not be reported again by another.
    EXPECT_EQ(faults.size(), 1u) << Faults(faults);
    EXPECT_TRUE(HasFault(faults, c.fault)) << c.entry << "\n" << Faults(faults);
  }
  // Tags and layers keep their own spelling: C++'s words and macros are refused there.
  std::vector<std::string> faults = FindFaults(Resources(
      "", "<LayersAndTags><Layer name=\"and\" index=\"1\"/><Tag name=\"NULL\"/><Tag name=\"class\"/></LayersAndTags>"));
  // In C++ the word and is another spelling of &&, and NULL is a macro that the preprocessor would
  // replace inside the generated class. The fixing changes neither, so both reach this check as
  // they were written.
  EXPECT_TRUE(HasFault(faults, {"Layer \"and\" (LayersAndTags.xml:1)", "a name C++ reserves"})) << Faults(faults);
  EXPECT_TRUE(HasFault(faults, {"Tag \"NULL\"", "a name C++ reserves"})) << Faults(faults);
  // A C# reserved word is given a leading "_" by the fixing, which both languages take.
  EXPECT_EQ(faults.size(), 2u) << Faults(faults);
}

TEST(PreferenceAccessorClass, OneSectionPerValueTypeAndAHandlePerKey) {
  // The two Integer keys stand on either side of a Color key, so the test also shows that keys are
  // gathered by type and keep their file order within it.
  AccessorClass r2 = PreferenceAccessors(
      "<PreferenceKeys>\n  <Integer key=\"BestScore\"/>\n  <Color key=\"sky\"/>\n  <Integer key=\"Lives\"/>\n"
      "</PreferenceKeys>",
      "PreferenceKeys.xml");
  std::vector<std::string> names;
  for (const AccessorSection& s : r2.sections) names.push_back(s.name);
  // Nine of these eleven sections have no key here and are listed all the same.
  EXPECT_EQ(names, (std::vector<std::string>{"integers", "floats", "doubles", "longs", "strings", "bools", "vector2s",
                                             "vector3s", "vector4s", "quaternions", "colors"}));
  EXPECT_EQ(Section(r2, "integers").Names(), "BestScore,Lives");
  // Keys keep their spelling as identifiers: sky stays sky, where a sprite of that name would
  // become Sky.
  EXPECT_EQ(Section(r2, "colors").members.at(0).identifier, "sky");
  EXPECT_TRUE(FindFaults(r2).empty());

  std::string header = CppHeader(r2);
  EXPECT_NE(header.find("namespace VantorEngine::Serialization {\n\nclass R2 {\n public:\n"), std::string::npos);
  // The struct is matched from its opening to its closing brace, so an added or reordered line
  // fails. The handles are static inline, which lets several source files include the header
  // without defining them twice.
  EXPECT_NE(header.find("  struct integers {\n"
                        "    static constexpr const char* Names = \"BestScore,Lives\";\n"
                        "    static inline const PrefGetSet<int> BestScore{\"BestScore\"};\n"
                        "    static inline const PrefGetSet<int> Lives{\"Lives\"};\n"
                        "  };\n"),
            std::string::npos)
      << header;
  EXPECT_NE(header.find("static inline const PrefGetSet<Host::Color> sky{\"sky\"};"), std::string::npos);
  std::string source = CSharpSource(r2);
  // Three tabs, for the namespace, the class and the section; R3 has no namespace, so its members
  // are indented one level less.
  EXPECT_NE(source.find("\t\t\t public static PrefGetSet<int> Lives = new PrefGetSet<int>(\"Lives\");\n"),
            std::string::npos)
      << source;

  struct Case {
    std::string keys;
    std::string fault;
  } damaged[] = {
      {"<PreferenceKeys><Integer/></PreferenceKeys>", "PreferenceKeys.xml:1: <Integer> has no key"},
      {"<PreferenceKeys><Int key=\"a\"/></PreferenceKeys>", "<Int> is no value type of the preference store"},
      {"<PreferenceKeys><Bool key=\"a\"/>\n<Bool key=\"a\"/></PreferenceKeys>",
       "PreferenceKeys.xml:2: <Bool> is a second Bool key \"a\""},
  };
  for (const Case& c : damaged) {
    try {
      PreferenceAccessors(c.keys, "PreferenceKeys.xml");
      ADD_FAILURE() << "accepted " << c.keys;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
  }
  // A key that is a word of C++ (not of C#) cannot be a handle's name.
  std::vector<std::string> faults =
      FindFaults(PreferenceAccessors("<PreferenceKeys><Long key=\"delete\"/></PreferenceKeys>", "PreferenceKeys.xml"));
  // Guards the index in the next check. The message still shows delete unaltered: the fixing lets
  // C++'s words through and leaves them to FindFaults.
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0],
            "Long \"delete\" (PreferenceKeys.xml:1): the member \"delete\" of R2::longs is a name C++ reserves");
}

TEST(LocalizationAccessorClass, EmptyUntilThereAreKeysAndThenOnePropertyPerKey) {
  // The three lists are the keys of strings, audios and sprites, in that order. Without keys the
  // header includes nothing, but the sections and their empty Names are still written.
  AccessorClass empty = LocalizationAccessors({}, {}, {});
  // With an empty namespace the class is written at global scope, and the C++ lookup is spelled in
  // full from ::VantorEngine.
  EXPECT_EQ(empty.classNamespace, "");
  EXPECT_EQ(CppHeader(empty).find("#include"), std::string::npos);
  EXPECT_NE(
      CppHeader(empty).find("class R3 {\n public:\n  struct strings {\n    static constexpr const char* Names = \"\";\n"
                            "  };\n  struct audios {\n"),
      std::string::npos);

  // One key, in the audio list alone, is enough to bring the include in.
  AccessorClass r3 = LocalizationAccessors({}, {"a"}, {});
  std::string header = CppHeader(r3);
  EXPECT_NE(header.find("#include \"localization/TeskLocalization.h\""), std::string::npos);
  // The C++ function leaves its return type to auto, so it follows whatever GetAudio returns,
  // while the C# property has to name AudioClip.
  EXPECT_NE(
      header.find("    static constexpr const char* Names = \"a\";\n"
                  "    static auto a() { return ::VantorEngine::Localization::TeskLocalization::GetAudio(\"a\"); }\n"),
      std::string::npos)
      << header;
  // The full text is compared, so a changed tab, blank line or trailing space fails here.
  EXPECT_EQ(CSharpSource(r3),
            "///<summary> \n"
            "///The localization manager's keys, one section per catalogue (texts, sounds, pictures), each\n"
            "///property the manager's lookup of its key in the current language.\n"
            "///</summary>\n"
            "public static class R3  {\n"
            "\n"
            "\tpublic static class strings  {\n"
            "\n"
            "\n"
            "\t\t public const string Names = \"\";\n"
            "\n"
            "\t }\n"
            "\tpublic static class audios  {\n"
            "\n"
            "\n"
            "\t\t public const string Names = \"a\";\n"
            "\n"
            "\t\t public static AudioClip a { get { return TeskLocalization.GetAudio(\"a\"); } }\n"
            "\n"
            "\t }\n"
            "\tpublic static class sprites  {\n"
            "\n"
            "\n"
            "\t\t public const string Names = \"\";\n"
            "\n"
            "\t }\n"
            " }\n");
}

TEST(AccessorLiterals, EveryTextIsWrittenAsALiteralOfTheSameBytes) {
  struct Case {
    std::string text;
    const char* cpp;
    const char* csharp;
  } cases[] = {
      {"plain", "\"plain\"", "\"plain\""},
      {"wood\"A", "\"wood\\\"A\"", "\"wood\\\"A\""},
      {"back\\slash", "\"back\\\\slash\"", "\"back\\\\slash\""},
      {"\\\"", "\"\\\\\\\"\"", "\"\\\\\\\"\""},
      {"a\nb\tc\rd", "\"a\\nb\\tc\\rd\"", "\"a\\nb\\tc\\rd\""},
      // Three octal digits end the escape, so a digit after it stays a digit.
      {std::string("\x01") + "2", "\"\\0012\"", "\"\\u00012\""},
      {std::string(1, '\0'), "\"\\000\"", "\"\\u0000\""},
      {"\x7F", "\"\\177\"", "\"\\u007F\""},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\"", "\"caf\xC3\xA9\""},
      {"", "\"\"", "\"\""},
  };
  for (const Case& c : cases) {
    // The expected texts can be plain C strings even for the zero byte, because its literal holds
    // the digits of the escape and not the byte itself.
    EXPECT_EQ(CppStringLiteral(c.text), c.cpp);
    EXPECT_EQ(CSharpStringLiteral(c.text), c.csharp);
  }
}

TEST(AccessorTexts, TheResourceClassInBothLanguages) {
  // The sprite's attributes are in single quotes so that its name can hold a double quote. In the
  // identifier that quote becomes an underscore, giving Wood_A; in the lookup it has to stay,
  // escaped, or the text would no longer match the registry's name.
  AccessorClass r =
      Resources("  <ObjectTemplate name=\"bomb\" path=\"bomb\"/>\n  <Sprite name='wood\"A' path='a'/>\n",
                "<LayersAndTags><Layer name=\"GameItem\" index=\"8\"/><Tag name=\"Player\"/></LayersAndTags>");
  std::string header = CppHeader(r);
  // With position 0, rfind can match only at the very start, so this is a test for a prefix.
  EXPECT_EQ(header.rfind("#pragma once\n", 0), 0u);
  // Each piece is searched for on its own, so the text of a block is fixed but not the order
  // between blocks. A resource member is a lookup by kind and name, a layer a constant and a tag
  // its own text.
  for (const char* line : {
           "#include \"resources/TeskResource.h\"\n\nnamespace VantorEngine::ResourceManagement {\n\nclass R {\n "
           "public:\n",
           "  struct objecttemplate {\n"
           "    using Type = KindTraits<Res::ObjectTemplate>::Object;\n"
           "    static constexpr Res Kind = Res::ObjectTemplate;\n"
           "    static constexpr const char* Names = \"bomb\";\n"
           "    static Type Bomb() { return TeskResource::Find<Type>(Kind, \"bomb\"); }\n"
           "  };\n",
           "    static Type Wood_A() { return TeskResource::Find<Type>(Kind, \"wood\\\"A\"); }\n",
           "  struct layers {\n    static constexpr const char* Names = \"GameItem\";\n"
           "    static constexpr int GameItem = 256;\n  };\n",
           "    static constexpr const char* Player = \"Player\";\n",
           "};\n\n}  // namespace VantorEngine::ResourceManagement\n",
       })
    EXPECT_NE(header.find(line), std::string::npos) << line << "\n---\n" << header;

  std::string source = CSharpSource(r);
  EXPECT_EQ(source.rfind("namespace VantorEngine.ResourceManagement {\n\t///<summary> \n", 0), 0u) << source;
  // The last piece closes the section, the class and the namespace in turn, and so fixes the
  // indentation of all three.
  for (const char* line : {
           "\tpublic static class R  {\n\n",
           "\t\tpublic static class objecttemplate  {\n\n\n"
           "\t\t\t public const string Names = \"bomb\";\n\n"
           "\t\t\t public static ObjectTemplate Bomb { get { return "
           "TeskResource.Find<ObjectTemplate>(Res.ObjectTemplate, "
           "\"bomb\"); } }\n\n\t\t }\n",
           "\t\t\t public const int GameItem = 256;\n",
           "\t\t\t public const string Player = \"Player\";\n",
           "\t\t }\n\t }\n}\n",
       })
    EXPECT_NE(source.find(line), std::string::npos) << line << "\n---\n" << source;
}

TEST(AccessorTexts, TheCSharpFileIsTheSourceText) {
  TestSupport::TempDir dir;
  // The text is passed in directly, so the second argument only stands for the name of its source.
  AccessorClass r2 = PreferenceAccessors("<PreferenceKeys><Integer key=\"BestScore\"/></PreferenceKeys>", "keys");
  // The file takes its name from the class: R2 gives R2.cs.
  GenerateCSharp(r2, dir.Path());
  // Binary mode keeps newlines from being translated on reading, so the comparison is byte for
  // byte.
  std::ifstream in(dir.Path() + "/R2.cs", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), CSharpSource(r2));
  EXPECT_EQ(text.str().rfind("namespace VantorEngine.Serialization {\n", 0), 0u);
}

}  // namespace
