// The build's tool (tools/accessorgen) on copies of the project's data files: an edited registry
// changes the generated header; a damaged or clashing one fails the run naming the entries and
// leaves the headers as they were.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/HeadlessWorld.h"

namespace fs = std::filesystem;

using namespace TestSupport;

namespace {

// A file that cannot be opened gives an empty string and no error, so a header that was not
// written shows up as a failed search for its text.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary that closes at the end of the statement, so the text has been handed
// over in full before the tool runs. An existing file is replaced.
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// GoogleTest builds a new fixture for each test, so a test may damage its copies without touching
// the project's data or another test. Within a test the order is to edit the copies, call Run, and
// then read mErrors and the files under out.
class AccessorTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The localization template is left out here; the one test that needs it copies it and passes
    // its option.
    for (const char* file : {"TeskResource.xml", "LayersAndTags.xml", "PreferenceKeys.xml"})
      fs::copy_file(fs::path(VANTOR_SOURCE_DIR) / "content" / file, Dir() / file);
  }
  fs::path Dir() const { return mDir.Path(); }
  // Takes a path relative to the output directory, so it serves the C# files under csharp as well
  // as the headers.
  fs::path Header(const char* name) const { return Dir() / "out" / name; }

  // Runs the tool over the copies; its exit code, with what it wrote to stderr in mErrors.
  int Run(const std::string& extra = "") {
    fs::path errors = Dir() / "stderr.txt";
    // The extra text is joined on without a separator, so it must start with a space. The
    // redirection empties stderr.txt at each run, so mErrors describes the last run only.
    std::string command =
        std::string("\"") + ACCESSORGEN_PATH + "\" --registry=" + (Dir() / "TeskResource.xml").string() +
        " --layers-and-tags=" + (Dir() / "LayersAndTags.xml").string() +
        " --preference-keys=" + (Dir() / "PreferenceKeys.xml").string() + " --cpp-dir=" + (Dir() / "out").string() +
        " --csharp-dir=" + (Dir() / "out" / "csharp").string() + extra + " 2> " + errors.string();
    int status = std::system(command.c_str());
    mErrors = ReadFile(errors);
    // std::system gives a wait status, from which the exit code has to be taken. If the process
    // ended on a signal the result is -1, which none of the tests expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The registry copy with `entries` added before its end.
  void AddToRegistry(const std::string& entries) {
    std::string text = ReadFile(Dir() / "TeskResource.xml");
    // Inserting before the last end tag leaves the existing entries on their lines and puts the
    // new ones last. Were the end tag not found, insert would throw std::out_of_range.
    text.insert(text.rfind("</TeskResource>"), entries);
    WriteFile(Dir() / "TeskResource.xml", text);
  }

  TempDir mDir;
  std::string mErrors;
};

TEST_F(AccessorTool, WritesTheThreeClassesInBothLanguages) {
  ASSERT_EQ(Run(), 0) << mErrors;
  std::string r = ReadFile(Header("resources/R.h"));
  EXPECT_NE(r.find("static Type WoodA() { return TeskResource::Find<Type>(Kind, \"WoodA\"); }"), std::string::npos);
  // The function is Bomb, but the lookup keeps the registry's own spelling, bomb.
  EXPECT_NE(r.find("static Type Bomb() { return TeskResource::Find<Type>(Kind, \"bomb\"); }"), std::string::npos);
  EXPECT_NE(r.find("static constexpr int GameItem = 256;"), std::string::npos);
  EXPECT_NE(ReadFile(Header("persistence/R2.h")).find("static inline const PrefGetSet<int> BestScore{\"BestScore\"};"),
            std::string::npos);
  EXPECT_NE(ReadFile(Header("localization/R3.h")).find("class R3 {"), std::string::npos);
  for (const char* cs : {"R.cs", "R2.cs", "R3.cs"}) EXPECT_TRUE(fs::exists(Header("csharp") / cs)) << cs;
  EXPECT_NE(ReadFile(Header("csharp/R.cs"))
                .find("public static Sprite LifeEmpty { get { return TeskResource.Find<Sprite>(Res.Sprite, "
                      "\"lifeEmpty\"); } }"),
            std::string::npos);
}

