#pragma once
// A font: up to four TrueType faces (normal, bold, italic, bold italic) and a glyph atlas that is
// filled on demand with glyphs rasterised at the pixel sizes text is drawn at. Measuring text needs
// only the faces' metrics; no GPU is involved until the renderer copies the atlas.
//
// A font without any usable face is a placeholder: it measures like a plain sans font and draws
// every visible character as a solid box, so missing text shows on screen.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/presentation/Asset.h"

namespace Host {

class FontFace;

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// A rasterised glyph. Positions are pixels at the requested size, relative to the pen on the
// baseline, y up; uv0 is the bottom-left and uv1 the top-right corner in the atlas.
struct Glyph {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Vector2 uv0, uv1;
  bool visible = false;
};

class Font : public Asset {
 public:
  static constexpr int AtlasSize = 1024;
  static constexpr int MaxRasterSize = 256;  // larger text is drawn from glyphs of this size, scaled

  explicit Font(std::string name);
  ~Font() override;

  // Reads a face from TrueType bytes; a damaged file is refused with a logged error (naming
  // `source`) and false.
  bool LoadFace(FontStyle style, std::vector<std::uint8_t> bytes, const std::string& source);
  bool HasFace(FontStyle style) const;
  bool IsPlaceholder() const;

  // Metrics in pixels for an em of `size` pixels.
  float Ascent(float size, FontStyle style = FontStyle::Normal) const;
  float Descent(float size, FontStyle style = FontStyle::Normal) const;  // negative
  float LineHeight(float size, FontStyle style = FontStyle::Normal) const;
  float Advance(char32_t c, float size, FontStyle style = FontStyle::Normal) const;

  // The glyph at an integer pixel size, rasterised into the atlas on first use.
  const Glyph& GetGlyph(char32_t c, int size, FontStyle style = FontStyle::Normal);
  const Texture2D& Atlas() const { return *mAtlas; }
  Ref<Texture2D> AtlasTexture() const;
  // Grows whenever the atlas was full and had to be cleared: glyphs taken before are stale.
  std::uint32_t AtlasGeneration() const { return mGeneration; }

 private:
  struct FaceCache {
    std::unordered_map<char32_t, std::pair<int, int>> glyphs;  // codepoint -> (glyph index, advance)
  };
  const FontFace* Face(FontStyle style) const;
  int FaceSlot(FontStyle style) const;
  std::pair<int, int> GlyphMetrics(int slot, char32_t c) const;
  void ClearAtlas();
  bool Place(int w, int h, int& x, int& y);

  std::array<std::unique_ptr<FontFace>, 4> mFaces;
  mutable std::array<FaceCache, 4> mFaceCache;
  std::unique_ptr<Texture2D> mAtlas;
  std::unordered_map<std::uint64_t, Glyph> mGlyphs;
  std::uint32_t mGeneration = 1;
  int mPenX = 0, mPenY = 0, mRowHeight = 0;
  std::vector<std::uint8_t> mScratch;
};

}  // namespace Host
