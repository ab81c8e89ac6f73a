/*
 * Turns text into shaped glyphs and draws these, when first asked for, into the font's atlas
 * texture. Each style has a chain of face slots; a character goes to the first face that has it,
 * runs of one face and script are shaped together, and the result is cached in ems, free of any
 * pixel size. GetGlyph then rasterises a glyph for one size and caches its quad and atlas
 * position. Clearing the atlas drops those glyphs and raises mGeneration, which marks what was
 * built on them as stale. Without a usable face, boxes of fixed proportions are measured and drawn
 * instead.
 */
#include "host/presentation/Font.h"

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "host/presentation/TextLayout.h"
#include "host/presentation/Texture2D.h"
#include "host/render/FontFace.h"
#include "host/system/Files.h"
#include "host/system/Log.h"

namespace Host {

namespace {
// Blank pixels between glyphs, so that filtering at the edge of one does not pick up its
// neighbour.
constexpr int kPad = 1;
constexpr int kWhiteBlock = 4;  // a solid corner of the atlas: placeholder boxes are drawn from it
// Proportions of the placeholder font, in ems.
constexpr float kBoxAscent = 0.8f, kBoxDescent = -0.2f, kBoxAdvance = 0.6f;
constexpr std::size_t kShapeCacheSize = 1024;
bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0; }
bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// Characters that belong to the character before them: marks, joiners and variation selectors.
bool Attaches(char32_t c, hb_unicode_general_category_t cat) {
  return cat == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || cat == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
         cat == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK || c == 0x200C || c == 0x200D ||
         (c >= 0xFE00 && c <= 0xFE0F);
}

std::string CodepointName(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}
}  // namespace

FontBytes ReadFontFile(const std::string& path, std::string* error) {
  // Weak references: faces that use the same file share its bytes, which are freed with the last
  // holder. After that, or after a failed read, the next call reads the file again.
  static std::map<std::string, std::weak_ptr<const std::vector<std::uint8_t>>> files;
  auto& entry = files[path];
  if (FontBytes bytes = entry.lock()) return bytes;
  auto read = Files::ReadBytes(path, error);
  if (!read) return nullptr;
  FontBytes bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(*read));
  entry = bytes;
  return bytes;
}

Font::Font(std::string name) : Asset(std::move(name)) {
  // The atlas must exist before ClearAtlas, which paints the white corner and sets the pen.
  mAtlas = std::make_unique<Texture2D>(Name() + " atlas", AtlasSize, AtlasSize, Color(1, 1, 1, 0));
  ClearAtlas();
}

Font::~Font() = default;

bool Font::LoadFace(FontStyle style, std::vector<std::uint8_t> bytes, const std::string& source, int faceIndex) {
  return LoadFace(style, std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), source, faceIndex);
}

bool Font::LoadFace(FontStyle style, FontBytes bytes, const std::string& source, int faceIndex) {
  std::string error;
  auto face = FontFace::FromShared(std::move(bytes), faceIndex, &error);
  // A face that cannot be parsed leaves the slots untouched, so the style keeps the face it had.
  if (!face) {
    Log::Error("Font \"" + source + "\" cannot be used: " + error);
    return false;
  }
  AddSlot(style, std::move(face), source, faceIndex, true);
  return true;
}

bool Font::AddFallback(FontStyle style, std::vector<std::uint8_t> bytes, const std::string& source, int faceIndex) {
  std::string error;
  auto face = FontFace::FromBytes(std::move(bytes), &error, faceIndex);
  if (!face) {
    Log::Error("Font \"" + source + "\" cannot be used: " + error);
    return false;
  }
  AddSlot(style, std::move(face), source, faceIndex, false);
  return true;
}

void Font::AddFallbackFile(FontStyle style, std::string path, int faceIndex) {
  // Reads nothing yet: the null face leaves the slot untried, and Loaded opens the file when a
  // lookup first reaches it.
  AddSlot(style, nullptr, std::move(path), faceIndex, false);
}