TEST_F(AccessorTool, EditingTheRegistryChangesTheHeader) {
  ASSERT_EQ(Run(), 0) << mErrors;
  std::string before = ReadFile(Header("resources/R.h"));
  // WoodD must be absent at the start, or finding it after the edit would prove nothing.
  EXPECT_EQ(before.find("WoodD"), std::string::npos);

  AddToRegistry("  <Sprite name=\"woodD\" path=\"Sprites/woodD\"/>\n");
  ASSERT_EQ(Run(), 0) << mErrors;
  std::string after = ReadFile(Header("resources/R.h"));
  EXPECT_NE(after.find("static Type WoodD() { return TeskResource::Find<Type>(Kind, \"woodD\"); }"), std::string::npos);
  // The new entry is the last sprite in the file, so it ends the Names list.
  EXPECT_NE(after.find("woodC_part_1,woodBtn,woodD\";"), std::string::npos);
  EXPECT_NE(ReadFile(Header("csharp/R.cs")).find("public static Sprite WoodD"), std::string::npos);
  EXPECT_NE(before, after);
}

TEST_F(AccessorTool, AnUnchangedHeaderIsLeftAsItWas) {
  ASSERT_EQ(Run(), 0) << mErrors;
  // A whole day back, so that a rewrite shows however coarse the file system's times are. R2.h is
  // moved back too: its new time proves that a header whose text changed does get written.
  auto past = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(Header("resources/R.h"), past);
  fs::last_write_time(Header("persistence/R2.h"), past);
  WriteFile(Dir() / "PreferenceKeys.xml",
            "<PreferenceKeys><Integer key=\"BestScore\"/><Bool key=\"Muted\"/></PreferenceKeys>");
  ASSERT_EQ(Run(), 0) << mErrors;
  // So nothing that includes R.h is built again when only the keys changed.
  EXPECT_EQ(fs::last_write_time(Header("resources/R.h")), past);
  EXPECT_NE(fs::last_write_time(Header("persistence/R2.h")), past);
  EXPECT_NE(ReadFile(Header("persistence/R2.h")).find("PrefGetSet<bool> Muted{\"Muted\"}"), std::string::npos);
}

