/*
 * Converts bytes to Base64 text and back, working in 24-bit groups of three bytes or four
 * characters. Encoding indexes the alphabet directly; decoding uses a reverse table built from
 * that same alphabet at compile time. Decoding first filters and checks the whole text, so the
 * loop that assembles bytes needs no error handling.
 */
#include "persistence/detail/Base64.h"

#include <array>
#include <stdexcept>

namespace VantorEngine::Serialization::Base64 {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The three markers lie above 63, so none can be mistaken for a 6-bit value.
constexpr std::uint8_t kSkip = 0xFE;
constexpr std::uint8_t kBad = 0xFF;
constexpr std::uint8_t kPad = 0xFD;

constexpr std::array<std::uint8_t, 256> MakeTable() {
  std::array<std::uint8_t, 256> t{};
  // Everything starts as bad, so a byte not assigned below is rejected, including those from 0x80
  // up.
  for (auto& v : t) v = kBad;
  for (int i = 0; i < 64; ++i) t[static_cast<std::uint8_t>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  t[' '] = t['\t'] = t['\r'] = t['\n'] = kSkip;
  t['='] = kPad;
  return t;
}
constexpr std::array<std::uint8_t, 256> kTable = MakeTable();

[[noreturn]] void Invalid(const std::string& why) {
  throw std::invalid_argument("The input is not a valid Base-64 string: " + why);
}
}  // namespace

std::string Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  std::size_t left = bytes.size() - i;
  // One leftover byte 0x4D gives 19 and 16, hence "TQ=="; a second byte would fill the third
  // character too.
  if (left > 0) {
    std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    if (left == 2) v |= std::uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::vector<std::uint8_t> Decode(std::string_view text) {
  // Significant characters only (alphabet and padding), each as its 6-bit value or kPad.
  std::vector<std::uint8_t> sextets;
  sextets.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Plain char may be signed; without the cast a byte from 0x80 up could become a huge index.
    std::uint8_t v = kTable[static_cast<std::uint8_t>(text[i])];
    if (v == kSkip) continue;
    if (v == kBad) Invalid("unexpected character at position " + std::to_string(i));
    sextets.push_back(v);
  }
  // Skipped characters are no longer counted here, so line breaks cannot upset the length.
  if (sextets.size() % 4 != 0) Invalid("its length is not a multiple of 4");
  std::size_t padding = 0;
  while (padding < sextets.size() && padding < 3 && sextets[sextets.size() - 1 - padding] == kPad) ++padding;
  if (padding > 2) Invalid("too much padding");
  // The byte loop leaves out only trailing padding; a kPad elsewhere would be merged as data bits.
  for (std::size_t i = 0; i + padding < sextets.size(); ++i) {
    if (sextets[i] == kPad) Invalid("padding before the end");
  }
  std::vector<std::uint8_t> out;
  out.reserve(sextets.size() / 4 * 3);
  for (std::size_t i = 0; i < sextets.size(); i += 4) {
    bool last = i + 4 == sextets.size();
    // For "TQ==" pad is 2: 19 and 16 form 0x4D0000, and only the byte 0x4D is written.
    std::size_t pad = last ? padding : 0;
    std::uint32_t v = (std::uint32_t{sextets[i]} << 18) | (std::uint32_t{sextets[i + 1]} << 12);
    if (pad < 2) v |= std::uint32_t{sextets[i + 2]} << 6;
    if (pad < 1) v |= sextets[i + 3];
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

}  // namespace VantorEngine::Serialization::Base64
