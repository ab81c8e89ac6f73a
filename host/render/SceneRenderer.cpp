/*
 * Builds a world's scene and GUI draw lists, hands them to the attached device and keeps the
 * statistics. BuildScene starts the statistics afresh and BuildGui adds to them, so within a frame
 * the scene has to come first. The numbers of the last scene and GUI frames tell callers what is
 * already drawn and keep the GUI pass to once per frame.
 */
#include "host/render/SceneRenderer.h"

#include <chrono>

#include "host/render/RenderDevice.h"

namespace Host {

namespace {
double MillisecondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
int Triangles(const DrawList& l) { return static_cast<int>(l.Indices().size() / 3); }
}  // namespace

// Fetching the service also ties it to its world; until then GetWorld falls back to the current
// one.
SceneRenderer& SceneRenderer::Of(World& world) {
  auto& r = world.GetService<SceneRenderer>();
  r.mWorld = &world;
  return r;
}

// A null device leaves the input's screen size as it was.
void SceneRenderer::AttachDevice(const std::shared_ptr<RenderDevice>& device) {
  mDevice = device;
  if (device) GetWorld().GetInput().SetScreenSize(device->Width(), device->Height());
}

const DrawList& SceneRenderer::BuildScene() {
  auto t0 = std::chrono::steady_clock::now();
  mBuilder.BuildScene(GetWorld(), mScene);
  mStats = {};
  mStats.buildMilliseconds = MillisecondsSince(t0);
  mStats.counts = mBuilder.Counts();
  mStats.passes = static_cast<int>(mScene.Passes().size());
  mStats.vertices = static_cast<int>(mScene.Vertices().size());
  mStats.triangles = Triangles(mScene);
  mStats.textureChanges = mScene.TextureChanges();
  // The batch count serves as the figure when a list is built without drawing; Render replaces it
  // with the calls really made.
  mStats.drawCalls = static_cast<int>(mScene.Batches().size());
  return mScene;
}

const DrawList& SceneRenderer::BuildGui() {
  auto t0 = std::chrono::steady_clock::now();
  FrameCounts counts = mStats.counts;
  mBuilder.BuildGui(GetWorld(), mGui);
  // Only the GUI figure is taken from the builder here; the scene's counts are kept from the
  // statistics.
  counts.guiItems = mBuilder.Counts().guiItems;
  mStats.counts = counts;
  mStats.buildMilliseconds += MillisecondsSince(t0);
  mStats.passes += static_cast<int>(mGui.Passes().size());
  mStats.vertices += static_cast<int>(mGui.Vertices().size());
  mStats.triangles += Triangles(mGui);
  mStats.textureChanges += mGui.TextureChanges();
  mStats.drawCalls += static_cast<int>(mGui.Batches().size());
  return mGui;
}

void SceneRenderer::Render() {
  // Locking keeps the device alive until the drawing is done, even if its owner lets go meanwhile.
  std::shared_ptr<RenderDevice> device = mDevice.lock();
  if (!device) return;
  BuildScene();
  auto t0 = std::chrono::steady_clock::now();
  mStats.drawCalls = device->Draw(mScene);
  mStats.submitMilliseconds = MillisecondsSince(t0);
  mSceneFrame = GetWorld().GetTime().frameCount;
}

void SceneRenderer::RenderGuiPass() {
  std::shared_ptr<RenderDevice> device = mDevice.lock();
  if (!device) return;
  std::int64_t frame = GetWorld().GetTime().frameCount;
  if (mGuiFrame == frame) return;
  // BuildGui adds its batch count to drawCalls, so the scene's figure is saved first. With 12
  // scene calls and 5 GUI batches of which one is skipped, the total becomes 12 + 4 = 16, not 17.
  int sceneCalls = mStats.drawCalls;
  BuildGui();
  // Set before the empty check, so a frame without GUI counts as done too.
  mGuiFrame = frame;
  if (mGui.Batches().empty()) return;
  auto t0 = std::chrono::steady_clock::now();
  mStats.drawCalls = sceneCalls + device->Draw(mGui);
  mStats.submitMilliseconds += MillisecondsSince(t0);
}

void SceneRenderer::RenderNow() {
  // Forgets the GUI frame; otherwise a GUI already drawn this frame would be skipped and the new
  // scene would lie over it.
  mGuiFrame = -1;
  Render();
  RenderGuiPass();
}

}  // namespace Host
