/*
 * Works out where a UI rectangle lies from its anchors, pivot, anchored position and size delta,
 * and keeps that in step with the plain local position. Sync carries a directly written local
 * position into the anchored position, and Apply carries the anchored position out to the local
 * one. Setters therefore call Sync first, change their field, then call Changed, which applies it
 * and lays out the descendants again if the size may differ.
 */
#include "host/presentation/RectTransform.h"

namespace Host {

namespace {
Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
ObjectId ParentId(const Transform& t) { return t.Parent() ? t.Parent()->Id() : ObjectId{}; }
}  // namespace

// Without a parent, or under a plain Transform, a default Rect takes the parent's place.
Rect RectTransform::ParentRect() const {
  auto* p = dynamic_cast<const RectTransform*>(Parent());
  return p ? p->GetRect() : Rect();
}

Vector2 RectTransform::ReferencePoint() const {
  Rect pr = ParentRect();
  // The pivot picks a point between the two anchors: with anchors 0 and 0.5 and pivot 0.5, a.x is
  // 0.25, which in a parent rect starting at -100 and 200 wide gives x = -50.
  Vector2 a{mAnchorMin.x + (mAnchorMax.x - mAnchorMin.x) * mPivot.x,
            mAnchorMin.y + (mAnchorMax.y - mAnchorMin.y) * mPivot.y};
  return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}

Rect RectTransform::GetRect() const {
  Rect pr = ParentRect();
  // With a parent 200 wide, anchors 0 and 1 and a size delta of -20, the width is 180; pivot 0.5
  // then puts the left edge at -90.
  Vector2 size{pr.width * (mAnchorMax.x - mAnchorMin.x) + mSizeDelta.x,
               pr.height * (mAnchorMax.y - mAnchorMin.y) + mSizeDelta.y};
  return {-mPivot.x * size.x, -mPivot.y * size.y, size.x, size.y};
}

void RectTransform::Sync() const {
  Vector3 local = LocalPosition();
  if (local == mWritten) return;
  // Under the same parent, the point stored by the last Apply is used, because the parent may have
  // been resized since and a fresh point would mix that change into the anchored position. A new
  // parent needs a fresh point.
  Vector2 ref = ParentId(*this) == mRefParent ? mRefPoint : ReferencePoint();
  mAnchored = {local.x - ref.x, local.y - ref.y, local.z};
  mWritten = local;
  mRefPoint = ref;
  mRefParent = ParentId(*this);
}

void RectTransform::Apply() {
  Vector2 ref = ReferencePoint();
  Vector3 local{ref.x + mAnchored.x, ref.y + mAnchored.y, mAnchored.z};
  SetLocalPosition(local);
  // Read back from the transform, so that Sync's exact comparison is made against the value
  // actually held.
  mWritten = LocalPosition();
  mRefPoint = ref;
  mRefParent = ParentId(*this);
}

void RectTransform::ApplyChildren() {
  for (int i = 0; i < ChildCount(); ++i)
    if (auto* child = dynamic_cast<RectTransform*>(GetChild(i))) {
      // Must come before Apply, which would otherwise overwrite a local position written directly
      // to the child.
      child->Sync();
      child->Apply();
      child->ApplyChildren();
    }
}

void RectTransform::UpdateLayout() {
  Sync();
  Apply();
  ApplyChildren();
}

void RectTransform::Changed(bool sizeMayChange) {
  Apply();
  // A pure move skips the children, since they are placed in this rect's own local space.
  if (sizeMayChange) ApplyChildren();
}

void RectTransform::SetAnchorMin(Vector2 v) {
  Sync();
  mAnchorMin = v;
  Changed(true);
}
void RectTransform::SetAnchorMax(Vector2 v) {
  Sync();
  mAnchorMax = v;
  Changed(true);
}
void RectTransform::SetPivot(Vector2 v) {
  Sync();
  mPivot = v;
  Changed(true);
}

Vector2 RectTransform::AnchoredPosition() const {
  Sync();
  return {mAnchored.x, mAnchored.y};
}
void RectTransform::SetAnchoredPosition(Vector2 p) {
  Sync();
  mAnchored.x = p.x;
  mAnchored.y = p.y;
  Changed(false);
}
Vector3 RectTransform::AnchoredPosition3D() const {
  Sync();
  return mAnchored;
}
void RectTransform::SetAnchoredPosition3D(Vector3 p) {
  Sync();
  mAnchored = p;
  Changed(false);
}
void RectTransform::SetSizeDelta(Vector2 s) {
  Sync();
  mSizeDelta = s;
  Changed(true);
}

Vector2 RectTransform::OffsetMin() const { return AnchoredPosition() - Mul(mSizeDelta, mPivot); }
Vector2 RectTransform::OffsetMax() const { return AnchoredPosition() + Mul(mSizeDelta, Vector2(1, 1) - mPivot); }

void RectTransform::SetOffsetMin(Vector2 v) {
  // Moves the lower-left corner and leaves the upper-right one in place. With size delta 100,
  // pivot 0.5 and anchored 0, going from -50 to -30 gives offset 20, size delta 80 and anchored
  // 10, so OffsetMax is still 50.
  Vector2 offset = v - OffsetMin();
  Sync();
  mSizeDelta -= offset;
  mAnchored.x += offset.x * (1 - mPivot.x);
  mAnchored.y += offset.y * (1 - mPivot.y);
  Changed(true);
}

void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 offset = v - OffsetMax();
  Sync();
  // The mirror case: the size grows by the offset and the pivot moves by its own share of it, none
  // at pivot 0.
  mSizeDelta += offset;
  mAnchored.x += offset.x * mPivot.x;
  mAnchored.y += offset.y * mPivot.y;
  Changed(true);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Rect pr = ParentRect();
  Vector2 s = mSizeDelta;
  // Solves GetRect's formula for the size delta: size 150 in a parent 200 wide with anchors 0 and
  // 0.5 needs 50.
  if (axis == Axis::Horizontal) s.x = size - pr.width * (mAnchorMax.x - mAnchorMin.x);
  else s.y = size - pr.height * (mAnchorMax.y - mAnchorMin.y);
  SetSizeDelta(s);
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  Rect r = GetRect();
  corners[0] = TransformPoint({r.XMin(), r.YMin(), 0});
  corners[1] = TransformPoint({r.XMin(), r.YMax(), 0});
  corners[2] = TransformPoint({r.XMax(), r.YMax(), 0});
  corners[3] = TransformPoint({r.XMax(), r.YMin(), 0});
}

}  // namespace Host
