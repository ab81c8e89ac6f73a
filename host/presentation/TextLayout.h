#pragma once
// Text layout shared by UI labels, world text and the immediate-mode GUI: UTF-8 decoding, shaping
// (through the font, by runs of one face), line breaking and word wrapping between clusters,
// alignment in a rectangle, truncation, best fit, and measurement.
// Layout works in units where the font size is the em; `pixelsPerUnit` says how many screen pixels
// a unit covers, which picks the size glyphs are rasterised at.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Math.h"
#include "host/presentation/Font.h"

namespace Host {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextSettings {
  int fontSize = 14;
  FontStyle style = FontStyle::Normal;
  float lineSpacing = 1;
  TextAnchor anchor = TextAnchor::UpperLeft;
  bool wrap = false;      // wrap lines at the area's width
  bool truncate = false;  // drop lines that do not fit the area's height
};

struct TextQuad {
  float x0, y0, x1, y1;  // units, y up
  Vector2 uv0, uv1;
};

struct TextLayout {
  std::vector<TextQuad> quads;
  Rect bounds;  // the extent of the laid-out lines
  int lineCount = 0;
  int fontSize = 0;       // the size used (best fit may pick another than asked)
  int glyphCount = 0;     // glyphs placed (spaces included)
  int missingGlyphs = 0;  // characters no face of the font has, drawn as boxes
  std::uint32_t atlasGeneration = 0;
};

std::u32string DecodeUtf8(std::string_view text);

// Lays the text out in `area` (units, y up) and rasterises the glyphs it needs.
void LayoutText(Font& font, std::string_view text, const TextSettings& settings, Rect area, float pixelsPerUnit,
                TextLayout& out);
// The size the text needs: its widest line and its lines' height. Wraps when wrapWidth > 0.
Vector2 MeasureText(const Font& font, std::string_view text, int fontSize, FontStyle style = FontStyle::Normal,
                    float lineSpacing = 1, float wrapWidth = 0);
// The largest size from minSize to maxSize at which the text fits `area` (the smallest when none does).
int BestFitSize(const Font& font, std::string_view text, const TextSettings& settings, Vector2 area, int minSize,
                int maxSize);

}  // namespace Host
