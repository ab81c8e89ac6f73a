/*
 * Turns UTF-8 text into positioned glyph quads, and finds how large a text is or which font size
 * fits an area. Layout, measurement and best fit all decode the text, shape it once in ems and
 * break it into lines, then multiply by the font size. Shaping does not depend on the size, so the
 * best-fit search repeats only the line breaking. Lines index units and units index glyphs, so the
 * shaped arrays must stay unchanged while lines are in use.
 */
#include "host/presentation/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace Host {

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t n = s.size();
  for (std::size_t i = 0; i < n;) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    char32_t cp;
    std::size_t extra;
    if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      cp = 0;
      extra = 0;
    }
    bool ok = extra > 0 && i + extra < n;
    for (std::size_t k = 1; ok && k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      else cp = (cp << 6) | (cc & 0x3F);
    }
    // Malformed sequences, overlong forms and surrogates each show as one replacement character.
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // Skips one byte only, so a valid character after a cut sequence survives: E2 41 gives
      // U+FFFD, then A.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

namespace {

// A cluster: the glyphs that draw characters [charBegin, charEnd), never split across lines.
struct Unit {
  std::size_t glyphBegin, glyphEnd;
  std::size_t charBegin, charEnd;
  float width;  // ems
  bool space;
};

// The text shaped once, in ems: every size is a scale of it.
struct Shaped {
  std::vector<ShapedGlyph> glyphs;
  std::vector<Unit> units;
  std::vector<std::pair<std::size_t, std::size_t>> paragraphs;  // unit ranges between line breaks
};

// The loop also runs with start equal to the text's length, so empty text yields one empty
// paragraph and a trailing newline adds another: "a\n" gives two.
void ShapeText(const Font& font, const std::u32string& t, FontStyle style, Shaped& out) {
  out.glyphs.clear();
  out.units.clear();
  out.paragraphs.clear();
  std::size_t start = 0;
  while (start <= t.size()) {
    std::size_t nl = t.find(U'\n', start);
    std::size_t end = nl == std::u32string::npos ? t.size() : nl;
    std::size_t firstGlyph = out.glyphs.size(), firstUnit = out.units.size();
    // Clusters serve below as indexes into the whole text, so the paragraph's start is passed
    // along.
    font.Shape(std::u32string_view(t).substr(start, end - start), style, out.glyphs, static_cast<std::uint32_t>(start));
    for (std::size_t g = firstGlyph; g < out.glyphs.size();) {
      std::size_t h = g + 1;
      while (h < out.glyphs.size() && out.glyphs[h].cluster == out.glyphs[g].cluster) ++h;
      Unit u{g, h, out.glyphs[g].cluster, h < out.glyphs.size() ? out.glyphs[h].cluster : end, 0, false};
      if (u.charEnd <= u.charBegin) u.charEnd = u.charBegin + 1;  // clusters out of order: keep going
      for (std::size_t k = g; k < h; ++k) u.width += out.glyphs[k].advance;
      // Only U+0020 counts as a space, and a unit is one only when all its characters are; a
      // no-break space gives no chance to wrap.
      u.space = true;
      for (std::size_t c = u.charBegin; c < u.charEnd && c < end; ++c)
        if (t[c] != U' ') u.space = false;
      out.units.push_back(u);
      g = h;
    }
    out.paragraphs.push_back({firstUnit, out.units.size()});
    if (nl == std::u32string::npos) break;
    start = nl + 1;
  }
}

struct Line {
  std::size_t begin, end;  // [begin, end) in the shaped units
  float width;             // ems
};

// Breaks at newlines and, when wrapping, at the last space that keeps a line within `maxWidth`
// (ems); a word longer than the line is broken between clusters (so are scripts written without
// spaces).
std::vector<Line> BreakLines(const Shaped& s, float maxWidth) {
  std::vector<Line> lines;
  // A width of zero or less turns wrapping off, leaving one line per paragraph.
  bool wrap = maxWidth > 0;
  for (auto [begin, end] : s.paragraphs) {
    if (!wrap) {
      float w = 0;
      for (std::size_t i = begin; i < end; ++i) w += s.units[i].width;
      lines.push_back({begin, end, w});
      continue;
    }
    std::size_t ls = begin;
    while (true) {
      float w = 0;
      std::size_t i = ls, lastSpace = std::size_t(-1);
      float widthAtSpace = 0;
      for (; i < end; ++i) {
        float a = s.units[i].width;
        if (s.units[i].space) {
          lastSpace = i;
          widthAtSpace = w;
        }
        // Spaces may hang past the edge, and the first unit is taken however wide it is, so each
        // line makes progress.
        if (w + a > maxWidth + 1e-5f && i > ls && !s.units[i].space) break;
        w += a;
      }
      if (i >= end) {
        lines.push_back({ls, end, w});
        break;
      }
      // At width 5 with units 1 wide, "aaa bbb" overflows at the second b; the line ends before
      // the space with width 3 and the next starts at the first b.
      if (lastSpace != std::size_t(-1) && lastSpace > ls) {
        lines.push_back({ls, lastSpace, widthAtSpace});
        ls = lastSpace + 1;
      } else {
        lines.push_back({ls, i, w});
        ls = i;
      }
      while (ls < end && s.units[ls].space) ++ls;
      if (ls >= end) break;
    }
  }
  // Trailing spaces take no room at a line's end.
  for (auto& l : lines)
    while (l.end > l.begin && s.units[l.end - 1].space) {
      // A break at the last of several spaces leaves the earlier ones here: "ab  cd" cut at its
      // second space goes from width 3 to 2.
      l.width -= s.units[l.end - 1].width;
      --l.end;
    }
  return lines;
}

// Breaks the lines afresh for each size, since the area's width in ems shrinks as the size grows.
// The width check catches unwrapped lines and single clusters wider than the area.
bool Fits(const Font& font, const Shaped& shaped, const TextSettings& s, Vector2 area, int size) {
  float fs = static_cast<float>(size);
  auto lines = BreakLines(shaped, s.wrap ? area.x / fs : 0);
  float lineHeight = font.LineHeight(fs, s.style) * s.lineSpacing;
  float height =
      lines.empty() ? 0 : (lines.size() - 1) * lineHeight + (font.Ascent(fs, s.style) - font.Descent(fs, s.style));
  if (height > area.y + 1e-3f) return false;
  for (auto& l : lines)
    if (l.width * fs > area.x + 1e-3f) return false;
  return true;
}

}  // namespace

