/*
 * Turns a frame's mouse or touch input into events on UI controls. Process lays out the canvases
 * and hands each pointer to Route, which casts a ray through the canvases, climbs from the topmost
 * graphic hit to a control, and compares it with the hovered and pressed controls remembered for
 * that pointer. Hits are gathered in drawing order and read backwards, so the last drawn comes
 * first. Handlers run in the middle of this work, so the pointer's state is written before they
 * are called and looked up again afterwards.
 */
#include "host/ui/UiEvents.h"

#include <algorithm>
#include <cmath>

#include "host/presentation/Camera.h"
#include "host/presentation/Canvas.h"
#include "host/presentation/Graphic.h"
#include "host/presentation/PresentationService.h"
#include "host/presentation/RectTransform.h"

namespace Host {

UiEventSystem& UiEventSystem::Of(World& world) {
  auto& s = world.GetService<UiEventSystem>();
  s.mWorld = &world;
  return s;
}

namespace {

Ray PointerRay(Camera* cam, Vector2 screen) {
  if (cam) return cam->ScreenPointToRay(screen);
  // Overlay canvases live in screen space: pixels in x and y, looked at along +z.
  return {Vector3(screen.x, screen.y, -100000), Vector3(0, 0, 1)};
}

// Meets the ray with the plane through the transform's position. For an overlay ray from (40, 30,
// -100000) along +z and an unrotated element at z = 0, denom is 1 and d is 100000, so the point is
// (40, 30, 0) before it is converted to local space. On false, local is left as it was.
bool RayToLocal(const Ray& ray, const Transform& t, Vector2& local) {
  Vector3 scale = t.LossyScale();
  if (scale.x == 0 || scale.y == 0) return false;  // a collapsed element covers nothing
  Vector3 normal = t.Rotation() * Vector3::Forward();
  float denom = Vector3::Dot(normal, ray.direction);
  // A ray parallel to the plane would divide by almost zero.
  if (std::fabs(denom) < 1e-8f) return false;
  float d = Vector3::Dot(t.Position() - ray.origin, normal) / denom;
  if (d < 0) return false;
  Vector3 p = t.InverseTransformPoint(ray.GetPoint(d));
  local = {p.x, p.y};
  return true;
}

// The group state is passed by value, so a CanvasGroup affects its own subtree and not its
// siblings. An object's graphics are recorded before those of its children.
void Walk(Transform& t, GroupState state, const Ray& ray, Canvas& canvas, std::vector<UiRaycastHit>& hits) {
  SceneObject& o = t.GetSceneObject();
  if (!o.ActiveSelf() || o.IsDestroyed()) return;
  if (auto* g = o.GetComponent<CanvasGroup>(); g && g->IsActiveAndEnabled()) {
    if (g->IgnoreParentGroups()) state = {g->Alpha(), g->Interactable(), g->BlocksRaycasts()};
    else {
      state.alpha *= g->Alpha();
      state.interactable = state.interactable && g->Interactable();
      state.blocksRaycasts = state.blocksRaycasts && g->BlocksRaycasts();
    }
  }
  if (state.blocksRaycasts)
    for (auto& c : o.Components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (!g || g->IsDestroyed() || !g->Enabled() || !g->RaycastTarget()) continue;
      Vector2 local;
      if (RayToLocal(ray, t, local) && g->GetRect().Contains(local))
        hits.push_back({Ref<Graphic>(g), Ref<Canvas>(canvas), local});
    }
  for (int i = 0; i < t.ChildCount(); ++i) Walk(*t.GetChild(i), state, ray, canvas, hits);
}

// Tries the graphic's own object first, then each parent. A disabled control is passed over, so an
// enabled one further up can take the events.
Selectable* ControlAbove(Graphic& g) {
  for (Transform* t = &g.GetTransform(); t; t = t->Parent())
    for (auto& c : t->GetSceneObject().Components())
      if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->IsActiveAndEnabled()) return s;
  return nullptr;
}

}  // namespace

bool UiEventSystem::ScreenToLocal(const Transform& t, Vector2 screen, Vector2& local) {
  Canvas* canvas = Canvas::RootOf(t);
  return RayToLocal(PointerRay(canvas ? canvas->RenderCamera() : nullptr, screen), t, local);
}

void UiEventSystem::CollectHits(Vector2 screen, std::vector<UiRaycastHit>& all) {
  all.clear();
  RootCanvasesInDrawOrder(GetWorld(), mCanvases);
  // Both levels are reversed: with hits 1 and 2 on the back canvas and 3 on the front one, the
  // result is 3, 2, 1.
  for (auto it = mCanvases.rbegin(); it != mCanvases.rend(); ++it) {
    Canvas& canvas = **it;
    Camera* cam = canvas.RenderCamera();
    if (cam && canvas.EffectiveRenderMode() == RenderMode::ScreenSpaceCamera && !cam->PixelRect().Contains(screen))
      continue;
    mCanvasHits.clear();
    Walk(canvas.GetTransform(), {}, PointerRay(cam, screen), canvas, mCanvasHits);
    all.insert(all.end(), mCanvasHits.rbegin(), mCanvasHits.rend());  // later in drawing order is on top
  }
}

