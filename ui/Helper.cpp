/*
 * Quits the application and opens addresses for UI buttons: a package name is percent-encoded, put
 * into the store address and passed to OpenUrl, so store pages go through the same check as other
 * addresses.
 */
#include "ui/Helper.h"

#include "engine/core/Debugger.h"
#include "host/system/Application.h"
#include "host/system/UrlOpener.h"

namespace VantorEngine {

void Helper::OnCreated() { RegisterOperation("Quit", [] { Quit(); }); }

void Helper::Quit() { Host::Application::Quit(); }

bool Helper::OpenUrl(std::string_view url) {
  if (!Host::UrlOpener::IsOpenable(url)) {
    Debugger::LogError("[Helper] Not an http, https or market address, not opened: \"" + std::string(url) + "\"");
    return false;
  }
  return Host::UrlOpener::Open(url);
}

std::string Helper::PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Made unsigned because a byte such as 0xC3 may be negative as a char, and the shift below
    // would then give a negative index into kHex.
    const auto u = static_cast<unsigned char>(c);
    const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
                       u == '.' || u == '_' || u == '~';
    if (plain) {
      out += c;
    } else {
      out += '%';
      // High half first, then low: a space, 0x20, gives the digits 2 and 0, so "%20".
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    }
  }
  return out;
}

std::string Helper::AndroidMarketUrl(std::string_view packageName) {
  std::string url = MarketUrlFormat;
  url.replace(url.find("{0}"), 3, PercentEncode(packageName));
  return url;
}

bool Helper::OpenAndroidMarketUrl(std::string_view packageName) {
  if (packageName.empty()) {
    Debugger::LogError("[Helper] No package name: the store page is not opened");
    return false;
  }
  return OpenUrl(AndroidMarketUrl(packageName));
}

}  // namespace VantorEngine
