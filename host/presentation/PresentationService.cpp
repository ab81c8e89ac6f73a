/*
 * Holds a world's lists of cameras, renderers, texts, canvases and lights and runs the frame's
 * work over them. Add appends to a list, and each list getter first erases the handles that have
 * become empty, then returns the member list itself by reference. Render goes through those
 * getters to advance the trails and lay out the canvases. RenderSettings forwards to the service
 * of whichever world is current.
 */
#include "host/presentation/PresentationService.h"

#include <algorithm>

#include "host/presentation/Camera.h"
#include "host/presentation/Canvas.h"
#include "host/presentation/Graphic.h"
#include "host/presentation/Light.h"
#include "host/presentation/Material.h"
#include "host/presentation/Renderer.h"
#include "host/presentation/WorldText.h"

namespace Host {

namespace {
template <class T>
const std::vector<Ref<T>>& Compact(std::vector<Ref<T>>& list) {
  // remove_if keeps the survivors in their relative order. The erase can invalidate iterators, so
  // a loop over one of these lists must not call the same getter again.
  list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<T>& r) { return !r; }), list.end());
  return list;
}
// OnCreated runs once per component, so each registers once; lists keep registration order.
template <class T>
void AddOnce(std::vector<Ref<T>>& list, T& item) {
  list.emplace_back(item);
}
}  // namespace

PresentationService& PresentationService::Of(World& world) {
  auto& s = world.GetService<PresentationService>();
  // Written on every lookup; until the first one, GetWorld falls back to World::Current().
  s.mWorld = &world;
  return s;
}

void PresentationService::Add(Camera& c) { AddOnce(mCameras, c); }
void PresentationService::Add(Renderer& r) { AddOnce(mRenderers, r); }
void PresentationService::Add(WorldText& t) { AddOnce(mTexts, t); }
void PresentationService::Add(Canvas& c) { AddOnce(mCanvases, c); }
void PresentationService::Add(Light& l) { AddOnce(mLights, l); }

const std::vector<Ref<Camera>>& PresentationService::Cameras() { return Compact(mCameras); }
const std::vector<Ref<Renderer>>& PresentationService::Renderers() { return Compact(mRenderers); }
const std::vector<Ref<WorldText>>& PresentationService::WorldTexts() { return Compact(mTexts); }
const std::vector<Ref<Canvas>>& PresentationService::Canvases() { return Compact(mCanvases); }
const std::vector<Ref<Light>>& PresentationService::Lights() { return Compact(mLights); }

namespace {
// Depth-first sum over the subtree. A destroyed object ends the descent there, and active state is
// not tested, so labels on inactive objects are prepared too.
int PrepareTree(Transform& t) {
  int n = 0;
  SceneObject& o = t.GetSceneObject();
  if (o.IsDestroyed()) return 0;
  if (auto* label = o.GetComponent<Label>()) n += label->PrepareGlyphs();
  for (int i = 0; i < t.ChildCount(); ++i) n += PrepareTree(*t.GetChild(i));
  return n;
}
}  // namespace

int PresentationService::PrepareTexts() {
  int n = 0;
  // Walks start at root canvases only, so a label under a nested canvas is reached through the
  // root's tree and not counted a second time.
  for (auto& c : Canvases())
    if (c && c->IsRootCanvas()) n += PrepareTree(c->GetTransform());
  for (auto& t : WorldTexts())
    if (t) n += t->PrepareGlyphs();
  return n;
}

void PresentationService::LayoutCanvases() {
  for (auto& ref : Canvases()) {
    Canvas* c = ref.Get();
    if (c && c->IsActiveAndEnabled() && c->IsRootCanvas()) c->UpdateLayout();
  }
}

void PresentationService::UpdateTrails() {
  World& w = GetWorld();
  // A second call within the same frame returns here, so calling this before Render is harmless.
  // The initial -1 lets frame 0 through.
  if (mTrailFrame == w.GetTime().frameCount) return;
  mTrailFrame = w.GetTime().frameCount;
  double now = w.GetTime().time;
  // A disabled trail is not advanced, so its old points stay stored until it is enabled again or
  // cleared.
  for (auto& ref : Renderers())
    if (auto* t = dynamic_cast<TrailRenderer*>(ref.Get()); t && t->IsActiveAndEnabled()) t->Advance(now);
}

void PresentationService::Render() {
  UpdateTrails();
  LayoutCanvases();
}

Ref<Material> RenderSettings::Skybox() { return PresentationService::Of(World::Current()).Skybox(); }
void RenderSettings::SetSkybox(Ref<Material> m) { PresentationService::Of(World::Current()).SetSkybox(m); }
Color RenderSettings::AmbientLight() { return PresentationService::Of(World::Current()).AmbientLight(); }
void RenderSettings::SetAmbientLight(Color c) { PresentationService::Of(World::Current()).SetAmbientLight(c); }

}  // namespace Host
