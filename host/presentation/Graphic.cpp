/*
 * Turns UI graphics into the geometry they show: an image into a polygon with texture coordinates,
 * a label into a laid-out text. Both start from the rectangle of their rect transform. An image is
 * rebuilt on each BuildShape call and keeps no result, while a label keeps its last layout. Label
 * setters raise a version number, and Layout compares it, together with the font, rect, scale and
 * atlas generation, to decide whether the kept layout still holds.
 */
#include "host/presentation/Graphic.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/presentation/Canvas.h"
#include "host/presentation/RectTransform.h"
#include "host/presentation/Sprite.h"

namespace Host {

// The cast gives null on a plain transform; GetRect then returns an empty rect, from which
// BuildShape makes no points.
RectTransform* Graphic::GetRectTransform() const { return dynamic_cast<RectTransform*>(&GetTransform()); }

Rect Graphic::GetRect() const {
  RectTransform* rt = GetRectTransform();
  return rt ? rt->GetRect() : Rect();
}

Canvas* Graphic::GetCanvas() const { return Canvas::RootOf(GetTransform()); }

// ---- Image ----

void Image::SetNativeSize() {
  Sprite* s = mSprite.Get();
  RectTransform* rt = GetRectTransform();
  if (!s || !rt) return;
  Rect r = s->GetRect();
  // At 50 pixels per unit k is 2, so a 200 pixel wide sprite asks for a width of 400; at 100 it is
  // one to one.
  float k = 100.0f / s->PixelsPerUnit();
  rt->SetSizeDelta({r.width * k, r.height * k});
}

namespace {
// Follows a ray from c to the nearer of the two sides it heads for. An almost zero component is
// skipped: cos(90°) comes out as a tiny non-zero number, and for a centre on a vertical side it
// could give t = 0 and collapse the ray onto the centre. The final clamp absorbs rounding.
Vector2 RayToRect(Vector2 c, float angleDeg, Rect r) {
  Vector2 d{std::cos(angleDeg * Mathf::Deg2Rad), std::sin(angleDeg * Mathf::Deg2Rad)};
  float t = std::numeric_limits<float>::infinity();
  if (d.x > 1e-6f) t = std::min(t, (r.XMax() - c.x) / d.x);
  else if (d.x < -1e-6f) t = std::min(t, (r.XMin() - c.x) / d.x);
  if (d.y > 1e-6f) t = std::min(t, (r.YMax() - c.y) / d.y);
  else if (d.y < -1e-6f) t = std::min(t, (r.YMin() - c.y) / d.y);
  if (!std::isfinite(t) || t < 0) t = 0;
  Vector2 p = c + d * t;
  return {Mathf::Clamp(p.x, r.XMin(), r.XMax()), Mathf::Clamp(p.y, r.YMin(), r.YMax())};
}
float Wrap360(float a) {
  // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below.
  a = std::fmod(a, 360.0f);
  return a < 0 ? a + 360.0f : a;
}
}  // namespace

void Image::BuildShape(std::vector<Vector2>& points, std::vector<Vector2>& uvs) const {
  points.clear();
  uvs.clear();
  Rect r = GetRect();
  Sprite* sprite = mSprite.Get();
  if (mSprite.Id().generation != 0 && !sprite) return;  // the sprite was destroyed: nothing to show
  Rect uv = sprite ? sprite->UvRect() : Rect(0, 0, 1, 1);
  if (sprite && mPreserveAspect) {
    Rect sr = sprite->GetRect();
    if (sr.width > 0 && sr.height > 0 && r.width > 0 && r.height > 0) {
      float aspect = sr.width / sr.height;
      // A 100x50 sprite (aspect 2) in a 100x100 rect takes the else branch: height 50, moved up by
      // 25 to stay centred.
      if (r.width / r.height > aspect) {
        float w = r.height * aspect;
        r = Rect(r.x + (r.width - w) * 0.5f, r.y, w, r.height);
      } else {
        float h = r.width / aspect;
        r = Rect(r.x, r.y + (r.height - h) * 0.5f, r.width, h);
      }
    }
  }
  if (r.width <= 0 || r.height <= 0) return;
  // Coordinates are relative to the whole fitted rect, so a partial fill crops the texture instead
  // of squeezing it.
  auto uvAt = [&](Vector2 p) {
    return Vector2(uv.x + (p.x - r.x) / r.width * uv.width, uv.y + (p.y - r.y) / r.height * uv.height);
  };
  auto quad = [&](Rect q) {
    for (Vector2 p : {Vector2(q.XMin(), q.YMin()), Vector2(q.XMax(), q.YMin()), Vector2(q.XMax(), q.YMax()),
                      Vector2(q.XMin(), q.YMax())}) {
      points.push_back(p);
      uvs.push_back(uvAt(p));
    }
  };
  if (mType == ImageType::Simple || mFillAmount >= 1.0f) {
    quad(r);
    return;
  }
  float f = mFillAmount;
  if (f <= 0) return;
  if (mFillMethod == FillMethod::Horizontal) {
    float w = r.width * f;
    quad(mFillOrigin == 1 ? Rect(r.XMax() - w, r.y, w, r.height) : Rect(r.x, r.y, w, r.height));
    return;
  }
  if (mFillMethod == FillMethod::Vertical) {
    float h = r.height * f;
    quad(mFillOrigin == 1 ? Rect(r.x, r.YMax() - h, r.width, h) : Rect(r.x, r.y, r.width, h));
    return;
  }
  // Radial: a fan from the centre (a corner, an edge's middle or the rect's centre).
  int origin = ((mFillOrigin % 4) + 4) % 4;
  Vector2 centre;
  float base, range;
  // base is the lowest angle, counterclockwise from +x, of the range the rect covers as seen from
  // the centre. From the top left corner that is -90 to 0.
  if (mFillMethod == FillMethod::Radial90) {
    const Vector2 corners[4] = {{r.XMin(), r.YMin()}, {r.XMin(), r.YMax()}, {r.XMax(), r.YMax()}, {r.XMax(), r.YMin()}};
    const float bases[4] = {0, -90, 180, 90};
    centre = corners[origin];
    base = bases[origin];
    range = 90;
  } else if (mFillMethod == FillMethod::Radial180) {
    const Vector2 edges[4] = {{r.x + r.width * 0.5f, r.YMin()},
                              {r.XMin(), r.y + r.height * 0.5f},
                              {r.x + r.width * 0.5f, r.YMax()},
                              {r.XMax(), r.y + r.height * 0.5f}};
    const float bases[4] = {0, -90, 180, 90};
    centre = edges[origin];
    base = bases[origin];
    range = 180;
  } else {
    const float starts[4] = {-90, 0, 90, 180};
    centre = r.Center();
    // Subtracting the range here cancels adding it to start below, so both directions begin at the
    // same angle.
    base = mClockwise ? starts[origin] - 360 : starts[origin];
    range = 360;
  }
  // Clockwise runs down from the top of the range: a Radial90 from the bottom left at 0.5 goes
  // from 90 to 45.
  float start = mClockwise ? base + range : base;
  float sweep = range * f;
  float end = mClockwise ? start - sweep : start + sweep;
  points.push_back(centre);
  points.push_back(RayToRect(centre, start, r));
  // Corners inside the sweep, in sweep order.
  std::vector<std::pair<float, Vector2>> inside;
  for (Vector2 c : {Vector2(r.XMin(), r.YMin()), Vector2(r.XMax(), r.YMin()), Vector2(r.XMax(), r.YMax()),
                    Vector2(r.XMin(), r.YMax())}) {
    Vector2 d = c - centre;
    // For a quarter fill one corner is the centre itself and has no direction.
    if (d.SqrMagnitude() < 1e-12f) continue;
    float a = std::atan2(d.y, d.x) * Mathf::Rad2Deg;
    // u is the number of degrees swept before reaching the corner. On a square, a clockwise full
    // circle from the bottom at 0.5 has start -90 and sweep 180: bottom left gives 45 and top left
    // 135, both kept; top right gives 225 and is dropped. The margins leave out corners the start
    // or end ray already adds.
    float u = Wrap360(mClockwise ? start - a : a - start);
    if (u > 1e-4f && u < sweep - 1e-4f) inside.push_back({u, c});
  }
  // The fan must follow the outline, or its triangles would overlap.
  std::sort(inside.begin(), inside.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [u, c] : inside) points.push_back(c);
  points.push_back(RayToRect(centre, end, r));
  for (Vector2 p : points) uvs.push_back(uvAt(p));
}

// ---- Label ----

void Label::SetText(std::string text) {
  // An unchanged text keeps the version, so setting it every frame does not force a new layout.
  if (text == mText) return;
  mText = std::move(text);
  ++mVersion;
}
void Label::SetFont(Ref<Font> f) {
  mFont = f;
  ++mVersion;
}
void Label::SetFontSize(int size) {
  mFontSize = std::max(0, size);
  ++mVersion;
}
void Label::SetFontStyle(FontStyle s) {
  mStyle = s;
  ++mVersion;
}
void Label::SetLineSpacing(float s) {
  mLineSpacing = s;
  ++mVersion;
}
void Label::SetAlignment(TextAnchor a) {
  mAlignment = a;
  ++mVersion;
}
void Label::SetHorizontalOverflow(HorizontalWrapMode m) {
  mHorizontal = m;
  ++mVersion;
}
void Label::SetVerticalOverflow(VerticalWrapMode m) {
  mVertical = m;
  ++mVersion;
}
void Label::SetBestFit(bool on) {
  mBestFit = on;
  ++mVersion;
}
void Label::SetBestFitMinSize(int size) {
  mMinSize = std::max(1, size);
  ++mVersion;
}
void Label::SetBestFitMaxSize(int size) {
  mMaxSize = std::max(1, size);
  ++mVersion;
}

Ref<Font> Label::ResolvedFont() const {
  // Resolved on every call, so a changed default font is noticed by Layout through its id.
  if (mFont) return mFont;
  return AssetLibrary::Of(GetSceneObject().GetWorld()).DefaultFont();
}

TextSettings Label::Settings(int size) const {
  TextSettings s;
  s.fontSize = size;
  s.style = mStyle;
  s.lineSpacing = mLineSpacing;
  s.anchor = mAlignment;
  s.wrap = mHorizontal == HorizontalWrapMode::Wrap;
  s.truncate = mVertical == VerticalWrapMode::Truncate;
  return s;
}

int Label::DrawnFontSize() const {
  if (!mBestFit) return mFontSize;
  Ref<Font> font = ResolvedFont();
  Rect r = GetRect();
  // The set font size plays no part here; only the two best-fit bounds do.
  return BestFitSize(*font, mText, Settings(mMaxSize), {r.width, r.height}, mMinSize, mMaxSize);
}

float Label::PreferredWidth() const {
  Ref<Font> font = ResolvedFont();
  return MeasureText(*font, mText, mFontSize, mStyle, mLineSpacing).x;
}

float Label::PreferredHeight() const {
  Ref<Font> font = ResolvedFont();
  // The height depends on the current rect width, so set the width before asking.
  float wrap = mHorizontal == HorizontalWrapMode::Wrap ? GetRect().width : 0;
  return MeasureText(*font, mText, mFontSize, mStyle, mLineSpacing, wrap).y;
}

int Label::PrepareGlyphs() const {
  Ref<Font> font = ResolvedFont();
  if (!font || mText.empty()) return 0;
  // Drawn with the pixels per unit of the outermost canvas above it.
  float ppu = 1;
  // The walk goes on to the root and the last canvas found wins; without one the scale stays 1. A
  // scale other than the drawing one would miss the kept layout.
  for (Transform* t = &GetTransform(); t; t = t->Parent())
    if (auto* c = t->GetSceneObject().GetComponent<Canvas>()) ppu = c->PixelsPerUnit();
  std::uint64_t before = font->RasterisedCount();
  Layout(ppu);
  // Zero when the layout was still valid or its glyphs were already in the atlas.
  return static_cast<int>(font->RasterisedCount() - before);
}

const TextLayout& Label::Layout(float pixelsPerUnit) const {
  Ref<Font> font = ResolvedFont();
  Rect r = GetRect();
  // The version starts at 1 and the cached one at 0, so the first call lays out. The returned
  // reference is to the one kept layout, which a later call with another scale overwrites.
  if (mCacheVersion == mVersion && mCacheFont == font.Id() && mCacheRect == r && mCachePpu == pixelsPerUnit &&
      mCacheGeneration == font->AtlasGeneration())
    return mCache;
  int size = DrawnFontSize();
  LayoutText(*font, mText, Settings(size), r, pixelsPerUnit, mCache);
  mCacheVersion = mVersion;
  mCacheFont = font.Id();
  mCacheRect = r;
  mCachePpu = pixelsPerUnit;
  mCacheGeneration = font->AtlasGeneration();
  return mCache;
}

}  // namespace Host
