#include "host/render/FontFace.h"

#include <cstring>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Host {

struct FontFace::Info {
  stbtt_fontinfo font;
};

namespace {
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::int16_t S16(const std::uint8_t* p) { return static_cast<std::int16_t>(U16(p)); }
std::uint32_t U32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}
bool Fits(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}
}  // namespace

FontFace::FontFace() : mInfo(std::make_unique<Info>()) {}
FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::FromBytes(std::vector<std::uint8_t> bytes, std::string* error) {
  std::unique_ptr<FontFace> face(new FontFace());
  face->mData = std::move(bytes);
  if (!face->Validate(error)) return nullptr;
  if (!stbtt_InitFont(&face->mInfo->font, face->mData.data(), 0)) {
    if (error) *error = "the font tables could not be read";
    return nullptr;
  }
  stbtt_GetFontVMetrics(&face->mInfo->font, &face->mAscent, &face->mDescent, &face->mLineGap);
  if (face->mAscent - face->mDescent <= 0) {
    if (error) *error = "the font has no usable vertical metrics";
    return nullptr;
  }
  return face;
}

bool FontFace::Validate(std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  const std::uint8_t* d = mData.data();
  std::uint64_t n = mData.size();
  if (n < 12) return fail("the file is too short to be a font");
  std::uint32_t tag = U32(d);
  if (tag == 0x74746366u) return fail("font collections are not supported");    // "ttcf"
  if (tag == 0x4F54544Fu) return fail("only TrueType outlines are supported");  // "OTTO"
  if (tag != 0x00010000u && tag != 0x74727565u) return fail("the file is not a TrueType font");
  int numTables = U16(d + 4);
  if (!Fits(12, 16ull * numTables, n)) return fail("the font's table directory is truncated");
  std::uint32_t head = 0, headLen = 0, hhea = 0, hheaLen = 0, maxp = 0, maxpLen = 0, hmtxLen = 0, locaLen = 0;
  for (int i = 0; i < numTables; ++i) {
    const std::uint8_t* e = d + 12 + 16 * i;
    std::uint32_t t = U32(e), off = U32(e + 8), len = U32(e + 12);
    if (!Fits(off, len, n)) return fail("a font table lies outside the file (the file is truncated or damaged)");
    switch (t) {
      case 0x636D6170u:
        mCmap = off;
        mCmapLength = len;
        break;  // cmap
      case 0x68656164u:
        head = off;
        headLen = len;
        break;  // head
      case 0x68686561u:
        hhea = off;
        hheaLen = len;
        break;  // hhea
      case 0x6D617870u:
        maxp = off;
        maxpLen = len;
        break;  // maxp
      case 0x686D7478u:
        mHmtx = off;
        hmtxLen = len;
        break;  // hmtx
      case 0x6C6F6361u:
        mLoca = off;
        locaLen = len;
        break;  // loca
      case 0x676C7966u:
        mGlyf = off;
        mGlyfLength = len;
        break;                                                                // glyf
      case 0x43464620u: return fail("only TrueType outlines are supported");  // "CFF "
      default: break;
    }
  }
  if (!mCmap || !head || !hhea || !maxp || !mHmtx || !mLoca || !mGlyf) return fail("the font lacks a required table");
  if (headLen < 54 || hheaLen < 36 || maxpLen < 6 || mCmapLength < 4) return fail("a font table is too short");
  if (U16(d + head + 18) == 0) return fail("the font's units per em are zero");
  mLocaFormat = S16(d + head + 50);
  mNumGlyphs = U16(d + maxp + 4);
  mNumHMetrics = U16(d + hhea + 34);
  if (mNumGlyphs == 0 || mNumHMetrics == 0 || mNumHMetrics > mNumGlyphs)
    return fail("the font's glyph counts are inconsistent");
  if (4ull * mNumHMetrics + 2ull * (mNumGlyphs - mNumHMetrics) > hmtxLen)
    return fail("the font's metrics table is truncated");
  std::uint64_t entry = mLocaFormat ? 4 : 2;
  if (entry * (mNumGlyphs + 1ull) > locaLen) return fail("the font's glyph index is truncated");
  std::uint32_t prev = 0;
  for (int g = 0; g <= mNumGlyphs; ++g) {
    std::uint32_t off = mLocaFormat ? U32(d + mLoca + 4 * g) : 2u * U16(d + mLoca + 2 * g);
    if (off < prev || off > mGlyfLength) return fail("the font's glyph index points outside its outlines");
    prev = off;
  }
  // The Unicode character map: format 4 (BMP) or 12 (full range), with its extent inside cmap.
  int subtables = U16(d + mCmap + 2);
  if (!Fits(4, 8ull * subtables, mCmapLength)) return fail("the font's character map is truncated");
  int bestScore = 0;
  for (int i = 0; i < subtables; ++i) {
    const std::uint8_t* e = d + mCmap + 4 + 8 * i;
    int platform = U16(e), encoding = U16(e + 2);
    std::uint32_t off = U32(e + 4);
    if (!Fits(off, 8, mCmapLength)) continue;
    const std::uint8_t* s = d + mCmap + off;
    int format = U16(s);
    std::uint64_t length = format == 12 ? U32(s + 4) : U16(s + 2);
    if (!Fits(off, length, mCmapLength)) continue;
    bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    if (!unicode) continue;
    int score = format == 12 ? 2 : (format == 4 ? 1 : 0);
    if (format == 4 && length < 16) score = 0;
    if (format == 12 && length < 16) score = 0;
    if (score > bestScore) {
      bestScore = score;
      mCmapSubtable = mCmap + off;
      mCmapFormat = format;
    }
  }
  if (!mCmapSubtable) return fail("the font has no Unicode character map");
  return true;
}

