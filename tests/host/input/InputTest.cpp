#include <gtest/gtest.h>

#include "host/input/Input.h"

using namespace Host;

TEST(InputState, APressAndReleaseWithinOneFrameReportBoth) {
  InputState in;
  in.PointerButton(0, true);
  in.PointerButton(0, false);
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
