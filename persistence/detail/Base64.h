#pragma once
// Base64 with the standard alphabet and "=" padding (RFC 4648), as the store's hidden texts use it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace VantorEngine::Serialization::Base64 {

// No line breaks.
std::string Encode(std::span<const std::uint8_t> bytes);
// Blanks, tabs and line breaks are skipped. Throws std::invalid_argument for any other character
// outside the alphabet, a length that is not a multiple of 4, or misplaced padding.
std::vector<std::uint8_t> Decode(std::string_view text);

}  // namespace VantorEngine::Serialization::Base64
