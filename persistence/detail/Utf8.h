#pragma once
// UTF-8 checks shared by the preference file's reader and writers, and the two-word form of
// short texts they read.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace VantorEngine::Serialization {

// Well-formed UTF-8 in general: any length, any code points.
bool IsValidUtf8Text(std::string_view text);

// Native-order words of a text, for hashing and copying.
inline std::uint64_t LoadWord64(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline std::uint64_t LoadWord32(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A text of 4 to 16 bytes (nearly every key) as two words, its first and its last 4 bytes when it
// is shorter than 8, else its first and its last 8 bytes. Loaded once, they serve the ASCII check
// and, in the writer, the hash and the copy.
struct ShortText {
  static bool Fits(std::string_view s) { return s.size() - 4 <= 12; }
  explicit ShortText(std::string_view s) : view(s) {
    const char* p = s.data();
    const std::size_t n = s.size();
    a = n >= 8 ? LoadWord64(p) : LoadWord32(p);
    b = n >= 8 ? LoadWord64(p + n - 8) : LoadWord32(p + n - 4);
  }
  operator std::string_view() const { return view; }
  bool IsAscii() const { return ((a | b) & 0x8080808080808080ull) == 0; }

  std::string_view view;
  std::uint64_t a, b;
};

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. Short ASCII texts
// (nearly every key) are answered here, in two overlapping loads, without a call.
[[gnu::always_inline]] inline bool IsValidUtf8(std::string_view text) {
  if (ShortText::Fits(text) && ShortText(text).IsAscii()) return true;
  return IsValidUtf8Text(text);
}

}  // namespace VantorEngine::Serialization
