#pragma once
// Short vibrations of the device, where one can vibrate and allows it: the web page's vibration
// call in the browser (phones; desktop browsers ignore it), nothing natively. A player's switch in
// the settings store turns them off.

#include <functional>
#include <string_view>

namespace Host {

class Vibration {
 public:
  // The settings store's key of the switch: 1 (or missing) on, 0 off.
  static constexpr std::string_view SettingKey = "Vibration";

  static bool Enabled();
  static void SetEnabled(bool on);
  // Asks for a vibration of `milliseconds` (1 to 1000); false when switched off, out of range or
  // refused. Tests can watch the requests through SetObserver.
  static bool Vibrate(int milliseconds);
  // Called with every request that passes the switch (nullptr: none).
  static void SetObserver(std::function<void(int)> observer);
};

}  // namespace Host
