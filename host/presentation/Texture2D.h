#pragma once
// A 2D texture: 8-bit RGBA pixels kept in memory, copied to the GPU by the renderer when it draws
// with it. Pixel (0, 0) is the bottom-left one, as in texture coordinates.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/presentation/Asset.h"

namespace Host {

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Clamp, Repeat };

class Texture2D : public Asset {
 public:
  Texture2D(std::string name, int width, int height, Color fill = Color::Clear());

  // Replaces the content with a decoded image file (PNG, JPEG, ...). On failure the content stays,
  // the error is logged and false returned.
  bool LoadImage(const std::uint8_t* data, std::size_t size);
  bool LoadImage(const std::vector<std::uint8_t>& data) { return LoadImage(data.data(), data.size()); }
  // Makes this texture the placeholder checker (used for images that could not be loaded).
  void MakePlaceholder();
  bool IsPlaceholder() const { return mPlaceholder; }

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  // Coordinates outside the texture are clamped to its edge.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  void Fill(Color c);
  void Resize(int width, int height, Color fill = Color::Clear());
  // Marks the pixels changed so that the GPU copy is refreshed.
  void Apply();

  FilterMode GetFilterMode() const { return mFilter; }
  void SetFilterMode(FilterMode f) {
    mFilter = f;
    ++mVersion;
  }
  TextureWrapMode WrapMode() const { return mWrap; }
  void SetWrapMode(TextureWrapMode w) { mWrap = w; }

  // RGBA8, rows from the bottom up.
  const std::vector<std::uint8_t>& Pixels() const { return mPixels; }
  std::vector<std::uint8_t>& MutablePixels() { return mPixels; }

  // Change tracking for the GPU copy: the version grows with every change; when only some rows
  // changed since DirtyBase(), DirtyRows() gives them, else the whole texture must be copied.
  std::uint32_t Version() const { return mVersion; }
  std::uint32_t DirtyBase() const { return mDirtyBase; }
  bool DirtyRows(int& y0, int& y1) const;
  void MarkRowsChanged(int y0, int y1);
  void ResetDirty() {
    mDirtyBase = mVersion;
    mDirtyY0 = mDirtyY1 = -1;
  }

 private:
  int mWidth = 0, mHeight = 0;
  std::vector<std::uint8_t> mPixels;
  FilterMode mFilter = FilterMode::Bilinear;
  TextureWrapMode mWrap = TextureWrapMode::Clamp;
  bool mPlaceholder = false;
  std::uint32_t mVersion = 1;
  std::uint32_t mDirtyBase = 0;  // no partial copy possible before the first full one
  int mDirtyY0 = -1, mDirtyY1 = -1;
};

}  // namespace Host