std::vector<UiRaycastHit> UiEventSystem::RaycastAll(Vector2 screen) {
  std::vector<UiRaycastHit> all;
  CollectHits(screen, all);
  return all;
}

bool UiEventSystem::Raycast(Vector2 screen, UiRaycastHit& hit) {
  CollectHits(screen, mHits);
  if (mHits.empty()) return false;
  hit = mHits.front();
  return true;
}

bool UiEventSystem::IsPointerOverUi(int pointerId) {
  const InputState& in = GetWorld().GetInput();
  UiRaycastHit hit;
  if (pointerId < 0) {
    Vector3 p = in.PointerPosition();
    return Raycast({p.x, p.y}, hit);
  }
  for (const Touch& t : in.Touches())
    if (t.fingerId == pointerId) return Raycast(t.position, hit);
  return false;
}

// The reference holds until mPointers next grows or loses an entry, so it must not be kept across
// a handler call.
UiEventSystem::Pointer& UiEventSystem::PointerFor(int id) {
  for (auto& p : mPointers)
    if (p.id == id) return p;
  mPointers.push_back({id, {}, {}, {}, false});
  return mPointers.back();
}

void UiEventSystem::Process() {
  World& w = GetWorld();
  if (mFrame == w.GetTime().frameCount) return;
  // Stored before any handler runs, so a handler that calls Process again returns at once.
  mFrame = w.GetTime().frameCount;
  PresentationService::Of(w).LayoutCanvases();
  const InputState& in = w.GetInput();
  for (auto& p : mPointers) p.seen = false;
  if (in.TouchCount() > 0) {
    std::vector<Touch> touches = in.Touches();  // handlers may feed input
    for (const Touch& t : touches) {
      bool ended = t.phase == TouchPhase::Ended, canceled = t.phase == TouchPhase::Canceled;
      Route(t.fingerId, t.position, t.phase == TouchPhase::Began, !ended && !canceled, ended || canceled, canceled,
            false);
    }
  } else {
    Vector3 p = in.PointerPosition();
    Route(-1, {p.x, p.y}, in.ButtonDown(0), in.Button(0), in.ButtonUp(0), false, true);
  }
  // Touches that are gone leave the controls they were on.
  for (std::size_t i = 0; i < mPointers.size();) {
    // Copied and erased before the handlers run. The index stays put afterwards because the next
    // entry has moved into this place.
    Pointer p = mPointers[i];
    if (p.id < 0 || p.seen) {
      ++i;
      continue;
    }
    mPointers.erase(mPointers.begin() + static_cast<std::ptrdiff_t>(i));
    PointerEventData e{p.id, p.pressPosition, p.pressPosition};
    if (Selectable* s = p.pressed.Get()) s->OnPointerUp(e);
    if (Selectable* s = p.hovered.Get()) s->OnPointerExit(e);
  }
}

void UiEventSystem::Route(int id, Vector2 position, bool down, bool held, bool up, bool canceled, bool hovers) {
  PointerFor(id).seen = true;
  Ref<Selectable> target;
  UiRaycastHit hit;
  if (Raycast(position, hit))
    if (Graphic* g = hit.graphic.Get()) target = Ref<Selectable>(ControlAbove(*g));

  // Each step looks its controls up again: a handler may have destroyed them or changed the list.
  auto pointer = [&]() -> Pointer& { return PointerFor(id); };
  PointerEventData e{id, position, pointer().pressPosition};
  // The mouse hovers with no button held, a touch only while it is down. For a lifted touch `over`
  // is therefore empty, and its control gets the exit here, before the up below.
  bool contact = hovers || down || held;
  Ref<Selectable> over = contact ? target : Ref<Selectable>();
  if (!(pointer().hovered == over)) {
    Ref<Selectable> old = pointer().hovered;
    pointer().hovered = over;
    if (Selectable* s = old.Get()) s->OnPointerExit(e);
    if (Selectable* s = over.Get()) s->OnPointerEnter(e);
  }
  if (down) {
    pointer().pressPosition = position;
    e.pressPosition = position;
    // An empty target is stored too: a press begun off every control sends no drag or click, even
    // if it slides onto one.
    pointer().pressed = target;
    if (Selectable* s = target.Get()) s->OnPointerDown(e);
  } else if (held) {
    if (Selectable* s = pointer().pressed.Get()) s->OnDrag(e);
  }
  if (up) {
    Ref<Selectable> pressed = pointer().pressed;
    pointer().pressed.Reset();
    if (Selectable* s = pressed.Get()) s->OnPointerUp(e);
    // A click needs the release over the pressed control. The handle is resolved once more because
    // OnPointerUp may have destroyed it.
    if (!canceled && pressed && pressed == target)
      if (Selectable* s = pressed.Get()) s->OnPointerClick(e);
    if (!hovers) {
      Ref<Selectable> old = pointer().hovered;
      pointer().hovered.Reset();
      if (Selectable* s = old.Get()) s->OnPointerExit(e);
    }
  }
}

}  // namespace Host
