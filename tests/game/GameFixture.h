#pragma once
// The game scene in a headless world, with the built content, and a blade the test moves: presses,
// drags and releases of the primary pointer in screen pixels, as a player's finger gives them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/scene/GameContent.h"
#include "engine/core/Vantor.h"
#include "engine/pooling/PoolManager.h"
#include "game/Controller.h"
#include "game/GameItem.h"
#include "game/Model.h"
#include "game/View.h"
#include "host/ads/AdNetwork.h"
#include "host/core/Random.h"
#include "host/presentation/Camera.h"
#include "host/scene/Time.h"
#include "host/system/Application.h"
#include "host/system/MainThread.h"
#include "persistence/VP.h"
#include "support/HeadlessWorld.h"

namespace GameTest {

class GameScene : public TestSupport::HeadlessWorldTest {
 protected:
  void SetUp() override {
    HeadlessWorldTest::SetUp();
#ifndef VANTOR_BUILT_CONTENT_DIR
    GTEST_SKIP() << "the content is not built (VANTOR_BUILD_CONTENT=OFF)";
#else
    Host::ApplicationSettings s;
    s.persistentDataPath = PersistentDir();
    s.dataPath = VANTOR_BUILT_CONTENT_DIR;
    s.isEditor = true;
    // The device's language, so the labels read the same whatever the machine's is.
    s.language = "en-US";
    Host::Application::Configure(s);
    VantorEngine::Serialization::VP::Reload();
    Host::Random::InitState(Seed());
    // The advert network on a clock the test moves (never, unless it says so): no thread timing.
    Host::AdNetworkConfig ads;
    ads.clock = Host::AdClock::Manual;
    mAds = std::make_unique<Host::AdNetwork>(ads);
    SkarvikContent::RegisterTemplates();
    BeforeScene();
    SkarvikContent::RegisterScenes(World());
    World().LoadScene(FirstScene());
    Step(1);
#endif
  }
  void TearDown() override {
    if (mAds) mAds->Shutdown();
    mWorld.reset();
    Host::MainThread::RunPending();
    mAds.reset();
    SkarvikContent::RemoveTemplates();
    VantorEngine::Serialization::VP::Reload();
    HeadlessWorldTest::TearDown();
  }
  virtual std::uint32_t Seed() const { return 20261223; }
  // Runs before the scene is built (a test can prepare files).
  virtual void BeforeScene() {}
  // The scene loaded first: the game itself (the app starts with the splash).
  virtual const char* FirstScene() const { return SkarvikContent::GameScene; }

  std::unique_ptr<Host::AdNetwork> mAds;

  Skarvik::Controller& Ctl() { return *Skarvik::Controller::Instance(); }
  Skarvik::Model& Game() { return *Ctl().model.Get(); }
  Skarvik::View& Vw() { return *Ctl().view.Get(); }
  Host::Camera& Cam() { return *Host::Camera::Main(); }

  // Items in flight (active children of the items' parent).
  std::vector<Skarvik::GameItem*> Flying() {
    std::vector<Skarvik::GameItem*> out;
    Vw().ForEachItemInFlight([&](Skarvik::GameItem& item) { out.push_back(&item); });
    return out;
  }

  Host::Vector2 ScreenOf(Host::Vector3 world) {
    Host::Vector3 s = Cam().WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  Host::Vector2 ScreenOf(Skarvik::GameItem& item) { return ScreenOf(item.GetTransform().Position()); }

  void Move(Host::Vector2 p) { World().GetInput().PointerMoved(p); }
  void Press(Host::Vector2 p) {
    Move(p);
    World().GetInput().PointerButton(0, true);
  }
  void Release() { World().GetInput().PointerButton(0, false); }

  // Frames until the item is at the top of its flight (or gone).
  void UntilTop(Skarvik::GameItem& item) {
    Host::Ref<Skarvik::GameItem> ref(item);
    for (int i = 0; i < 240 && ref.Get() && ref.Get()->verticalVelocity > 0.15f; ++i) Step(1);
  }
  // A world-space swipe from `from` to `to` in `frames` frames (the pointer's pixels through the
  // camera of the moment), then `after` frames with the button still down.
  void Swipe(Host::Vector3 from, Host::Vector3 to, int frames, int after = 0) {
    Press(ScreenOf(from));
    Step(1);
    for (int i = 1; i <= frames; ++i) {
      Move(ScreenOf(from + (to - from) * (static_cast<float>(i) / frames)));
      Step(1);
    }
    Step(after);
    Release();
  }

  // A swipe across the item at `pixelsPerFrame`, following it as it flies: pressed beside it, then
  // dragged over it and past it, then released. One frame runs per pointer step.
  // `direction` 1 swipes left to right, -1 right to left.
  void SwipeThrough(Skarvik::GameItem& item, float pixelsPerFrame = 30, int steps = 7, float direction = 1) {
    Host::Ref<Skarvik::GameItem> ref(item);
    pixelsPerFrame *= direction;
    Host::Vector2 at = ScreenOf(item) - Host::Vector2(pixelsPerFrame * 3, 0);
    Press(at);
    Step(1);
    for (int i = 0; i < steps; ++i) {
      at.x += pixelsPerFrame;
      if (Skarvik::GameItem* live = ref.Get(); live && live->GetSceneObject().ActiveSelf()) at.y = ScreenOf(*live).y;
      Move(at);
      Step(1);
    }
    Release();
    Step(1);
  }

  // An item launched by hand, outside the waves: popped from its pool like the controller does.
  Skarvik::GameItem& LaunchItem(const char* tag, float velocity, float speed, float x) {
    Host::SceneObject* o = VantorEngine::PoolManager::Pop(tag);
    EXPECT_NE(o, nullptr) << tag;
    auto* item = o->GetComponent<Skarvik::GameItem>();
    Vw().AddItem(*item);
    item->Launch(velocity, speed, x);
    return *item;
  }

  // Starts a game and stops the waves, so only hand-launched items fly.
  void StartWithoutWaves() {
    Ctl().OnStart();
    Ctl().CancelInvoke("Launch");
  }

  // Frames until `done` holds or `maxSeconds` of real time pass; true when it held.
  bool RunUntil(const std::function<bool()>& done, float maxSeconds, float frame = 1.0f / 60.0f) {
    int frames = static_cast<int>(maxSeconds / frame + 0.5f);
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Step(1, frame);
    }
    return done();
  }
};

}  // namespace GameTest
