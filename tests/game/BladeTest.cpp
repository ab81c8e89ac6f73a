// The blade in the game scene: its trail begins where a swipe begins, never joined to where the
// blade rested before (parked below the screen, or at the end of the last swipe), and its swish
// sounds only for the player's swipes. Checked on the trail's points and on drawn pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "game/Effects.h"
#include "host/audio/Audio.h"
#include "host/presentation/Renderer.h"
#include "host/render/OffscreenCapture.h"

using namespace GameTest;

namespace {

constexpr float kSwipeSpeed = 30;  // pixels per frame, over the 20 that cut

class Blade : public GameScene {
 protected:
  Host::Transform& BladeTransform() { return *Vw().blade.Get(); }
  Host::TrailRenderer& Trail() { return *BladeTransform().GetSceneObject().GetComponent<Host::TrailRenderer>(); }
  Host::AudioSource& SwishSource() { return *BladeTransform().GetSceneObject().GetComponent<Host::AudioSource>(); }
  Host::Vector3 WorldOf(Host::Vector2 screen) {
    Host::Vector3 w = Cam().ScreenToWorldPoint(Host::Vector3(screen.x, screen.y, 0));
    return {w.x, w.y, -1};
  }
  // The points the trail draws this frame, oldest first.
  std::vector<Host::Vector3> Drawn() {
    std::vector<Host::Vector3> points;
    std::vector<float> ages;
    Trail().DrawPoints(points, ages, World().GetTime().time);
    return points;
  }

