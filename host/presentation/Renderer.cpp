/*
 * Registers renderers with their world's presentation service and implements private materials,
 * sprite corners, line points and trail recording. For a trail, Advance drops old points and
 * records new ones, while DrawPoints builds the list to draw from them without changing the trail.
 * Index errors on lines and trails are logged and answered with a default point or no change.
 */
#include "host/presentation/Renderer.h"

#include <algorithm>

#include "host/presentation/PresentationService.h"
#include "host/presentation/Sprite.h"
#include "host/system/Log.h"

namespace Host {

void Renderer::OnCreated() { PresentationService::Of(GetSceneObject().GetWorld()).Add(*this); }

Ref<Material> Renderer::GetMaterial() {
  // If the owned instance has been destroyed, the handle is empty and a new default material is
  // made below.
  if (mOwnsInstance && mMaterial) return mMaterial;
  Material* shared = mMaterial.Get();
  auto& lib = AssetLibrary::Of(GetSceneObject().GetWorld());
  // A shared material named Glow yields "Glow (Instance)"; with none assigned, the renderer's own
  // name is used.
  auto& own = lib.Create<Material>((shared ? shared->Name() : Name()) + " (Instance)",
                                   shared ? shared->Shader() : std::string("Sprites/Default"));
  if (shared) own.CopyPropertiesFrom(*shared);
  mMaterial = Ref<Material>(own);
  mOwnsInstance = true;
  return mMaterial;
}

// The corners come from the sprite's bounds and the transform alone; FlipX and FlipY do not change
// them or their order.
bool SpriteRenderer::GetWorldCorners(Vector3 corners[4]) const {
  Sprite* s = mSprite.Get();
  if (!s) return false;
  Rect b = s->Bounds();
  const Transform& t = GetTransform();
  corners[0] = t.TransformPoint({b.XMin(), b.YMin(), 0});
  corners[1] = t.TransformPoint({b.XMin(), b.YMax(), 0});
  corners[2] = t.TransformPoint({b.XMax(), b.YMax(), 0});
  corners[3] = t.TransformPoint({b.XMax(), b.YMin(), 0});
  return true;
}

void LineRenderer::SetPositionCount(int count) {
  if (count < 0) {
    Log::Error("A line renderer's position count cannot be negative", Name());
    count = 0;
  }
  // Existing points up to the new count are kept.
  mPositions.resize(static_cast<std::size_t>(count));
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) {
    Log::Error("Line renderer position " + std::to_string(index) + " is out of range (" +
                   std::to_string(PositionCount()) + " positions)",
               Name());
    return {};
  }
  return mPositions[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPosition(int index, Vector3 position) {
  if (index < 0 || index >= PositionCount()) {
    Log::Error("Line renderer position " + std::to_string(index) + " is out of range (" +
                   std::to_string(PositionCount()) + " positions)",
               Name());
    return;
  }
  mPositions[static_cast<std::size_t>(index)] = position;
}

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) {
    Log::Error("Trail renderer position " + std::to_string(index) + " is out of range", Name());
    return {};
  }
  return mPoints[static_cast<std::size_t>(index)].position;
}

void TrailRenderer::Advance(double now) {
  auto expired = [&](const Point& p) { return now - p.time > mTime; };
  // Expiry runs before the emitting test, so a trail that has stopped emitting still shrinks away.
  mPoints.erase(std::remove_if(mPoints.begin(), mPoints.end(), expired), mPoints.end());
  if (!mEmitting) return;
  Vector3 here = GetTransform().Position();
  // Distance is measured from the last recorded point, not the last frame, so slow movement adds
  // up: at 0.04 per frame and a minimum of 0.1, the third frame records a point.
  if (mPoints.empty() || Vector3::Distance(mPoints.back().position, here) >= mMinVertexDistance)
    mPoints.push_back({here, now});
}

void TrailRenderer::DrawPoints(std::vector<Vector3>& points, std::vector<float>& ages, double now) const {
  points.clear();
  ages.clear();
  for (auto& p : mPoints) {
    // Filtered again here because stored points may have expired since the last Advance.
    if (now - p.time > mTime) continue;
    points.push_back(p.position);
    ages.push_back(static_cast<float>(now - p.time));
  }
  Vector3 here = GetTransform().Position();
  // The object's position closes the list at age 0, unless the last point is already there, which
  // would make a segment of no length. When not emitting, the trail ends at its last recorded
  // point.
  if (mEmitting && (points.empty() || !(points.back() == here))) {
    points.push_back(here);
    ages.push_back(0);
  }
}

}  // namespace Host
