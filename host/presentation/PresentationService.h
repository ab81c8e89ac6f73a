#pragma once
// The world's presentation registry: every camera, renderer, world text, canvas and light
// registers here when it is created, by handle, so the renderer and the UI find them without a
// search of the whole scene and never through a stale pointer. It needs no GPU: headless worlds
// have it too, which is how trails keep their path and canvases their layout in tests.
//
// Scene-wide render settings (the sky backdrop material, the ambient light) live here as well.

#include <cstdint>
#include <vector>

#include "host/core/Math.h"
#include "host/objects/Object.h"
#include "host/scene/World.h"

namespace Host {

class Camera;
class Renderer;
class WorldText;
class Canvas;
class Light;
class Material;

class PresentationService : public WorldService {
 public:
  static PresentationService& Of(World& world);

  void Add(Camera& c);
  void Add(Renderer& r);
  void Add(WorldText& t);
  void Add(Canvas& c);
  void Add(Light& l);

  // Living members in the order they registered (destroyed ones are dropped here), so an index
  // in these lists is a stable tie-breaker for sorting.
  const std::vector<Ref<Camera>>& Cameras();
  const std::vector<Ref<Renderer>>& Renderers();
  const std::vector<Ref<WorldText>>& WorldTexts();
  const std::vector<Ref<Canvas>>& Canvases();
  const std::vector<Ref<Light>>& Lights();

  Ref<Material> Skybox() const { return mSkybox; }
  void SetSkybox(Ref<Material> m) { mSkybox = m; }
  Color AmbientLight() const { return mAmbient; }
  void SetAmbientLight(Color c) { mAmbient = c; }

  // Places every root canvas for the current screen and lays its tree out.
  void LayoutCanvases();
  // Lets trails record this frame's position (once per frame).
  void UpdateTrails();
  // Prepares the glyphs of every label under a canvas and every world text (see
  // Label::PrepareGlyphs): after the texts change all at once, as when the language changes, the
  // next frame draws without rasterising. The number of glyphs rasterised.
  int PrepareTexts();
  // At the render moment: trails, then canvases.
  void Render() override;

  World& GetWorld() const { return mWorld ? *mWorld : World::Current(); }

 private:
  World* mWorld = nullptr;  // the owning world; services never outlive it
  std::vector<Ref<Camera>> mCameras;
  std::vector<Ref<Renderer>> mRenderers;
  std::vector<Ref<WorldText>> mTexts;
  std::vector<Ref<Canvas>> mCanvases;
  std::vector<Ref<Light>> mLights;
  std::int64_t mTrailFrame = -1;
  Ref<Material> mSkybox;
  Color mAmbient{0.212f, 0.227f, 0.259f, 1};
};

// Scene-wide render settings of the current world.
class RenderSettings {
 public:
  static Ref<Material> Skybox();
  static void SetSkybox(Ref<Material> material);
  static Color AmbientLight();
  static void SetAmbientLight(Color c);
};

}  // namespace Host
