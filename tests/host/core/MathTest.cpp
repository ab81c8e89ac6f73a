/*
 * Checks rotations, interpolation, keyed curves and random numbers against values worked out by
 * hand. Rotations are judged by where they carry a vector, compared through one shared helper,
 * because different angles can describe the same turn. The random checks work on one generator
 * behind static calls, so they seed it first to make the run repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/core/AnimationCurve.h"
#include "host/core/Math.h"
#include "host/core/Random.h"

using namespace Host;

namespace {
// Compares each component on its own within eps. A failure is reported at these lines, not at the
// caller's.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Quaternion, EulerRotatesAboutTheExpectedAxes) {
  struct Case {
    Vector3 euler, in, out;
  } cases[] = {
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},  // z turns right into up
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},  // y turns forward into right
      {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},  // x turns up into forward
      {{0, 0, 180}, {1, 0, 0}, {-1, 0, 0}},
  };
  for (auto& c : cases) ExpectNear(Quaternion::Euler(c.euler) * c.in, c.out);
}

TEST(Quaternion, EulerAnglesRoundTripInTheZeroTo360Range) {
  Vector3 cases[] = {{10, 20, 30}, {0, 0, 270}, {45, 300, 5}, {350, 10, 200}, {0, 0, 0}};
  for (Vector3 e : cases) {
    Vector3 back = Quaternion::Euler(e).EulerAngles();
    // The angles may come back as a different triple, so both rotations are applied to the same
    // vector and the results compared.
    ExpectNear(Quaternion::Euler(back) * Vector3(1, 2, 3), Quaternion::Euler(e) * Vector3(1, 2, 3));
    EXPECT_GE(back.x, 0);
    EXPECT_LT(back.x, 360);
    EXPECT_GE(back.z, 0);
    EXPECT_LT(back.z, 360);
  }
  ExpectNear(Quaternion::Euler(10, 20, 30).EulerAngles(), {10, 20, 30});
  // -90 comes back as -90 + 360 = 270.
  ExpectNear(Quaternion::Euler(0, 0, -90).EulerAngles(), {0, 0, 270});
}

TEST(Quaternion, ZXYOrderIsApplied) {
  // z first, then x, then y, about fixed axes.
  Quaternion q = Quaternion::Euler(90, 90, 0);
  // The right factor acts first: x carries (1, 2, 3) to (1, -3, 2), then y carries that to (2, -3,
  // -1).
  Quaternion composed = Quaternion::Euler(0, 90, 0) * Quaternion::Euler(90, 0, 0);
  ExpectNear(q * Vector3(1, 2, 3), composed * Vector3(1, 2, 3));
}

TEST(Mathf, InterpolationIsClampedUnlessAskedOtherwise) {
  EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 1.5f), 10);
  EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, -1), 0);
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, 1.5f), 15);
  EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {2, 4, 6}, 2), Vector3(2, 4, 6));
  EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
  // Repeat wraps upwards for negatives, -1 + 3 = 2; PingPong climbs to 3 and comes back by 1,
  // giving 2.
  EXPECT_FLOAT_EQ(Mathf::Repeat(-1, 3), 2);
  EXPECT_FLOAT_EQ(Mathf::PingPong(4, 3), 2);
}

TEST(AnimationCurve, EvaluatesBetweenKeysFromTheirTangents) {
  AnimationCurve linear = AnimationCurve::Linear(0, 0, 2, 4);
  EXPECT_FLOAT_EQ(linear.Evaluate(1), 2);
  EXPECT_FLOAT_EQ(linear.Evaluate(0.5f), 1);
  // Outside the keys the end values hold.
  EXPECT_FLOAT_EQ(linear.Evaluate(-3), 0);
  EXPECT_FLOAT_EQ(linear.Evaluate(9), 4);

  // Flat tangents give a smooth step: half way at the middle, slow near the ends.
  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
  // With flat ends the curve is 3t² - 2t³, so 0.03 - 0.002 = 0.028 at 0.1.
  EXPECT_NEAR(ease.Evaluate(0.1f), 0.028f, 1e-4f);

  // An infinite tangent is a step.
  AnimationCurve step({Keyframe(0, 1, 0, Mathf::Infinity), Keyframe(1, 5, 0, 0)});
  // The first key's value holds right up to the second key, whose own value counts from its exact
  // time on.
  EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 1);
  EXPECT_FLOAT_EQ(step.Evaluate(1), 5);

  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.3f), 0);
}

TEST(AnimationCurve, KeysStayInTimeOrder) {
  AnimationCurve c;
  EXPECT_EQ(c.AddKey(1, 10), 0);
  // The result is the index after sorting: the key at time 0 goes in front and moves the earlier
  // one to index 1.
  EXPECT_EQ(c.AddKey(0, 0), 0);
  EXPECT_EQ(c.AddKey(0.5f, 3), 1);
  EXPECT_EQ(c.AddKey(0.5f, 7), -1);  // a key already sits there
  ASSERT_EQ(c.Length(), 3);
  // The refused key left the old value in place.
  EXPECT_FLOAT_EQ(c[1].value, 3);
}

TEST(Random, SameSeedSameSequenceAndIntegerUpperBoundExcluded) {
  Random::InitState(42);
  float a[5];
  for (float& v : a) v = Random::Range(-2.0f, 2.0f);
  Random::InitState(42);
  for (float v : a) EXPECT_EQ(v, Random::Range(-2.0f, 2.0f));

  bool sawMin = false;
  for (int i = 0; i < 2000; ++i) {
    int v = Random::Range(3, 6);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 6);
    // The lower bound must really come up; missing it in 2000 draws from three values is
    // practically impossible.
    sawMin |= v == 3;
    int w = Random::RangeInclusive(-1, 1);
    ASSERT_GE(w, -1);
    ASSERT_LE(w, 1);
    float f = Random::Range(0.25f, 0.5f);
    ASSERT_GE(f, 0.25f);
    ASSERT_LE(f, 0.5f);
    ASSERT_LE(Random::InsideUnitSphere().Magnitude(), 1.0f + 1e-6f);
  }
  EXPECT_TRUE(sawMin);
  EXPECT_EQ(Random::Range(5, 5), 5);
  // With an empty or reversed range the first bound is returned.
  EXPECT_EQ(Random::Range(5, 2), 5);
  // Extreme bounds neither overflow nor leave the range.
  int big = Random::RangeInclusive(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  (void)big;
  // An exclusive bound of max + 1 would overflow here.
  EXPECT_EQ(Random::RangeInclusive(std::numeric_limits<int>::max(), std::numeric_limits<int>::max()),
            std::numeric_limits<int>::max());
}
