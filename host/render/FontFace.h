#pragma once
// One TrueType face, read with stb_truetype. The file's tables are checked before stb_truetype
// sees them, and every glyph outline before it is rasterised, so that a truncated or damaged font
// file is refused with an error instead of being read out of bounds.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Host {

class FontFace {
 public:
  // Nothing (and the reason in `error`) when the bytes are not a usable TrueType font.
  static std::unique_ptr<FontFace> FromBytes(std::vector<std::uint8_t> bytes, std::string* error);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  // Scale from font units to pixels for an em of `emPixels`.
  float ScaleForEm(float emPixels) const;
  // Vertical metrics in font units (descent is negative).
  int Ascent() const { return mAscent; }
  int Descent() const { return mDescent; }
  int LineGap() const { return mLineGap; }
  // 0 (the missing-glyph box) when the face has no glyph for the character.
  int GlyphIndex(char32_t codepoint) const;
  int AdvanceUnits(int glyph) const;
  // Coverage bitmap of a glyph at `scale` (rows top down) and its offset from the pen position
  // (x right, y down). False when the glyph is empty or its outline is damaged.
  bool Rasterize(int glyph, float scale, std::vector<std::uint8_t>& bitmap, int& width, int& height, int& xOffset,
                 int& yOffset) const;

 private:
  FontFace();
  bool Validate(std::string* error);
  bool GlyphOk(int glyph, int depth) const;
  std::uint32_t GlyphOffset(int glyph, std::uint32_t* length) const;

  struct Info;
  std::unique_ptr<Info> mInfo;
  std::vector<std::uint8_t> mData;
  std::uint32_t mCmap = 0, mCmapLength = 0, mLoca = 0, mGlyf = 0, mGlyfLength = 0, mHmtx = 0;
  std::uint32_t mCmapSubtable = 0;  // absolute offset of the Unicode subtable used, 0: none
  int mCmapFormat = 0;
  int mNumGlyphs = 0, mNumHMetrics = 0, mLocaFormat = 0;
  int mAscent = 0, mDescent = 0, mLineGap = 0;
  mutable std::unordered_map<int, bool> mGlyphChecked;
};

}  // namespace Host
