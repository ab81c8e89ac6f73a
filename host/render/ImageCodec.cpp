/*
 * Turns encoded image bytes into plain RGBA rows, and RGBA rows back into PNG bytes or a PNG file.
 * Decode copies stb's buffer into the caller's vector and frees it, so the result belongs to the
 * caller. Writing goes through memory: WritePng has EncodePng collect stb's output in a vector,
 * and the file step is reached after the encoding has succeeded.
 */
#include "host/render/ImageCodec.h"

#include <climits>
#include <cstring>

#include "host/system/Files.h"

// The stb implementations are compiled here, private to this file, so they can never clash with
// another copy linked into the same program.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Host::ImageCodec {

bool Decode(const std::uint8_t* data, std::size_t size, DecodedImage& out, std::string* error) {
  if (!data || size == 0) {
    if (error) *error = "the file is empty";
    return false;
  }
  // stb takes the length as an int, so a larger size would not survive the cast below.
  if (size > static_cast<std::size_t>(INT_MAX)) {
    if (error) *error = "the file is too large";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  // The last argument asks for four channels whatever the file holds; `channels` merely reports
  // the file's own count. The copy below relies on this: a 2x3 picture gives 2 * 3 * 4 = 24 bytes.
  stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, 4);
  if (!pixels) {
    if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "unknown image format";
    return false;
  }
  out.width = w;
  out.height = h;
  out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(pixels);
  return true;
}

namespace {
// The callback stb hands its output to. `context` is the vector EncodePng passed in; appending
// keeps the bytes in order however many pieces they come in.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

// Clears `out` first, so refused input leaves no stale bytes from an earlier picture.
bool EncodePng(int width, int height, const std::uint8_t* rgbaTopDown, std::vector<std::uint8_t>& out) {
  out.clear();
  if (width <= 0 || height <= 0 || !rgbaTopDown) return false;
  return stbi_write_png_to_func(AppendBytes, &out, width, height, 4, rgbaTopDown, width * 4) != 0;
}

bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgbaTopDown, std::string* error) {
  std::vector<std::uint8_t> png;
  if (!EncodePng(width, height, rgbaTopDown, png)) {
    if (error) *error = "the image could not be encoded";
    return false;
  }
  return Files::WriteAtomic(path, png, error);
}

}  // namespace Host::ImageCodec
