/*
 * Converts points between world, viewport and screen space and builds a camera's matrices. The
 * viewport rect, cut to the screen, gives the pixel rectangle; its aspect gives the half extents
 * of the view, on which the point conversions rest. World and screen points are converted by way
 * of viewport space. Results are computed anew from the transform, the fields and the current
 * screen size.
 */
#include "host/presentation/Camera.h"

#include <cmath>

#include "host/presentation/PresentationService.h"
#include "host/scene/World.h"

namespace Host {

void Camera::OnCreated() { PresentationService::Of(GetSceneObject().GetWorld()).Add(*this); }

Rect Camera::PixelRect() const {
  const InputState& in = GetSceneObject().GetWorld().GetInput();
  float w = static_cast<float>(in.ScreenWidth()), h = static_cast<float>(in.ScreenHeight());
  // Clamps the edges rather than the width, so a rect that hangs over the screen is cut: x -0.5
  // with width 1 gives edges 0 and 0.5.
  float x0 = Mathf::Clamp01(mRect.x), y0 = Mathf::Clamp01(mRect.y);
  float x1 = Mathf::Clamp01(mRect.x + mRect.width), y1 = Mathf::Clamp01(mRect.y + mRect.height);
  return {x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h};
}

int Camera::PixelWidth() const { return static_cast<int>(std::lround(PixelRect().width)); }
int Camera::PixelHeight() const { return static_cast<int>(std::lround(PixelRect().height)); }

float Camera::Aspect() const {
  Rect r = PixelRect();
  // An empty rectangle counts as square, which avoids dividing by zero.
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Vector2 Camera::HalfExtentsAt(float distance) const {
  // Half the angle spans half the height: 60 degrees at distance 10 gives 10 * tan(30°), about
  // 5.77.
  float halfH = mOrthographic ? mOrthographicSize : distance * std::tan(mFieldOfView * Mathf::Deg2Rad * 0.5f);
  return {halfH * Aspect(), halfH};
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
  const Transform& t = GetTransform();
  // Camera space looks down -z, as OpenGL expects; the camera itself looks along +z.
  return Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::Rotate(Quaternion::Inverse(t.Rotation())) *
         Matrix4x4::Translate(-t.Position());
}

Matrix4x4 Camera::ProjectionMatrix() const {
  // A far plane at or before the near one is moved just behind it.
  float n = mNear, f = mFar > mNear ? mFar : mNear + 0.01f;
  if (mOrthographic) {
    Vector2 h = HalfExtentsAt(0);
    return Matrix4x4::Ortho(-h.x, h.x, -h.y, h.y, n, f);
  }
  return Matrix4x4::Perspective(mFieldOfView, Aspect(), n > 0 ? n : 0.01f, f);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Transform& t = GetTransform();
  Vector3 c = Quaternion::Inverse(t.Rotation()) * (world - t.Position());
  Vector2 h = HalfExtentsAt(mOrthographic ? 0 : c.z);
  // In the plane of the eye a perspective view has no extent, so the centre stands in for a
  // division by zero.
  if (h.x == 0 || h.y == 0) return {0.5f, 0.5f, c.z};
  return {c.x / h.x * 0.5f + 0.5f, c.y / h.y * 0.5f + 0.5f, c.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
  const Transform& t = GetTransform();
  Vector2 h = HalfExtentsAt(v.z);
  Vector3 c{(v.x * 2 - 1) * h.x, (v.y * 2 - 1) * h.y, v.z};
  return t.Position() + t.Rotation() * c;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
  Rect r = PixelRect();
  return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
  Rect r = PixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ScreenPointToRay(Vector2 screen) const {
  Vector3 a = ScreenToWorldPoint({screen.x, screen.y, mNear});
  if (mOrthographic) return {a, GetTransform().Forward()};
  // A second point under the same pixel, one unit deeper, gives the direction; orthographic rays
  // are parallel and need only the first.
  Vector3 b = ScreenToWorldPoint({screen.x, screen.y, mNear + 1});
  return {a, (b - a).Normalized()};
}

Camera* Camera::Main() {
  if (!World::HasCurrent()) return nullptr;
  for (auto& ref : PresentationService::Of(World::Current()).Cameras()) {
    Camera* c = ref.Get();
    if (c && c->IsActiveAndEnabled() && c->GetSceneObject().CompareTag("MainCamera")) return c;
  }
  return nullptr;
}

std::vector<Camera*> Camera::AllCameras() {
  std::vector<Camera*> out;
  if (!World::HasCurrent()) return out;
  for (auto& ref : PresentationService::Of(World::Current()).Cameras())
    if (Camera* c = ref.Get(); c && c->IsActiveAndEnabled()) out.push_back(c);
  return out;
}

}  // namespace Host