// Puts a face into a style's chain and returns its slot number. The style's own face stands at the
// front, fallbacks behind it in the order they were added. Chains hold indices into mFaces rather
// than pointers, so they stay right when that vector grows.
int Font::AddSlot(FontStyle style, std::unique_ptr<FontFace> face, std::string source, int index, bool primary) {
  int s = static_cast<int>(style);
  auto& chain = mChains[s];
  int slot;
  // mHasOwn tells whether the front of the chain is the style's own face; without it, a fallback
  // added earlier would be overwritten.
  if (primary && mHasOwn[s]) {
    slot = chain.front();  // a face replaced: its number stays, its glyphs go
    mFaces[slot] = FaceSlot{};
  } else {
    slot = static_cast<int>(mFaces.size());
    mFaces.emplace_back();
    if (primary) {
      chain.insert(chain.begin(), slot);
      mHasOwn[s] = true;
    } else {
      chain.push_back(slot);
    }
  }
  FaceSlot& f = mFaces[slot];
  f.source = std::move(source);
  f.index = index;
  // Must come before the move below, which leaves `face` null.
  f.tried = face != nullptr;
  f.face = std::move(face);
  FacesChanged();
  return slot;
}

void Font::FacesChanged() {
  // Even an added fallback can change which face draws a character, so both the choices and the
  // shaped text go.
  mFaceFor.clear();
  mShapes.clear();
  if (mGlyphs.size() > 0) ClearAtlas();  // glyphs drawn from a face that has been replaced
}

const FontFace* Font::Loaded(int slot) const {
  FaceSlot& f = mFaces[static_cast<std::size_t>(slot)];
  if (!f.tried) {
    // Set before reading, so that a bad file is tried and reported once, not again for each
    // character.
    f.tried = true;
    std::string error;
    FontBytes bytes = ReadFontFile(f.source, &error);
    if (bytes) f.face = FontFace::FromShared(bytes, f.index, &error);
    if (!f.face)
      Log::Error("Fallback font \"" + f.source +
                 "\" cannot be used: " + (error.empty() ? std::string("the file cannot be read") : error));
  }
  return f.face.get();
}

std::vector<int> Font::Order(FontStyle style) const {
  int s = static_cast<int>(style);
  std::vector<int> order = mChains[s];
  // Bold italic falls back to bold, then italic; every style to the normal chain.
  auto append = [&](int from) { order.insert(order.end(), mChains[from].begin(), mChains[from].end()); };
  if (style == FontStyle::BoldAndItalic) {
    append(1);
    append(2);
  }
  // Bold italic thus searches its own chain, then 1, 2 and 0; the normal style searches only chain
  // 0.
  if (s != 0) append(0);
  return order;
}

// The first face in the search order that loads supplies the line metrics, and its glyph 0 stands
// in for characters no face has. The slot returned has a loaded face, so callers dereference it
// unchecked; -1 means placeholder boxes.
int Font::MetricsSlot(FontStyle style) const {
  for (int slot : Order(style))
    if (Loaded(slot)) return slot;
  return -1;
}

bool Font::HasFace(FontStyle style) const {
  int s = static_cast<int>(style);
  // Asks only for the style's own face and loads nothing; fallbacks do not count.
  return mHasOwn[s] && mFaces[static_cast<std::size_t>(mChains[s].front())].face != nullptr;
}

bool Font::IsPlaceholder() const {
  // Can open fallback files, since MetricsSlot has to try them to know whether they work.
  for (int s = 0; s < 4; ++s)
    if (MetricsSlot(static_cast<FontStyle>(s)) >= 0) return false;
  return true;
}

int Font::FaceFor(char32_t c, FontStyle style) const {
  // The character fills the low 32 bits, the style lies above them.
  std::uint64_t key = static_cast<std::uint64_t>(c) | (static_cast<std::uint64_t>(style) << 32);
  auto it = mFaceFor.find(key);
  if (it != mFaceFor.end()) return it->second;
  int found = -1;
  for (int slot : Order(style)) {
    const FontFace* f = Loaded(slot);
    // Glyph 0 means that the face lacks the character. Files further down the chain are opened
    // only when the faces before them fail.
    if (f && f->GlyphIndex(c) != 0) {
      found = slot;
      break;
    }
  }
  // A miss is stored as -1 too, which saves searching all faces again; FacesChanged empties the
  // map.
  mFaceFor.emplace(key, found);
  return found;
}

