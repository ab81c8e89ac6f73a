#include "host/system/UrlOpener.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/system/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#endif

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace Host {
namespace {

UrlOpener::Opener& Installed() {
  static UrlOpener::Opener opener;
  return opener;
}

bool SameLetters(std::string_view a, std::string_view lowerB) {
  if (a.size() != lowerB.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != lowerB[i]) return false;
  return true;
}

#ifdef __EMSCRIPTEN__
// "noopener": the new tab gets no handle back to the game's page.
EM_JS(int, VantorOpenTab, (const char* url), {
  try {
    window.open(UTF8ToString(url), '_blank', 'noopener');
    return 1;
  } catch (e) {
    return 0;
  }
});
#endif

}  // namespace

bool UrlOpener::IsOpenable(std::string_view url) {
  const std::size_t colon = url.find("://");
  if (colon == std::string_view::npos) return false;
  std::string_view scheme = url.substr(0, colon);
  if (!SameLetters(scheme, "http") && !SameLetters(scheme, "https") && !SameLetters(scheme, "market")) return false;
  if (url.size() == colon + 3) return false;  // nothing after the scheme
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f) return false;
  }
  return true;
}

bool UrlOpener::Open(std::string_view url) {
  if (!IsOpenable(url)) {
    Log::Error("Not opened: \"" + std::string(url) +
               "\" is not an http, https or market address (or holds blanks or control characters)");
    return false;
  }
  Opener& opener = Installed();
  if (!opener) {
    Log::Info("Not opened (no opener in this run): " + std::string(url));
    return false;
  }
  Opener copy = opener;  // the opener may replace itself
  return copy(std::string(url));
}

void UrlOpener::SetOpener(Opener opener) { Installed() = std::move(opener); }

bool UrlOpener::HasOpener() { return static_cast<bool>(Installed()); }

bool UrlOpener::PlatformOpen(const std::string& url) {
  if (!IsOpenable(url)) {
    Log::Error("Not opened: \"" + url + "\" is not an http, https or market address");
    return false;
  }
#ifdef __EMSCRIPTEN__
  if (VantorOpenTab(url.c_str()) != 0) return true;
  Log::Error("The browser refused to open a tab for " + url);
  return false;
#else
  // Started directly: the address is one argument, so no character in it means anything to a shell.
  std::string program = "xdg-open";
  std::string argument = url;
  std::array<char*, 3> argv{program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const int failed = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (failed != 0) {
    Log::Error("Cannot start xdg-open to open " + url + ": " + std::strerror(failed));
    return false;
  }
  // The opener may run as long as the browser it starts; waiting for it apart keeps the frame
  // loop going and leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  }).detach();
  return true;
#endif
}

}  // namespace Host
