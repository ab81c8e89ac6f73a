#pragma once
// A font: for each style (normal, bold, italic, bold italic) a chain of faces, the first one the
// font's own and the rest fallbacks for the characters it lacks (Noto Sans, then the Thai,
// Devanagari, Bengali, Tamil and CJK faces for the default font), and a glyph atlas that is
// filled on demand with glyphs rasterised at the pixel sizes text is drawn at. Text is shaped by
// runs of one face (HarfBuzz), so scripts that combine characters into clusters draw correctly.
// Measuring text needs only the faces' metrics; no GPU is involved until the renderer copies the
// atlas.
//
// A font without any usable face is a placeholder: it measures like a plain sans font and draws
// every visible character as a solid box, so missing text shows on screen. A character no face
// has draws as the face's missing-glyph box, is logged once and counted (MissingGlyphCount, and
// per layout), so tests and the renderer can tell.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/presentation/Asset.h"

namespace Host {

class FontFace;
using FontBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// A rasterised glyph. Positions are pixels at the requested size, relative to the pen on the
// baseline, y up; uv0 is the bottom-left and uv1 the top-right corner in the atlas.
struct Glyph {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Vector2 uv0, uv1;
  bool visible = false;
};

// One glyph of shaped text. Advance and offsets are in ems (multiply by the font size);
// `cluster` is the index of the first character of its cluster in the text shaped.
struct ShapedGlyph {
  static constexpr std::uint32_t kBox = 0xFFFFFFu;  // the placeholder's solid box
  std::uint32_t face = kBox;                        // the face's number in its font
  std::uint32_t glyph = 0;
  std::uint32_t cluster = 0;
  float advance = 0, xOffset = 0, yOffset = 0;
  bool missing = false;  // no face has the character: a box is drawn
  bool blank = false;    // a control character: takes room (a tab) or none, draws nothing
};

class Font : public Asset {
 public:
  static constexpr int AtlasSize = 1024;
  static constexpr int MaxRasterSize = 256;  // larger text is drawn from glyphs of this size, scaled

  explicit Font(std::string name);
  ~Font() override;

  // Reads the style's own face from font bytes (TrueType or OpenType, or face `faceIndex` of a
  // collection); a damaged file is refused with a logged error (naming `source`) and false.
  bool LoadFace(FontStyle style, std::vector<std::uint8_t> bytes, const std::string& source, int faceIndex = 0);
  bool LoadFace(FontStyle style, FontBytes bytes, const std::string& source, int faceIndex = 0);
  // A fallback face, asked (in the order added) for the characters the faces before it lack.
  bool AddFallback(FontStyle style, std::vector<std::uint8_t> bytes, const std::string& source, int faceIndex = 0);
  // A fallback read from `path` only when a character first needs it (a missing or damaged file
  // is logged then, once).
  void AddFallbackFile(FontStyle style, std::string path, int faceIndex = 0);
  bool HasFace(FontStyle style) const;
  bool IsPlaceholder() const;

  // The face that draws `c` in `style` (its number in this font), -1 when no face has it.
  int FaceFor(char32_t c, FontStyle style = FontStyle::Normal) const;
  // The family name of a face by number ("" when there is none), and the number of faces read.
  std::string FaceFamily(int face) const;
  int LoadedFaceCount() const;

  // Metrics in pixels for an em of `size` pixels, from the style's first face.
  float Ascent(float size, FontStyle style = FontStyle::Normal) const;
  float Descent(float size, FontStyle style = FontStyle::Normal) const;  // negative
  float LineHeight(float size, FontStyle style = FontStyle::Normal) const;
  // The advance of one character on its own (no shaping), from the face that has it.
  float Advance(char32_t c, float size, FontStyle style = FontStyle::Normal) const;

  // Shapes one line of text (line breaks are the layout's): characters go to the first face of the
  // style's chain that has them (marks and neutral characters stay with the face before them when
  // it has them), and each run of one face and script is shaped on its own. Appends to `out`,
  // clusters offset by `clusterBase`. Recent results are kept, so measuring again costs little.
  void Shape(std::u32string_view text, FontStyle style, std::vector<ShapedGlyph>& out,
             std::uint32_t clusterBase = 0) const;

  // The language texts are written in (BCP 47: "ja", "zh-Hans", ...; empty: none), for the forms a
  // face has for it: Noto CJK draws Han characters the Japanese way for "ja" and the Chinese way
  // for "zh". Set it when the language changes; texts are shaped again.
  void SetLanguage(std::string language);
  const std::string& Language() const { return mLanguage; }

  // The glyph at an integer pixel size, rasterised into the atlas on first use.
  const Glyph& GetGlyph(const ShapedGlyph& glyph, int size);
  const Glyph& GetGlyph(char32_t c, int size, FontStyle style = FontStyle::Normal);
  // Shapes `text` (UTF-8) and rasterises every glyph it needs at `pixelSize` now, so that its first
  // drawing finds them in the atlas (call when the language changes). The number of glyphs
  // rasterised.
  int Prepare(std::string_view text, int pixelSize, FontStyle style = FontStyle::Normal);

  // Forgets every rasterised glyph and shaped text (the atlas starts again, its generation grows).
  void ClearGlyphs();
  // Glyphs rasterised into the atlas since the font was made (a prepared text adds none when drawn).
  std::uint64_t RasterisedCount() const { return mRasterised; }
  // Characters drawn that no face has, counted each time a layout places one.
  std::uint64_t MissingGlyphCount() const { return mMissing; }
  // Counts and (once per character) logs a character drawn as a box.
  void ReportMissing(char32_t c);

  const Texture2D& Atlas() const { return *mAtlas; }
  Ref<Texture2D> AtlasTexture() const;
  // Grows whenever layouts made before are stale: the atlas was cleared (glyphs taken before are
  // gone) or the language changed.
  std::uint32_t AtlasGeneration() const { return mGeneration; }

 private:
  struct FaceSlot {
    std::string source;
    int index = 0;
    std::unique_ptr<FontFace> face;
    bool tried = false;  // a lazy file has been read (or failed)
  };
  const FontFace* Loaded(int slot) const;
  std::vector<int> Order(FontStyle style) const;
  int MetricsSlot(FontStyle style) const;
  int AddSlot(FontStyle style, std::unique_ptr<FontFace> face, std::string source, int index, bool primary);
  void FacesChanged();
  void ClearAtlas();
  bool Place(int w, int h, int& x, int& y);

  mutable std::vector<FaceSlot> mFaces;
  std::array<std::vector<int>, 4> mChains;  // per style: slots in the order asked
  std::array<bool, 4> mHasOwn{};            // the chain starts with the style's own face
  mutable std::unordered_map<std::uint64_t, int> mFaceFor;
  mutable std::unordered_map<std::u32string, std::vector<ShapedGlyph>> mShapes;
  mutable std::vector<ShapedGlyph> mScratchGlyphs;
  std::string mLanguage;
  std::unique_ptr<Texture2D> mAtlas;
  std::unordered_map<std::uint64_t, Glyph> mGlyphs;
  std::unordered_set<char32_t> mMissingLogged;
  std::uint64_t mMissing = 0;
  std::uint64_t mRasterised = 0;
  std::uint32_t mGeneration = 1;
  int mPenX = 0, mPenY = 0, mRowHeight = 0;
  std::vector<std::uint8_t> mScratch;
};

// The bytes of a font file, read once and shared while any face uses them (a CJK collection is
// tens of megabytes, and every world's default font reads it). Null when it cannot be read.
FontBytes ReadFontFile(const std::string& path, std::string* error = nullptr);

}  // namespace Host
