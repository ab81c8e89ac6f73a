#pragma once
// Text placed in the world like a sprite. Its font size is the size glyphs are rasterised at;
// one em measures FontSize x CharacterSize / 10 world units. The anchor says which point of the text
// block sits at the object's position; the alignment arranges lines within the block. World text
// draws after the sprites, in increasing sorting order.

#include <string>

#include "host/presentation/Font.h"
#include "host/presentation/TextLayout.h"
#include "host/scene/SceneObject.h"

namespace Host {

enum class TextAlignment { Left, Center, Right };

class WorldText : public Behaviour {
 public:
  const std::string& Text() const { return mText; }
  void SetText(std::string text) { mText = std::move(text); }
  Color GetColor() const { return mColor; }
  void SetColor(Color c) { mColor = c; }
  // Empty: the default font.
  Ref<Font> GetFont() const { return mFont; }
  void SetFont(Ref<Font> f) { mFont = f; }
  int FontSize() const { return mFontSize; }
  void SetFontSize(int size) { mFontSize = size < 1 ? 1 : size; }
  FontStyle GetFontStyle() const { return mStyle; }
  void SetFontStyle(FontStyle s) { mStyle = s; }
  float CharacterSize() const { return mCharacterSize; }
  void SetCharacterSize(float s) { mCharacterSize = s; }
  float LineSpacing() const { return mLineSpacing; }
  void SetLineSpacing(float s) { mLineSpacing = s; }
  TextAnchor Anchor() const { return mAnchor; }
  void SetAnchor(TextAnchor a) { mAnchor = a; }
  TextAlignment Alignment() const { return mAlignment; }
  void SetAlignment(TextAlignment a) { mAlignment = a; }
  int SortingOrder() const { return mSortingOrder; }
  void SetSortingOrder(int order) { mSortingOrder = order; }
  // An outline drawn behind the glyphs, this many font units wide (0: none); its alpha follows
  // the text's.
  float OutlineWidth() const { return mOutlineWidth; }
  void SetOutlineWidth(float w) { mOutlineWidth = w > 0 ? w : 0; }
  Color OutlineColor() const { return mOutlineColor; }
  void SetOutlineColor(Color c) { mOutlineColor = c; }

  // World units per font unit.
  float UnitScale() const { return mCharacterSize * 0.1f; }
  // Lays the text out in font units around the anchor point (origin at the object).
  void Layout(Font& font, TextLayout& out) const;
  // Rasterises the glyphs the text needs now, so that its next drawing does not; the number of
  // glyphs rasterised.
  int PrepareGlyphs() const;

 protected:
  // Registers with the presentation service; final so that registration cannot be skipped.
  void OnCreated() final;

 private:
  std::string mText;
  Color mColor = Color::White();
  Ref<Font> mFont;
  int mFontSize = 14;
  FontStyle mStyle = FontStyle::Normal;
  float mCharacterSize = 1;
  float mLineSpacing = 1;
  TextAnchor mAnchor = TextAnchor::UpperLeft;
  TextAlignment mAlignment = TextAlignment::Left;
  int mSortingOrder = 0;
  float mOutlineWidth = 0;
  Color mOutlineColor = Color(0, 0, 0, 1);
};

}  // namespace Host
