/*
 * Works out where a canvas lies on the screen, how large its units are, and in which order cameras
 * and canvases draw. The effective render mode picks the camera, the camera or the screen gives a
 * pixel rectangle, and that divided by the pixels per unit is the canvas size. UpdateLayout writes
 * size, position and scale into the RectTransform and then lays out the tree. The draw order
 * functions collect live, enabled entries from the presentation service and sort them stably, so
 * ties keep the service's order.
 */
#include "host/presentation/Canvas.h"

#include <algorithm>
#include <cmath>

#include "host/presentation/Camera.h"
#include "host/presentation/PresentationService.h"
#include "host/presentation/RectTransform.h"
#include "host/scene/World.h"
#include "host/system/Log.h"

namespace Host {

void Canvas::OnCreated() {
  // The canvas is registered even without a RectTransform; the draw list and UpdateLayout then
  // pass over it.
  if (!dynamic_cast<RectTransform*>(&GetTransform()))
    Log::Error("A canvas needs an object made with a RectTransform; this one is not drawn", Name());
  PresentationService::Of(GetSceneObject().GetWorld()).Add(*this);
}

RectTransform* Canvas::GetRectTransform() const { return dynamic_cast<RectTransform*>(&GetTransform()); }

RenderMode Canvas::EffectiveRenderMode() const {
  if (mMode == RenderMode::ScreenSpaceCamera) {
    Camera* c = mCamera.Get();
    // mMode itself is left alone, so the canvas goes back to its camera as soon as that is enabled
    // again.
    return c && c->IsActiveAndEnabled() ? mMode : RenderMode::ScreenSpaceOverlay;
  }
  return mMode;
}

Camera* Canvas::RenderCamera() const {
  switch (EffectiveRenderMode()) {
    case RenderMode::ScreenSpaceOverlay: return nullptr;
    case RenderMode::ScreenSpaceCamera: return mCamera.Get();
    case RenderMode::WorldSpace: {
      Camera* c = mCamera.Get();
      if (c && c->IsActiveAndEnabled()) return c;
      // Searches the canvas's own world, where Camera::Main would search the current one.
      for (auto& ref : PresentationService::Of(GetSceneObject().GetWorld()).Cameras())
        if (Camera* m = ref.Get(); m && m->IsActiveAndEnabled() && m->GetSceneObject().CompareTag("MainCamera"))
          return m;
      return nullptr;
    }
  }
  return nullptr;
}

Rect Canvas::ScreenRect() const {
  // A world-space canvas may have a camera too, but takes the whole screen here.
  if (Camera* c = RenderCamera(); c && EffectiveRenderMode() == RenderMode::ScreenSpaceCamera) return c->PixelRect();
  const InputState& in = GetSceneObject().GetWorld().GetInput();
  return {0, 0, static_cast<float>(in.ScreenWidth()), static_cast<float>(in.ScreenHeight())};
}

float Canvas::PixelsPerUnit() const {
  if (mMode == RenderMode::WorldSpace) {
    // How many pixels one canvas unit covers through the camera, at the canvas.
    Camera* c = RenderCamera();
    if (!c) return 1;
    float scale = GetTransform().LossyScale().y;
    float distance =
        std::fabs(Vector3::Dot(GetTransform().Position() - c->GetTransform().Position(), c->GetTransform().Forward()));
    // The lower limit keeps a perspective view's extent above zero when the canvas lies level with
    // the eye.
    Vector2 half = c->HalfExtentsAt(distance > 0.001f ? distance : 0.001f);
    // Pixels per world unit times the canvas scale: scale 0.01, orthographic size 5 and 1000
    // pixels of height give 0.01 * 1000 / 10 = 1.
    return half.y > 0 ? scale * c->PixelRect().height / (2 * half.y) : 1;
  }
  if (mReference.x > 0 && mReference.y > 0) {
    Rect r = ScreenRect();
    // At least one pixel each way, so the ratios stay above zero and their logarithms finite.
    float w = std::max(r.width, 1.0f), h = std::max(r.height, 1.0f);
    // For a 1920x1080 screen and a 1080x1920 reference, Expand gives min(1.78, 0.5625) = 0.5625
    // and ShortSide 1080 / 1080 = 1.
    switch (mMatchMode) {
      case ScreenMatchMode::Expand: return std::min(w / mReference.x, h / mReference.y);
      case ScreenMatchMode::ShortSide: return std::min(w, h) / std::min(mReference.x, mReference.y);
      case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    float lw = std::log2(w / mReference.x);
    float lh = std::log2(h / mReference.y);
    // Blending logarithms lets opposite ratios cancel: width ratio 2 and height ratio 0.5 at match
    // 0.5 give 2^0 = 1, where a plain average would give 1.25.
    return std::pow(2.0f, lw + (lh - lw) * mMatch);
  }
  return mScaleFactor;
}

Vector2 Canvas::Size() const {
  // A world-space canvas is as large as its own rect; the other modes derive the size from the
  // screen.
  if (RectTransform* rt = GetRectTransform(); rt && mMode == RenderMode::WorldSpace) {
    Rect r = rt->GetRect();
    return {r.width, r.height};
  }
  Rect s = ScreenRect();
  float k = PixelsPerUnit();
  return {s.width / k, s.height / k};
}

Matrix4x4 Canvas::ViewProjection() const {
  if (Camera* c = RenderCamera()) return c->ViewProjectionMatrix();
  Rect s = ScreenRect();
  // Without a camera, world units are screen pixels, which is what UpdateLayout assumes for
  // overlays. The deep z range leaves room for graphics moved along z.
  return Matrix4x4::Ortho(s.x, s.x + s.width, s.y, s.y + s.height, -10000, 10000);
}

bool Canvas::IsRootCanvas() const {
  // Starts at the parent, since the canvas would otherwise find itself. A disabled canvas above
  // does not count, so this one then draws as a root.
  for (Transform* t = GetTransform().Parent(); t; t = t->Parent())
    if (auto* c = t->GetSceneObject().GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) return false;
  return true;
}

Canvas* Canvas::RootOf(const Transform& start) {
  Canvas* root = nullptr;
  // Walks to the top and overwrites the result on the way, so the outermost enabled canvas wins.
  for (const Transform* t = &start; t; t = t->Parent())
    if (auto* c = t->GetSceneObject().GetComponent<Canvas>(); c && c->Enabled()) root = c;
  return root;
}

void Canvas::UpdateLayout() {
  RectTransform* rt = GetRectTransform();
  if (!rt) return;
  RenderMode mode = EffectiveRenderMode();
  if (mode != RenderMode::WorldSpace) {
    Vector2 size = Size();
    // Writes only when something differs. Once the anchors coincide, the size delta is the size
    // itself.
    if (!(rt->SizeDelta() == size) || !(rt->AnchorMin() == rt->AnchorMax())) {
      rt->SetAnchorMin({0, 0});
      rt->SetAnchorMax({0, 0});
      rt->SetSizeDelta(size);
    }
    Vector2 pivot = rt->Pivot();
    Vector3 centre;
    Quaternion rotation;
    float k;  // world units per canvas unit
    if (mode == RenderMode::ScreenSpaceCamera) {
      Camera* cam = mCamera.Get();
      Rect pr = cam->PixelRect();
      centre = cam->ScreenToWorldPoint({pr.x + pr.width * 0.5f, pr.y + pr.height * 0.5f, mPlaneDistance});
      rotation = cam->GetTransform().Rotation();
      // The height of the view at the plane over the canvas height: orthographic size 5 and 1000
      // units give 10 / 1000 = 0.01.
      k = size.y > 0 ? 2 * cam->HalfExtentsAt(mPlaneDistance).y / size.y : 1;
    } else {
      Rect s = ScreenRect();
      centre = {s.x + s.width * 0.5f, s.y + s.height * 0.5f, 0};
      k = PixelsPerUnit();
    }
    // The position set below is that of the pivot, not the centre: pivot (0, 0) on an 800x600
    // canvas with k = 1 gives (-400, -300), the bottom left corner.
    Vector3 offset{(pivot.x - 0.5f) * size.x * k, (pivot.y - 0.5f) * size.y * k, 0};
    rt->SetPosition(centre + rotation * offset);
    rt->SetRotation(rotation);
    // The parent's scale is divided out so that the canvas ends up at scale k in the world; a zero
    // scale is skipped, as nothing can undo it.
    Vector3 parentScale = rt->Parent() ? rt->Parent()->LossyScale() : Vector3::One();
    auto safe = [](float v, float s) { return s != 0 ? v / s : v; };
    rt->SetLocalScale({safe(k, parentScale.x), safe(k, parentScale.y), safe(k, parentScale.z)});
  }
  // World-space canvases come straight here and keep the place and size they were given.
  rt->UpdateLayout();
}

GroupState CanvasGroupsAbove(const Transform& start) {
  GroupState s;
  for (const Transform* t = &start; t; t = t->Parent()) {
    auto* g = t->GetSceneObject().GetComponent<CanvasGroup>();
    // A disabled group has no effect at all, so its IgnoreParentGroups does not stop the walk
    // either.
    if (!g || !g->IsActiveAndEnabled()) continue;
    s.alpha *= g->Alpha();
    s.interactable = s.interactable && g->Interactable();
    s.blocksRaycasts = s.blocksRaycasts && g->BlocksRaycasts();
    // Checked last, so the group that shuts out its parents still applies itself.
    if (g->IgnoreParentGroups()) break;
  }
  return s;
}

namespace {
// A stable insertion sort: the lists are short, and std::stable_sort would take a temporary buffer
// from the heap every frame.
template <class T, class Less>
void StableSortSmall(std::vector<T>& v, Less less) {
  for (std::size_t i = 1; i < v.size(); ++i) {
    T item = v[i];
    std::size_t j = i;
    // Stops at equal items, which keeps them in order; `less` must therefore be strict.
    for (; j > 0 && less(item, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = item;
  }
}
}  // namespace

void CamerasInDrawOrder(World& world, std::vector<Camera*>& cams) {
  cams.clear();
  for (auto& ref : PresentationService::Of(world).Cameras())
    if (Camera* c = ref.Get(); c && c->IsActiveAndEnabled()) cams.push_back(c);
  StableSortSmall(cams, [](Camera* a, Camera* b) { return a->Depth() < b->Depth(); });
}

std::vector<Camera*> CamerasInDrawOrder(World& world) {
  std::vector<Camera*> cams;
  CamerasInDrawOrder(world, cams);
  return cams;
}

void RootCanvasesInDrawOrder(World& world, std::vector<Canvas*>& out) {
  // Asked every frame (hit testing, drawing): the working lists are kept between calls.
  struct Entry {
    Canvas* canvas;
    std::size_t rank;
  };
  thread_local std::vector<Camera*> cams;
  thread_local std::vector<Entry> list;
  CamerasInDrawOrder(world, cams);
  // Both lists still hold pointers from the last call and are emptied before use.
  list.clear();
  for (auto& ref : PresentationService::Of(world).Canvases()) {
    Canvas* c = ref.Get();
    if (!c || !c->IsActiveAndEnabled() || !c->GetRectTransform() || !c->IsRootCanvas()) continue;
    // One past the last camera, so canvases without a camera sort behind the rest: with two
    // cameras the ranks are 0, 1 and 2.
    std::size_t rank = cams.size();
    if (Camera* cam = c->RenderCamera()) {
      auto it = std::find(cams.begin(), cams.end(), cam);
      if (it == cams.end()) continue;  // its camera does not draw
      rank = static_cast<std::size_t>(it - cams.begin());
    }
    list.push_back({c, rank});
  }
  StableSortSmall(list, [](const Entry& a, const Entry& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.canvas->SortingOrder() < b.canvas->SortingOrder();
  });
  out.clear();
  for (auto& e : list) out.push_back(e.canvas);
}

std::vector<Canvas*> RootCanvasesInDrawOrder(World& world) {
  std::vector<Canvas*> out;
  RootCanvasesInDrawOrder(world, out);
  return out;
}

}  // namespace Host
