// The flying items: their ballistics, the cut, the fall, the big log's slow motion and the bomb.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "host/presentation/Renderer.h"

using namespace GameTest;
using Skarvik::GameItem;
using Skarvik::ItemType;
using Skarvik::Wood;

namespace {

using Items = GameScene;

bool Shown(const Host::Ref<Host::SceneObject>& o) { return o.Get() && o.Get()->ActiveSelf(); }

TEST_F(Items, FlightIsSimpleBallisticsInScaledTime) {
  StartWithoutWaves();
  GameItem& item = LaunchItem("WoodA", 2.0f, 1.0f, -1.0f);
  EXPECT_EQ(item.GetTransform().Position(), Host::Vector3(-1, 0, 0));
  // The velocity changes before the move: v = 2 - 0.04, then y = v * 0.02.
  Step(1, 0.02f);
  EXPECT_NEAR(item.verticalVelocity, 1.96f, 1e-5f);
  EXPECT_NEAR(item.GetTransform().Position().y, 1.96f * 0.02f, 1e-5f);
  EXPECT_NEAR(item.GetTransform().Position().x, -1.0f + 0.02f, 1e-5f);
  // At a time scale of 0 nothing moves.
  Host::Time::SetTimeScale(0);
  Host::Vector3 frozen = item.GetTransform().Position();
  Step(30);
  EXPECT_EQ(item.GetTransform().Position(), frozen);
  EXPECT_NEAR(item.verticalVelocity, 1.96f, 1e-5f);
  // A fifth of the speed moves a fifth of the way.
  Host::Time::SetTimeScale(0.2f);
  Step(1, 0.1f);
  EXPECT_NEAR(item.GetTransform().Position().x, frozen.x + 0.02f, 1e-5f);
}

TEST_F(Items, TheCutKickTossesAFallingItemUp) {
  struct Case {
    float velocity, speed;
    float afterVelocity, afterSpeed;
  };
  for (const Case& c : {Case{0.49f, 1.2f, 0.5f, 0.6f}, Case{0.5f, -1.0f, 0.5f, -0.5f}, Case{-1.5f, 0.8f, 0.5f, 0.4f},
                        Case{0.51f, 1.2f, 0.51f, 1.2f}, Case{2.0f, -0.6f, 2.0f, -0.6f}}) {
    SCOPED_TRACE(c.velocity);
    StartWithoutWaves();
    GameItem& item = LaunchItem("WoodB", 2.0f, 0, 0);
    item.verticalVelocity = c.velocity;
    item.speed = c.speed;
    item.OnTouch();
    EXPECT_FLOAT_EQ(item.verticalVelocity, c.afterVelocity);
    EXPECT_FLOAT_EQ(item.speed, c.afterSpeed);
    EXPECT_TRUE(item.isTouched);
    // A second touch changes nothing.
    item.OnTouch();
    EXPECT_FLOAT_EQ(item.speed, c.afterSpeed);
    Ctl().OnEnd();
  }
}

TEST_F(Items, ACutLogShowsItsHalvesWithoutSlowingTime) {
  StartWithoutWaves();
  auto& log = static_cast<Wood&>(LaunchItem("WoodC", 2.0f, 0.3f, -0.3f));
  EXPECT_FALSE(Shown(log.slicedWood));
  EXPECT_FALSE(Shown(log.particle));
  EXPECT_TRUE(log.spriteRenderer.Get()->Enabled());
  Step(20);
  SwipeThrough(log);
  EXPECT_TRUE(log.isTouched);
  EXPECT_TRUE(Shown(log.slicedWood));
  EXPECT_TRUE(Shown(log.particle));
  EXPECT_FALSE(log.spriteRenderer.Get()->Enabled());
  EXPECT_EQ(Host::Time::TimeScale(), 1.0f);
  EXPECT_EQ(Game().score, 1);
  // The next launch of the same instance looks uncut again.
  log.Launch(2.0f, 0, 0);
  EXPECT_FALSE(log.isTouched);
  EXPECT_FALSE(Shown(log.slicedWood));
  EXPECT_FALSE(Shown(log.particle));
  EXPECT_TRUE(log.spriteRenderer.Get()->Enabled());
}

TEST_F(Items, AnUncutLogCostsALifeAndGoesBackToItsPoolInTheFrameItFallsOut) {
  StartWithoutWaves();
  GameItem& log = LaunchItem("WoodA", 0.0f, 0, 0);
  log.GetTransform().SetPosition(Host::Vector3(0, -0.999f, 0));
  log.verticalVelocity = -1.0f;
  ASSERT_EQ(Game().life, 3);
  VantorEngine::ObjectPooler* pool = VantorEngine::PoolManager::Instance()->GetPool("WoodA");
  int available = pool->AvailableCount();
  Step(1);
  EXPECT_EQ(Game().life, 2);
  EXPECT_FALSE(log.GetSceneObject().ActiveSelf());
  EXPECT_EQ(pool->AvailableCount(), available + 1) << "back in its pool";

  // A cut log and a bomb fall out for free.
  GameItem& cut = LaunchItem("WoodB", 0.0f, 0, 0);
  cut.OnTouch();
  GameItem& bomb = LaunchItem("bomb", 0.0f, 0, 0.5f);
  for (GameItem* i : {&cut, &bomb}) {
    i->GetTransform().SetPosition(Host::Vector3(0, -0.99f, 0));
    i->verticalVelocity = -2.0f;
  }
  Step(2);
  EXPECT_FALSE(cut.GetSceneObject().ActiveSelf());
  EXPECT_FALSE(bomb.GetSceneObject().ActiveSelf());
  EXPECT_EQ(Game().life, 2);
  EXPECT_TRUE(Game().isPlaying);
}

TEST_F(Items, TheBigLogSlowsTimeForOneRealSecondAndScoresUntilItsHalvesShow) {
  StartWithoutWaves();
  auto& big = static_cast<Wood&>(LaunchItem("BigWood", 2.0f, 0, 0));
  ASSERT_EQ(big.itemType(), ItemType::BigWood);
  Step(30);
  // A slow drag over the log first: nothing.
  Host::Vector2 at = ScreenOf(big) - Host::Vector2(20, 0);
  Move(at);
  Step(1);
  Press(at);
  Step(1);
  for (int i = 0; i < 4; ++i) {
    at = ScreenOf(big) + Host::Vector2(static_cast<float>(i) * 3 - 20, 0);
    Move(at);
    Step(1);
  }
  EXPECT_EQ(Game().score, 0);
  Release();
  Step(1);

  // Fast passes over it: every qualifying frame scores and says "Hit" until the halves show.
  Press(ScreenOf(big) - Host::Vector2(150, 0));
  Step(1);
  int hitFrames = 0;
  for (int i = 0; i < 6; ++i) {
    Move(ScreenOf(big) + Host::Vector2(i % 2 ? 25.0f : -25.0f, 0));
    Step(1);
    ++hitFrames;
  }
  Release();
  EXPECT_EQ(Game().score, hitFrames);
  EXPECT_TRUE(big.isOnSlowMotion);
  EXPECT_FALSE(big.isTouched);
  EXPECT_FLOAT_EQ(Host::Time::TimeScale(), 0.2f);
  int texts = 0;
  Host::Transform* parent = Vw().textEffectsParent.Get();
  for (int i = 0; i < parent->ChildCount(); ++i) texts += parent->GetChild(i)->GetSceneObject().ActiveSelf();
  EXPECT_EQ(texts, hitFrames);

  // One real second from the first cut the speed is back (the cut came 6 frames ago).
  Run(0.8f);
  EXPECT_FLOAT_EQ(Host::Time::TimeScale(), 0.2f);
  Run(0.2f);
  Step(1);
  EXPECT_EQ(Host::Time::TimeScale(), 1.0f);
  EXPECT_FLOAT_EQ(Host::Time::FixedDeltaTime(), 0.02f);
  // The halves come one scaled second after the cut: 0.2 of it passed in slow motion.
  EXPECT_FALSE(big.isTouched);
  Run(0.6f);
  EXPECT_FALSE(big.isTouched);
  Run(0.15f);
  EXPECT_TRUE(big.isTouched);
  EXPECT_TRUE(Shown(big.slicedWood));
  EXPECT_FALSE(big.spriteRenderer.Get()->Enabled());
  EXPECT_EQ(Game().score, hitFrames);
}

TEST_F(Items, ABigLogFallingOutBeforeItsRevealCostsALifeAndIsUncutAtItsNextLaunch) {
  StartWithoutWaves();
  auto& big = static_cast<Wood&>(LaunchItem("BigWood", 0.0f, 0, 0));
  big.OnTouch();
  big.GetTransform().SetPosition(Host::Vector3(0, -0.99f, 0));
  big.verticalVelocity = -3;
  Step(1);
  EXPECT_EQ(Game().life, 2);
  EXPECT_FALSE(big.GetSceneObject().ActiveSelf());
  Run(3.0f);  // the pending reveal runs on the pooled log
  EXPECT_TRUE(big.isTouched);
  Skarvik::GameItem& again = LaunchItem("BigWood", 2.0f, 0, 0);
  EXPECT_EQ(&again, &big) << "the pool gives the same instance back";
  EXPECT_FALSE(big.isTouched);
  EXPECT_FALSE(big.isOnSlowMotion);
  EXPECT_FALSE(Shown(big.slicedWood));
}

TEST_F(Items, ACutBombEndsTheGameHalfAScaledSecondLaterWithItsPointCounted) {
  StartWithoutWaves();
  GameItem& bomb = LaunchItem("bomb", 2.0f, 0, 0);
  Step(20);
  SwipeThrough(bomb);
  ASSERT_TRUE(bomb.isTouched);
  EXPECT_EQ(Game().score, 1);
  EXPECT_EQ(Game().life, 3);
  EXPECT_FALSE(bomb.spriteRenderer.Get()->Enabled());
  EXPECT_TRUE(Shown(bomb.particle));
  // The swipe took 9 frames after the cut at most; the end is 0.5 scaled seconds after the cut.
  EXPECT_TRUE(Game().isPlaying);
  EXPECT_TRUE(RunUntil([&] { return !Game().isPlaying; }, 0.6f));
  EXPECT_EQ(Game().score, 1);
  Run(0.1f);
  EXPECT_TRUE(Vw().endGameUI.Get()->GetSceneObject().ActiveSelf());
}

TEST_F(Items, ABombCutWhileTheGameEndsForAnotherReasonDoesNotEndTheNextGame) {
  StartWithoutWaves();
  GameItem& bomb = LaunchItem("bomb", 2.0f, 0, 0);
  bomb.OnTouch();
  Ctl().OnEnd();  // the last life went at the same moment
  Ctl().OnStart();
  Run(1.0f);
  EXPECT_TRUE(Game().isPlaying) << "the pending end was cancelled with the first end";
}

TEST_F(Items, SpriteOutlineSwitchesTheRenderersOutlineParameters) {
  Host::SceneObject& o = World().CreateSceneObject("Outlined");
  auto& renderer = o.AddComponent<Host::SpriteRenderer>();
  auto& outline = o.AddComponent<Skarvik::SpriteOutline>();
  outline.color = Host::Color(1, 0, 0, 1);
  Step(1);
  Host::MaterialPropertyBlock block;
  renderer.GetPropertyBlock(block);
  EXPECT_EQ(block.GetFloat("_Outline"), 1.0f);
  EXPECT_EQ(block.GetColor("_OutlineColor"), Host::Color(1, 0, 0, 1));
  outline.SetEnabled(false);
  renderer.GetPropertyBlock(block);
  EXPECT_EQ(block.GetFloat("_Outline"), 0.0f);
}

}  // namespace