std::string Font::FaceFamily(int face) const {
  if (face < 0 || face >= static_cast<int>(mFaces.size()) || !mFaces[static_cast<std::size_t>(face)].face) return {};
  return mFaces[static_cast<std::size_t>(face)].face->FamilyName();
}

int Font::LoadedFaceCount() const {
  return static_cast<int>(
      std::count_if(mFaces.begin(), mFaces.end(), [](const FaceSlot& f) { return f.face != nullptr; }));
}

float Font::Ascent(float size, FontStyle style) const {
  int slot = MetricsSlot(style);
  if (slot < 0) return kBoxAscent * size;
  const FontFace& f = *mFaces[static_cast<std::size_t>(slot)].face;
  return f.Ascent() * f.ScaleForEm(size);
}

float Font::Descent(float size, FontStyle style) const {
  int slot = MetricsSlot(style);
  if (slot < 0) return kBoxDescent * size;
  const FontFace& f = *mFaces[static_cast<std::size_t>(slot)].face;
  return f.Descent() * f.ScaleForEm(size);
}

float Font::LineHeight(float size, FontStyle style) const {
  int slot = MetricsSlot(style);
  // Descent is negative, so subtracting adds it: (0.8 + 0.2) * 20 gives 20 for size 20.
  if (slot < 0) return (kBoxAscent - kBoxDescent) * size;
  const FontFace& f = *mFaces[static_cast<std::size_t>(slot)].face;
  return (f.Ascent() - f.Descent() + f.LineGap()) * f.ScaleForEm(size);
}

float Font::Advance(char32_t c, float size, FontStyle style) const {
  if (c == '\n' || c == '\r') return 0;
  // Four spaces wide, the same as Shape gives a tab.
  if (c == '\t') return 4 * Advance(' ', size, style);
  int slot = FaceFor(c, style);
  // A character that no face has is measured as glyph 0 of the metrics face, the box that gets
  // drawn for it.
  if (slot < 0) slot = MetricsSlot(style);
  if (slot < 0) return kBoxAdvance * size;
  const FontFace& f = *mFaces[static_cast<std::size_t>(slot)].face;
  return f.AdvanceUnits(f.GlyphIndex(c)) * f.ScaleForEm(size);
}

