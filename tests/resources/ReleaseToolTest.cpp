// The build step that writes the release database's template: the releasedb tool run as the build
// runs it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "host/system/Files.h"
#include "resources/ReleaseDatabase.h"
#include "resources/ResourceFiles.h"
#include "support/HeadlessWorld.h"

using namespace VantorEngine::ResourceManagement;

namespace {

// Each test puts its inputs in the fixture's data directory, starts the real executable as a
// separate process, then judges it by exit code, captured output and the file left at the output
// path.
class ReleaseTool : public TestSupport::HeadlessWorldTest {
 protected:
  // Runs the tool on the test's data directory; its exit code, and its output in `output`.
  int Run(const std::string& outputFile, std::string& output) {
    std::string log = mData.Path() + "/tool.log";
    // The order of the redirections matters: stdout goes to the log first, then stderr follows it
    // there, so error messages can be searched too.
    std::string cmd = std::string(RELEASEDB_PATH) + " --app-data-dir=" + AppDataDir() +
                      " --persistent-data-dir=" + PersistentDir() + " --output=" + outputFile + " > " + log + " 2>&1";
    int status = std::system(cmd.c_str());
    output = Host::Files::ReadText(log).value_or("");
    // std::system returns a wait status, not an exit code: on Linux an exit with 1 arrives as 256
    // and is decoded here to 1. The -1 for an abnormal end matches neither 0 nor 1, so it fails
    // either expectation.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  TestSupport::ResourceFiles Files() { return TestSupport::ResourceFiles(AppDataDir()); }
};

TEST_F(ReleaseTool, WritesTheTemplateFromTheRegistry) {
  Files().Png("Sprites/bomb.png", 4, 4);
  Files().Text("TeskResource.xml", R"(<TeskResource>
      <Sprite name="bomb" path="Sprites/bomb"/><ObjectTemplate name="WoodA" path="WoodA"/>
      <Boolean name="Hard" value="false"/></TeskResource>)");
  std::string out = AppDataDir() + "/TeskResourceTemplate.xml";
  std::string log;
  ASSERT_EQ(Run(out, log), 0) << log;
  auto text = Host::Files::ReadText(out);
  ASSERT_TRUE(text);
  ResourceLists lists;
  // Parsing the output back checks its entries without depending on layout or attribute order.
  ReleaseDatabase::ReadTemplate(*text, lists);
  EXPECT_EQ(lists.Count(Res::Sprite), 1);
  EXPECT_TRUE(lists.FindEntry(Res::Sprite, "bomb"));
  // The game's template is written by name although the tool never registers it.
  ASSERT_TRUE(lists.FindEntry(Res::ObjectTemplate, "WoodA"));
  EXPECT_EQ(static_cast<const ObjectTemplateKV*>(lists.FindEntry(Res::ObjectTemplate, "WoodA"))->value().Name(),
            "WoodA");
  // any_cast throws unless the value really is a bool, so an empty result cannot pass for false.
  EXPECT_EQ(std::any_cast<bool>(lists.FindObject(Res::Boolean, "Hard")), false);
}

TEST_F(ReleaseTool, AMissingResourceOrRegistryFailsTheBuildAndLeavesTheOutput) {
  std::string out = AppDataDir() + "/TeskResourceTemplate.xml";
  std::string log;
  // This text is no valid template, so any write to the output would show. It stays in place for
  // all three failing runs, and no registry exists yet for the first.
  Files().Text("TeskResourceTemplate.xml", "previous");
  EXPECT_EQ(Run(out, log), 1);
  EXPECT_NE(log.find("TeskResource"), std::string::npos) << log;

  Files().Text("TeskResource.xml", R"(<TeskResource><Sprite name="gone" path="Sprites/gone"/></TeskResource>)");
  EXPECT_EQ(Run(out, log), 1);
  EXPECT_NE(log.find("Sprites/gone"), std::string::npos) << log;
  EXPECT_EQ(Host::Files::ReadText(out).value_or(""), "previous");

  // The Sprite element is never closed, so this run fails on the XML itself, whereas the one
  // before had a well-formed registry.
  Files().Text("TeskResource.xml", R"(<TeskResource><Sprite name="a" path="Sprites/a"></TeskResource>)");
  EXPECT_EQ(Run(out, log), 1);
  EXPECT_NE(log.find("damaged"), std::string::npos) << log;
  EXPECT_EQ(Host::Files::ReadText(out).value_or(""), "previous");

  // Without options any non-zero status will do, so it isn't decoded.
  EXPECT_EQ(std::system((std::string(RELEASEDB_PATH) + " > /dev/null 2>&1").c_str()) != 0, true);
}

}  // namespace
