/*
 * Keeps a texture's pixels in memory and records what has changed since the GPU copy was made.
 * SetPixel and Fill only write pixels, so a caller follows them with Apply for a full copy or
 * MarkRowsChanged for a band of rows. Methods that replace the whole content call Apply
 * themselves. The version tells that something changed; the dirty base and rows tell how much.
 */
#include "host/presentation/Texture2D.h"

#include <algorithm>

#include "host/render/ImageCodec.h"
#include "host/system/Log.h"

namespace Host {

namespace {
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); }
constexpr int kMaxSide = 16384;
}  // namespace

Texture2D::Texture2D(std::string name, int width, int height, Color fill) : Asset(std::move(name)) {
  Resize(width, height, fill);
}

// Throws the old pixels away. Each side is clamped on its own: 0 by 20000 becomes 1 by 16384, with
// an error logged.
void Texture2D::Resize(int width, int height, Color fill) {
  mWidth = std::clamp(width, 1, kMaxSide);
  mHeight = std::clamp(height, 1, kMaxSide);
  if (width != mWidth || height != mHeight)
    Log::Error("Texture \"" + Name() + "\": size " + std::to_string(width) + "x" + std::to_string(height) +
               " is out of range and was clamped");
  mPixels.assign(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight) * 4, 0);
  Fill(fill);
  Apply();
}

bool Texture2D::LoadImage(const std::uint8_t* data, std::size_t size) {
  // Decoded into a local image first, so that a failure leaves the texture untouched.
  ImageCodec::DecodedImage img;
  std::string error;
  if (!ImageCodec::Decode(data, size, img, &error)) {
    Log::Error("Texture \"" + Name() + "\": the image cannot be decoded (" + error + ")");
    return false;
  }
  if (img.width > kMaxSide || img.height > kMaxSide) {
    Log::Error("Texture \"" + Name() + "\": the image is larger than " + std::to_string(kMaxSide) + " pixels");
    return false;
  }
  mWidth = img.width;
  mHeight = img.height;
  mPixels.resize(img.rgba.size());
  std::size_t row = static_cast<std::size_t>(mWidth) * 4;
  // The decoded rows are copied in reverse, since row 0 here is the bottom one: at height 3, row 0
  // takes source row 2.
  for (int y = 0; y < mHeight; ++y)
    std::copy_n(img.rgba.data() + static_cast<std::size_t>(mHeight - 1 - y) * row, row,
                mPixels.data() + static_cast<std::size_t>(y) * row);
  mPlaceholder = false;
  Apply();
  return true;
}

void Texture2D::MakePlaceholder() {
  mWidth = mHeight = 8;
  mPixels.assign(8 * 8 * 4, 255);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Squares of 4 pixels: (0, 0) and (4, 4) are magenta, (4, 0) is black.
      bool magenta = ((x / 4) + (y / 4)) % 2 == 0;
      std::uint8_t* p = mPixels.data() + (y * 8 + x) * 4;
      p[0] = magenta ? 255 : 0;
      p[1] = 0;
      p[2] = magenta ? 255 : 0;
      p[3] = 255;
    }
  mFilter = FilterMode::Point;
  mPlaceholder = true;
  Apply();
}

Color Texture2D::GetPixel(int x, int y) const {
  x = std::clamp(x, 0, mWidth - 1);
  y = std::clamp(y, 0, mHeight - 1);
  const std::uint8_t* p = mPixels.data() + (static_cast<std::size_t>(y) * mWidth + x) * 4;
  return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

void Texture2D::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
  std::uint8_t* p = mPixels.data() + (static_cast<std::size_t>(y) * mWidth + x) * 4;
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

void Texture2D::Fill(Color c) {
  std::uint8_t v[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
  for (std::size_t i = 0; i < mPixels.size(); i += 4) std::copy_n(v, 4, mPixels.data() + i);
}

void Texture2D::Apply() {
  ++mVersion;
  mDirtyBase = 0;  // the whole texture must be copied again
  mDirtyY0 = mDirtyY1 = -1;
}

// Widens a single inclusive band: rows 10 to 12, then 40 to 41, give 10 to 41. While the base is 0
// a full copy is still due, so no band is kept.
void Texture2D::MarkRowsChanged(int y0, int y1) {
  y0 = std::clamp(y0, 0, mHeight - 1);
  y1 = std::clamp(y1, 0, mHeight - 1);
  if (mDirtyBase != 0) {
    mDirtyY0 = mDirtyY0 < 0 ? y0 : std::min(mDirtyY0, y0);
    mDirtyY1 = std::max(mDirtyY1, y1);
  }
  ++mVersion;
}

bool Texture2D::DirtyRows(int& y0, int& y1) const {
  if (mDirtyBase == 0 || mDirtyY0 < 0) return false;
  y0 = mDirtyY0;
  y1 = mDirtyY1;
  return true;
}

}  // namespace Host
