#pragma once
// UI graphics: images and labels drawn by the canvas above them, in its rect transform's
// rectangle. A graphic's drawn colour is its colour times the alpha of the canvas groups above it
// and the tint its selectable (button, toggle, slider) gives it for the pointer's state.

#include <string>

#include "host/presentation/Font.h"
#include "host/presentation/TextLayout.h"
#include "host/scene/SceneObject.h"

namespace Host {

class Canvas;
class RectTransform;
class Sprite;

class Graphic : public Behaviour {
 public:
  Color GetColor() const { return mColor; }
  void SetColor(Color c) { mColor = c; }
  // Whether the pointer can hit this graphic (and so reach the selectable above it).
  bool RaycastTarget() const { return mRaycastTarget; }
  void SetRaycastTarget(bool on) { mRaycastTarget = on; }

  // Set by selectables for their transitions: multiplies the drawn colour, leaving GetColor alone.
  Color StateTint() const { return mStateTint; }
  void SetStateTint(Color c) { mStateTint = c; }

  RectTransform* GetRectTransform() const;
  // The rect this graphic fills, in its local space; empty without a rect transform.
  Rect GetRect() const;
  // The root canvas drawing this graphic; nullptr outside any canvas. For the call only.
  Canvas* GetCanvas() const;

 private:
  Color mColor = Color::White();
  bool mRaycastTarget = true;
  Color mStateTint = Color::White();
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

// A sprite (or, without one, a plain rectangle in its colour) filling the rect. A filled image shows
// only FillAmount of itself: horizontally from the left (origin 0) or the right (1), vertically
// from the bottom (0) or the top (1), or radially, sweeping clockwise unless told otherwise, from
// the bottom (origin 0) of a full circle, from a corner for a quarter (0 bottom left, 1 top left,
// 2 top right, 3 bottom right) or from an edge for a half (0 bottom, 1 left, 2 top, 3 right).
class Image : public Graphic {
 public:
  Ref<Sprite> GetSprite() const { return mSprite; }
  void SetSprite(Ref<Sprite> s) { mSprite = s; }
  ImageType Type() const { return mType; }
  void SetType(ImageType t) { mType = t; }
  FillMethod GetFillMethod() const { return mFillMethod; }
  void SetFillMethod(FillMethod m) { mFillMethod = m; }
  float FillAmount() const { return mFillAmount; }
  void SetFillAmount(float amount) { mFillAmount = Mathf::Clamp01(amount); }
  int FillOrigin() const { return mFillOrigin; }
  void SetFillOrigin(int origin) { mFillOrigin = origin; }
  bool FillClockwise() const { return mClockwise; }
  void SetFillClockwise(bool on) { mClockwise = on; }
  // Keeps the sprite's proportions inside the rect.
  bool PreserveAspect() const { return mPreserveAspect; }
  void SetPreserveAspect(bool on) { mPreserveAspect = on; }
  // Sizes the rect to the sprite's size in pixels.
  void SetNativeSize();

  // The image as a polygon (a fan or a quad) in local space with its texture coordinates: what is
  // drawn and what the pointer can hit. Fewer than three points: nothing shows.
  void BuildShape(std::vector<Vector2>& points, std::vector<Vector2>& uvs) const;

 private:
  Ref<Sprite> mSprite;
  ImageType mType = ImageType::Simple;
  FillMethod mFillMethod = FillMethod::Radial360;
  float mFillAmount = 1;
  int mFillOrigin = 0;
  bool mClockwise = true;
  bool mPreserveAspect = false;
};

// A UI text label. Best fit picks the largest size from BestFitMinSize to BestFitMaxSize at which
// the text fits the rect; otherwise FontSize is used and the overflow modes decide what happens to
// text that does not fit.
class Label : public Graphic {
 public:
  const std::string& Text() const { return mText; }
  void SetText(std::string text);
  // Empty: the default font.
  Ref<Font> GetFont() const { return mFont; }
  void SetFont(Ref<Font> f);
  int FontSize() const { return mFontSize; }
  void SetFontSize(int size);
  FontStyle GetFontStyle() const { return mStyle; }
  void SetFontStyle(FontStyle s);
  float LineSpacing() const { return mLineSpacing; }
  void SetLineSpacing(float s);
  TextAnchor Alignment() const { return mAlignment; }
  void SetAlignment(TextAnchor a);
  HorizontalWrapMode HorizontalOverflow() const { return mHorizontal; }
  void SetHorizontalOverflow(HorizontalWrapMode m);
  VerticalWrapMode VerticalOverflow() const { return mVertical; }
  void SetVerticalOverflow(VerticalWrapMode m);
  bool BestFit() const { return mBestFit; }
  void SetBestFit(bool on);
  int BestFitMinSize() const { return mMinSize; }
  void SetBestFitMinSize(int size);
  int BestFitMaxSize() const { return mMaxSize; }
  void SetBestFitMaxSize(int size);

  // The font drawn with: the set one, else the default.
  Ref<Font> ResolvedFont() const;
  // Size the text wants without wrapping (width) and wrapped to the rect's width (height).
  float PreferredWidth() const;
  float PreferredHeight() const;
  // The font size that will be drawn (the best-fit choice when best fit is on).
  int DrawnFontSize() const;

  // The layout in the label's local space for `pixelsPerUnit` screen pixels per unit; kept until
  // the text, its settings, the rect or the font's atlas change.
  const TextLayout& Layout(float pixelsPerUnit) const;
  // Lays the text out now for the canvas it is drawn on, rasterising the glyphs it needs, so that
  // its next drawing costs nothing (call after changing texts, e.g. when the language changes).
  // The number of glyphs rasterised.
  int PrepareGlyphs() const;

 private:
  TextSettings Settings(int size) const;
  std::string mText;
  Ref<Font> mFont;
  int mFontSize = 14;
  FontStyle mStyle = FontStyle::Normal;
  float mLineSpacing = 1;
  TextAnchor mAlignment = TextAnchor::UpperLeft;
  HorizontalWrapMode mHorizontal = HorizontalWrapMode::Wrap;
  VerticalWrapMode mVertical = VerticalWrapMode::Truncate;
  bool mBestFit = false;
  int mMinSize = 10, mMaxSize = 40;

  std::uint32_t mVersion = 1;
  mutable TextLayout mCache;
  mutable std::uint32_t mCacheVersion = 0;
  mutable std::uint32_t mCacheGeneration = 0;
  mutable ObjectId mCacheFont;
  mutable Rect mCacheRect;
  mutable float mCachePpu = -1;
};

}  // namespace Host