int FontFace::GlyphIndex(char32_t cp) const {
  const std::uint8_t* d = mData.data();
  const std::uint8_t* s = d + mCmapSubtable;
  if (mCmapFormat == 12) {
    std::uint32_t length = U32(s + 4), groups = U32(s + 12);
    if (16ull + 12ull * groups > length) return 0;
    std::uint32_t lo = 0, hi = groups;
    while (lo < hi) {
      std::uint32_t mid = (lo + hi) / 2;
      const std::uint8_t* g = s + 16 + 12 * mid;
      std::uint32_t start = U32(g), end = U32(g + 4);
      if (cp < start) hi = mid;
      else if (cp > end) lo = mid + 1;
      else {
        std::uint32_t glyph = U32(g + 8) + (static_cast<std::uint32_t>(cp) - start);
        return glyph < static_cast<std::uint32_t>(mNumGlyphs) ? static_cast<int>(glyph) : 0;
      }
    }
    return 0;
  }
  if (cp > 0xFFFF) return 0;
  std::uint32_t length = U16(s + 2);
  int segX2 = U16(s + 6);
  int segs = segX2 / 2;
  if (14ull + 4ull * segs + 2 + 4ull * segs > length) return 0;
  const std::uint8_t* ends = s + 14;
  const std::uint8_t* starts = ends + segX2 + 2;
  const std::uint8_t* deltas = starts + segX2;
  const std::uint8_t* ranges = deltas + segX2;
  for (int i = 0; i < segs; ++i) {
    if (cp > U16(ends + 2 * i)) continue;
    std::uint32_t start = U16(starts + 2 * i);
    if (cp < start) return 0;
    std::uint32_t rangeOffset = U16(ranges + 2 * i);
    std::uint32_t glyph;
    if (rangeOffset == 0) {
      glyph = (static_cast<std::uint32_t>(cp) + U16(deltas + 2 * i)) & 0xFFFF;
    } else {
      std::uint64_t at = static_cast<std::uint64_t>(ranges + 2 * i - s) + rangeOffset + 2ull * (cp - start);
      if (at + 2 > length) return 0;
      glyph = U16(s + at);
      if (glyph) glyph = (glyph + U16(deltas + 2 * i)) & 0xFFFF;
    }
    return glyph < static_cast<std::uint32_t>(mNumGlyphs) ? static_cast<int>(glyph) : 0;
  }
  return 0;
}