// Appends the glyphs of `text` to `out`, with advances and offsets in ems. Clusters are character
// indices into `text` plus clusterBase. Text not in the cache is split into runs by face and
// script, shaped run by run and stored.
void Font::Shape(std::u32string_view text, FontStyle style, std::vector<ShapedGlyph>& out,
                 std::uint32_t clusterBase) const {
  if (text.empty()) return;
  std::u32string key(text);
  // Makes the style part of the key, so the same word in normal and bold gets two entries.
  key.push_back(static_cast<char32_t>(0x110000 + static_cast<int>(style)));  // no character has this value
  auto cached = mShapes.find(key);
  if (cached == mShapes.end()) {
    std::vector<ShapedGlyph>& glyphs = mScratchGlyphs;
    glyphs.clear();
    const std::size_t n = text.size();
    int fallbackSlot = MetricsSlot(style);
    if (fallbackSlot < 0) {
      // No face at all: a box per visible character.
      for (std::size_t i = 0; i < n; ++i) {
        ShapedGlyph g;
        g.cluster = static_cast<std::uint32_t>(i);
        g.blank = IsControl(text[i]);
        // A tab is 4 * 0.6 = 2.4 ems wide; other control characters take no room.
        g.advance = g.blank ? (text[i] == '\t' ? 4 * kBoxAdvance : 0) : kBoxAdvance;
        g.missing = !g.blank && !IsSpace(text[i]);
        g.glyph = g.missing ? 1 : 0;  // 1: the box, 0: room without ink
        glyphs.push_back(g);
      }
    } else {
      // Which face draws each character, and the script of each (neutral characters take the
      // script before them).
      hb_unicode_funcs_t* ucd = hb_unicode_funcs_get_default();
      std::vector<int> faceOf(n);
      std::vector<hb_script_t> scriptOf(n);
      // Keeps the length of `text`, so a cluster from the shaper also finds the original
      // character, which tells a tab from a real space.
      std::u32string shaped(text);  // control characters are shaped as spaces
      int prev = -1;
      hb_script_t prevScript = HB_SCRIPT_COMMON;
      for (std::size_t i = 0; i < n; ++i) {
        char32_t c = text[i];
        if (IsControl(c)) shaped[i] = U' ';
        c = shaped[i];
        hb_unicode_general_category_t cat = hb_unicode_general_category(ucd, c);
        hb_script_t script = hb_unicode_script(ucd, c);
        bool neutral = script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
        bool attaches = Attaches(c, cat);
        int face = -1;
        // Neutral characters and marks stay with the face before them if it has them, so a space
        // between two words drawn from a fallback does not break the run, and a mark can combine
        // with its base.
        if (prev >= 0 && (neutral || attaches) && mFaces[static_cast<std::size_t>(prev)].face->GlyphIndex(c) != 0)
          face = prev;
        if (face < 0) face = FaceFor(c, style);
        // A mark that no face has stays with its base character; anything else goes to the metrics
        // face.
        if (face < 0) face = (attaches && prev >= 0) ? prev : fallbackSlot;  // nobody has it: a box
        faceOf[i] = face;
        if (!neutral) prevScript = script;
        // Spaces and punctuation inherit the script before them, so "a, b" remains a single script
        // run.
        scriptOf[i] = prevScript;
        prev = face;
      }
      // The leading neutral characters take the first real script.
      std::size_t firstReal = 0;
      while (firstReal < n && scriptOf[firstReal] == HB_SCRIPT_COMMON) ++firstReal;
      // In "(abc" the bracket becomes Latin like the letters. If no character has a script of its
      // own, firstReal reaches n and nothing changes.
      for (std::size_t i = 0; i < firstReal && firstReal < n; ++i) scriptOf[i] = scriptOf[firstReal];

      std::vector<ShapedFaceGlyph> run;
      for (std::size_t start = 0; start < n;) {
        std::size_t end = start + 1;
        while (end < n && faceOf[end] == faceOf[start] && scriptOf[end] == scriptOf[start]) ++end;
        const FontFace& f = *mFaces[static_cast<std::size_t>(faceOf[start])].face;
        // Turns design units into ems, so one cached shape serves all sizes.
        float k = 1.0f / static_cast<float>(f.UnitsPerEm());
        run.clear();
        // Passes the whole text with the range of the run, so clusters count from the start of the
        // text and not of the run.
        f.Shape(shaped.data(), n, start, end - start, run, mLanguage);
        float spaceAdvance = f.AdvanceUnits(f.GlyphIndex(U' ')) * k;
        for (const ShapedFaceGlyph& r : run) {
          ShapedGlyph g;
          g.face = static_cast<std::uint32_t>(faceOf[start]);
          g.glyph = r.glyph;
          g.cluster = r.cluster;
          g.advance = r.advance * k;
          g.xOffset = r.xOffset * k;
          g.yOffset = r.yOffset * k;
          char32_t c = text[std::min<std::size_t>(r.cluster, n - 1)];
          if (IsControl(c)) {
            g.blank = true;
            // These were shaped as spaces, so the advance is replaced: four spaces for a tab,
            // nothing for the others.
            g.advance = c == '\t' ? 4 * spaceAdvance : 0;
          } else {
            // A space the face lacks still has its advance and needs no box, so it is not marked
            // missing.
            g.missing = r.glyph == 0 && !IsSpace(c);
          }
          glyphs.push_back(g);
        }
        start = end;
      }
    }
    // A full cache is emptied as a whole. Callers hold copies of the glyphs, so nothing refers to
    // the lost entries.
    if (mShapes.size() >= kShapeCacheSize) mShapes.clear();
    cached = mShapes.emplace(std::move(key), glyphs).first;
  }
  // Copied by value, so that shifting the cluster leaves the cached entry alone: cluster 2 in a
  // line that starts at 10 becomes 12.
  for (ShapedGlyph g : cached->second) {
    g.cluster += clusterBase;
    out.push_back(g);
  }
}

