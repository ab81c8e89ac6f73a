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

  Host::Vector2 PixelsOf(Host::Vector3 world) {
    Host::Vector3 s = Cam().WorldToScreenPoint(Host::Vector3(world.x, world.y, 0));
    return {s.x, s.y};
  }
  // A picture of the screen now; false where no offscreen drawing can be had.
  bool Picture(const std::string& name) {
    auto capture = Host::OffscreenCapture::Create(World(), 405, 720);
    if (!capture) return false;
    std::string dir = std::string(VANTOR_TEST_ARTEFACTS_DIR) + "/moments";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(capture->SavePng(World(), dir + "/" + name + ".png")) << name;
    return true;
  }
  // Frames until the first of the items is at the top of its flight.
  void UntilTop(GameItem& item) {
    Host::Ref<GameItem> ref(item);
    for (int i = 0; i < 240 && ref.Get() && ref.Get()->verticalVelocity > 0.15f; ++i) Step(1);
  }
  // A world-space swipe from `from` to `to` in `frames` frames (the pointer's pixels through the
  // camera of the moment), then `after` frames with the button still down.
  void Swipe(Host::Vector3 from, Host::Vector3 to, int frames, int after = 0) {
    Press(PixelsOf(from));
    Step(1);
    for (int i = 1; i <= frames; ++i) {
      Move(PixelsOf(from + (to - from) * (static_cast<float>(i) / frames)));
      Step(1);
    }
    Step(after);
    Release();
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
  Press(PixelsOf(p + Host::Vector3(-0.3f, 0, 0)));
  Step(1);
  for (int i = 0; i < 12; ++i) {
    Host::Vector3 at = big.GetTransform().Position();
    Move(PixelsOf(at + Host::Vector3(i % 2 ? -0.3f : 0.3f, 0.05f * static_cast<float>(i % 3), 0)));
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
