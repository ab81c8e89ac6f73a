#pragma once
// One face of a font file, read with FreeType (TrueType and CFF outlines, single files and
// collections) and shaped with HarfBuzz. Both libraries check every read against the file's
// length; the table directory is also checked up front, so a truncated or damaged file is refused
// with an error when it is loaded rather than showing as missing glyphs later.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Host {

using FontBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// One glyph of a shaped run: positions in font units, `cluster` the index of the first character
// of the cluster it belongs to in the text that was shaped.
struct ShapedFaceGlyph {
  std::uint32_t glyph = 0;
  std::uint32_t cluster = 0;
  std::int32_t advance = 0, xOffset = 0, yOffset = 0;
};

class FontFace {
 public:
  // Nothing (and the reason in `error`) when the bytes are not a usable font, or the collection
  // has no face `faceIndex`.
  static std::unique_ptr<FontFace> FromBytes(std::vector<std::uint8_t> bytes, std::string* error, int faceIndex = 0);
  static std::unique_ptr<FontFace> FromShared(FontBytes bytes, int faceIndex, std::string* error);
  // The number of faces in the file (1 for a single font, more for a collection), 0 when the
  // bytes are no font.
  static int FaceCount(const std::vector<std::uint8_t>& bytes);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  std::string FamilyName() const;
  int UnitsPerEm() const { return mUnitsPerEm; }
  // Scale from font units to pixels for an em of `emPixels`.
  float ScaleForEm(float emPixels) const { return emPixels / static_cast<float>(mUnitsPerEm); }
  // Vertical metrics in font units (descent is negative).
  int Ascent() const { return mAscent; }
  int Descent() const { return mDescent; }
  int LineGap() const { return mLineGap; }
  // 0 (the missing-glyph box) when the face has no glyph for the character.
  int GlyphIndex(char32_t codepoint) const;
  int AdvanceUnits(int glyph) const;

  // Shapes text[start, start + length) (the rest of `text` is context), left to right, appending
  // its glyphs to `out`; clusters index `text`. `language` (BCP 47, e.g. "ja"; empty: none) picks
  // the forms a font has for it: the CJK faces draw a Han character the Japanese or Chinese way.
  void Shape(const char32_t* text, std::size_t textLength, std::size_t start, std::size_t length,
             std::vector<ShapedFaceGlyph>& out, const std::string& language = {}) const;

  // Coverage bitmap of a glyph at an em of `pixelSize` pixels (rows top down) and its offset from
  // the pen position (x right, y down). False when the glyph is empty or its outline is damaged.
  bool Rasterize(int glyph, int pixelSize, std::vector<std::uint8_t>& bitmap, int& width, int& height, int& xOffset,
                 int& yOffset) const;

 private:
  FontFace();

  struct Handles;
  FontBytes mBytes;  // declared first: the library handles that read it go before it
  std::unique_ptr<Handles> mHandles;
  int mUnitsPerEm = 1000;
  int mAscent = 0, mDescent = 0, mLineGap = 0;
  int mNumGlyphs = 0;
  mutable int mPixelSize = 0;
};

}  // namespace Host