// Draws the glyphs of a text into the atlas ahead of use and returns how many had to be
// rasterised, which is 0 when they were all there. Lines are shaped one by one, without their
// newlines.
int Font::Prepare(std::string_view text, int pixelSize, FontStyle style) {
  std::u32string t = DecodeUtf8(text);
  std::vector<ShapedGlyph> glyphs;
  std::size_t start = 0;
  while (start <= t.size()) {
    std::size_t nl = t.find(U'\n', start);
    std::size_t end = nl == std::u32string::npos ? t.size() : nl;
    Shape(std::u32string_view(t).substr(start, end - start), style, glyphs);
    if (nl == std::u32string::npos) break;
    start = nl + 1;
  }
  std::uint64_t before = mRasterised;
  for (const ShapedGlyph& g : glyphs) GetGlyph(g, pixelSize);
  return static_cast<int>(mRasterised - before);
}

void Font::ReportMissing(char32_t c) {
  ++mMissing;
  // mMissing counts each report, but the log names a character only once.
  if (mMissingLogged.insert(c).second)
    Log::Warning("Font \"" + Name() + "\" has no glyph for " + CodepointName(c) +
                 " in any of its faces; a box is drawn");
}

void Font::SetLanguage(std::string language) {
  // An unchanged language returns early and keeps the shaped text and existing layouts valid.
  if (language == mLanguage) return;
  mLanguage = std::move(language);
  // Shaping depends on the language, but the atlas is keyed by face and glyph number, so its
  // contents stay good.
  mShapes.clear();
  ++mGeneration;  // layouts made before are stale
}

void Font::ClearGlyphs() {
  // Face choices are kept, since the faces themselves have not changed.
  mShapes.clear();
  ClearAtlas();
}

Ref<Texture2D> Font::AtlasTexture() const { return Ref<Texture2D>(mAtlas.get()); }

void Font::ClearAtlas() {
  // Only the rows glyphs were placed in need clearing; the rest is still blank.
  int used = std::min(AtlasSize, mPenY + mRowHeight + kPad);
  auto& px = mAtlas->MutablePixels();
  for (std::size_t i = 0; i < static_cast<std::size_t>(used) * AtlasSize * 4; i += 4) {
    // White even where transparent, so that filtering at a glyph's edge does not blend in a dark
    // colour.
    px[i] = px[i + 1] = px[i + 2] = 255;
    px[i + 3] = 0;
  }
  // Painted after clearing, which would wipe it out.
  for (int y = 0; y < kWhiteBlock; ++y)
    for (int x = 0; x < kWhiteBlock; ++x) mAtlas->SetPixel(x, y, Color::White());
  mAtlas->Apply();
  mGlyphs.clear();
  // The first row starts right of the white block and is at least as high as it, so glyphs cannot
  // land on the block.
  mPenX = kWhiteBlock + kPad;
  mPenY = 0;
  mRowHeight = kWhiteBlock;
  // Tells holders of older glyphs that their atlas positions no longer hold.
  ++mGeneration;
}

// Fills the atlas in rows from left to right, each row as high as its tallest glyph. Returns
// false, with x and y untouched, when the glyph is too large for the atlas or no room is left
// below.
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

// Looks up a single character without shaping, choosing the face as Advance does so that width and
// picture agree.
const Glyph& Font::GetGlyph(char32_t c, int size, FontStyle style) {
  ShapedGlyph g;
  int slot = FaceFor(c, style);
  if (slot < 0) slot = MetricsSlot(style);
  if (slot >= 0) {
    g.face = static_cast<std::uint32_t>(slot);
    g.glyph = static_cast<std::uint32_t>(mFaces[static_cast<std::size_t>(slot)].face->GlyphIndex(c));
  } else {
    g.glyph = IsSpace(c) ? 0 : 1;
  }
  g.blank = IsControl(c);
  return GetGlyph(g, size);
}

