#include "host/presentation/Font.h"

#include <algorithm>
#include <cmath>

#include "host/presentation/Texture2D.h"
#include "host/render/FontFace.h"
#include "host/system/Log.h"

namespace Host {

namespace {
constexpr int kPad = 1;
constexpr int kWhiteBlock = 4;  // a solid corner of the atlas: placeholder boxes are drawn from it
// Proportions of the placeholder font, in ems.
constexpr float kBoxAscent = 0.8f, kBoxDescent = -0.2f, kBoxAdvance = 0.6f;
bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0; }
}  // namespace

Font::Font(std::string name) : Asset(std::move(name)) {
  mAtlas = std::make_unique<Texture2D>(Name() + " atlas", AtlasSize, AtlasSize, Color(1, 1, 1, 0));
  ClearAtlas();
}

Font::~Font() = default;

bool Font::LoadFace(FontStyle style, std::vector<std::uint8_t> bytes, const std::string& source) {
  std::string error;
  auto face = FontFace::FromBytes(std::move(bytes), &error);
  if (!face) {
    Log::Error("Font \"" + source + "\" cannot be used: " + error);
    return false;
  }
  mFaces[static_cast<int>(style)] = std::move(face);
  mFaceCache[static_cast<int>(style)].glyphs.clear();
  if (!mGlyphs.empty()) ClearAtlas();  // glyphs drawn from a face that has been replaced
  return true;
}

bool Font::HasFace(FontStyle style) const { return mFaces[static_cast<int>(style)] != nullptr; }

bool Font::IsPlaceholder() const {
  return std::none_of(mFaces.begin(), mFaces.end(), [](const auto& f) { return f != nullptr; });
}

int Font::FaceSlot(FontStyle style) const {
  int s = static_cast<int>(style);
  if (mFaces[s]) return s;
  // Bold italic falls back to bold, then italic; everything to the normal face, then any face.
  if (style == FontStyle::BoldAndItalic) {
    if (mFaces[1]) return 1;
    if (mFaces[2]) return 2;
  }
  if (mFaces[0]) return 0;
  for (int i = 0; i < 4; ++i)
    if (mFaces[i]) return i;
  return -1;
}

const FontFace* Font::Face(FontStyle style) const {
  int s = FaceSlot(style);
  return s < 0 ? nullptr : mFaces[s].get();
}

std::pair<int, int> Font::GlyphMetrics(int slot, char32_t c) const {
  auto& cache = mFaceCache[slot].glyphs;
  auto it = cache.find(c);
  if (it != cache.end()) return it->second;
  const FontFace& f = *mFaces[slot];
  int g = f.GlyphIndex(c);
  std::pair<int, int> m{g, f.AdvanceUnits(g)};
  cache.emplace(c, m);
  return m;
}

float Font::Ascent(float size, FontStyle style) const {
  const FontFace* f = Face(style);
  return f ? f->Ascent() * f->ScaleForEm(size) : kBoxAscent * size;
}

float Font::Descent(float size, FontStyle style) const {
  const FontFace* f = Face(style);
  return f ? f->Descent() * f->ScaleForEm(size) : kBoxDescent * size;
}

float Font::LineHeight(float size, FontStyle style) const {
  const FontFace* f = Face(style);
  if (!f) return (kBoxAscent - kBoxDescent) * size;
  return (f->Ascent() - f->Descent() + f->LineGap()) * f->ScaleForEm(size);
}

float Font::Advance(char32_t c, float size, FontStyle style) const {
  int slot = FaceSlot(style);
  if (slot < 0) return c == '\n' ? 0 : kBoxAdvance * size;
  if (c == '\t') return 4 * Advance(' ', size, style);
  return GlyphMetrics(slot, c).second * mFaces[slot]->ScaleForEm(size);
}

Ref<Texture2D> Font::AtlasTexture() const { return Ref<Texture2D>(mAtlas.get()); }

