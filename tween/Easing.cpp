/*
 * Turns a start value, an end value and a time into the eased value for that moment. Equation is
 * the core for floats: it splits the ease number into a shape and a composition, then runs the
 * matching template instance over a duration of 1. Get applies Equation to each component, or to
 * each Euler angle for Around360 rotations. Ease sits in front of these and takes its own path for
 * Custom, where it samples the caller's curve. Nothing is stored between calls, but the RectOffset
 * overloads write into their `from` argument.
 */
#include "tween/Easing.h"

#include <limits>
#include <stdexcept>

namespace VantorEngine::Interpolations {

namespace {

// The compositions with the shape known at compile time, so Equation inlines the shape. The public
// In/Out/InOut/OutIn below are the same arithmetic through a function pointer.
template <Easing::Function F>
float ComposeIn(float time, float begin, float change, float duration) {
  // The end test comes before the start test, so a duration of 0 at time 0 gives the end value and
  // never reaches a division by zero. The two tests also keep time / duration within 0..1 for the
  // shape; past 1, Circ would take the square root of a negative number.
  if (time >= duration) return begin + change;
  if (time <= 0.0f) return begin;
  return begin + change * F(time, duration);
}

// Runs the shape backwards from the end: the distance still to go is the shape at the time
// remaining. Quad from 0 to 1 at time 0.25 gives 1 - 0.75 * 0.75 = 0.4375, where In gives 0.0625.
template <Easing::Function F>
float ComposeOut(float time, float begin, float change, float duration) {
  if (time >= duration) return begin + change;
  if (time <= 0.0f) return begin;
  return (begin + change) - change * F(duration - time, duration);
}

// Half the duration belongs to the second half.
template <Easing::Function F>
float ComposeInOut(float time, float begin, float change, float duration) {
  if (time >= duration) return begin + change;
  if (time <= 0.0f) return begin;
  // Each half runs at double speed over half the change. Quad from 0 to 1 gives 0.5 * 0.25 = 0.125
  // at time 0.25 and 1 - 0.5 * 0.25 = 0.875 at time 0.75. Exactly halfway, the second call gets
  // time 0 and returns its begin, so the midpoint is begin + change * 0.5 for every shape.
  if (duration * 0.5f > time) return ComposeIn<F>(2.0f * time, begin, change * 0.5f, duration);
  return ComposeOut<F>(2.0f * time - duration, begin + change * 0.5f, change * 0.5f, duration);
}

// Fast at both ends and slow around the middle, the reverse of InOut. Quad from 0 to 1 gives 0.5 -
// 0.5 * 0.25 = 0.375 at time 0.25 and 0.5 + 0.5 * 0.25 = 0.625 at time 0.75.
template <Easing::Function F>
float ComposeOutIn(float time, float begin, float change, float duration) {
  if (time >= duration) return begin + change;
  if (time <= 0.0f) return begin;
  if (duration * 0.5f > time) return ComposeOut<F>(2.0f * time, begin, change * 0.5f, duration);
  return ComposeIn<F>(2.0f * time - duration, begin + change * 0.5f, change * 0.5f, duration);
}

template <Easing::Function F>
float Compose(int composition, float time, float begin, float change) {
  // The case numbers must match the order of the four compositions within each shape's block in
  // EaseType. The remainder by 4 is never negative here, so default means 3, OutIn.
  switch (composition) {
    case 0: return ComposeIn<F>(time, begin, change, 1.0f);
    case 1: return ComposeOut<F>(time, begin, change, 1.0f);
    case 2: return ComposeInOut<F>(time, begin, change, 1.0f);
    default: return ComposeOutIn<F>(time, begin, change, 1.0f);
  }
}

// Called before the time tests, so a null shape throws even at times where the shape itself would
// not be needed.
Easing::Function CheckShape(Easing::Function shape) {
  if (!shape) throw std::invalid_argument("Easing: the shape function is null");
  return shape;
}

}  // namespace

float Easing::In(Function shape, float time, float begin, float change, float duration) {
  Function f = CheckShape(shape);
  if (time >= duration) return begin + change;
  if (time <= 0.0f) return begin;
  return begin + change * f(time, duration);
}

float Easing::Out(Function shape, float time, float begin, float change, float duration) {
  Function f = CheckShape(shape);
  if (time >= duration) return begin + change;
  if (time <= 0.0f) return begin;
  return (begin + change) - change * f(duration - time, duration);
}

float Easing::InOut(Function shape, float time, float begin, float change, float duration) {
  Function f = CheckShape(shape);
  if (time >= duration) return begin + change;
  if (time <= 0.0f) return begin;
  if (duration * 0.5f > time) return In(f, 2.0f * time, begin, change * 0.5f, duration);
  return Out(f, 2.0f * time - duration, begin + change * 0.5f, change * 0.5f, duration);
}

float Easing::OutIn(Function shape, float time, float begin, float change, float duration) {
  Function f = CheckShape(shape);
  if (time >= duration) return begin + change;
  if (time <= 0.0f) return begin;
  if (duration * 0.5f > time) return Out(f, 2.0f * time, begin, change * 0.5f, duration);
  return In(f, 2.0f * time - duration, begin + change * 0.5f, change * 0.5f, duration);
}

// For example, BackOut is 35: 35 - 2 = 33, 33 / 4 = 8 selects Back and 33 % 4 = 1 selects Out.
// Adding or reordering EaseType values means changing the range test and both switches with them.
float Easing::Equation(EaseType type, float from, float to, float time) {
  const float change = to - from;
  const int value = static_cast<int>(type);
  // Custom is 1, so it also lands here and eases linearly; only Ease looks at a curve. Filtering
  // first keeps the quotient in 0..9 and the remainder in 0..3.
  if (value < 2 || value > 41) return ComposeIn<&Easing::Linear>(time, from, change, 1.0f);
  const int composition = (value - 2) % 4;
  switch ((value - 2) / 4) {
    case 0: return Compose<&Easing::Quad>(composition, time, from, change);
    case 1: return Compose<&Easing::Cubic>(composition, time, from, change);
    case 2: return Compose<&Easing::Quart>(composition, time, from, change);
    case 3: return Compose<&Easing::Quint>(composition, time, from, change);
    case 4: return Compose<&Easing::Sine>(composition, time, from, change);
    case 5: return Compose<&Easing::Expo>(composition, time, from, change);
    case 6: return Compose<&Easing::Circ>(composition, time, from, change);
    case 7: return Compose<&Easing::Elastic>(composition, time, from, change);
    case 8: return Compose<&Easing::Back>(composition, time, from, change);
    // Only quotient 9 gets here, from values 38 to 41.
    default: return Compose<&Easing::Bounce>(composition, time, from, change);
  }
}

// ---- Get ----

Host::Vector2 Easing::Get(EaseType type, Host::Vector2 from, Host::Vector2 to, float t) {
  return {Equation(type, from.x, to.x, t), Equation(type, from.y, to.y, t)};
}

Host::Vector3 Easing::Get(EaseType type, Host::Vector3 from, Host::Vector3 to, float t) {
  return {Equation(type, from.x, to.x, t), Equation(type, from.y, to.y, t), Equation(type, from.z, to.z, t)};
}

Host::Vector4 Easing::Get(EaseType type, Host::Vector4 from, Host::Vector4 to, float t) {
  return {Equation(type, from.x, to.x, t), Equation(type, from.y, to.y, t), Equation(type, from.z, to.z, t),
          Equation(type, from.w, to.w, t)};
}

// Channels are not clamped here, and Back and Elastic leave the range between the ends: BackIn
// from 0 to 1 at time 0.5 gives about -0.088.
Host::Color Easing::Get(EaseType type, Host::Color from, Host::Color to, float t) {
  return {Equation(type, from.r, to.r, t), Equation(type, from.g, to.g, t), Equation(type, from.b, to.b, t),
          Equation(type, from.a, to.a, t)};
}

Host::Rect Easing::Get(EaseType type, Host::Rect from, Host::Rect to, float t) {
  return {Equation(type, from.x, to.x, t), Equation(type, from.y, to.y, t), Equation(type, from.width, to.width, t),
          Equation(type, from.height, to.height, t)};
}

Host::RectOffset& Easing::Get(EaseType type, Host::RectOffset& from, const Host::RectOffset& to, float t) {
  from.left = Truncate(Equation(type, static_cast<float>(from.left), static_cast<float>(to.left), t));
  from.right = Truncate(Equation(type, static_cast<float>(from.right), static_cast<float>(to.right), t));
  from.top = Truncate(Equation(type, static_cast<float>(from.top), static_cast<float>(to.top), t));
  from.bottom = Truncate(Equation(type, static_cast<float>(from.bottom), static_cast<float>(to.bottom), t));
  return from;
}

// Between (0, 0, 0, 1) and (0, 0, 1, 0), Linear at 0.5 gives (0, 0, 0.5, 0.5), whose length is
// about 0.707 rather than 1.
Host::Quaternion Easing::Get(EaseType type, Host::Quaternion from, Host::Quaternion to, float t) {
  return {Equation(type, from.x, to.x, t), Equation(type, from.y, to.y, t), Equation(type, from.z, to.z, t),
          Equation(type, from.w, to.w, t)};
}

Host::Quaternion Easing::Get(EaseType type, Host::Quaternion from, Host::Quaternion to, float t, RotationMode mode) {
  if (mode != RotationMode::Around360) return Get(type, from, to, t);
  // The host's Euler angles are already each in 0..360.
  Host::Vector3 angles = Get(type, from.EulerAngles(), to.EulerAngles(), t);
  // Each angle is eased on its own with no wrap-around, and an overshooting type can pass an angle
  // outside 0..360: BackIn from 0 to 90 degrees is near -7.9 at time 0.5.
  return Host::Quaternion::Euler(angles);
}

// ---- Ease ----

float Easing::Ease(EaseType type, float from, float to, float time, const Host::AnimationCurve* curve) {
  if (type != EaseType::Custom) return Equation(type, from, to, time);
  if (!curve) return to;
  return Host::Mathf::Lerp(from, to, curve->Evaluate(time));
}

// Goes through the float overload, so Custom without a curve returns `to` at once here too.
// Truncation means a rising value arrives only at the end: Linear from 0 to 10 at 0.99 is still 9.
// Floats hold whole numbers exactly only up to 2^24, so 16777217 is eased as 16777216.
int Easing::Ease(EaseType type, int from, int to, float time, const Host::AnimationCurve* curve) {
  return Truncate(Ease(type, static_cast<float>(from), static_cast<float>(to), time, curve));
}

Host::Vector2 Easing::Ease(EaseType type, Host::Vector2 from, Host::Vector2 to, float time,
                           const Host::AnimationCurve* curve) {
  if (type != EaseType::Custom) return Get(type, from, to, time);
  if (!curve) return Get(EaseType::Linear, from, to, time);
  return Host::Vector2::Lerp(from, to, curve->Evaluate(time));
}

Host::Vector3 Easing::Ease(EaseType type, Host::Vector3 from, Host::Vector3 to, float time,
                           const Host::AnimationCurve* curve) {
  if (type != EaseType::Custom) return Get(type, from, to, time);
  if (!curve) return Get(EaseType::Linear, from, to, time);
  return Host::Vector3::Lerp(from, to, curve->Evaluate(time));
}

Host::Vector4 Easing::Ease(EaseType type, Host::Vector4 from, Host::Vector4 to, float time,
                           const Host::AnimationCurve* curve) {
  if (type != EaseType::Custom) return Get(type, from, to, time);
  if (!curve) return Get(EaseType::Linear, from, to, time);
  return Host::Vector4::Lerp(from, to, curve->Evaluate(time));
}

Host::Color Easing::Ease(EaseType type, Host::Color from, Host::Color to, float time,
                         const Host::AnimationCurve* curve) {
  if (type != EaseType::Custom) return Get(type, from, to, time);
  if (!curve) return Get(EaseType::Linear, from, to, time);
  return Host::Color::Lerp(from, to, curve->Evaluate(time));
}

Host::Rect Easing::Ease(EaseType type, Host::Rect from, Host::Rect to, float time, const Host::AnimationCurve* curve) {
  if (type != EaseType::Custom) return Get(type, from, to, time);
  if (!curve) return Get(EaseType::Linear, from, to, time);
  // One sample drives both position and size, so the two stay in step.
  float v = curve->Evaluate(time);
  Host::Vector2 position = Host::Vector2::Lerp({from.x, from.y}, {to.x, to.y}, v);
  Host::Vector2 size = Host::Vector2::Lerp({from.width, from.height}, {to.width, to.height}, v);
  return {position.x, position.y, size.x, size.y};
}

Host::RectOffset& Easing::Ease(EaseType type, Host::RectOffset& from, const Host::RectOffset& to, float time,
                               const Host::AnimationCurve* curve) {
  if (type != EaseType::Custom) return Get(type, from, to, time);
  if (!curve) return Get(EaseType::Linear, from, to, time);
  float v = curve->Evaluate(time);
  // Takes both sides as ints by value and drops the fraction: from 0 to 10 at 0.37 gives 3, and
  // from 0 to -10 gives -3.
  auto side = [v](int a, int b) {
    return Truncate(Host::Mathf::Lerp(static_cast<float>(a), static_cast<float>(b), v));
  };
  from.left = side(from.left, to.left);
  from.right = side(from.right, to.right);
  from.top = side(from.top, to.top);
  from.bottom = side(from.bottom, to.bottom);
  return from;
}

Host::Quaternion Easing::Ease(EaseType type, Host::Quaternion from, Host::Quaternion to, float time,
                              const Host::AnimationCurve* curve, RotationMode mode) {
  if (type != EaseType::Custom) return Get(type, from, to, time, mode);
  if (!curve) return Get(EaseType::Linear, from, to, time, mode);
  // The rotation mode has no effect on this path; it counts only for the other types and for
  // Custom without a curve.
  return Host::Quaternion::Lerp(from, to, curve->Evaluate(time));
}

int Easing::Truncate(float value) {
  // A plain cast of a float outside the int range is undefined behaviour.
  constexpr float kLimit = 2147483648.0f;  // 2^31
  // NaN is the one value unequal to itself. It has to be caught here because both range tests
  // below are false for it, and it would reach the cast. A NaN time gets past the compositions'
  // time tests, so it can arrive this way.
  if (!(value == value)) return 0;
  // The largest int, 2^31 - 1, has no exact float, so the test is against 2^31 and includes it.
  if (value >= kLimit) return std::numeric_limits<int>::max();
  // The test is strict because -2^31 is itself a valid int and converts exactly.
  if (value < -kLimit) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace VantorEngine::Interpolations