TEST_F(AccessorTool, FaultsFailTheRunNameTheEntriesAndWriteNothing) {
  ASSERT_EQ(Run(), 0) << mErrors;
  // The header from a successful run, against which each failing run is compared; registry is the
  // clean text that each case starts from.
  std::string good = ReadFile(Header("resources/R.h"));
  std::string registry = ReadFile(Dir() / "TeskResource.xml");
  struct Case {
    std::string registryEntries;
    std::string keys;
    std::vector<std::string> named;
  } cases[] = {
      // Two names that both become Wood_A.
      {"  <Sprite name=\"wood-A\" path=\"a\"/>\n  <Sprite name=\"wood_A\" path=\"b\"/>\n",
       "",
       {"Sprite \"wood-A\" (TeskResource.xml:44) and Sprite \"wood_A\" (TeskResource.xml:45) both become the member "
        "\"Wood_A\" of R::sprite"}},
      // A word of C++.
      {"",
       "<PreferenceKeys><Integer key=\"BestScore\"/><Float key=\"register\"/></PreferenceKeys>",
       {"Float \"register\" (PreferenceKeys.xml:1)", "is a name C++ reserves"}},
      // Two faults at once: both reported.
      {"  <Sprite name=\"names\" path=\"a\"/>\n  <Font name=\"2d\" path=\"b\"/>\n",
       "",
       {"Sprite \"names\"", "Font \"2d\"", "2 fault(s); no accessor class is written"}},
      // A damaged registry.
      {"  <Sprite name=\"x\" path=\"a\">\n", "", {"TeskResource.xml: not well-formed XML"}},
      {"  <Sprite name=\"bomb\" path=\"a\"/>\n",
       "",
       {"TeskResource.xml:44: <Sprite> is a second Sprite entry named \"bomb\" (the first is at TeskResource.xml:25)"}},
  };
  for (const Case& c : cases) {
    // Restored first, or the entries of earlier cases would pile up and add faults of their own.
    WriteFile(Dir() / "TeskResource.xml", registry);
    AddToRegistry(c.registryEntries);
    WriteFile(Dir() / "PreferenceKeys.xml",
              c.keys.empty() ? "<PreferenceKeys><Integer key=\"BestScore\"/></PreferenceKeys>" : c.keys);
    // Faults in the data give exit code 1, while a wrong command line gives 2.
    EXPECT_EQ(Run(), 1) << c.registryEntries << c.keys;
    for (const std::string& text : c.named) EXPECT_NE(mErrors.find(text), std::string::npos) << text << "\n" << mErrors;
    EXPECT_EQ(ReadFile(Header("resources/R.h")), good);
  }
  // A missing file and a bad command line.
  fs::remove(Dir() / "LayersAndTags.xml");
  // The registry still holds the second bomb from the last case, yet the message has to name the
  // missing file.
  EXPECT_EQ(Run(), 1);
  EXPECT_NE(mErrors.find("LayersAndTags.xml"), std::string::npos) << mErrors;
  // The data is as broken as in the run before, but the unknown option decides the exit code.
  EXPECT_EQ(Run(" --unknown"), 2);
  EXPECT_NE(mErrors.find("usage: accessorgen"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(AccessorTool, R3ComesFromTheLocalizationTemplatesCatalogues) {
  fs::copy_file(fs::path(VANTOR_SOURCE_DIR) / "content" / "TeskLocalizationTemplate.xml",
                Dir() / "TeskLocalizationTemplate.xml");
  const std::string option = " --localization=" + (Dir() / "TeskLocalizationTemplate.xml").string();
  ASSERT_EQ(Run(option), 0) << mErrors;
  std::string r3 = ReadFile(Header("localization/R3.h"));
  // Localization keys keep their spelling: play_again does not become Play_again.
  EXPECT_NE(r3.find("static auto play_again() { return "
                    "::VantorEngine::Localization::TeskLocalization::GetValueOf(\"play_again\"); }"),
            std::string::npos);
  EXPECT_NE(r3.find("static constexpr const char* Names = \"a\";"), std::string::npos);
  EXPECT_NE(ReadFile(Header("csharp/R3.cs")).find("public static string play { get { return "
                                                  "TeskLocalization.GetValueOf(\"play\"); } }"),
            std::string::npos);

  // Two keys that become one member fail the run, naming both lines; R3 stays as it was.
  std::string text = ReadFile(Dir() / "TeskLocalizationTemplate.xml");
  // Goes in ahead of the first AudioKey line. The hyphen becomes an underscore, so play-again
  // clashes with the template's own play_again.
  text.insert(text.find("  <AudioKey"), "  <StringKey name=\"play-again\"/>\n");
  WriteFile(Dir() / "TeskLocalizationTemplate.xml", text);
  EXPECT_EQ(Run(option), 1);
  // The text stops at the colon, so the check does not depend on which line of the template holds
  // the key.
  EXPECT_NE(mErrors.find("strings key \"play_again\" (TeskLocalizationTemplate.xml:"), std::string::npos) << mErrors;
  EXPECT_NE(mErrors.find("both become the member \"play_again\" of R3::strings"), std::string::npos) << mErrors;
  // r3 was read after the successful run, so equality shows that the failed one did not change the
  // header's text.
  EXPECT_EQ(ReadFile(Header("localization/R3.h")), r3);
}

}  // namespace