// Returns the glyph from the cache or draws it first. The reference is to the cache entry, so it
// must not be kept across a call that may clear the atlas.
const Glyph& Font::GetGlyph(const ShapedGlyph& shaped, int size) {
  // The upper limit keeps the size within its 16 bits of the key, below 24 bits of glyph and 24 of
  // face.
  size = std::clamp(size, 1, 65535);
  bool box = shaped.face == ShapedGlyph::kBox;
  std::uint64_t key = (static_cast<std::uint64_t>(shaped.face & 0xFFFFFFu) << 40) |
                      (static_cast<std::uint64_t>(shaped.glyph & 0xFFFFFFu) << 16) | static_cast<std::uint64_t>(size);
  if (shaped.blank) key = ~0ull;  // one invisible glyph serves every control character
  auto it = mGlyphs.find(key);
  if (it != mGlyphs.end()) return it->second;

  Glyph glyph;
  if (shaped.blank) return mGlyphs.emplace(key, glyph).first->second;
  if (box) {
    // Placeholder: a solid box for every visible character.
    if (shaped.glyph == 1) {
      // For size 20 the box runs from x 1 to 10 and from y 0 to 14.
      glyph.x0 = 0.05f * size;
      glyph.x1 = (kBoxAdvance - 0.1f) * size;
      glyph.y0 = 0;
      glyph.y1 = 0.7f * size;
      // Both corners sample one point inside the white block, so the box comes out solid.
      glyph.uv0 = glyph.uv1 = Vector2(2.0f / AtlasSize, 2.0f / AtlasSize);
      glyph.visible = true;
    }
    return mGlyphs.emplace(key, glyph).first->second;
  }
  const FontFace* face = shaped.face < mFaces.size() ? mFaces[shaped.face].face.get() : nullptr;
  // Larger sizes are drawn at MaxRasterSize and stretched by k: twice that size gives k = 2, which
  // scales the quad but not the bitmap.
  int raster = std::min(size, MaxRasterSize);
  float k = static_cast<float>(size) / static_cast<float>(raster);
  int w = 0, h = 0, xo = 0, yo = 0;
  ++mRasterised;
  // If the face yields no bitmap, the invisible glyph is cached below, so later requests do not
  // try again.
  if (face && face->Rasterize(static_cast<int>(shaped.glyph), raster, mScratch, w, h, xo, yo)) {
    int ax = 0, ay = 0;
    if (!Place(w, h, ax, ay)) {
      // The atlas is full: start it again; glyphs already handed out this frame go stale.
      Log::Warning("The glyph atlas of font \"" + Name() + "\" is full and has been cleared");
      ClearAtlas();
      // One retry in the empty atlas; a glyph that still does not fit is cached as invisible. It
      // is stored only now because ClearAtlas empties mGlyphs.
      if (!Place(w, h, ax, ay)) return mGlyphs.emplace(key, glyph).first->second;
    }
    auto& px = mAtlas->MutablePixels();
    for (int row = 0; row < h; ++row) {
      // For h = 10, source row 0 goes to ay + 9 and row 9 to ay.
      int ty = ay + (h - 1 - row);  // the bitmap is top down, the atlas bottom up
      std::uint8_t* dst = px.data() + (static_cast<std::size_t>(ty) * AtlasSize + ax) * 4;
      const std::uint8_t* src = mScratch.data() + static_cast<std::size_t>(row) * w;
      for (int col = 0; col < w; ++col) {
        dst[col * 4 + 0] = 255;
        dst[col * 4 + 1] = 255;
        dst[col * 4 + 2] = 255;
        // Coverage goes into alpha and the colour stays white, so the text colour can be
        // multiplied in when drawing.
        dst[col * 4 + 3] = src[col];
      }
    }
    mAtlas->MarkRowsChanged(ay, ay + h - 1);
    glyph.x0 = xo * k;
    glyph.x1 = (xo + w) * k;
    // Bitmap offsets count downwards and the quad upwards from the baseline: yo = -14 and h = 18
    // with k = 1 give y1 = 14 and y0 = -4, four pixels below the baseline.
    glyph.y1 = -yo * k;
    glyph.y0 = -(yo + h) * k;
    glyph.uv0 = {static_cast<float>(ax) / AtlasSize, static_cast<float>(ay) / AtlasSize};
    glyph.uv1 = {static_cast<float>(ax + w) / AtlasSize, static_cast<float>(ay + h) / AtlasSize};
    glyph.visible = true;
  }
  return mGlyphs.emplace(key, glyph).first->second;
}

}  // namespace Host