void Font::ClearAtlas() {
  // Only the rows glyphs were placed in need clearing; the rest is still blank.
  int used = std::min(AtlasSize, mPenY + mRowHeight + kPad);
  auto& px = mAtlas->MutablePixels();
  for (std::size_t i = 0; i < static_cast<std::size_t>(used) * AtlasSize * 4; i += 4) {
    px[i] = px[i + 1] = px[i + 2] = 255;
    px[i + 3] = 0;
  }
  for (int y = 0; y < kWhiteBlock; ++y)
    for (int x = 0; x < kWhiteBlock; ++x) mAtlas->SetPixel(x, y, Color::White());
  mAtlas->Apply();
  mGlyphs.clear();
  mPenX = kWhiteBlock + kPad;
  mPenY = 0;
  mRowHeight = kWhiteBlock;
  ++mGeneration;
}

bool Font::Place(int w, int h, int& x, int& y) {
  if (w + kPad > AtlasSize || h + kPad > AtlasSize) return false;
  if (mPenX + w + kPad > AtlasSize) {
    mPenX = 0;
    mPenY += mRowHeight + kPad;
    mRowHeight = 0;
  }
  if (mPenY + h + kPad > AtlasSize) return false;
  x = mPenX;
  y = mPenY;
  mPenX += w + kPad;
  mRowHeight = std::max(mRowHeight, h);
  return true;
}

const Glyph& Font::GetGlyph(char32_t c, int size, FontStyle style) {
  size = std::clamp(size, 1, 65535);
  int slot = FaceSlot(style);
  std::uint64_t key = static_cast<std::uint64_t>(c) | (static_cast<std::uint64_t>(size) << 21) |
                      (static_cast<std::uint64_t>(slot + 1) << 40);
  auto it = mGlyphs.find(key);
  if (it != mGlyphs.end()) return it->second;

  Glyph glyph;
  if (slot < 0) {
    // Placeholder: a solid box for every visible character.
    if (!IsSpace(c)) {
      glyph.x0 = 0.05f * size;
      glyph.x1 = (kBoxAdvance - 0.1f) * size;
      glyph.y0 = 0;
      glyph.y1 = 0.7f * size;
      glyph.uv0 = glyph.uv1 = Vector2(2.0f / AtlasSize, 2.0f / AtlasSize);
      glyph.visible = true;
    }
    return mGlyphs.emplace(key, glyph).first->second;
  }
  const FontFace& face = *mFaces[slot];
  int raster = std::min(size, MaxRasterSize);
  float k = static_cast<float>(size) / static_cast<float>(raster);
  int w = 0, h = 0, xo = 0, yo = 0;
  int index = GlyphMetrics(slot, c).first;
  if (!IsSpace(c) && face.Rasterize(index, face.ScaleForEm(static_cast<float>(raster)), mScratch, w, h, xo, yo)) {
    int ax = 0, ay = 0;
    if (!Place(w, h, ax, ay)) {
      // The atlas is full: start it again; glyphs already handed out this frame go stale.
      Log::Warning("The glyph atlas of font \"" + Name() + "\" is full and has been cleared");
      ClearAtlas();
      if (!Place(w, h, ax, ay)) return mGlyphs.emplace(key, glyph).first->second;
    }
    auto& px = mAtlas->MutablePixels();
    for (int row = 0; row < h; ++row) {
      int ty = ay + (h - 1 - row);  // the bitmap is top down, the atlas bottom up
      std::uint8_t* dst = px.data() + (static_cast<std::size_t>(ty) * AtlasSize + ax) * 4;
      const std::uint8_t* src = mScratch.data() + static_cast<std::size_t>(row) * w;
      for (int col = 0; col < w; ++col) {
        dst[col * 4 + 0] = 255;
        dst[col * 4 + 1] = 255;
        dst[col * 4 + 2] = 255;
        dst[col * 4 + 3] = src[col];
      }
    }
    mAtlas->MarkRowsChanged(ay, ay + h - 1);
    glyph.x0 = xo * k;
    glyph.x1 = (xo + w) * k;
    glyph.y1 = -yo * k;
    glyph.y0 = -(yo + h) * k;
    glyph.uv0 = {static_cast<float>(ax) / AtlasSize, static_cast<float>(ay) / AtlasSize};
    glyph.uv1 = {static_cast<float>(ax + w) / AtlasSize, static_cast<float>(ay + h) / AtlasSize};
    glyph.visible = true;
  }
  return mGlyphs.emplace(key, glyph).first->second;
}

}  // namespace Host
