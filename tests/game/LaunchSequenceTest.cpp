// The launches of a seeded game are the game's rules: which item, where and how fast. Whatever the
// screen shows (the blade, the cut effects, the camera's framing), the same seed and the same cuts
// give the same launches. The cuts here are made in world space (the pointer follows a world path,
// turned into pixels through the camera of the moment), so they land on the same items whatever
// the framing is; the sequence below was written down from a run of the game before its looks
// were reworked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"

using namespace GameTest;
using Skarvik::GameItem;
using Skarvik::ItemType;

namespace {

class LaunchSequence : public GameScene {
 protected:
  std::uint32_t Seed() const override { return 4242; }

  // Pixels of a world point through the camera as it is now.
  Host::Vector2 PixelsOf(Host::Vector3 world) {
    Host::Vector3 s = Cam().WorldToScreenPoint(Host::Vector3(world.x, world.y, 0));
    return {s.x, s.y};
  }
  bool BombNear(Host::Vector3 p, float radius) {
    for (GameItem* item : Flying())
      if (item->itemType() == ItemType::Bomb && !item->isTouched) {
        Host::Vector3 b = item->GetTransform().Position();
        if (std::abs(b.x - p.x) < radius && std::abs(b.y - p.y) < radius * 0.6f) return true;
      }
    return false;
  }
  // Notes the items that appeared since the last frame: kind, place and speeds as first seen.
  void Note() {
    std::set<GameItem*> now;
    for (GameItem* item : Flying()) {
      now.insert(item);
      if (mSeen.count(item) || mLaunches.size() >= kLaunches) continue;
      Host::Vector3 p = item->GetTransform().Position();
      char line[96];
      std::snprintf(line, sizeof line, "%d %.3f %.3f %.3f %.3f", static_cast<int>(item->itemType()), p.x, p.y,
                    item->speed, item->verticalVelocity);
      mLaunches.push_back(line);
    }
    mSeen = now;
  }
  // One frame: a world-space swipe through the first uncut log that is well up and away from bombs,
  // else a plain frame.
  void PlayFrame() {
    Note();
    for (GameItem* item : Flying()) {
      Host::Vector3 p = item->GetTransform().Position();
      if (item->isTouched || item->itemType() == ItemType::Bomb || p.y < 0.4f || std::abs(p.x) > 2.2f) continue;
      if (BombNear(p, 1.0f)) continue;
      Host::Ref<GameItem> ref(*item);
      Host::Vector3 at = p - Host::Vector3(0.6f, 0, 0);
      Press(PixelsOf(at));
      Step(1);
      Note();
      for (int i = 0; i < 7; ++i) {
        at.x += 0.2f;
        if (GameItem* live = ref.Get(); live && live->GetSceneObject().ActiveSelf())
          at.y = live->GetTransform().Position().y;
        Move(PixelsOf(at));
        Step(1);
        Note();
      }
      Release();
      Step(1);
      return;
    }
    Step(1);
  }

  static constexpr std::size_t kLaunches = 40;
  std::vector<std::string> mLaunches;
  std::set<GameItem*> mSeen;
};

// Kind (0 log, 1 bomb, 2 big log), x and y when first seen, sideways and upward speed then.
const char* const kSeed4242[] = {
    "0 -0.788 0.000 0.788 2.427",
    "0 0.492 0.000 -0.492 2.148",
    "0 0.776 0.000 -0.776 2.189",
    "0 -1.027 0.000 1.027 2.723",
    "0 0.481 0.000 -0.481 1.746",
    "0 -0.872 0.000 0.872 2.290",
    "0 1.104 0.000 -1.104 1.836",
    "0 -0.933 0.000 0.933 1.767",
    "0 -1.520 0.000 1.520 2.118",
    "0 -0.485 0.000 0.485 2.163",
    "0 1.442 0.000 -1.442 1.886",
    "2 0.608 0.000 -0.608 1.896",
    "0 -1.512 0.000 1.512 1.894",
    "0 -0.220 0.000 0.220 2.552",
    "0 -0.546 0.000 0.546 1.725",
    "2 -0.244 0.000 0.244 2.742",
    "0 -0.195 0.000 0.195 2.685",
    "0 0.392 0.000 -0.392 2.734",
    "0 -1.491 0.000 1.491 2.394",
    "0 -0.986 0.000 0.986 2.276",
    "2 0.758 0.000 -0.758 2.170",
    "0 0.930 0.000 -0.930 2.055",
    "0 1.226 0.000 -1.226 1.843",
    "0 1.451 0.000 -1.451 1.704",
    "0 -1.460 0.000 1.460 1.991",
    "0 1.065 0.000 -1.065 2.701",
    "0 -0.071 0.000 0.071 2.555",
    "0 -0.861 0.000 0.861 1.990",
    "0 -1.434 0.000 1.434 2.201",
    "0 1.159 0.000 -1.159 1.861",
    "0 -1.376 0.000 1.376 1.959",
    "0 -0.239 0.000 0.239 1.960",
    "0 1.159 0.000 -1.159 1.906",
    "2 -1.494 0.000 1.494 2.549",
    "0 0.918 0.000 -0.918 1.863",
    "0 -1.097 0.000 1.097 2.523",
    "2 -1.442 0.000 1.442 2.369",
    "2 -0.697 0.000 0.697 1.754",
    "0 0.920 0.000 -0.920 1.770",
    "0 0.803 0.000 -0.803 2.109"
};

TEST_F(LaunchSequence, ASeedGivesTheLaunchesItGaveBefore) {
  // No shake: the pointer's pixels are worked out before the frame that reads them.
  Vw().cameraShake = nullptr;
  Move({0, 0});
  Ctl().OnStart();
  for (int frame = 0; frame < 60 * 240 && mLaunches.size() < kLaunches && Game().isPlaying; ++frame) PlayFrame();
  std::vector<std::string> expected(std::begin(kSeed4242), std::end(kSeed4242));
  // SKARVIK_PRINT_LAUNCHES=1 prints what this run saw, in the form of the table above.
  if (std::getenv("SKARVIK_PRINT_LAUNCHES"))
    for (const std::string& l : mLaunches) std::printf("\"%s\",\n", l.c_str());
  ASSERT_EQ(mLaunches.size(), kLaunches) << "the game ended after " << mLaunches.size() << " launches";
  EXPECT_EQ(mLaunches, expected);
  EXPECT_GE(Game().score, 20) << "the waves grew past one item";
}

}  // namespace
