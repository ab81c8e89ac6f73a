#pragma once
// The renderer: a world service that draws the scene at the render moment of each frame and the
// GUI pass when the backend presents (after OnGui). It draws only while a device is attached (a
// window's or the offscreen capture's); a headless world without one pays nothing for it. It holds
// the device weakly: when the owner of the GL context lets it go, the renderer simply stops.
//
// Frames can also be built without drawing (BuildScene, BuildGui) to look at batches and order.

#include <cstdint>
#include <memory>

#include "host/render/DrawList.h"
#include "host/render/FrameBuilder.h"
#include "host/scene/World.h"

namespace Host {

class RenderDevice;

struct RenderStats {
  int drawCalls = 0;  // scene and GUI of the last frame
  int textureChanges = 0;
  int passes = 0;
  int vertices = 0;
  int triangles = 0;
  FrameCounts counts;
  double buildMilliseconds = 0;   // CPU: turning the world into draw lists
  double submitMilliseconds = 0;  // CPU: handing them to GL
};

class SceneRenderer : public WorldService {
 public:
  static SceneRenderer& Of(World& world);

  void AttachDevice(const std::shared_ptr<RenderDevice>& device);
  void DetachDevice() { mDevice.reset(); }
  bool HasDevice() const { return !mDevice.expired(); }

  // The render moment: builds and draws the scene.
  void Render() override;
  // Builds and draws this frame's GUI pass (once per frame).
  void RenderGuiPass();
  // Both, now, whatever has been drawn (for tools that draw a world between frames).
  void RenderNow();

  const DrawList& BuildScene();
  const DrawList& BuildGui();
  const DrawList& SceneList() const { return mScene; }
  const DrawList& GuiList() const { return mGui; }
  const RenderStats& Stats() const { return mStats; }
  std::int64_t LastSceneFrame() const { return mSceneFrame; }

  World& GetWorld() const { return mWorld ? *mWorld : World::Current(); }

 private:
  World* mWorld = nullptr;
  std::weak_ptr<RenderDevice> mDevice;
  FrameBuilder mBuilder;
  DrawList mScene, mGui;
  RenderStats mStats;
  std::int64_t mSceneFrame = -1, mGuiFrame = -1;
};

}  // namespace Host
