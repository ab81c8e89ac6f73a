/*
 * Drives the input manager with scripted touches in a headless world and compares the directions
 * it raises, in order, with an expected list. The fixture's listeners each append a word to one
 * shared list, so a test sees both what was raised and in which sequence. Tests choose swipe or
 * tap mode, then play a script text frame by frame; the list grows across plays until a test
 * clears it. In the expected lists, one "touch" comes from finger 0's pointer press and another
 * directly before each direction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/InputManager.h"
#include "host/input/InputScript.h"
#include "support/HeadlessWorld.h"

using namespace VantorEngine;
using Host::InputScript;
using Host::InputScriptPlayer;
using Host::ScreenOrientation;

namespace {

class InputManagerTest : public TestSupport::HeadlessWorldTest {
 protected:
  void SetUp() override {
    HeadlessWorldTest::SetUp();
    Listen(InputManager::OnTouchScreen, "touch");
    Listen(InputManager::OnTouchLeft, "left");
    Listen(InputManager::OnTouchRight, "right");
    Listen(InputManager::OnTouchUp, "up");
    Listen(InputManager::OnTouchDown, "down");
  }
  void TearDown() override {
    // The events are static and outlive the fixture, while each handler captures `this`; a token
    // left behind would call into a destroyed fixture in a later test.
    for (auto& [event, token] : mTokens) event->Remove(token);
    HeadlessWorldTest::TearDown();
  }
  // Keeps the event's address beside the token, because removal has to go to the same event that
  // issued the token. The name is captured by value, as the parameter is gone by the time the
  // event fires.
  void Listen(Host::Event<>& event, std::string name) {
    mTokens.emplace_back(&event, event.Add([this, name] { mHeard.push_back(name); }));
  }
  InputManager& Manager(MobileInput mode) {
    InputManager::SetMobileInputType(mode);
    return *InputManager::Instance();
  }
  // Plays the script to its end and one frame more, its frames counted from now; `before` runs once
  // its screen is applied.
  void Play(const std::string& text, const std::function<void()>& before = nullptr) {
    const InputScript parsed = InputScript::Parse(text);
    InputScript script;
    script.SetScreen(parsed.ScreenWidth(), parsed.ScreenHeight());
    // Each event is copied because its frame is shifted by the current frame count: at count 40,
    // an event in frame 2 becomes one in frame 42. That lets one test play several scripts in a
    // row without the later ones lying in the past.
    for (Host::InputScriptEvent e : parsed.Events()) {
      e.frame += World().GetTime().frameCount;
      script.Add(e);
    }
    InputScriptPlayer player(script);
    player.Begin(World().GetInput());
    if (before) before();
    while (!player.Finished()) {
      // The frame's events go in before the world steps, so the manager's update in that step
      // already sees them.
      player.FeedNextFrame(World());
      Step();
    }
    Step();
  }

  std::vector<std::string> mHeard;
  std::vector<std::pair<Host::Event<>*, Host::Event<>::Token>> mTokens;
};

// A one-finger drag from (x0, y0) to (x1, y1) over a few frames, starting in frame 2.
std::string Drag(int finger, float x0, float y0, float x1, float y1, int start = 2) {
  const std::string id = std::to_string(finger);
  auto p = [](float v) { return std::to_string(v); };
  // The default drag spans frames 2 to 4. From (100, 360) to (600, 400) it moves through the
  // midpoint (350, 380) in frame 3 and reaches its end only with the lift, so the swipe is judged
  // at the lift's position.
  return std::to_string(start) + " touch-down " + id + " " + p(x0) + " " + p(y0) + "\n" +
         std::to_string(start + 1) + " touch-move " + id + " " + p((x0 + x1) / 2) + " " + p((y0 + y1) / 2) + "\n" +
         std::to_string(start + 2) + " touch-up " + id + " " + p(x1) + " " + p(y1) + "\n";
}

using Heard = std::vector<std::string>;

// The axis with the longer travel decides and y grows upwards: 500 across against 40 up is a right
// swipe. With 300 on both axes the vertical one wins, whichever way the horizontal part goes.
TEST_F(InputManagerTest, SwipesInFourDirections) {
  struct Case {
    const char* name;
    float x0, y0, x1, y1;
    Heard expected;
  };
  // On 1280 x 720 the shortest swipe is more than 144 pixels.
  const Case cases[] = {
      {"right", 100, 360, 600, 400, {"touch", "touch", "right"}},
      {"left", 900, 360, 300, 300, {"touch", "touch", "left"}},
      {"up", 640, 100, 600, 600, {"touch", "touch", "up"}},
      {"down", 640, 600, 700, 100, {"touch", "touch", "down"}},
      {"equal lengths go up", 300, 100, 600, 400, {"touch", "touch", "up"}},
      {"equal lengths down and left go down", 600, 400, 300, 100, {"touch", "touch", "down"}},
      {"exactly the limit is no swipe", 100, 100, 244, 100, {"touch"}},
      {"one pixel over it is", 100, 100, 245, 100, {"touch", "touch", "right"}},
      {"short both ways", 100, 100, 200, 200, {"touch"}},
  };
  InputManager& manager = Manager(MobileInput::SWIP);
  for (const Case& c : cases) {
    mHeard.clear();
    Play("screen 1280 720\n" + Drag(0, c.x0, c.y0, c.x1, c.y1));
    EXPECT_EQ(mHeard, c.expected) << c.name;
    // The end point is recorded for drags that were too short as well, so a changed lastTouch does
    // not mean that a swipe was raised.
    EXPECT_EQ(manager.lastTouch, Host::Vector3(c.x1, c.y1, 0)) << c.name;
  }
  EXPECT_FLOAT_EQ(manager.dragDistance, 144);
}

TEST_F(InputManagerTest, SwipesAreLogged) {
  Manager(MobileInput::SWIP);
  // The four drags start in frames 2, 6, 10 and 14 and take three frames each, so none overlaps
  // the next and a single play covers them all.
  Play("screen 1280 720\n" + Drag(0, 100, 360, 600, 360) + Drag(0, 600, 360, 100, 360, 6) +
       Drag(0, 100, 600, 100, 100, 10) + Drag(0, 100, 100, 100, 600, 14));
  EXPECT_EQ(mHeard, (Heard{"touch", "touch", "right", "touch", "touch", "left", "touch", "touch", "down", "touch",
                           "touch", "up"}));
  EXPECT_TRUE(mLog.Contains("Right Swipe"));
  EXPECT_TRUE(mLog.Contains("Left Swipe"));
  EXPECT_TRUE(mLog.Contains("Down Swipe"));
  // The up swipe is heard like the others, yet no line naming it is expected in the log.
  EXPECT_FALSE(mLog.Contains("Up Swipe"));
}

// Finger 0 really travels 600 pixels to the right. Taken from finger 1's start at (1000, 600), its
// lift at (700, 100) would be 300 left and 500 down, hence the wrong direction.
TEST_F(InputManagerTest, EachFingerIsMeasuredFromItsOwnStart) {
  Manager(MobileInput::SWIP);
  // Finger 0 goes down at the bottom left, finger 1 at the top right; finger 1 swipes down and
  // lifts, then finger 0 swipes right. Measured from finger 1's start, finger 0's drag would be a
  // down swipe.
  Play(
      "screen 1280 720\n"
      "2 touch-down 0 100 100\n"
      "2 touch-down 1 1000 600\n"
      "3 touch-move 1 1000 300\n"
      "4 touch-up 1 1000 100\n"
      "5 touch-move 0 400 100\n"
      "6 touch-up 0 700 100\n");
  EXPECT_EQ(mHeard, (Heard{"touch", "touch", "down", "touch", "right"}));
}

// In frame 4 finger 0 has gone 600 right and finger 1 has gone 600 left. Only the first one lifted
// is raised, and the other is dropped rather than saved for a later frame.
TEST_F(InputManagerTest, TwoFingersLiftingTogetherMakeOneSwipeAndNeitherLingers) {
  InputManager& manager = Manager(MobileInput::SWIP);
  Play(
      "screen 1280 720\n"
      "2 touch-down 0 100 360\n"
      "2 touch-down 1 1100 360\n"
      "4 touch-up 0 700 360\n"
      "4 touch-up 1 500 360\n"
      // Finger 1 touches again, in the frame finger 0's new drag ends, and its drag is its own.
      "6 touch-down 0 100 100\n"
      "8 touch-up 0 100 600\n"
      "8 touch-down 1 900 600\n"
      "10 touch-up 1 900 100\n");
  EXPECT_EQ(mHeard, (Heard{"touch", "touch", "right", "touch", "touch", "up", "touch", "down"}));
  // This check is what proves the fresh start. From finger 1's old start at (1100, 360), the lift
  // at (900, 100) would be 260 down against 200 left, which is a down swipe too, so the heard list
  // alone could not tell.
  EXPECT_EQ(manager.firstTouch, Host::Vector3(900, 600, 0));
  EXPECT_EQ(manager.lastTouch, Host::Vector3(900, 100, 0));
}

// A tap is judged by x against half the screen width, with the middle itself counted to the right
// half: 640 of 1280 is right, 639.5 is left. Landscape reports left and right, portrait reports
// down and up for the same halves.
TEST_F(InputManagerTest, TapsOnBothHalves) {
  struct Case {
    const char* name;
    const char* screen;
    ScreenOrientation side;  // as a platform that knows the way the phone is held reports it
    float x;
    Heard expected;
  };
  const Case cases[] = {
      {"landscape left half", "screen 1280 720", ScreenOrientation::LandscapeLeft, 100, {"touch", "touch", "left"}},
      {"landscape right half", "screen 1280 720", ScreenOrientation::LandscapeLeft, 1000, {"touch", "touch", "right"}},
      {"landscape middle is right", "screen 1280 720", ScreenOrientation::LandscapeLeft, 640, {"touch", "touch", "right"}},
      {"just left of the middle", "screen 1280 720", ScreenOrientation::LandscapeLeft, 639.5f, {"touch", "touch", "left"}},
      {"landscape right, left half", "screen 1280 720", ScreenOrientation::LandscapeRight, 100, {"touch", "touch", "left"}},
      {"landscape right, right half", "screen 1280 720", ScreenOrientation::LandscapeRight, 1000, {"touch", "touch", "right"}},
      {"portrait left half", "screen 720 1280", ScreenOrientation::Portrait, 100, {"touch", "touch", "down"}},
      {"portrait middle is up", "screen 720 1280", ScreenOrientation::Portrait, 360, {"touch", "touch", "up"}},
      {"upside down right half", "screen 720 1280", ScreenOrientation::PortraitUpsideDown, 700, {"touch", "touch", "up"}},
  };
  Manager(MobileInput::TAP);
  for (const Case& c : cases) {
    mHeard.clear();
    // The orientation is set after the script's screen is applied, since the size alone cannot
    // tell one landscape side from the other.
    Play(std::string(c.screen) + "\n2 touch-down 0 " + std::to_string(c.x) + " 300\n4 touch-up 0 " +
             std::to_string(c.x) + " 300\n",
         [&] { World().GetInput().SetOrientation(c.side); });
    EXPECT_EQ(mHeard, c.expected) << c.name;
  }
}

// Once finger 0 lifts, finger 1 moves up to first place without beginning anew, so neither it nor
// finger 2 behind it counts as a tap.
TEST_F(InputManagerTest, TapModeLooksAtTheFirstTouchOnlyAndOnlyWhenItBegins) {
  Manager(MobileInput::TAP);
  Play(
      "screen 1280 720\n"
      "2 touch-down 0 100 300\n"   // left, with its pointer press
      "2 touch-down 1 1000 300\n"  // same frame, second in the list: not looked at
      "4 touch-up 0 100 300\n"
      "6 touch-down 2 1100 300\n"  // finger 1 is now the first touch, held: nothing
      "8 touch-up 1 1000 300\n"
      "8 touch-up 2 1100 300\n"
      "10 touch-down 1 1000 300\n");  // a new first touch: right (no pointer press: not finger 0)
  EXPECT_EQ(mHeard, (Heard{"touch", "touch", "left", "touch", "right"}));
}

// The block holds across a change of mode and also silences the "touch" of the pointer press, so
// the list stays empty until the game starts again.
TEST_F(InputManagerTest, BlockedInputRaisesNothing) {
  InputManager& manager = Manager(MobileInput::TAP);
  manager.OnGameEnded();
  EXPECT_TRUE(manager.BLOCK_INPUT);
  Play("screen 1280 720\n2 touch-down 0 100 300\n3 touch-up 0 100 300\n");
  InputManager::SetMobileInputType(MobileInput::SWIP);
  Play("screen 1280 720\n" + Drag(0, 100, 360, 900, 360));
  EXPECT_TRUE(mHeard.empty());
  manager.OnGameStarted();
  Play("screen 1280 720\n" + Drag(0, 100, 360, 900, 360));
  EXPECT_EQ(mHeard, (Heard{"touch", "touch", "right"}));
}

TEST_F(InputManagerTest, ABlockingTouchHandlerSilencesTheDirection) {
  InputManager& manager = Manager(MobileInput::TAP);
  // The fixture's listener was added earlier and has already written its word when this one runs.
  // At the second "touch" the size is therefore 2 and the block is set, which shows that the flag
  // is looked at again between the touch and its direction.
  auto token = InputManager::OnTouchScreen.Add([&] {
    if (mHeard.size() >= 2) manager.BLOCK_INPUT = true;
  });
  Play("screen 1280 720\n2 touch-down 0 100 300\n");
  // The handler refers to locals of this test, so it has to leave the static event before they go
  // out of scope.
  InputManager::OnTouchScreen.Remove(token);
  EXPECT_EQ(mHeard, (Heard{"touch", "touch"}));
}

// The limit is a fifth of the height without its fraction: 1920 gives 384, and 1001 gives 200
// rather than 200.2.
TEST_F(InputManagerTest, TheDragDistanceFollowsTheScreenHeight) {
  EXPECT_FLOAT_EQ(InputManager::DragDistanceFor(1920), 384);
  EXPECT_FLOAT_EQ(InputManager::DragDistanceFor(1001), 200);
  World().GetInput().SetScreenSize(1080, 1920);
  InputManager& manager = Manager(MobileInput::SWIP);
  EXPECT_FLOAT_EQ(manager.dragDistance, 384);
  // The window is made smaller: a 250-pixel drag is now a swipe.
  Play("screen 600 1001\n" + Drag(0, 100, 100, 100, 350));
  // The limit was taken anew from the script's screen; had it stayed at 384, the 250-pixel drag
  // would have raised no direction.
  EXPECT_FLOAT_EQ(manager.dragDistance, 200);
  EXPECT_EQ(mHeard, (Heard{"touch", "touch", "up"}));
}

TEST_F(InputManagerTest, TheModeIsSetOnTheOneInstance) {
  EXPECT_EQ(InputManager::Instance()->mobileInput, MobileInput::TAP);
  InputManager::SetMobileInputType(MobileInput::SWIP);
  EXPECT_EQ(InputManager::Instance()->mobileInput, MobileInput::SWIP);
  // The numbers are pinned too, so reordering the enumerators fails here.
  EXPECT_EQ(static_cast<int>(MobileInput::SWIP), 0);
  EXPECT_EQ(static_cast<int>(MobileInput::TAP), 1);
}

}  // namespace
