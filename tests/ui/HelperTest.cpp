/*
 * Checks which addresses the helper passes on to the system, how a package name becomes a store
 * address, and that quitting raises a request. The fixture replaces the shared opener with a
 * recorder that reports success, so nothing really opens and a test can compare the recorded list
 * with what it expects.
 */
#include <string>
#include <vector>

#include "host/system/Application.h"
#include "host/system/UrlOpener.h"
#include "ui/Helper.h"
#include "ui/UiFixture.h"

using VantorEngine::Helper;

namespace {

// What would have opened, in order.
class HelperTest : public TestSupport::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Host::UrlOpener::SetOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    // The opener is static and its lambda holds this fixture, so it is removed before the fixture
    // goes away; a later call would otherwise write into a dead object.
    Host::UrlOpener::SetOpener(nullptr);
    UiTest::TearDown();
  }
  std::vector<std::string> opened;
};

TEST_F(HelperTest, OpenUrlHandsOnWebAndStoreAddressesOnly) {
  EXPECT_TRUE(Helper::OpenUrl("https://example.org/skarvik?a=1&b=2"));
  EXPECT_TRUE(Helper::OpenUrl("http://example.org"));
  EXPECT_TRUE(Helper::OpenUrl("market://details?id=com.example.game"));
  // Each of these fails for its own reason: no text, no scheme, another scheme, text before the
  // scheme, a space or line break inside, or nothing after the slashes.
  for (const char* refused : {"", "example.org", "file:///etc/passwd", "javascript:alert(1)", "-x https://a.b",
                              "https://a.b/ c", "https://a.b/\nrm", "ftp://example.org", "https://"}) {
    EXPECT_FALSE(Helper::OpenUrl(refused)) << refused;
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/skarvik?a=1&b=2", "http://example.org",
                                              "market://details?id=com.example.game"}));
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "Not an http, https or market address"));
}

TEST_F(HelperTest, TheStorePageOfAPackageIsEncoded) {
  EXPECT_TRUE(Helper::OpenAndroidMarketUrl("com.tesk.skarvik_game"));
  // Text that would add parameters or leave the address is percent-encoded into the name.
  EXPECT_TRUE(Helper::OpenAndroidMarketUrl("a&referrer=x y#z/\xC3\xA9~"));
  EXPECT_FALSE(Helper::OpenAndroidMarketUrl(""));
  // Encoding works byte by byte: the two UTF-8 bytes C3 A9 become %C3%A9, while letters, dots,
  // underscores and the tilde stay as they are. The refused empty name leaves no entry.
  EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=com.tesk.skarvik_game",
                                              "market://details?id=a%26referrer%3Dx%20y%23z%2F%C3%A9~"}));
}

TEST_F(HelperTest, QuitAsksTheLoopToStop) {
  auto& helper = World().CreateSceneObject("Buttons").AddComponent<Helper>();
  EXPECT_FALSE(Host::Application::IsQuitRequested());
  // Bound by name, as a button set up in the editor calls it.
  EXPECT_TRUE(helper.CallOperation("Quit"));
  EXPECT_TRUE(Host::Application::IsQuitRequested());
}

// The address is one the first test accepts, so false here means that nothing could open it.
TEST_F(HelperTest, WithoutAnOpenerNothingOpens) {
  Host::UrlOpener::SetOpener(nullptr);
  EXPECT_FALSE(Helper::OpenUrl("https://example.org"));
  EXPECT_TRUE(opened.empty());
}

}  // namespace
