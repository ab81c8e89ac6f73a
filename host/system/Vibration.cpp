#include "host/system/Vibration.h"

#include "host/system/Settings.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace Host {
namespace {

std::function<void(int)>& Observer() {
  static std::function<void(int)> observer;
  return observer;
}

#ifdef __EMSCRIPTEN__
// Browsers without the call, or that refuse it (no user gesture yet), return false.
EM_JS(int, VantorVibrate, (int milliseconds), {
  try {
    return (typeof navigator !== 'undefined' && navigator.vibrate && navigator.vibrate(milliseconds)) ? 1 : 0;
  } catch (e) {
    return 0;
  }
});
#endif

}  // namespace

bool Vibration::Enabled() { return Settings::GetInt(SettingKey, 1) != 0; }

void Vibration::SetEnabled(bool on) { Settings::SetInt(SettingKey, on ? 1 : 0); }

void Vibration::SetObserver(std::function<void(int)> observer) { Observer() = std::move(observer); }

bool Vibration::Vibrate(int milliseconds) {
  if (milliseconds < 1 || milliseconds > 1000 || !Enabled()) return false;
  if (Observer()) Observer()(milliseconds);
#ifdef __EMSCRIPTEN__
  return VantorVibrate(milliseconds) != 0;
#else
  return false;  // no vibration motor natively
#endif
}

}  // namespace Host
