/*
 * Checks that a SceneLoader swaps the current scene for a named one after a delay, either on start
 * or when Load is called. The fixture registers a "Game" scene whose builder creates "game-root",
 * so finding that object proves the load took place. A subscription to onSceneChanged counts the
 * changes, which must be one per load and none for a refused name.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Vantor.h"
#include "support/HeadlessWorld.h"
#include "ui/SceneLoader.h"

using namespace Host;
using namespace VantorEngine;

namespace {

class SceneLoaderTest : public TestSupport::HeadlessWorldTest {
 protected:
  void SetUp() override {
    HeadlessWorldTest::SetUp();
    World().RegisterScene("Game", [](Host::World& w) { w.CreateSceneObject("game-root"); });
    mToken = Vantor::onSceneChanged.Add([this] { ++mChanged; });
  }
  void TearDown() override {
    // The handler captures this and the event is static, so it must be removed before the fixture
    // goes away.
    Vantor::onSceneChanged.Remove(mToken);
    HeadlessWorldTest::TearDown();
  }
  // A splash object with a loader set up as in the editor.
  SceneLoader& Loader(std::string scene, float delay, bool loadOnStart) {
    // The batch stays open until the return, so the loader's fields are all set before it closes.
    Host::World::CreationBatch batch(World());
    SceneLoader& loader = World().CreateSceneObject("splash").AddComponent<SceneLoader>();
    loader.scene.sceneName = std::move(scene);
    loader.delay = delay;
    loader.loadOnStart = loadOnStart;
    return loader;
  }
  bool GameLoaded() const { return mWorld->Find("game-root") != nullptr; }

  int mChanged = 0;
  Host::Event<>::Token mToken;
};

TEST_F(SceneLoaderTest, ASceneIsItsName) {
  Scene scene{"Assets/Scenes/Game.unity", "Game"};
  // Binds through Scene's conversion to a string, which gives the name and not the asset path.
  const std::string& name = scene;
  EXPECT_EQ(name, "Game");
  EXPECT_EQ(scene.SceneName(), "Game");
}

TEST_F(SceneLoaderTest, LoadsOnStartAfterItsDelayInRealSeconds) {
  Loader("Game", 1.5f, true);
  Time::SetTimeScale(0);  // the load sets it back to 1 at once
  Step();
  EXPECT_EQ(Time::TimeScale(), 1);
  Run(1.4f);
  EXPECT_FALSE(GameLoaded());
  // 1.4 + 0.2 = 1.6 s passes the 1.5 s delay; the check before it shows that 1.4 s is too early.
  Run(0.2f);
  EXPECT_TRUE(GameLoaded());
  EXPECT_EQ(World().Find("splash"), nullptr);
  EXPECT_EQ(mChanged, 1);
}

TEST_F(SceneLoaderTest, WithoutLoadOnStartNothingHappensUntilLoad) {
  SceneLoader& loader = Loader("Game", 0.5f, false);
  Run(3);
  EXPECT_FALSE(GameLoaded());
  EXPECT_EQ(mChanged, 0);
  loader.Load();
  Run(0.6f);
  EXPECT_TRUE(GameLoaded());
  EXPECT_EQ(mChanged, 1);
}

TEST_F(SceneLoaderTest, ANegativeDelayBecomesZero) {
  SceneLoader& loader = Loader("Game", -4, false);
  loader.OnValidate();
  EXPECT_EQ(loader.delay, 0);
  // OnValidate is not called again here, so Load itself has to cope with the negative value.
  loader.delay = -2;  // set from code: loads as if 0
  loader.Load();
  Step(2);
  EXPECT_TRUE(GameLoaded());
}

TEST_F(SceneLoaderTest, AnEmptyOrUnknownSceneIsRefusedAndRaisesNothing) {
  // "Gmae" is misspelt on purpose: only "Game" is registered. The log is cleared each round so
  // that each name has to produce its own error.
  for (const char* name : {"", "Gmae"}) {
    mLog.Clear();
    Loader(name, 0, true);
    Run(1);
    EXPECT_FALSE(GameLoaded()) << name;
    EXPECT_NE(World().Find("splash"), nullptr) << name;
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "nothing is loaded")) << name;
  }
  EXPECT_EQ(mChanged, 0);
}

}  // namespace
