#pragma once
// Renderers draw something in the world: sprites, lines and trails. Each has a material, a
// sorting order (lower draws first; among equals, the farther from the camera first) and can be
// switched off with SetEnabled. They are drawn by every camera whose culling mask holds their
// object's layer.

#include <optional>
#include <vector>

#include "host/presentation/Material.h"
#include "host/scene/SceneObject.h"

namespace Host {

class Sprite;

class Renderer : public Behaviour {
 public:
  int SortingOrder() const { return mSortingOrder; }
  void SetSortingOrder(int order) { mSortingOrder = order; }
  // Sorting layers draw in increasing number before orders are compared.
  int SortingLayer() const { return mSortingLayer; }
  void SetSortingLayer(int layer) { mSortingLayer = layer; }

  // The material as assigned, possibly shared with other renderers (may be empty: the default
  // sprite look is used).
  Ref<Material> SharedMaterial() const { return mMaterial; }
  void SetSharedMaterial(Ref<Material> m) {
    mMaterial = m;
    mOwnsInstance = false;
  }
  // This renderer's own material: on first use a copy of the shared one (or a new default
  // material), so that changing it changes only this renderer.
  Ref<Material> GetMaterial();
  void SetMaterial(Ref<Material> m) { SetSharedMaterial(m); }

  void SetPropertyBlock(const MaterialPropertyBlock& block) { mBlock = block; }
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = mBlock ? *mBlock : MaterialPropertyBlock(); }
  bool HasPropertyBlock() const { return mBlock && !mBlock->IsEmpty(); }
  void ClearPropertyBlock() { mBlock.reset(); }
  const MaterialPropertyBlock* PropertyBlock() const { return mBlock ? &*mBlock : nullptr; }

  // Drawn adding its colour (times its alpha) to what is beneath, for glows and flashes, instead of
  // over it.
  bool Additive() const { return mAdditive; }
  void SetAdditive(bool on) { mAdditive = on; }

 protected:
  // Registers with the presentation service; final so that registration cannot be skipped.
  void OnCreated() final;

 private:
  int mSortingOrder = 0;
  int mSortingLayer = 0;
  Ref<Material> mMaterial;
  bool mOwnsInstance = false;
  bool mAdditive = false;
  std::optional<MaterialPropertyBlock> mBlock;
};

class SpriteRenderer : public Renderer {
 public:
  Ref<Sprite> GetSprite() const { return mSprite; }
  void SetSprite(Ref<Sprite> s) { mSprite = s; }
  Color GetColor() const { return mColor; }
  void SetColor(Color c) { mColor = c; }
  bool FlipX() const { return mFlipX; }
  void SetFlipX(bool on) { mFlipX = on; }
  bool FlipY() const { return mFlipY; }
  void SetFlipY(bool on) { mFlipY = on; }
  // The world-space corners of the drawn sprite (bottom left, top left, top right, bottom right);
  // false when there is no sprite.
  bool GetWorldCorners(Vector3 corners[4]) const;

 private:
  Ref<Sprite> mSprite;
  Color mColor = Color::White();
  bool mFlipX = false, mFlipY = false;
};

// A polyline drawn as a strip whose width and colour run from the start values at the first point
// to the end values at the last.
class LineRenderer : public Renderer {
 public:
  int PositionCount() const { return static_cast<int>(mPositions.size()); }
  void SetPositionCount(int count);
  Vector3 GetPosition(int index) const;
  void SetPosition(int index, Vector3 position);
  void SetPositions(const std::vector<Vector3>& positions) { mPositions = positions; }
  const std::vector<Vector3>& Positions() const { return mPositions; }
  float StartWidth() const { return mStartWidth; }
  void SetStartWidth(float w) { mStartWidth = w; }
  float EndWidth() const { return mEndWidth; }
  void SetEndWidth(float w) { mEndWidth = w; }
  Color StartColor() const { return mStartColor; }
  void SetStartColor(Color c) { mStartColor = c; }
  Color EndColor() const { return mEndColor; }
  void SetEndColor(Color c) { mEndColor = c; }
  // World-space points (the default) or points in the object's local space.
  bool UseWorldSpace() const { return mWorldSpace; }
  void SetUseWorldSpace(bool on) { mWorldSpace = on; }
  // Joins the last point back to the first.
  bool Loop() const { return mLoop; }
  void SetLoop(bool on) { mLoop = on; }

 private:
  std::vector<Vector3> mPositions{Vector3(0, 0, 0), Vector3(0, 0, 1)};
  float mStartWidth = 1, mEndWidth = 1;
  Color mStartColor = Color::White(), mEndColor = Color::White();
  bool mWorldSpace = true;
  bool mLoop = false;
};

// A ribbon left behind by a moving object: a point is recorded each frame the object has moved at
// least the minimum vertex distance, and points older than Time (scaled seconds) fade away. The
// start values apply at the object, the end values at the oldest point.
class TrailRenderer : public Renderer {
 public:
  float Time() const { return mTime; }
  void SetTime(float seconds) { mTime = seconds; }
  float StartWidth() const { return mStartWidth; }
  void SetStartWidth(float w) { mStartWidth = w; }
  float EndWidth() const { return mEndWidth; }
  void SetEndWidth(float w) { mEndWidth = w; }
  Color StartColor() const { return mStartColor; }
  void SetStartColor(Color c) { mStartColor = c; }
  Color EndColor() const { return mEndColor; }
  void SetEndColor(Color c) { mEndColor = c; }
  float MinVertexDistance() const { return mMinVertexDistance; }
  void SetMinVertexDistance(float d) { mMinVertexDistance = d; }
  bool Emitting() const { return mEmitting; }
  void SetEmitting(bool on) { mEmitting = on; }
  void Clear() { mPoints.clear(); }
  // Points of a Catmull-Rom curve drawn between two recorded ones, so a fast swipe's few points
  // make a smooth curve (0: straight segments, at most 16).
  int Smoothing() const { return mSmoothing; }
  void SetSmoothing(int points) { mSmoothing = points < 0 ? 0 : (points > 16 ? 16 : points); }
  // The length, in world units from the object back along the trail, over which the width grows
  // from nothing to its full value: a pointed head (0: a blunt one).
  float HeadTaper() const { return mHeadTaper; }
  void SetHeadTaper(float length) { mHeadTaper = length > 0 ? length : 0; }

  // Recorded points, oldest first, without the object's current position.
  int PositionCount() const { return static_cast<int>(mPoints.size()); }
  Vector3 GetPosition(int index) const;
  // The points the trail is drawn through, oldest first, ending at the object, with the age of
  // each in seconds.
  void DrawPoints(std::vector<Vector3>& points, std::vector<float>& ages, double now) const;

  // Records the object's position at scaled time `now` and drops expired points; the presentation
  // service calls it once per frame.
  void Advance(double now);

 private:
  struct Point {
    Vector3 position;
    double time;
  };
  std::vector<Point> mPoints;
  float mTime = 5;
  float mStartWidth = 1, mEndWidth = 0;
  Color mStartColor = Color::White(), mEndColor = Color(1, 1, 1, 0);
  float mMinVertexDistance = 0.1f;
  int mSmoothing = 0;
  float mHeadTaper = 0;
  bool mEmitting = true;
};

}  // namespace Host
