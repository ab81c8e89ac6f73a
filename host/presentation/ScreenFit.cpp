#include "host/presentation/ScreenFit.h"

#include <algorithm>

#include "host/presentation/Camera.h"
#include "host/presentation/Renderer.h"
#include "host/presentation/Sprite.h"
#include "host/system/Log.h"

namespace Host {

// --- CameraFit ---

void CameraFit::SetArea(Rect area) {
  // A rectangle given by its far corner first still means the same area.
  if (area.width < 0) area = {area.x + area.width, area.y, -area.width, area.height};
  if (area.height < 0) area = {area.x, area.y + area.height, area.width, -area.height};
  mArea = area;
}

void CameraFit::OnEnabled() {
  Camera* camera = GetComponent<Camera>();
  if (!camera || !camera->Orthographic())
    Log::Error("A camera fit needs an orthographic camera on its own object; it does nothing", Name());
  Apply();
}

void CameraFit::Apply() {
  Camera* camera = GetComponent<Camera>();
  if (!camera || !camera->Orthographic()) return;
  if (!(mArea.width > 0) || !(mArea.height > 0)) return;
  float aspect = camera->Aspect();
  // Fit: the area's height, or its width when that needs more height at this aspect.
  float half = std::max(mArea.height * 0.5f, mArea.width * 0.5f / aspect);
  camera->SetOrthographicSize(half);
  float viewWidth = 2 * half * aspect, viewHeight = 2 * half;
  float left = mArea.x - mAlignment.x * (viewWidth - mArea.width);
  float bottom = mArea.y - mAlignment.y * (viewHeight - mArea.height);
  Transform& t = GetTransform();
  t.SetPosition({left + viewWidth * 0.5f, bottom + viewHeight * 0.5f, t.Position().z});
}

// --- ViewCover ---

Camera* ViewCover::ParentCamera() const {
  Transform* parent = GetTransform().Parent();
  return parent ? parent->GetSceneObject().GetComponent<Camera>() : nullptr;
}

void ViewCover::OnEnabled() {
  if (!ParentCamera() || !GetComponent<SpriteRenderer>())
    Log::Error("A view cover needs a sprite renderer on an object under a camera's; it does nothing", Name());
  Apply();
}

void ViewCover::Apply() {
  Camera* camera = ParentCamera();
  SpriteRenderer* renderer = GetComponent<SpriteRenderer>();
  Sprite* sprite = renderer ? renderer->GetSprite().Get() : nullptr;
  if (!camera || !sprite) return;
  Rect bounds = sprite->Bounds();
  if (!(bounds.width > 0) || !(bounds.height > 0)) return;
  Transform& t = GetTransform();
  float distance = t.LocalPosition().z;
  Vector2 half = camera->HalfExtentsAt(distance > 0.001f ? distance : 0.001f);
  // Cover: the larger of the scales that fill the width and the height.
  float scale = std::max(2 * half.x / bounds.width, 2 * half.y / bounds.height) * (1 + mOverscan);
  Vector3 parentScale = camera->GetTransform().LossyScale();
  auto local = [](float v, float s) { return s != 0 ? v / s : v; };
  t.SetLocalScale({local(scale, parentScale.x), local(scale, parentScale.y), 1});
  // The sprite's centre on the camera's axis, whatever its pivot.
  Vector2 centre = bounds.Center();
  t.SetLocalPosition({local(-centre.x * scale, parentScale.x), local(-centre.y * scale, parentScale.y), distance});
}

}  // namespace Host
