// The moments a player remembers, staged the same way every time on a phone-sized screen: a cut,
// three logs in one swipe, the big log's slow motion, a cut bomb and the end panel that follows.
// Each is scored as the rules say; a picture of each stays in the build tree
// (tests/game/artefacts/moments) to compare with earlier builds (docs/feel).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GameFixture.h"
#include "host/render/OffscreenCapture.h"

using namespace GameTest;
using Skarvik::GameItem;

namespace {

class Moments : public GameScene {
 protected:
  void BeforeScene() override { World().GetInput().SetScreenSize(405, 720); }

  // A picture of the screen now; false where no offscreen drawing can be had.
  bool Picture(const std::string& name) {
    auto capture = Host::OffscreenCapture::Create(World(), 405, 720);
    if (!capture) return false;
    std::string dir = std::string(VANTOR_TEST_ARTEFACTS_DIR) + "/moments";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(capture->SavePng(World(), dir + "/" + name + ".png")) << name;
    return true;
  }
};

TEST_F(Moments, ACutAComboTheBigLogAndTheBomb) {
  StartWithoutWaves();
  Vw().cameraShake = nullptr;  // the pointer's pixels are worked out before the frame reads them
  Step(30);

  // One log, cut at the top of its flight, seen a few frames later.
  GameItem& one = LaunchItem("WoodA", 2.75f, 0.3f, -0.5f);
  UntilTop(one);
  Host::Vector3 p = one.GetTransform().Position();
  Swipe(p + Host::Vector3(-0.7f, 0.15f, 0), p + Host::Vector3(0.7f, -0.15f, 0), 3, 0);
  EXPECT_EQ(Game().score, 1);
  Step(4);
  bool pictures = Picture("cut");
  Step(90);

  // Three logs side by side, one swipe across them all.
  GameItem& a = LaunchItem("WoodA", 2.75f, 0, -0.9f);
  LaunchItem("WoodB", 2.75f, 0, 0.0f);
  LaunchItem("WoodC", 2.75f, 0, 0.9f);
  UntilTop(a);
  float y = a.GetTransform().Position().y;
  Swipe(Host::Vector3(-1.6f, y + 0.1f, 0), Host::Vector3(1.6f, y - 0.1f, 0), 6, 2);
  EXPECT_EQ(Game().score, 4);
  if (pictures) Picture("combo");
  Step(120);

  // The big log: the blade kept over it slows time and scores every frame.
  GameItem& big = LaunchItem("BigWood", 2.0f, 0, 0.0f);
  UntilTop(big);
  p = big.GetTransform().Position();
  // Back and forth over it, fast enough to cut in every frame.
  Press(ScreenOf(p + Host::Vector3(-0.3f, 0, 0)));
  Step(1);
  for (int i = 0; i < 12; ++i) {
    Host::Vector3 at = big.GetTransform().Position();
    Move(ScreenOf(at + Host::Vector3(i % 2 ? -0.3f : 0.3f, 0.05f * static_cast<float>(i % 3), 0)));
    Step(1);
  }
  Release();
  EXPECT_GT(Game().score, 8);
  EXPECT_LT(Host::Time::TimeScale(), 1.0f) << "slowed";
  Step(20);
  if (pictures) Picture("slowmotion");
  Run(2.5f);
  EXPECT_FLOAT_EQ(Host::Time::TimeScale(), 1.0f);

  // A bomb: the game ends half a second later and the end panel comes in.
  GameItem& bomb = LaunchItem("bomb", 2.75f, 0, 0.3f);
  UntilTop(bomb);
  p = bomb.GetTransform().Position();
  Swipe(p + Host::Vector3(-0.8f, 0, 0), p + Host::Vector3(0.8f, 0, 0), 4, 0);
  EXPECT_TRUE(bomb.isTouched) << "at " << p.x << ", " << p.y;
  Step(2);
  if (pictures) Picture("bomb");
  Run(2.0f);
  EXPECT_FALSE(Game().isPlaying);
  if (pictures) Picture("end");
  if (!pictures) GTEST_SKIP() << "no offscreen drawing here (EGL with Mesa's surfaceless platform)";
}

}  // namespace
