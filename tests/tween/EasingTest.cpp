/*
 * Checks the easing functions layer by layer: the raw shapes of time and duration, their In, Out,
 * InOut and OutIn compositions, Equation, which picks one by EaseType for a range, Get, which
 * applies it to vectors, colours, rectangles and rotations, and Ease, which adds animation curves
 * for the Custom type. Several tests of an outer layer take their expected values from an inner
 * one, so when many fail together, start with the shapes. Exact equality is used where the result
 * is guarded, representable or computed the same way on both sides, and a tolerance elsewhere.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "tween/Easing.h"

using namespace VantorEngine::Interpolations;
using Host::AnimationCurve;
using Host::Color;
using Host::Quaternion;
using Host::Rect;
using Host::RectOffset;
using Host::Vector2;
using Host::Vector3;
using Host::Vector4;

namespace {

// Also makes values outside the composed range, such as -3 or 42, which the tests use to check the
// linear fallback.
EaseType Type(int value) { return static_cast<EaseType>(value); }
// Shape k (Quad = 0 ... Bounce = 9) composed c (In, Out, InOut, OutIn).
EaseType Composed(int shape, int composition) { return Type(2 + 4 * shape + composition); }

// Serves as trace labels. The order must follow the shape numbers used by Composed, or a failure
// would be reported under the wrong name.
constexpr const char* kShapeNames[] = {"Quad", "Cubic", "Quart",   "Quint", "Sine",
                                       "Expo", "Circ",  "Elastic", "Back",  "Bounce"};

}  // namespace

// Every shape at half its duration, against the closed form of its equation.
TEST(EasingShapes, HalfwayValuesOfEveryShape) {
  struct Case {
    Easing::Function shape;
    float expected;
  };
  // The expected values are those of the In form. Expo is 2^(10 (0.5 - 1)) = 2^-5 = 0.03125.
  // Bounce is one minus its Out form at 1 - 0.5, where the second arc gives 7.5625 (0.5 - 6/11)^2
  // + 0.75 = 0.765625.
  const Case cases[] = {
      {&Easing::Linear, 0.5f},
      {&Easing::Quad, 0.25f},
      {&Easing::Cubic, 0.125f},
      {&Easing::Quart, 0.0625f},
      {&Easing::Quint, 0.03125f},
      {&Easing::Sine, 1.0f - std::cos(3.14159265f / 4)},
      {&Easing::Expo, 0.03125f},
      {&Easing::Circ, 1.0f - std::sqrt(0.75f)},
      {&Easing::Elastic, -0.015625f},
      {&Easing::Back, 0.25f * (2.70158f * 0.5f - 1.70158f)},
      {&Easing::Bounce, 1.0f - 0.765625f},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(cases[i].shape(0.5f, 1.0f), cases[i].expected, 2e-6f);
    // The shape depends only on time / duration.
    EXPECT_NEAR(cases[i].shape(1.5f, 3.0f), cases[i].expected, 2e-6f);
    // Every shape ends on 1.
    EXPECT_NEAR(cases[i].shape(2.0f, 2.0f), 1.0f, 1e-6f);
  }
}

// The raw shapes start slightly off zero: Expo gives 2^-10 = 0.0009765625 at time 0. The exact
// start value comes from the guards in Equation, not from the shape.
TEST(EasingShapes, ExpoAndElasticHaveNoEndPointCaseAtZero) {
  EXPECT_EQ(Easing::Expo(0, 1), 0.0009765625f);
  EXPECT_NE(Easing::Elastic(0, 1), 0.0f);
  EXPECT_NEAR(Easing::Elastic(0, 1), 0.0f, 0.001f);
}

TEST(EasingShapes, BounceBreakpointsAreStrict) {
  // y = 0.72727275 exactly: the third arc (7.5625 (y - 0.8181818)^2 + 0.9375) is used, which lands
  // one float below 1; the second arc would give exactly 1.
  const float time = 1.0f - 0.72727275f;
  // Bounce works on the time left, so the test needs a time whose complement rounds back to
  // precisely the breakpoint. If it did not, the checks below would land on one side of it and
  // prove nothing.
  ASSERT_EQ((1.0f - time) / 1.0f, 0.72727275f);
  EXPECT_EQ(Easing::Bounce(time, 1.0f), 1.0f - 0.99999994f);
  EXPECT_EQ(Easing::Equation(EaseType::BounceOut, 0, 1, 0.72727275f), 0.99999994f);
  // Either side of the first breakpoint: first arc 7.5625 y^2, second arc 7.5625 (y - 6/11)^2 + 0.75.
  EXPECT_NEAR(Easing::Equation(EaseType::BounceOut, 0, 1, 0.3f), 0.680625f, 1e-6f);
  // The arcs meet at 4/11, about 0.364. At 0.3 the first gives 7.5625 * 0.09 = 0.680625, and at
  // 0.4 the second gives 0.16 + 0.75 = 0.91.
  EXPECT_NEAR(Easing::Equation(EaseType::BounceOut, 0, 1, 0.4f), 0.91f, 1e-6f);
}

TEST(EasingCompositions, GuardsGiveExactEndsForEveryType) {
  const float from = 2.5f, to = -7.25f;
  // The composed types run from 2 to 2 + 4 * 9 + 3 = 41, so this range goes past them on both
  // sides and takes in values with no shape of their own.
  for (int type = -1; type <= 43; ++type) {
    SCOPED_TRACE(type);
    EXPECT_EQ(Easing::Equation(Type(type), from, to, 0.0f), from);
    EXPECT_EQ(Easing::Equation(Type(type), from, to, -0.5f), from);
    // The end is written as from + (to - from) because float rounding can make that differ from
    // `to` for other inputs. Here both are -7.25.
    EXPECT_EQ(Easing::Equation(Type(type), from, to, 1.0f), from + (to - from));
    EXPECT_EQ(Easing::Equation(Type(type), from, to, 1.5f), from + (to - from));
  }
}

// The numbering 2 + 4k + c: Out mirrors In, and InOut / OutIn are In and Out on each half.
TEST(EasingCompositions, EveryTypeIsItsShapeComposedAsNamed) {
  for (int shape = 0; shape < 10; ++shape) {
    SCOPED_TRACE(kShapeNames[shape]);
    auto in = [&](float t) { return Easing::Equation(Composed(shape, 0), 0, 1, t); };
    auto out = [&](float t) { return Easing::Equation(Composed(shape, 1), 0, 1, t); };
    // The samples leave out 0.5, the seam between the halves, which is checked exactly after the
    // loop.
    for (float t : {0.1f, 0.25f, 0.4f, 0.6f, 0.75f, 0.9f}) {
      SCOPED_TRACE(t);
      EXPECT_NEAR(out(t), 1.0f - in(1.0f - t), 2e-6f);
      float inOut = Easing::Equation(Composed(shape, 2), 0, 1, t);
      float outIn = Easing::Equation(Composed(shape, 3), 0, 1, t);
      // With Quad, t = 0.25 gives InOut 0.5 * in(0.5) = 0.125, and t = 0.75 gives 0.5 + 0.5 *
      // out(0.5) = 0.875. OutIn swaps the two forms, so it uses out in the first half and in in
      // the second.
      if (t < 0.5f) {
        EXPECT_NEAR(inOut, 0.5f * in(2 * t), 2e-6f);
        EXPECT_NEAR(outIn, 0.5f * out(2 * t), 2e-6f);
      } else {
        EXPECT_NEAR(inOut, 0.5f + 0.5f * out(2 * t - 1), 2e-6f);
        EXPECT_NEAR(outIn, 0.5f + 0.5f * in(2 * t - 1), 2e-6f);
      }
    }
    // Half the duration belongs to the second half, whose guard gives the midpoint exactly.
    EXPECT_EQ(Easing::Equation(Composed(shape, 2), 0, 10, 0.5f), 5.0f);
    EXPECT_EQ(Easing::Equation(Composed(shape, 3), 0, 10, 0.5f), 5.0f);
  }
}

TEST(EasingCompositions, PublicCompositionsMatchEquationAndRefuseANullShape) {
  // The compositions take time, start, change and duration, while Equation takes start and end, so
  // a start of 1 with a change of 4 corresponds to the range 1 to 5.
  EXPECT_EQ(Easing::In(&Easing::Cubic, 0.3f, 1, 4, 1), Easing::Equation(EaseType::CubicIn, 1, 5, 0.3f));
  EXPECT_EQ(Easing::Out(&Easing::Circ, 0.3f, 1, 4, 1), Easing::Equation(EaseType::CircOut, 1, 5, 0.3f));
  EXPECT_EQ(Easing::InOut(&Easing::Back, 0.7f, 1, 4, 1), Easing::Equation(EaseType::BackInOut, 1, 5, 0.7f));
  EXPECT_EQ(Easing::OutIn(&Easing::Sine, 0.2f, 1, 4, 1), Easing::Equation(EaseType::SineOutIn, 1, 5, 0.2f));
  // A duration other than 1 scales time.
  EXPECT_FLOAT_EQ(Easing::In(&Easing::Quad, 1.0f, 0, 8, 2), 2.0f);
  EXPECT_THROW(Easing::In(nullptr, 0.5f, 0, 1, 1), std::invalid_argument);
  EXPECT_THROW(Easing::Out(nullptr, 0.5f, 0, 1, 1), std::invalid_argument);
  EXPECT_THROW(Easing::InOut(nullptr, 0.5f, 0, 1, 1), std::invalid_argument);
  EXPECT_THROW(Easing::OutIn(nullptr, 0.5f, 0, 1, 1), std::invalid_argument);
}

TEST(EasingEquation, EdgeValues) {
  // Just after the start ExpoIn is already close to 2^-10, while at 0 the guard returns exactly
  // the start value, so there is a tiny jump between the two.
  EXPECT_NEAR(Easing::Equation(EaseType::ExpoIn, 0, 1, 0.0001f), 0.000977f, 1e-5f);
  EXPECT_EQ(Easing::Equation(EaseType::ExpoIn, 0, 1, 0), 0.0f);
  EXPECT_EQ(Easing::Equation(EaseType::QuadInOut, 0, 10, 0.25f), 1.25f);
  // Types without a shape, Custom among them, ease linearly: halfway from 0 to 10 is 5, and a
  // quarter of the way is 2.5.
  EXPECT_EQ(Easing::Equation(Type(42), 0, 10, 0.5f), 5.0f);
  EXPECT_EQ(Easing::Equation(EaseType::Custom, 0, 10, 0.5f), 5.0f);
  EXPECT_EQ(Easing::Equation(Type(-3), 0, 10, 0.25f), 2.5f);
  EXPECT_EQ(Easing::Equation(EaseType::Linear, 0, 10, 0.25f), 2.5f);
}

TEST(EasingEquation, BackDipsAndOvershootsElasticOscillates) {
  float minIn = 1, minAt = 0, maxOut = 0, maxAt = 0;
  for (int i = 1; i < 1000; ++i) {
    float t = i / 1000.0f;
    float in = Easing::Equation(EaseType::BackIn, 0, 1, t);
    float out = Easing::Equation(EaseType::BackOut, 0, 1, t);
    // The comma operator keeps both assignments under the one if, so the position is updated
    // together with the extreme it belongs to.
    if (in < minIn) minIn = in, minAt = t;
    if (out > maxOut) maxOut = out, maxAt = t;
  }
  // BackIn is t^2 (2.70158 t - 1.70158), lowest at t = 3.40316 / 8.10474, about 0.42, where it is
  // about -0.1. BackOut mirrors it, which puts its peak of 1.1 at 1 - 0.42 = 0.58.
  EXPECT_NEAR(minIn, -0.1f, 0.001f);
  EXPECT_NEAR(minAt, 0.42f, 0.01f);
  EXPECT_NEAR(maxOut, 1.1f, 0.001f);
  EXPECT_NEAR(maxAt, 0.58f, 0.01f);

  // ElasticOut crosses `to` several times before it settles.
  int crossings = 0;
  float previous = Easing::Equation(EaseType::ElasticOut, 0, 1, 0.01f) - 1.0f;
  for (int i = 2; i < 1000; ++i) {
    float d = Easing::Equation(EaseType::ElasticOut, 0, 1, i / 1000.0f) - 1.0f;
    // A crossing is a change of sign in the distance to the end value; a distance of exactly zero
    // counts as not positive.
    if ((d > 0) != (previous > 0)) ++crossings;
    previous = d;
  }
  EXPECT_GE(crossings, 3);
}

// QuadIn at 0.5 is 0.25, so each component moves a quarter of its own way: 10 to 2 gives 8 and -4
// to 4 gives -2. The quaternion is treated the same way and is not normalised.
TEST(EasingGet, VectorKindsEaseEachComponent) {
  const EaseType q = EaseType::QuadIn;
  EXPECT_EQ(Easing::Get(q, 2.0f, 6.0f, 0.5f), 3.0f);
  EXPECT_EQ(Easing::Get(q, Vector2(0, 10), Vector2(4, 2), 0.5f), Vector2(1, 8));
  EXPECT_EQ(Easing::Get(q, Vector3(0, 10, -4), Vector3(4, 2, 4), 0.5f), Vector3(1, 8, -2));
  EXPECT_EQ(Easing::Get(q, Vector4(0, 10, -4, 1), Vector4(4, 2, 4, 5), 0.5f), Vector4(1, 8, -2, 2));
  EXPECT_EQ(Easing::Get(q, Color(0, 1, 0.5f, 0), Color(1, 0, 0.5f, 1), 0.5f), Color(0.25f, 0.75f, 0.5f, 0.25f));
  EXPECT_EQ(Easing::Get(q, Rect(0, 10, -4, 1), Rect(4, 2, 4, 5), 0.5f), Rect(1, 8, -2, 2));
  EXPECT_EQ(Easing::Get(q, Quaternion(0, 10, -4, 1), Quaternion(4, 2, 4, 5), 0.5f), Quaternion(1, 8, -2, 2));
}

// The result is a reference to `from`, so the start value is lost after the call. Code that eases
// the same pair again at a later time needs its own copy of the start.
TEST(EasingGet, RectOffsetIsWrittenIntoFromAndTruncatedTowardZero) {
  RectOffset from{0, 10, 0, 3};
  const RectOffset to{10, 0, -10, 3};
  RectOffset& result = Easing::Get(EaseType::Linear, from, to, 0.55f);
  EXPECT_EQ(&result, &from);
  // 5.5 -> 5, 4.5 -> 4, -5.5 -> -5, 3 stays.
  EXPECT_EQ(from, (RectOffset{5, 4, -5, 3}));

  // Ease with an equation (not Custom) goes through Get and writes into `from` too: QuadIn at 0.5
  // is a quarter of the way, 2.5 -> 2, 7.5 -> 7, -2.5 -> -2.
  RectOffset eased{0, 10, 0, 3};
  RectOffset& viaEase = Easing::Ease(EaseType::QuadIn, eased, to, 0.5f, nullptr);
  EXPECT_EQ(&viaEase, &eased);
  EXPECT_EQ(eased, (RectOffset{2, 7, -2, 3}));
}

TEST(EasingGet, QuaternionModes) {
  const Quaternion a = Quaternion::Euler(0, 0, 0), b = Quaternion::Euler(0, 0, 90);
  // Fast is also what Get uses when no mode is given. Easing the four components separately
  // shortens the quaternion: halfway between 0 and 90 degrees its length is about 0.92, not 1.
  Quaternion fast = Easing::Get(EaseType::Linear, a, b, 0.5f, RotationMode::Fast);
  EXPECT_EQ(fast, Easing::Get(EaseType::Linear, a, b, 0.5f));
  float length = std::sqrt(fast.x * fast.x + fast.y * fast.y + fast.z * fast.z + fast.w * fast.w);
  EXPECT_LT(length, 0.99f);

  // Around360 eases the Euler angles: 350 to 10 degrees turns back through 180.
  const Quaternion from = Quaternion::Euler(0, 0, 350), to = Quaternion::Euler(0, 0, 10);
  Quaternion half = Easing::Get(EaseType::Linear, from, to, 0.5f, RotationMode::Around360);
  EXPECT_NEAR(half.EulerAngles().z, 180.0f, 0.01f);
  // The angle is not taken the short way through 0: 350 + 0.25 * (10 - 350) = 265.
  Quaternion quarter = Easing::Get(EaseType::Linear, from, to, 0.25f, RotationMode::Around360);
  EXPECT_NEAR(quarter.EulerAngles().z, 265.0f, 0.01f);
}

TEST(EasingEase, OtherTypesAreGet) {
  // The curve would give a visibly different result if it were used: 1 + 2 * 0.9 = 2.8, against
  // about 2.31 for CubicOut at 0.3. Matching Get shows that types other than Custom ignore it.
  const AnimationCurve curve = AnimationCurve::Constant(0, 1, 0.9f);
  EXPECT_EQ(Easing::Ease(EaseType::CubicOut, 1.0f, 3.0f, 0.3f, &curve),
            Easing::Get(EaseType::CubicOut, 1.0f, 3.0f, 0.3f));
  EXPECT_EQ(Easing::Ease(EaseType::CubicOut, Vector3(1, 2, 3), Vector3(3, 2, 1), 0.3f, &curve),
            Easing::Get(EaseType::CubicOut, Vector3(1, 2, 3), Vector3(3, 2, 1), 0.3f));
  const Quaternion from = Quaternion::Euler(0, 0, 350), to = Quaternion::Euler(0, 0, 10);
  EXPECT_EQ(Easing::Ease(EaseType::SineIn, from, to, 0.4f, &curve, RotationMode::Around360),
            Easing::Get(EaseType::SineIn, from, to, 0.4f, RotationMode::Around360));
}

TEST(EasingEase, CustomWithACurveLerpsWithTheClampedCurveValue) {
  // Constant curves make the time argument irrelevant, so only the curve value matters. From 2 to
  // 8, 0.5 gives 5, 1.4 is clamped to 1 and gives 8, and -0.5 is clamped to 0 and gives 2.
  const AnimationCurve half = AnimationCurve::Constant(0, 1, 0.5f);
  const AnimationCurve over = AnimationCurve::Constant(0, 1, 1.4f);
  const AnimationCurve under = AnimationCurve::Constant(0, 1, -0.5f);
  const EaseType c = EaseType::Custom;

  EXPECT_EQ(Easing::Ease(c, 2.0f, 8.0f, 0.1f, &half), 5.0f);
  EXPECT_EQ(Easing::Ease(c, 2.0f, 8.0f, 0.1f, &over), 8.0f);
  EXPECT_EQ(Easing::Ease(c, 2.0f, 8.0f, 0.1f, &under), 2.0f);
  EXPECT_EQ(Easing::Ease(c, Vector2(0, 2), Vector2(2, 6), 0.1f, &half), Vector2(1, 4));
  EXPECT_EQ(Easing::Ease(c, Vector3(0, 2, 4), Vector3(2, 6, 0), 0.1f, &over), Vector3(2, 6, 0));
  EXPECT_EQ(Easing::Ease(c, Vector4(0, 2, 4, 8), Vector4(2, 6, 0, 0), 0.1f, &half), Vector4(1, 4, 2, 4));
  EXPECT_EQ(Easing::Ease(c, Color(0, 0, 0, 0), Color(1, 1, 1, 1), 0.1f, &under), Color(0, 0, 0, 0));
  EXPECT_EQ(Easing::Ease(c, Rect(0, 2, 4, 8), Rect(2, 6, 0, 0), 0.1f, &half), Rect(1, 4, 2, 4));
  EXPECT_EQ(Easing::Ease(c, 0, 9, 0.1f, &half), 4);  // 4.5 truncated

  // Quaternions take the normalised linear interpolation, whatever the rotation mode.
  const Quaternion a = Quaternion::Euler(0, 0, 0), b = Quaternion::Euler(0, 0, 90);
  Quaternion q = Easing::Ease(c, a, b, 0.1f, &half, RotationMode::Around360);
  EXPECT_EQ(q, Quaternion::Lerp(a, b, 0.5f));
  EXPECT_NEAR(q.EulerAngles().z, 45.0f, 0.01f);

  // The curve branch also writes into `from` and truncates toward zero: 4.5 becomes 4 and -1.5
  // becomes -1.
  RectOffset from{0, 10, -3, 0};
  RectOffset& r = Easing::Ease(c, from, RectOffset{9, 0, 0, 0}, 0.1f, &half);
  EXPECT_EQ(&r, &from);
  EXPECT_EQ(from, (RectOffset{4, 5, -1, 0}));
}

TEST(EasingEase, CustomWithoutACurve) {
  const EaseType c = EaseType::Custom;
  // A float jumps to `to`; the other kinds ease linearly.
  EXPECT_EQ(Easing::Ease(c, 2.0f, 8.0f, 0.3f, nullptr), 8.0f);
  // An int follows the float rule and jumps to the end; linear easing would have given 3.8,
  // truncated to 3.
  EXPECT_EQ(Easing::Ease(c, 2, 8, 0.3f, nullptr), 8);
  Vector2 v = Easing::Ease(c, Vector2(2, 0), Vector2(8, 10), 0.3f, nullptr);
  EXPECT_FLOAT_EQ(v.x, 3.8f);
  EXPECT_FLOAT_EQ(v.y, 3.0f);
  EXPECT_EQ(Easing::Ease(c, Color(0, 0, 0, 0), Color(1, 1, 1, 1), 0.5f, nullptr), Color(0.5f, 0.5f, 0.5f, 0.5f));
  RectOffset from{0, 0, 0, 0};
  Easing::Ease(c, from, RectOffset{10, 10, 10, 10}, 0.5f, nullptr);
  EXPECT_EQ(from, (RectOffset{5, 5, 5, 5}));
  // Quaternions keep their mode.
  const Quaternion a = Quaternion::Euler(0, 0, 350), b = Quaternion::Euler(0, 0, 10);
  EXPECT_NEAR(Easing::Ease(c, a, b, 0.5f, nullptr, RotationMode::Around360).EulerAngles().z, 180.0f, 0.01f);
}

// Truncation means an int tween reaches its end value only when the eased value does: 9.9 is still
// 9, and -9.9 is still -9. BackOut at 0.6 is about 1.1, which would carry the largest int out of
// range.
TEST(EasingEase, IntegersTruncateTowardZero) {
  EXPECT_EQ(Easing::Ease(EaseType::Linear, 0, 10, 0.99f, nullptr), 9);
  EXPECT_EQ(Easing::Ease(EaseType::Linear, 0, -10, 0.99f, nullptr), -9);
  EXPECT_EQ(Easing::Ease(EaseType::Linear, 0, 10, 1.0f, nullptr), 10);
  // Values past the int range saturate instead of overflowing.
  EXPECT_EQ(Easing::Ease(EaseType::BackOut, 0, 2147483647, 0.6f, nullptr), 2147483647);
  // Converting NaN to int is undefined in C++, so Truncate has to give it a result of its own, 0.
  EXPECT_EQ(Easing::Truncate(std::nanf("")), 0);
}

TEST(EasingEase, GenericFormDispatchesOnTheValueKind) {
  const AnimationCurve* none = nullptr;
  const EaseType e = EaseType::SineOut;
  const RotationMode fast = RotationMode::Fast;
  // Naming the type in angle brackets calls the template. Its result must equal that of the form
  // written for that kind, given the same inputs.
  EXPECT_EQ(Easing::Ease<float>(e, 1, 5, 0.3f, none, fast), Easing::Ease(e, 1.0f, 5.0f, 0.3f, none));
  EXPECT_EQ(Easing::Ease<int>(e, 1, 50, 0.3f, none, fast), Easing::Ease(e, 1, 50, 0.3f, none));
  EXPECT_EQ(Easing::Ease<Vector2>(e, {1, 2}, {5, 0}, 0.3f, none, fast),
            Easing::Get(e, Vector2(1, 2), Vector2(5, 0), 0.3f));
  EXPECT_EQ(Easing::Ease<Vector3>(e, {1, 2, 3}, {5, 0, 1}, 0.3f, none, fast),
            Easing::Get(e, Vector3(1, 2, 3), Vector3(5, 0, 1), 0.3f));
  EXPECT_EQ(Easing::Ease<Vector4>(e, {1, 2, 3, 4}, {5, 0, 1, 2}, 0.3f, none, fast),
            Easing::Get(e, Vector4(1, 2, 3, 4), Vector4(5, 0, 1, 2), 0.3f));
  EXPECT_EQ(Easing::Ease<Color>(e, {1, 0, 1, 0}, {0, 1, 0, 1}, 0.3f, none, fast),
            Easing::Get(e, Color(1, 0, 1, 0), Color(0, 1, 0, 1), 0.3f));
  EXPECT_EQ(Easing::Ease<Rect>(e, {1, 2, 3, 4}, {5, 0, 1, 2}, 0.3f, none, fast),
            Easing::Get(e, Rect(1, 2, 3, 4), Rect(5, 0, 1, 2), 0.3f));

  const Quaternion from = Quaternion::Euler(0, 0, 350), to = Quaternion::Euler(0, 0, 10);
  EXPECT_EQ(Easing::Ease<Quaternion>(e, from, to, 0.3f, none, RotationMode::Around360),
            Easing::Get(e, from, to, 0.3f, RotationMode::Around360));

  // The two halves run in opposite directions, so a result that mixed them up or eased just one of
  // them would show: at 0.25 the first has risen to 0.25 and the second has fallen to 0.75.
  const DoubleColor a(Color(0, 0, 0, 0), Color(1, 1, 1, 1)), b(Color(1, 1, 1, 1), Color(0, 0, 0, 0));
  DoubleColor pair = Easing::Ease<DoubleColor>(EaseType::Linear, a, b, 0.25f, none, fast);
  EXPECT_EQ(pair.First(), Color(0.25f, 0.25f, 0.25f, 0.25f));
  EXPECT_EQ(pair.Second(), Color(0.75f, 0.75f, 0.75f, 0.75f));

  // The generic form returns the eased offsets and leaves its arguments alone.
  const RectOffset start{0, 0, 0, 0};
  EXPECT_EQ(Easing::Ease<RectOffset>(EaseType::Linear, start, RectOffset{10, 20, 30, 40}, 0.5f, none, fast),
            (RectOffset{5, 10, 15, 20}));
  EXPECT_EQ(start, (RectOffset{0, 0, 0, 0}));

  // A kind no tween accepts yields its default value.
  EXPECT_EQ(Easing::Ease<std::string>(e, "a", "b", 0.5f, none, fast), std::string());
}