// Counts a full line height for the last line too, whereas the bounds from LayoutText end at that
// line's descent.
Vector2 MeasureText(const Font& font, std::string_view text, int fontSize, FontStyle style, float lineSpacing,
                    float wrapWidth) {
  std::u32string t = DecodeUtf8(text);
  float fs = static_cast<float>(std::max(1, fontSize));
  Shaped shaped;
  ShapeText(font, t, style, shaped);
  auto lines = BreakLines(shaped, wrapWidth > 0 ? wrapWidth / fs : 0);
  float w = 0;
  for (auto& l : lines) w = std::max(w, l.width * fs);
  return {w, lines.size() * font.LineHeight(fs, style) * lineSpacing};
}

int BestFitSize(const Font& font, std::string_view text, const TextSettings& s, Vector2 area, int minSize,
                int maxSize) {
  std::u32string t = DecodeUtf8(text);
  Shaped shaped;
  ShapeText(font, t, s.style, shaped);
  minSize = std::max(1, minSize);
  maxSize = std::max(minSize, maxSize);
  if (Fits(font, shaped, s, area, maxSize)) return maxSize;
  // Assumes that a text fitting at one size fits at smaller ones. From 10 to 40, with 17 the
  // largest fit, the sizes tried are 40, 24, 16, 20, 18 and 17.
  int lo = minSize, hi = maxSize - 1, best = minSize;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (Fits(font, shaped, s, area, mid)) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return best;
}

void LayoutText(Font& font, std::string_view text, const TextSettings& s, Rect area, float pixelsPerUnit,
                TextLayout& out) {
  out.quads.clear();
  out.lineCount = 0;
  out.glyphCount = 0;
  out.missingGlyphs = 0;
  out.fontSize = s.fontSize;
  out.bounds = Rect(area.x, area.y, 0, 0);
  if (s.fontSize <= 0) return;
  std::u32string t = DecodeUtf8(text);
  float fs = static_cast<float>(s.fontSize);
  Shaped shaped;
  ShapeText(font, t, s.style, shaped);
  auto lines = BreakLines(shaped, s.wrap ? area.width / fs : 0);
  float ascent = font.Ascent(fs, s.style), descent = font.Descent(fs, s.style);
  float lineHeight = font.LineHeight(fs, s.style) * s.lineSpacing;
  if (s.truncate) {
    // Only lines that fit entirely are kept.
    std::size_t fit = 0;
    while (fit < lines.size() && fit * lineHeight + (ascent - descent) <= area.height + 1e-3f) ++fit;
    lines.resize(fit);
  }
  out.lineCount = static_cast<int>(lines.size());
  // With no lines left, lines.size() - 1 below would wrap around.
  if (lines.empty()) return;

  // Relies on the order of TextAnchor, three columns to a row: MiddleRight is 5, so column 2 and
  // row 1.
  int column = static_cast<int>(s.anchor) % 3, row = static_cast<int>(s.anchor) / 3;
  float blockHeight = (lines.size() - 1) * lineHeight + (ascent - descent);
  // Y points up, so this is the block's upper edge: a block 30 high centred in an area from 0 to
  // 100 has its top at 65.
  float top = row == 0 ? area.YMax() : (row == 1 ? area.y + (area.height + blockHeight) * 0.5f : area.y + blockHeight);

  int raster = std::clamp(static_cast<int>(std::lround(fs * std::max(pixelsPerUnit, 0.0f))), 1, 4096);
  // Makes up for rounding to a whole raster size: 15 units at 1.5 pixels each make 22.5,
  // rasterised at 23, and 15/23 units per pixel keeps the em at 15 units.
  float unitsPerPixel = fs / static_cast<float>(raster);
  float minX = 1e30f, maxX = -1e30f;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    float width = l.width * fs;
    float x = column == 0 ? area.x : (column == 1 ? area.x + (area.width - width) * 0.5f : area.XMax() - width);
    float baseline = top - ascent - li * lineHeight;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x + width);
    for (std::size_t u = l.begin; u < l.end; ++u) {
      for (std::size_t gi = shaped.units[u].glyphBegin; gi < shaped.units[u].glyphEnd; ++gi) {
        const ShapedGlyph& sg = shaped.glyphs[gi];
        ++out.glyphCount;
        if (sg.missing) {
          ++out.missingGlyphs;
          font.ReportMissing(t[std::min<std::size_t>(sg.cluster, t.size() - 1)]);
        }
        const Glyph& g = font.GetGlyph(sg, raster);
        float gx = x + sg.xOffset * fs, gy = baseline + sg.yOffset * fs;
        if (g.visible)
          out.quads.push_back({gx + g.x0 * unitsPerPixel, gy + g.y0 * unitsPerPixel, gx + g.x1 * unitsPerPixel,
                               gy + g.y1 * unitsPerPixel, g.uv0, g.uv1});
        x += sg.advance * fs;
      }
    }
  }
  out.bounds = Rect(minX, top - blockHeight, maxX - minX, blockHeight);
  out.atlasGeneration = font.AtlasGeneration();
}

}  // namespace Host
