#pragma once
// The transform of UI elements: a rectangle placed relative to its parent's rectangle by anchors
// (normalised points of the parent rect), a pivot (normalised point of its own rect), an anchored
// position (the pivot's offset from the anchor reference point) and a size delta (the size beyond
// the distance between the anchors).
//
// Make an object with one through World::CreateSceneObject(name, std::make_unique<RectTransform>()).
// The local position always follows the anchored position. Writing the local (or world) position
// directly moves the anchored position with it. Changing a rect's size relays out its descendants at
// once; a canvas relays out its whole tree every frame, which also picks up reparenting.

#include "host/scene/SceneObject.h"

namespace Host {

class RectTransform : public Transform {
 public:
  enum class Axis { Horizontal, Vertical };

  RectTransform() = default;

  Vector2 AnchorMin() const { return mAnchorMin; }
  void SetAnchorMin(Vector2 v);
  Vector2 AnchorMax() const { return mAnchorMax; }
  void SetAnchorMax(Vector2 v);
  Vector2 Pivot() const { return mPivot; }
  void SetPivot(Vector2 v);

  Vector2 AnchoredPosition() const;
  void SetAnchoredPosition(Vector2 p);
  Vector3 AnchoredPosition3D() const;
  void SetAnchoredPosition3D(Vector3 p);
  Vector2 SizeDelta() const { return mSizeDelta; }
  void SetSizeDelta(Vector2 s);
  // The lower-left and upper-right corners relative to the anchors.
  Vector2 OffsetMin() const;
  void SetOffsetMin(Vector2 v);
  Vector2 OffsetMax() const;
  void SetOffsetMax(Vector2 v);
  // Sets the size along one axis, keeping the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // The rectangle in local space, relative to the pivot.
  Rect GetRect() const;
  // World-space corners: bottom left, top left, top right, bottom right.
  void GetWorldCorners(Vector3 corners[4]) const;

  // Places this rect and its descendants where their anchors say.
  void UpdateLayout();

 private:
  Rect ParentRect() const;
  Vector2 ReferencePoint() const;
  // Picks up a local position written through the plain transform interface.
  void Sync() const;
  void Apply();
  void ApplyChildren();
  void Changed(bool sizeMayChange);

  Vector2 mAnchorMin{0.5f, 0.5f};
  Vector2 mAnchorMax{0.5f, 0.5f};
  Vector2 mPivot{0.5f, 0.5f};
  Vector2 mSizeDelta{100, 100};
  mutable Vector3 mAnchored;
  mutable Vector3 mWritten;   // the local position this rect last wrote
  mutable Vector2 mRefPoint;  // the anchor reference point used for it
  mutable ObjectId mRefParent;
};

}  // namespace Host