float FontFace::ScaleForEm(float emPixels) const { return stbtt_ScaleForMappingEmToPixels(&mInfo->font, emPixels); }

int FontFace::AdvanceUnits(int glyph) const {
  if (glyph < 0 || glyph >= mNumGlyphs) glyph = 0;
  int advance = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&mInfo->font, glyph, &advance, &lsb);
  return advance;
}

std::uint32_t FontFace::GlyphOffset(int glyph, std::uint32_t* length) const {
  const std::uint8_t* d = mData.data();
  std::uint32_t a = mLocaFormat ? U32(d + mLoca + 4 * glyph) : 2u * U16(d + mLoca + 2 * glyph);
  std::uint32_t b = mLocaFormat ? U32(d + mLoca + 4 * (glyph + 1)) : 2u * U16(d + mLoca + 2 * (glyph + 1));
  *length = b - a;
  return mGlyf + a;
}

// Walks the outline the way the rasteriser will, checking that every read stays in the glyph.
bool FontFace::GlyphOk(int glyph, int depth) const {
  if (glyph < 0 || glyph >= mNumGlyphs || depth > 8) return false;
  std::uint32_t len = 0;
  std::uint32_t off = GlyphOffset(glyph, &len);
  if (len == 0) return true;  // an empty glyph (a space)
  if (len < 10) return false;
  const std::uint8_t* g = mData.data() + off;
  int contours = S16(g);
  if (contours >= 0) {
    std::uint64_t at = 10 + 2ull * contours;
    if (at + 2 > len) return false;
    int points = contours > 0 ? U16(g + 10 + 2 * (contours - 1)) + 1 : 0;
    std::uint32_t instructions = U16(g + at);
    at += 2 + instructions;
    int xBytes = 0, yBytes = 0;
    for (int p = 0; p < points;) {
      if (at >= len) return false;
      std::uint8_t flags = g[at++];
      int repeat = 1;
      if (flags & 8) {
        if (at >= len) return false;
        repeat += g[at++];
      }
      int x = (flags & 2) ? 1 : ((flags & 16) ? 0 : 2);
      int y = (flags & 4) ? 1 : ((flags & 32) ? 0 : 2);
      xBytes += x * repeat;
      yBytes += y * repeat;
      p += repeat;
    }
    return at + xBytes + yBytes <= len;
  }
  // A composite glyph: each component refers to another glyph.
  std::uint64_t at = 10;
  for (int guard = 0; guard < 64; ++guard) {
    if (at + 4 > len) return false;
    int flags = U16(g + at);
    int component = U16(g + at + 2);
    at += 4 + ((flags & 1) ? 4 : 2);
    if (flags & 8) at += 2;
    else if (flags & 64) at += 4;
    else if (flags & 128) at += 8;
    if (at > len) return false;
    if (component == glyph || !GlyphOk(component, depth + 1)) return false;
    if (!(flags & 32)) return true;
  }
  return false;
}

bool FontFace::Rasterize(int glyph, float scale, std::vector<std::uint8_t>& bitmap, int& width, int& height,
                         int& xOffset, int& yOffset) const {
  width = height = xOffset = yOffset = 0;
  auto it = mGlyphChecked.find(glyph);
  bool ok = it != mGlyphChecked.end() ? it->second : (mGlyphChecked[glyph] = GlyphOk(glyph, 0));
  if (!ok) return false;
  int x0, y0, x1, y1;
  stbtt_GetGlyphBitmapBox(&mInfo->font, glyph, scale, scale, &x0, &y0, &x1, &y1);
  width = x1 - x0;
  height = y1 - y0;
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
    width = height = 0;
    return false;
  }
  xOffset = x0;
  yOffset = y0;
  bitmap.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  stbtt_MakeGlyphBitmap(&mInfo->font, bitmap.data(), width, height, width, scale, scale, glyph);
  return true;
}

}  // namespace Host
