#pragma once
// A sprite: a rectangle of a texture with a pivot and a pixels-per-unit scale.

#include <string>

#include "host/presentation/Asset.h"

namespace Host {

class Sprite : public Asset {
 public:
  // `rect` in texture pixels (origin bottom left); `pivot` normalised in the rect.
  Sprite(std::string name, Ref<Texture2D> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);
  // A sprite owned by the current world's asset library.
  static Ref<Sprite> Create(Ref<Texture2D> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);

  Ref<Texture2D> GetTexture() const { return mTexture; }
  Rect GetRect() const { return mRect; }
  Vector2 Pivot() const { return mPivot; }
  float PixelsPerUnit() const { return mPixelsPerUnit; }
  // Size in world units.
  Vector2 Size() const { return {mRect.width / mPixelsPerUnit, mRect.height / mPixelsPerUnit}; }
  // The sprite's extent around its pivot, in world units.
  Rect Bounds() const;
  // The rect in normalised texture coordinates; empty when the texture is gone.
  Rect UvRect() const;

 private:
  Ref<Texture2D> mTexture;
  Rect mRect;
  Vector2 mPivot;
  float mPixelsPerUnit;
};

}  // namespace Host
