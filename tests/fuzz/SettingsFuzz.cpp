// The settings file comes from disk: parsing any bytes either gives a store or throws.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "host/system/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    Host::SettingsStore s = Host::SettingsStore::Parse(text);
    // What parsed must survive a round trip unchanged.
    Host::SettingsStore again = Host::SettingsStore::Parse(s.Serialize());
    if (again.Serialize() != s.Serialize()) __builtin_trap();
  } catch (const std::runtime_error&) {}
  return 0;
}
