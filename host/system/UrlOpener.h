#pragma once
// Opening a web address (or a store page) in the platform's own application. Only http, https and
// the store's "market" scheme are opened; anything else (a file, a script, an option-like text,
// text with blanks or control characters) is refused with a logged error.
//
// Who opens is an injectable function. A run without a desktop (tests, headless runs) has none
// installed and opens nothing; the desktop backend installs the desktop's opener (`xdg-open`,
// started directly with the address as its one argument, never through a shell) and the web
// backend one that opens a new browser tab. Tests install a recording opener.

#include <functional>
#include <string>
#include <string_view>

namespace Host {

class UrlOpener {
 public:
  // Hands `url` to the platform; true when it was taken (not when a page has loaded).
  using Opener = std::function<bool(const std::string& url)>;

  // Checks `url` and hands it to the installed opener. False, with a logged error, for an address
  // that is refused, and when nothing can open it; the opener's own answer otherwise.
  static bool Open(std::string_view url);
  // Whether `url` would be handed on: a scheme of http, https or market (any letter case), then
  // "://", then at least one character, with no blank, control or non-ASCII character.
  static bool IsOpenable(std::string_view url);

  // Installs the opener; an empty function removes it (nothing opens, with a logged notice).
  static void SetOpener(Opener opener);
  static bool HasOpener();

  // The platform's own opener: natively `xdg-open url` started with posix_spawnp (and waited for by
  // a detached thread, so it leaves no zombie); in a browser window.open(url, "_blank", "noopener").
  static bool PlatformOpen(const std::string& url);
};

}  // namespace Host