  // A swipe of `frames` fast steps along `direction` from `from` (screen pixels). A mouse rests
  // where it is pressed, so its press frame does not cut; a finger lands away from where the pointer
  // last was, so its press frame cuts at once. `each` runs after every frame from the press on.
  void Swipe(Host::Vector2 from, Host::Vector2 direction, bool mouse, int frames,
             const std::function<void(int frame, Host::Vector2 at)>& each) {
    if (mouse) {
      Move(from);
      Step(1);
    } else {
      Move(from - direction * 300);
      Step(1);
    }
    Press(from);
    Step(1);
    each(0, from);
    Host::Vector2 at = from;
    for (int i = 1; i <= frames; ++i) {
      at = at + direction * kSwipeSpeed;
      Move(at);
      Step(1);
      each(i, at);
    }
    Release();
    Step(1);
  }
};

struct SwipeStart {
  const char* name;
  bool mouse;
};

void PrintTo(const SwipeStart& s, std::ostream* os) { *os << s.name; }

class BladeSwipes : public Blade, public ::testing::WithParamInterface<SwipeStart> {};

// Every frame of a swipe's start: no drawn or recorded point near where the blade rested, and once
// the blade has moved the trail begins at its first place in this swipe.
TEST_P(BladeSwipes, TheTrailStartsWhereTheSwipeDoesNotWhereTheBladeRested) {
  StartWithoutWaves();
  Step(30);
  struct Leg {
    Host::Vector2 from, direction;
  };
  // The first from the parked blade, the second from the end of the first, half a second later
  // (the first's own trail has faded by then).
  for (Leg leg : {Leg{{400, 420}, {1, 0}}, Leg{{900, 250}, {-1, 0.2f}}}) {
    SCOPED_TRACE(testing::Message() << "swipe from (" << leg.from.x << ", " << leg.from.y << ")");
    Host::Vector3 rested = BladeTransform().Position();
    // The mouse's press frame does not cut: its first cut is one step on.
    Host::Vector2 firstCut = GetParam().mouse ? leg.from + leg.direction * kSwipeSpeed : leg.from;
    Host::Vector3 start = WorldOf(firstCut);
    ASSERT_GT(Host::Vector3::Distance(rested, start), 0.5f);
    int moved = 0;
    Swipe(leg.from, leg.direction, GetParam().mouse, 6, [&](int frame, Host::Vector2) {
      SCOPED_TRACE(testing::Message() << "frame " << frame);
      std::vector<Host::Vector3> drawn = Drawn();
      if (BladeTransform().Position() == rested) {
        EXPECT_LE(drawn.size(), 1u) << "a resting blade draws nothing";
        return;
      }
      ++moved;
      for (int i = 0; i < Trail().PositionCount(); ++i)
        EXPECT_GT(Host::Vector3::Distance(Trail().GetPosition(i), rested), 0.3f) << "recorded point " << i;
      for (std::size_t i = 0; i < drawn.size(); ++i)
        EXPECT_GT(Host::Vector3::Distance(drawn[i], rested), 0.3f) << "drawn point " << i;
      ASSERT_FALSE(drawn.empty());
      // The trail keeps 0.12 s (7 frames), so through these frames its oldest point is the first.
      EXPECT_LT(Host::Vector3::Distance(drawn.front(), start), 0.01f);
    });
    EXPECT_GE(moved, 6) << "the blade followed the swipe";
    Step(30);
  }
}

INSTANTIATE_TEST_SUITE_P(Presses, BladeSwipes,
                         ::testing::Values(SwipeStart{"MouseRestingWhereItPresses", true},
                                           SwipeStart{"FingerLandingAway", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Blade, NothingSoundsBeforeAnyInputAndASwipeSwishesOnce) {
  // SetUp ran the first frame.
  Host::AudioService& audio = Host::AudioService::Of(World());
  for (int frame = 1; frame <= 120; ++frame) {
    ASSERT_EQ(audio.PlayingSourceCount(), 0) << "frame " << frame;
    ASSERT_EQ(SwishSource().OneShotCount(), 0) << "frame " << frame;
    Step(1);
  }
  // The swish is still there for the player: once as a swipe starts to cut, not again while it
  // goes on, and again for a swipe after a rest.
  StartWithoutWaves();
  Step(1);
  for (int leg = 0; leg < 2; ++leg) {
    SCOPED_TRACE(testing::Message() << "swipe " << leg);
    int most = 0;
    Swipe({300.0f + 400 * leg, 300}, {1, 0}, true, 6, [&](int frame, Host::Vector2) {
      if (frame == 1) {
        EXPECT_EQ(SwishSource().OneShotCount(), 1) << "the first cut swishes";
      }
      most = std::max(most, SwishSource().OneShotCount());
    });
    EXPECT_EQ(most, 1);
    Step(60);
  }
}

// The same swipes drawn: nothing lit along the straight line from where the blade rested to where
// the swipe starts, and the swipe itself lit behind the finger. The pictures stay in the build
// tree (tests/game/artefacts) to look at.
class BladePictures : public Blade {
 protected:
  void SetUp() override {
    Blade::SetUp();
    if (IsSkipped()) return;
    mCapture = Host::OffscreenCapture::Create(World(), Host::Screen::Width(), Host::Screen::Height());
    ASSERT_TRUE(mCapture) << "offscreen rendering needs EGL with Mesa (libegl1-mesa-dev, libgl1-mesa-dri)";
  }
  void TearDown() override {
    mCapture.reset();
    Blade::TearDown();
  }
  Host::CapturedImage Picture() { return mCapture->Capture(World()); }
  static float Luma(Host::Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
  // Samples every 3 pixels along a to b inside the picture, leaving out `skipEnd` pixels at b: how
  // many there are, and how many are clearly brighter than in `before`.
  static void Along(const Host::CapturedImage& img, const Host::CapturedImage& before, Host::Vector2 a, Host::Vector2 b,
                    float skipEnd, int& samples, int& lit) {
    samples = lit = 0;
    float length = (b - a).Magnitude();
    for (float d = 0; d <= length - skipEnd; d += 3) {
      Host::Vector2 p = a + (b - a) * (d / length);
      int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
      if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
      ++samples;
      lit += Luma(img.At(x, y)) - Luma(before.At(x, y)) > 0.15f;
    }
  }
  std::unique_ptr<Host::OffscreenCapture> mCapture;
};

TEST_F(BladePictures, NoStreakJoinsTheRestingBladeToANewSwipe) {
  StartWithoutWaves();
  Step(60);  // the title panel has gone
  std::string dir = VANTOR_TEST_ARTEFACTS_DIR;
  std::filesystem::create_directories(dir);
  struct Leg {
    const char* picture;
    Host::Vector2 from, direction;
  };
  for (Leg leg :
       {Leg{"blade-first-swipe.png", {400, 420}, {1, 0}}, Leg{"blade-second-swipe.png", {800, 600}, {1, -0.2f}}}) {
    SCOPED_TRACE(leg.picture);
    Host::Vector3 restedWorld = BladeTransform().Position();
    Host::Vector3 rs = Cam().WorldToScreenPoint(restedWorld);
    Host::Vector2 rested(rs.x, rs.y);
    Host::Vector2 firstCut = leg.from + leg.direction * kSwipeSpeed;
    Host::CapturedImage before = Picture();
    ASSERT_FALSE(before.Empty());
    int fingerFrames = 0;
    Swipe(leg.from, leg.direction, true, 7, [&](int frame, Host::Vector2 at) {
      SCOPED_TRACE(testing::Message() << "frame " << frame);
      Host::CapturedImage img = Picture();
      if (frame == 4) {
        EXPECT_TRUE(img.SavePng(dir + "/" + leg.picture));
      }
      int samples = 0, lit = 0;
      // Up to 40 pixels short of the blade's first place in the swipe, where its trail begins.
      Along(img, before, rested, firstCut, 40, samples, lit);
      ASSERT_GT(samples, 50) << "the line crosses the picture";
      EXPECT_EQ(lit, 0) << "of " << samples << " pixels between the resting blade and the swipe";
      if (frame < 2) return;  // one point of the trail draws nothing yet
      ++fingerFrames;
      // The newest part, two steps behind the finger (older parts fade out).
      Host::Vector2 behind = frame == 2 ? firstCut : at - leg.direction * (2 * kSwipeSpeed);
      Along(img, before, behind, at, 0, samples, lit);
      EXPECT_GE(lit, samples * 3 / 4) << "of " << samples << " pixels along the swipe";
    });
    EXPECT_EQ(fingerFrames, 6);
    Step(30);
  }
}

}  // namespace
