/*
 * Checks which addresses count as openable and how they reach an opener. The table asks the filter
 * alone; the later tests go through Open with an installed callback, or call PlatformOpen, which
 * starts xdg-open from PATH. The installed opener is static state, so the fixture removes it after
 * each test. The tests that change PATH put it back before any assertion, so a failure cannot
 * leave the changed value to later tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/system/Log.h"
#include "host/system/UrlOpener.h"
#include "support/HeadlessWorld.h"

using Host::UrlOpener;

namespace {

struct Case {
  const char* url;
  bool openable;
};

// The scheme is compared whole and without regard to case, so "httpx" fails and "HTTPS" passes,
// and something must follow the "://". Spaces, control characters, DEL and bytes outside ASCII are
// refused wherever the table puts them.
TEST(UrlOpener, OnlyWebAndStoreAddressesAreOpenable) {
  const std::vector<Case> table = {
      {"https://example.org", true},
      {"http://example.org/a?b=c&d=e#f", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"market://details?id=com.example", true},
      {"https://example.org/$(touch%20x);`id`|'q'", true},  // nothing in it reaches a shell
      {"", false},
      {"https://", false},
      {"example.org", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,hi", false},
      {"ftp://example.org", false},
      {"httpx://example.org", false},
      {"--help", false},
      {" https://example.org", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n", false},
      {"https://example.org/\x7f", false},
      {"https://ex\xC3\xA4mple.org", false},
  };
  for (const Case& c : table) EXPECT_EQ(UrlOpener::IsOpenable(c.url), c.openable) << c.url;
}

class UrlOpenerTest : public ::testing::Test {
 protected:
  void TearDown() override { UrlOpener::SetOpener(nullptr); }
  Host::LogCapture mLog;
};

TEST_F(UrlOpenerTest, TheInstalledOpenerGetsTheAddressAsItIs) {
  std::vector<std::string> opened;
  UrlOpener::SetOpener([&](const std::string& url) {
    opened.push_back(url);
    // Answering false for one address lets the test tell the opener's own failure from a refusal
    // by the filter.
    return url.find("fail") == std::string::npos;
  });
  EXPECT_TRUE(UrlOpener::HasOpener());
  EXPECT_TRUE(UrlOpener::Open("https://example.org/?q=a;b"));
  EXPECT_FALSE(UrlOpener::Open("https://example.org/fail"));  // the opener's own answer
  EXPECT_FALSE(UrlOpener::Open("file:///etc/passwd"));
  // Three addresses were tried but two arrived: the file address was refused before the opener was
  // called.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/?q=a;b", "https://example.org/fail"}));
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "file:///etc/passwd"));
}

TEST_F(UrlOpenerTest, ARunWithoutAnOpenerOpensNothing) {
  UrlOpener::SetOpener(nullptr);
  EXPECT_FALSE(UrlOpener::HasOpener());
  EXPECT_FALSE(UrlOpener::Open("https://example.org"));
  // Having no opener is logged as information, whereas a refused address is an error.
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Info, "no opener"));
}

#ifndef __EMSCRIPTEN__
// The desktop opener starts `xdg-open` directly: here a stand-in found first on PATH writes down
// the arguments it got, so the test sees that the address arrives as one argument, untouched.
TEST_F(UrlOpenerTest, TheDesktopOpenerStartsXdgOpenWithTheAddressAsOneArgument) {
  TestSupport::TempDir dir;
  const std::string out = dir.Path() + "/args.txt";
  const std::string fake = dir.Path() + "/xdg-open";
  {
    std::ofstream s(fake);
    // The script writes the argument count and the first argument to a temporary name and then
    // renames it. The waiting test therefore sees either no file or a complete one.
    s << "#!/bin/sh\n{ echo \"$#\"; printf '%s\\n' \"$1\"; } > \"" << out << ".tmp\"\nmv \"" << out << ".tmp\" \"" << out
      << "\"\n";
  }
  std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
  const char* oldPath = std::getenv("PATH");
  // Copied at once, because setenv may invalidate the pointer getenv returned.
  const std::string saved = oldPath ? oldPath : "";
  ::setenv("PATH", (dir.Path() + ":" + saved).c_str(), 1);
  // Through a shell the backquotes would make a file and the ";" and "|" would split the command.
  const std::string url = "https://example.org/`touch${IFS}" + dir.Path() + "/pwned`;id|'q'&x=$(id)";
  // The address passes the filter because it has no space: ${IFS} is what would part the words if
  // a shell expanded it.
  const bool started = UrlOpener::PlatformOpen(url);
  ::setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(started);
  // The stand-in runs in its own process; wait (bounded) for what it wrote.
  for (int i = 0; i < 1000 && !std::filesystem::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // If the wait ran out, after 1000 rounds of 10 ms or more, nothing can be read here and the
  // comparison below fails.
  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/pwned"));
  // Refused addresses start nothing.
  EXPECT_FALSE(UrlOpener::PlatformOpen("file:///etc/passwd"));
}

TEST_F(UrlOpenerTest, AMissingDesktopOpenerIsReported) {
  // PATH becomes this one empty folder, so no xdg-open can be found. The failed start must come
  // back to the caller as false, not only show in the log.
  TestSupport::TempDir empty;
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  ::setenv("PATH", empty.Path().c_str(), 1);
  const bool started = UrlOpener::PlatformOpen("https://example.org");
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_FALSE(started);
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "Cannot start xdg-open"));
}
#endif

}  // namespace
