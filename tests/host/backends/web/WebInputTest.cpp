#include "host/backends/web/WebInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Host;
using namespace Host::WebInput;

TEST(WebFingers, TouchesTakeTheLowestFreeIdAndKeepItUntilTheyEnd) {
  FingerIds ids;
  // Browsers number touches as they like (Safari with large numbers, Chrome from 0 on).
  EXPECT_EQ(ids.Begin(7001), 0);
  EXPECT_EQ(ids.Begin(42), 1);
  EXPECT_EQ(ids.Begin(-3), 2);
  EXPECT_EQ(ids.Begin(42), 1);  // already down: the same finger
  EXPECT_EQ(ids.Find(-3), 2);
  EXPECT_EQ(ids.Count(), 3);
  // The first finger lifts: the next touch takes its id, not a new one.
  EXPECT_EQ(ids.End(7001), 0);
  EXPECT_EQ(ids.Find(7001), -1);
  EXPECT_EQ(ids.Begin(9), 0);
  EXPECT_EQ(ids.Begin(10), 3);
  // An end or move of a touch never begun (it began outside the canvas) is nobody's.
  EXPECT_EQ(ids.End(555), -1);
  EXPECT_EQ(ids.Find(555), -1);
  EXPECT_EQ(ids.End(42), 1);
  EXPECT_EQ(ids.End(42), -1);  // once
  EXPECT_EQ(ids.Count(), 3);
  ids.Clear();
  EXPECT_EQ(ids.Count(), 0);
  EXPECT_EQ(ids.Begin(-3), 0);
}

TEST(WebCanvas, TheBufferFollowsTheCssSizeTimesThePixelRatio) {
  struct Case {
    double cssW, cssH, ratio;
    int maxSide;
    int w, h;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {800, 450, 1, 4096, 800, 450},
      {412, 915, 2.625, 4096, 1082, 2402},  // a phone held upright (rounded, not cut)
      {915, 412, 2.625, 4096, 2402, 1082},  // and turned
      {1000, 500, 3, 2048, 2048, 1024},     // beyond the GPU: the shape is kept
      {300.4, 200.6, 1, 4096, 300, 201},
      {0, 0, 2, 4096, 2, 2},          // a hidden canvas still has a buffer
      {640, 360, 0, 4096, 640, 360},  // a ratio that makes no sense counts as 1
      {640, 360, nan, 4096, 640, 360},
      {nan, 360, 1, 4096, 1, 360},
      {100000, 1, 1, 4096, 4096, 1},  // never below 1 pixel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cssW) + "x" + std::to_string(c.cssH) + " at " + std::to_string(c.ratio));
    CanvasGeometry g = FitBuffer(c.cssW, c.cssH, c.ratio, c.maxSide);
    EXPECT_EQ(g.bufferWidth, c.w);
    EXPECT_EQ(g.bufferHeight, c.h);
    EXPECT_GT(g.cssWidth, 0);
    EXPECT_GT(g.cssHeight, 0);
  }
}

TEST(WebCanvas, PositionsGoFromCssTopLeftToBufferBottomLeftAndBack) {
  // A phone's 412x915 CSS pixels at a ratio of 2.625.
  CanvasGeometry g = FitBuffer(412, 915, 2.625, 4096);
  struct Case {
    double x, y;
    float bx, by;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, 2401},                 // top left: the buffer's top row
      {412, 915, 1082, -1},            // bottom right corner
      {206, 457.5, 541, 1200},         // the middle
      {100, 800, 262.621f, 300.891f},  // scaled by buffer/CSS on each side
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    Vector2 b = ToBuffer(g, c.x, c.y);
    EXPECT_NEAR(b.x, c.bx, 0.01f);
    EXPECT_NEAR(b.y, c.by, 0.01f);
    Vector2 back = ToCss(g, b);
    EXPECT_NEAR(back.x, c.x, 0.01);
    EXPECT_NEAR(back.y, c.y, 0.01);
  }
  // As the desktop gives window positions: a window of the buffer's own size maps one to one.
  CanvasGeometry same = FitBuffer(640, 360, 1, 4096);
  Vector2 p = ToBuffer(same, 10, 20);
  EXPECT_FLOAT_EQ(p.x, 10);
  EXPECT_FLOAT_EQ(p.y, 360 - 1 - 20);
}
