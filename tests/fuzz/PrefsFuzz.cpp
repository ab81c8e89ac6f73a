// The preference file comes from disk: reading any bytes either gives a store or throws
// std::runtime_error. What was read must write without error and read back to the same store, so
// writing is a fixed point from the first rewrite on. The texts of what was read go through the
// Base64 decoder and the text forms too.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "persistence/Nrbf.h"
#include "persistence/PrefsText.h"
#include "persistence/detail/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace VantorEngine::Serialization;
  VP::PreferenceLists lists;
  try {
    lists = Nrbf::ReadPreferences(std::span<const std::uint8_t>(data, size));
  } catch (const std::runtime_error&) {
    return 0;
  }
  const std::vector<std::uint8_t> once = Nrbf::WritePreferences(lists);
  const VP::PreferenceLists again = Nrbf::ReadPreferences(once);
  if (Nrbf::WritePreferences(again) != once) __builtin_trap();
  if (FormatAsText(again) != FormatAsText(lists)) __builtin_trap();
  FormatAsJson(lists);
  // A list may hold entries of any value type; the texts among them are decoded.
  for (const auto& entry : lists[4]) {
    const VP::IPref& e = *entry;
    if (typeid(e) != typeid(VP::Pref<std::string>)) continue;
    try {
      Base64::Decode(static_cast<const VP::Pref<std::string>&>(e).Value());
    } catch (const std::invalid_argument&) {}
  }
  return 0;
}
