#include "host/presentation/WorldText.h"

#include "host/presentation/Asset.h"
#include "host/presentation/PresentationService.h"

namespace Host {

void WorldText::OnCreated() { PresentationService::Of(GetSceneObject().GetWorld()).Add(*this); }

int WorldText::PrepareGlyphs() const {
  Ref<Font> font = mFont ? mFont : AssetLibrary::Of(GetSceneObject().GetWorld()).DefaultFont();
  if (!font || mText.empty()) return 0;
  // Glyphs are rasterised at the font size (see Layout).
  return font->Prepare(mText, mFontSize, mStyle);
}

void WorldText::Layout(Font& font, TextLayout& out) const {
  // Measure the block, then lay it out in a rect of exactly that size placed by the anchor.
  Vector2 size = MeasureText(font, mText, mFontSize, mStyle, mLineSpacing);
  float fs = static_cast<float>(mFontSize);
  float lineHeight = font.LineHeight(fs, mStyle) * mLineSpacing;
  // The block's visible height: the last line ends at the descent, not at the line gap.
  if (size.y > 0) size.y = size.y - lineHeight + (font.Ascent(fs, mStyle) - font.Descent(fs, mStyle));
  int column = static_cast<int>(mAnchor) % 3, row = static_cast<int>(mAnchor) / 3;
  float x = column == 0 ? 0 : (column == 1 ? -size.x * 0.5f : -size.x);
  float y = row == 0 ? -size.y : (row == 1 ? -size.y * 0.5f : 0);
  TextSettings s;
  s.fontSize = mFontSize;
  s.style = mStyle;
  s.lineSpacing = mLineSpacing;
  s.anchor = mAlignment == TextAlignment::Left
                 ? TextAnchor::UpperLeft
                 : (mAlignment == TextAlignment::Center ? TextAnchor::UpperCenter : TextAnchor::UpperRight);
  // Glyphs are rasterised at the font size itself: one font unit is one raster pixel.
  LayoutText(font, mText, s, Rect(x, y, size.x, size.y), 1.0f, out);
}

}  // namespace Host
