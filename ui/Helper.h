#pragma once
// Small operations for UI buttons: quit, open a web address, open a package's store page.
// Addresses go through the host's URL opener (host/system/UrlOpener.h), which opens only http,
// https and market addresses, and nothing in a run without a desktop or browser.

#include <string>
#include <string_view>

#include "host/scene/SceneObject.h"

namespace VantorEngine {

class Helper : public Host::Behaviour {
 public:
  static constexpr const char* MarketUrlFormat = "market://details?id={0}";

  // Asks the running loop to stop after this frame.
  static void Quit();
  // True when the platform took the address; false, with a logged error, for an address that is
  // not http, https or market, or when nothing here can open it.
  static bool OpenUrl(std::string_view url);
  // Opens "market://details?id=<packageName>" with the name percent-encoded; an empty name is
  // refused with a logged error.
  static bool OpenAndroidMarketUrl(std::string_view packageName);
  // The store address of a package: every byte but letters, digits and "-._~" as %XX.
  static std::string AndroidMarketUrl(std::string_view packageName);
  static std::string PercentEncode(std::string_view text);

 protected:
  void OnCreated() override;
};

}  // namespace VantorEngine
