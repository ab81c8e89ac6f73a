#pragma once
// The reader's fault: std::runtime_error naming what is wrong and the byte where it was found.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace VantorEngine::Serialization::Nrbf::detail {

// A short printable form of a text from the data, for messages.
inline std::string Printable(std::string_view s) {
  std::string out = "'";
  std::size_t n = 0;
  for (char ch : s) {
    if (++n > 80) {
      out += "...";
      break;
    }
    auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '\'') {
      out += ch;
    } else {
      static constexpr char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out + "'";
}

[[noreturn, gnu::noinline]] inline void Fail(std::uint64_t offset, const std::string& what) {
  throw std::runtime_error("damaged preference data at byte " + std::to_string(offset) + ": " + what);
}

}  // namespace VantorEngine::Serialization::Nrbf::detail
