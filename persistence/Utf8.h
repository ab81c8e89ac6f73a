#pragma once
// UTF-8 checks shared by the preference file's reader and writers.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace VantorEngine::Serialization {

// Well-formed UTF-8 in general: any length, any code points.
bool IsValidUtf8Text(std::string_view text);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. Short ASCII texts
// (nearly every key) are answered here, in two overlapping loads, without a call.
[[gnu::always_inline]] inline bool IsValidUtf8(std::string_view text) {
  const std::size_t n = text.size();
  if (n >= 4 && n <= 16) {
    const char* p = text.data();
    std::uint64_t any;
    if (n >= 8) {
      std::uint64_t a, b;
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + n - 8, 8);
      any = a | b;
    } else {
      std::uint32_t a, b;
      std::memcpy(&a, p, 4);
      std::memcpy(&b, p + n - 4, 4);
      any = a | b;
    }
    if ((any & 0x8080808080808080ull) == 0) return true;
  }
  return IsValidUtf8Text(text);
}

}  // namespace VantorEngine::Serialization
