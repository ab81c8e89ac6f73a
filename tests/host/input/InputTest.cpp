/*
 * Checks how InputState turns events that arrive at any moment into a steady view per frame. A
 * test feeds events in, calls Sample to close the frame, and then reads what that frame shows.
 * Edges such as ButtonDown last for one sample, while held state carries over until an event
 * changes it. Orientation answers straight after SetScreenSize or SetOrientation, but
 * OrientationChanged waits for the next sample.
 */
#include <gtest/gtest.h>

#include "host/input/Input.h"

using namespace Host;

TEST(InputState, APressAndReleaseWithinOneFrameReportBoth) {
  InputState in;
  in.PointerButton(0, true);
  in.PointerButton(0, false);
  // Both events arrive before this one sample, so the frame has to show the press, the release and
  // the held state together, or a quick click would be lost.
  in.Sample(0.016f);
  EXPECT_TRUE(in.ButtonDown(0));
  EXPECT_TRUE(in.ButtonUp(0));
  EXPECT_TRUE(in.Button(0));
  in.Sample(0.016f);
  EXPECT_FALSE(in.ButtonDown(0));
  EXPECT_FALSE(in.ButtonUp(0));
  EXPECT_FALSE(in.Button(0));
}

TEST(InputState, AHeldButtonIsDownOnlyInItsFirstFrame) {
  InputState in;
  in.PointerMoved({10, 20});
  in.PointerButton(0, true);
  in.Sample(0.016f);
  EXPECT_TRUE(in.ButtonDown(0));
  EXPECT_EQ(in.PointerPosition(), Vector3(10, 20, 0));
  in.Sample(0.016f);
  EXPECT_FALSE(in.ButtonDown(0));
  EXPECT_TRUE(in.Button(0));
  in.PointerButton(0, false);
  in.Sample(0.016f);
  EXPECT_TRUE(in.ButtonUp(0));
  EXPECT_FALSE(in.Button(0));
  EXPECT_FALSE(in.Button(7));  // unknown buttons read as up
}

TEST(InputState, TouchPhasesFollowTheFinger) {
  InputState in;
  in.TouchDown(0, {100, 100});
  in.Sample(0.016f);
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  in.TouchMoved(0, {110, 100});
  in.Sample(0.016f);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.GetTouch(0).deltaPosition, Vector2(10, 0));
  in.Sample(0.016f);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
  in.TouchUp(0, {120, 100});
  // An ended touch still counts for this one frame, so that readers can see Ended, and it leaves
  // the list at the next sample.
  in.Sample(0.016f);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  in.Sample(0.016f);
  EXPECT_EQ(in.TouchCount(), 0);
}

TEST(InputState, ATapWithinOneFrameBeginsThenEnds) {
  InputState in;
  in.TouchDown(3, {5, 5});
  in.TouchUp(3, {5, 5});
  in.Sample(0.016f);
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  // No event comes in before this sample. The release was held back from the first frame so that
  // Began and Ended get a frame each.
  in.Sample(0.016f);
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  in.Sample(0.016f);
  EXPECT_EQ(in.TouchCount(), 0);
}

TEST(InputState, TheFirstTouchDrivesThePointerAndTheBackKeyLastsOneFrame) {
  InputState in;
  in.TouchDown(0, {30, 40});
  in.BackKey();
  in.Sample(0.016f);
  EXPECT_TRUE(in.ButtonDown(0));
  EXPECT_EQ(in.PointerPosition(), Vector3(30, 40, 0));
  EXPECT_TRUE(in.BackKeyDown());
  in.Sample(0.016f);
  EXPECT_FALSE(in.BackKeyDown());
  in.SetSimulateMouseWithTouches(false);
  in.TouchDown(1, {1, 1});
  in.TouchUp(0, {50, 50});
  in.Sample(0.016f);
  EXPECT_TRUE(in.Button(0));  // the pointer no longer follows touches
}

TEST(InputState, OrientationFollowsTheScreenShape) {
  struct Case {
    int width, height;
    ScreenOrientation expected;
  };
  // A square counts as landscape, so 800 x 800 and 799 x 800 sit on either side of the border.
  const Case cases[] = {
      {720, 1280, ScreenOrientation::Portrait},      {1280, 720, ScreenOrientation::LandscapeLeft},
      {1080, 2520, ScreenOrientation::Portrait},     {800, 800, ScreenOrientation::LandscapeLeft},
      {799, 800, ScreenOrientation::Portrait},       {2520, 1080, ScreenOrientation::LandscapeLeft},
  };
  InputState in;
  // The expected results alternate, so each size has to change the orientation that the previous
  // one left.
  for (const Case& c : cases) {
    in.SetScreenSize(c.width, c.height);
    EXPECT_EQ(in.Orientation(), c.expected) << c.width << "x" << c.height;
  }
}

TEST(InputState, AnOrientationChangeIsReportedForOneFrame) {
  InputState in;  // 1280 x 720: landscape
  in.Sample(0.016f);
  EXPECT_FALSE(in.OrientationChanged());
  in.SetScreenSize(720, 1280);
  EXPECT_EQ(in.Orientation(), ScreenOrientation::Portrait);
  in.Sample(0.016f);
  EXPECT_TRUE(in.OrientationChanged());
  in.SetScreenSize(700, 1300);  // resized, still portrait: no change
  in.Sample(0.016f);
  EXPECT_FALSE(in.OrientationChanged());
  in.SetScreenSize(1300, 700);
  in.Sample(0.016f);
  EXPECT_TRUE(in.OrientationChanged());
  in.Sample(0.016f);
  EXPECT_FALSE(in.OrientationChanged());
}

TEST(InputState, AResizeKeepsTheLandscapeSideThePlatformGave) {
  InputState in;
  in.SetOrientation(ScreenOrientation::LandscapeRight);
  in.SetScreenSize(1600, 900);
  EXPECT_EQ(in.Orientation(), ScreenOrientation::LandscapeRight);
  in.SetScreenSize(900, 1600);
  EXPECT_EQ(in.Orientation(), ScreenOrientation::Portrait);
  in.SetOrientation(ScreenOrientation::PortraitUpsideDown);
  // 950 x 1600 is still taller than wide, so the upside-down side is kept.
  in.SetScreenSize(950, 1600);
  EXPECT_EQ(in.Orientation(), ScreenOrientation::PortraitUpsideDown);
}
