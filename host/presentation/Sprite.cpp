/*
 * Describes a rectangle of a texture as a sprite: the constructor corrects unusable sizes, Bounds
 * places the rectangle around its pivot, and UvRect converts it to texture fractions.
 */
#include "host/presentation/Sprite.h"

#include <algorithm>

#include "host/presentation/Texture2D.h"
#include "host/system/Log.h"

namespace Host {

Sprite::Sprite(std::string name, Ref<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    : Asset(std::move(name)), mTexture(texture), mRect(rect), mPivot(pivot), mPixelsPerUnit(pixelsPerUnit) {
  // Written as a negation so that NaN is caught as well as zero and negative values.
  if (!(mPixelsPerUnit > 0)) {
    Log::Error("Sprite \"" + Name() + "\": pixels per unit must be above 0; 100 is used");
    mPixelsPerUnit = 100;
  }
  if (!(mRect.width >= 0) || !(mRect.height >= 0)) {
    Log::Error("Sprite \"" + Name() + "\": the rectangle has a negative size");
    mRect.width = std::max(0.0f, mRect.width);
    mRect.height = std::max(0.0f, mRect.height);
  }
}

Ref<Sprite> Sprite::Create(Ref<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit) {
  std::string name = texture ? texture->Name() : std::string("Sprite");
  return Ref<Sprite>(AssetLibrary::Current().Create<Sprite>(name, texture, rect, pivot, pixelsPerUnit));
}

Rect Sprite::Bounds() const {
  Vector2 s = Size();
  // Size 2 by 1 with pivot (0.5, 0.5) spans -1 to 1 across and -0.5 to 0.5 up.
  return {-mPivot.x * s.x, -mPivot.y * s.y, s.x, s.y};
}

Rect Sprite::UvRect() const {
  Texture2D* t = mTexture.Get();
  if (!t) return {};
  float w = static_cast<float>(t->Width()), h = static_cast<float>(t->Height());
  // A rect at x 64, 64 wide, in a 256-wide texture gives x 0.25 and width 0.25.
  return {mRect.x / w, mRect.y / h, mRect.width / w, mRect.height / h};
}

}  // namespace Host
