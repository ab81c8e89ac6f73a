#pragma once
// Image files in and out: decoding with stb_image, PNG encoding with stb_image_write. No GPU.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Host::ImageCodec {

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // 8-bit RGBA, rows from the top down
};

// Decodes PNG, JPEG, BMP, TGA, GIF (first frame) and the other formats stb_image reads. On failure
// returns false and says why in `error`.
bool Decode(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string* error = nullptr);

// Encodes 8-bit RGBA rows (top down) as a PNG file image.
bool EncodePng(int width, int height, const std::uint8_t* rgbaTopDown, std::vector<std::uint8_t>& out);

// Writes a PNG file, replacing the target atomically.
bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgbaTopDown,
              std::string* error = nullptr);

}  // namespace Host::ImageCodec
