// How the moments feel, through what the game shows (the rules' side of the same moments is in
// GameTest): the halves thrown along the blade, combos, the big log's slow-motion look, the bomb's
// flash and fade, vibrations and the "New best!" badge.
#include <gtest/gtest.h>

#include <vector>

#include "GameFixture.h"
#include "game/Effects.h"
#include "game/Hud.h"
#include "host/system/Settings.h"
#include "host/system/Vibration.h"
#include "persistence/R2.h"

using namespace GameTest;
using Skarvik::GameItem;

namespace {

class Feel : public GameScene {
 protected:
  void SetUp() override {
    GameScene::SetUp();
    Host::Vibration::SetObserver([this](int ms) { vibrations.push_back(ms); });
  }
  void TearDown() override {
    Host::Vibration::SetObserver(nullptr);
    Host::Settings::DeleteKey(Host::Vibration::SettingKey);
    GameScene::TearDown();
  }
  Skarvik::GameFeel& Look() { return *Vw().feel.Get(); }
  void Begin() {
    StartWithoutWaves();
    Vw().cameraShake = nullptr;  // the pointer's pixels are worked out before the frame reads them
    Step(5);
  }
  std::vector<int> vibrations;
};

// The halves of a cut log leave along the blade's way, and apart across it, spinning.
TEST_F(Feel, TheHalvesFlyAlongTheCutAndSpin) {
  Begin();
  for (float direction : {1.0f, -1.0f}) {
    SCOPED_TRACE(direction > 0 ? "left to right" : "right to left");
    GameItem& log = LaunchItem("WoodA", 2.75f, 0, 0);
    UntilTop(log);
    Host::Vector3 p = log.GetTransform().Position();
    Swipe(p - Host::Vector3(0.8f * direction, 0, 0), p + Host::Vector3(0.8f * direction, 0, 0), 4);
    ASSERT_TRUE(log.isTouched);
    Run(0.4f);
    Host::Transform* sliced = log.GetTransform().Find("SlicedWood");
    ASSERT_NE(sliced, nullptr);
    Host::Vector3 a = sliced->GetChild(0)->LocalPosition(), b = sliced->GetChild(1)->LocalPosition();
    EXPECT_GT((a.x + b.x) * 0.5f * direction, 0.1f) << "both went the blade's way";
    EXPECT_GT(std::abs(a.y - b.y), 0.4f) << "apart across a sideways cut";
    EXPECT_NE(sliced->GetChild(0)->LocalRotation(), Host::Quaternion::Identity());
    Run(2.0f);
  }
}

// Three logs in one swipe make a combo label; two do not. Each cut scores one as ever.
TEST_F(Feel, SeveralLogsInOneSwipeShowACombo) {
  Begin();
  for (int logs : {2, 3}) {
    SCOPED_TRACE(logs);
    int before = Game().score;
    GameItem& first = LaunchItem("WoodA", 2.75f, 0, -0.9f);
    LaunchItem("WoodB", 2.75f, 0, 0);
    if (logs == 3) LaunchItem("WoodC", 2.75f, 0, 0.9f);
    UntilTop(first);
    float y = first.GetTransform().Position().y;
    Swipe({-1.6f, y, 0}, {1.6f, y, 0}, 6, 1);
    EXPECT_EQ(Game().score, before + logs);
    EXPECT_EQ(Look().ComboText(), logs == 3 ? "Combo x3" : "");
    Run(2.5f);
    EXPECT_EQ(Look().ComboText(), "") << "gone again";
  }
}

// While the big log slows time the scene is tinted and vignetted; it eases back after.
TEST_F(Feel, TheSlowMotionLooksSlowAndEasesBack) {
  Begin();
  EXPECT_EQ(Look().SlowMotionLook(), 0);
  GameItem& big = LaunchItem("BigWood", 2.0f, 0, 0);
  UntilTop(big);
  Host::Vector3 p = big.GetTransform().Position();
  Swipe(p - Host::Vector3(0.4f, 0, 0), p + Host::Vector3(0.4f, 0, 0), 2);
  ASSERT_LT(Host::Time::TimeScale(), 1.0f);
  Step(20);
  EXPECT_GT(Look().SlowMotionLook(), 0.9f);
  RunUntil([] { return Host::Time::TimeScale() == 1.0f; }, 3);
  Step(1);
  float easing = Look().SlowMotionLook();
  EXPECT_GT(easing, 0.0f) << "eases back, not at once";
  EXPECT_LT(easing, 1.0f);
  Run(2);
  EXPECT_EQ(Look().SlowMotionLook(), 0);
}

// A cut bomb: a white flash at once, a fade towards the end panel, a vibration; the next game
// starts clear.
TEST_F(Feel, ABombFlashesFadesAndVibrates) {
  Begin();
  GameItem& bomb = LaunchItem("bomb", 2.75f, 0, 0.3f);
  UntilTop(bomb);
  Host::Vector3 p = bomb.GetTransform().Position();
  Swipe(p - Host::Vector3(0.8f, 0, 0), p + Host::Vector3(0.8f, 0, 0), 4);
  ASSERT_TRUE(bomb.isTouched);
  EXPECT_GT(Look().FlashAlpha(), 0.5f);
  EXPECT_EQ(vibrations, std::vector<int>{220});
  Run(1.0f);
  EXPECT_FALSE(Game().isPlaying);
  EXPECT_EQ(Look().FlashAlpha(), 0);
  EXPECT_GT(Look().FadeAlpha(), 0.3f);
  Ctl().OnStart();
  EXPECT_EQ(Look().FadeAlpha(), 0);
}

TEST_F(Feel, ALostLifeVibratesUnlessSwitchedOff) {
  Begin();
  LaunchItem("WoodA", 1.7f, 0, 0);
  RunUntil([&] { return Game().life == 2; }, 5);
  EXPECT_EQ(vibrations, std::vector<int>{70});
  Host::Vibration::SetEnabled(false);
  LaunchItem("WoodA", 1.7f, 0, 0);
  RunUntil([&] { return Game().life == 1; }, 5);
  EXPECT_EQ(Game().life, 1);
  EXPECT_EQ(vibrations.size(), 1u);
}

// "New best!" only for a score above the best before the game; a tie is stored but no new best.
TEST_F(Feel, NewBestOnlyWhenStrictlyBetter) {
  auto& hud = *Ctl().GetSceneObject().GetComponent<Skarvik::Hud>();
  VantorEngine::Serialization::R2::integers::BestScore.SetValue(5);
  for (int score : {5, 6}) {
    SCOPED_TRACE(score);
    Ctl().OnStart();
    Game().score = score;
    Skarvik::Controller::EndGame();
    EXPECT_EQ(hud.newBest.Get()->ActiveSelf(), score == 6);
    EXPECT_EQ(VantorEngine::Serialization::R2::integers::BestScore.Value(), score);
    Run(1);
  }
}

}  // namespace
