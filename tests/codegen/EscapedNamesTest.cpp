// A registry whose names hold a quote, a backslash, a tab and a line feed: the header the tool wrote
// for it at build time compiles, and its properties look up exactly those names.
#include <gtest/gtest.h>

#include <filesystem>

#include "escaped/resources/R.h"
#include "support/HeadlessWorld.h"

using VantorEngine::ResourceManagement::R;

using namespace TestSupport;

namespace {

class EscapedNames : public HeadlessWorldTest {
 protected:
  void SetUp() override {
    HeadlessWorldTest::SetUp();
    // The registry an editor run reads, in this run's application data folder.
    std::filesystem::create_directories(AppDataDir());
    std::filesystem::copy_file(ESCAPED_REGISTRY, AppDataDir() + "/TeskResource.xml");
  }
};

TEST_F(EscapedNames, TheLiteralsHoldTheRegisteredNamesByteForByte) {
  EXPECT_STREQ(R::int32::Names, "wood\"A,back\\slash");
  EXPECT_STREQ(R::strings::Names, "tab\tand\nline");
  EXPECT_STREQ(R::tags::Say_hi_, "Say\"hi\"");
  // Each property finds its entry, so its key is the registered name exactly.
  EXPECT_EQ(R::int32::Wood_A(), 7);
  EXPECT_EQ(R::int32::Back_slash(), 9);
  EXPECT_EQ(R::strings::Tab_and_line(), "seen");
}

}  // namespace
