// The prefsdump tool, run as a user would run it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "StoreTestSupport.h"

using namespace PersistenceTest;

namespace {

// Starts the prefsdump executable through the shell and checks its exit status and both output
// streams. Dump sends each stream to a file in a temporary folder and returns the status with both
// texts as a ToolRun, which the tests compare with fixtures and expected messages.
struct ToolRun {
  int status;
  std::string out, err;
};

// args goes into the shell command as it stands, so callers put paths in single quotes themselves.
ToolRun Dump(const std::string& args) {
  TestSupport::TempDir dir;
  const std::string out = dir.Path() + "/out", err = dir.Path() + "/err";
  const std::string command = std::string("'") + PREFSDUMP_PATH + "' " + args + " >'" + out + "' 2>'" + err + "'";
  int raw = std::system(command.c_str());
  // The files are read before dir goes out of scope; a tool that did not exit normally gives -1,
  // which no test expects.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadTextFile(out), ReadTextFile(err)};
}

}  // namespace

TEST(PrefsDump, PrintsAFileAsTextOrJson) {
  const std::string fixture = ReadableFixturePath("all.vp");
  ToolRun text = Dump("'" + fixture + "'");
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out, ReadFixtureText("all.txt"));

  ToolRun json = Dump("--json '" + fixture + "'");
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("{\"key\": \"Pos\", \"value\": \"NULL\", \"components\": [1, 2]}"), std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("{\"key\": \"BestScore\", \"value\": 2147483647}"), std::string::npos);
}

TEST(PrefsDump, ReportsDamagedFilesAndWrongUse) {
  TestSupport::TempDir dir;
  Bytes damaged = ReadFixture("game.vp");
  damaged.resize(100);
  WriteFile(dir.Path() + "/visualprefs.vp", damaged);
  ToolRun bad = Dump("'" + dir.Path() + "/visualprefs.vp'");
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(bad.out.empty());
  EXPECT_NE(bad.err.find("damaged preference data"), std::string::npos) << bad.err;

  ToolRun missing = Dump("'" + dir.Path() + "/none.vp'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos) << missing.err;

  // Wrong use gives 2, apart from the 1 of an unreadable file.
  EXPECT_EQ(Dump("").status, 2);
  EXPECT_EQ(Dump("--xml x").status, 2);
}
