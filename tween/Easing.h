#pragma once
// Easing equations: pure functions that turn a normalised time (0 at the start of a tween, 1 at its
// end) into an interpolated value, for every value kind a tween can animate. All arithmetic is in
// 32-bit floats.
//
// Ten "in" shapes (slow start) are each composed four ways: In, Out (the mirror image), InOut and
// OutIn (one half of each). The shapes carry no end-point special cases; the compositions map every
// time at or past the end to exactly begin + change and every time at or before 0 to begin.

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "host/core/AnimationCurve.h"
#include "host/core/Math.h"
#include "tween/DoubleColor.h"

namespace VantorEngine::Interpolations {

// Linear, Custom (samples the caller's curve), then shape k (Quad = 0 ... Bounce = 9) composed c
// (In = 0, Out = 1, InOut = 2, OutIn = 3) at 2 + 4k + c. Values outside 0..41 ease linearly.
enum class EaseType : std::int32_t {
  Linear = 0,
  Custom = 1,
  QuadIn = 2,
  QuadOut = 3,
  QuadInOut = 4,
  QuadOutIn = 5,
  CubicIn = 6,
  CubicOut = 7,
  CubicInOut = 8,
  CubicOutIn = 9,
  QuartIn = 10,
  QuartOut = 11,
  QuartInOut = 12,
  QuartOutIn = 13,
  QuintIn = 14,
  QuintOut = 15,
  QuintInOut = 16,
  QuintOutIn = 17,
  SineIn = 18,
  SineOut = 19,
  SineInOut = 20,
  SineOutIn = 21,
  ExpoIn = 22,
  ExpoOut = 23,
  ExpoInOut = 24,
  ExpoOutIn = 25,
  CircIn = 26,
  CircOut = 27,
  CircInOut = 28,
  CircOutIn = 29,
  ElasticIn = 30,
  ElasticOut = 31,
  ElasticInOut = 32,
  ElasticOutIn = 33,
  BackIn = 34,
  BackOut = 35,
  BackInOut = 36,
  BackOutIn = 37,
  BounceIn = 38,
  BounceOut = 39,
  BounceInOut = 40,
  BounceOutIn = 41,
};

// How quaternions are eased: Fast eases the four components; Around360 eases the Euler angles in
// degrees (each in 0..360) and rebuilds the rotation, so 350 to 10 degrees turns back through 180.
enum class RotationMode : std::int32_t { Fast = 0, Around360 = 1 };

class Easing {
 public:
  // A shape: (time, duration) to a value that is 0 at time 0 and 1 at time = duration.
  using Function = float (*)(float time, float duration);

  // ---- shapes ----
  static float Linear(float time, float duration) { return time / duration; }
  static float Quad(float time, float duration) {
    float x = time / duration;
    return x * x;
  }
  static float Cubic(float time, float duration) {
    float x = time / duration;
    return x * x * x;
  }
  static float Quart(float time, float duration) {
    float x = time / duration;
    return x * x * x * x;
  }
  static float Quint(float time, float duration) {
    float x = time / duration;
    return x * x * x * x * x;
  }
  static float Sine(float time, float duration) {
    float x = time / duration;
    return 1.0f - std::cos(x * 1.5707964f);
  }
  // No special case at 0: the curve starts at 2^-10.
  static float Expo(float time, float duration) {
    float x = time / duration;
    return std::exp2(10.0f * (x - 1.0f));
  }
  static float Circ(float time, float duration) {
    float x = time / duration;
    return 1.0f - std::sqrt(1.0f - x * x);
  }
  static float Elastic(float time, float duration) {
    float x = time / duration;
    float p = duration * 0.3f;
    float s = p * 0.25f;
    return -(std::exp2(10.0f * (x - 1.0f)) * std::sin(((x - 1.0f) * duration - s) * 6.2831855f / p));
  }
  static float Back(float time, float duration) {
    float x = time / duration;
    return x * x * (2.70158f * x - 1.70158f);
  }
  static float Bounce(float time, float duration) {
    float y = (duration - time) / duration;
    float b;
    if (y < 0.36363637f) {
      b = 7.5625f * y * y;
    } else if (y < 0.72727275f) {
      y -= 0.54545456f;
      b = 7.5625f * y * y + 0.75f;
    } else if (y < 0.90909094f) {
      y -= 0.8181818f;
      b = 7.5625f * y * y + 0.9375f;
    } else {
      y -= 0.95454544f;
      b = 7.5625f * y * y + 0.984375f;
    }
    return 1.0f - b;
  }

  // ---- compositions: begin + change x progress. A null shape throws std::invalid_argument. ----
  static float In(Function shape, float time, float begin, float change, float duration);
  static float Out(Function shape, float time, float begin, float change, float duration);
  static float InOut(Function shape, float time, float begin, float change, float duration);
  static float OutIn(Function shape, float time, float begin, float change, float duration);

  // The composed shape of `type` over a duration of 1, from `from` to `to`.
  static float Equation(EaseType type, float from, float to, float time);

  // ---- Get: every component eased with Equation; never samples a curve ----
  static float Get(EaseType type, float from, float to, float t) { return Equation(type, from, to, t); }
  static Host::Vector2 Get(EaseType type, Host::Vector2 from, Host::Vector2 to, float t);
  static Host::Vector3 Get(EaseType type, Host::Vector3 from, Host::Vector3 to, float t);
  static Host::Vector4 Get(EaseType type, Host::Vector4 from, Host::Vector4 to, float t);
  static Host::Color Get(EaseType type, Host::Color from, Host::Color to, float t);
  static Host::Rect Get(EaseType type, Host::Rect from, Host::Rect to, float t);
  // Writes each side (left, right, top, bottom), truncated toward zero, into `from` and returns it.
  static Host::RectOffset& Get(EaseType type, Host::RectOffset& from, const Host::RectOffset& to, float t);
  // Component-wise; the result is not normalised.
  static Host::Quaternion Get(EaseType type, Host::Quaternion from, Host::Quaternion to, float t);
  static Host::Quaternion Get(EaseType type, Host::Quaternion from, Host::Quaternion to, float t, RotationMode mode);

  // ---- Ease: Get, plus Custom. With a curve, Custom interpolates with the curve's value at `time`
  // clamped to 0..1; without one, a float returns `to` and every other kind eases linearly. ----
  static float Ease(EaseType type, float from, float to, float time, const Host::AnimationCurve* curve);
  // Eased as floats and truncated toward zero.
  static int Ease(EaseType type, int from, int to, float time, const Host::AnimationCurve* curve);
  static Host::Vector2 Ease(EaseType type, Host::Vector2 from, Host::Vector2 to, float time,
                            const Host::AnimationCurve* curve);
  static Host::Vector3 Ease(EaseType type, Host::Vector3 from, Host::Vector3 to, float time,
                            const Host::AnimationCurve* curve);
  static Host::Vector4 Ease(EaseType type, Host::Vector4 from, Host::Vector4 to, float time,
                            const Host::AnimationCurve* curve);
  static Host::Color Ease(EaseType type, Host::Color from, Host::Color to, float time,
                          const Host::AnimationCurve* curve);
  static Host::Rect Ease(EaseType type, Host::Rect from, Host::Rect to, float time, const Host::AnimationCurve* curve);
  // Writes into `from` and returns it, as Get does.
  static Host::RectOffset& Ease(EaseType type, Host::RectOffset& from, const Host::RectOffset& to, float time,
                                const Host::AnimationCurve* curve);
  static Host::Quaternion Ease(EaseType type, Host::Quaternion from, Host::Quaternion to, float time,
                               const Host::AnimationCurve* curve, RotationMode mode);

  // Any value kind a tween accepts; other types yield T's default value. Unlike the rectangle
  // offsets overloads above, this form leaves its arguments untouched and returns the eased value,
  // so a tween's stored start value is never overwritten: written into, the start would creep
  // toward the end every frame, and a reversed repeat could not end on the first play's start.
  template <class T>
  static T Ease(EaseType type, const T& from, const T& to, float time, const Host::AnimationCurve* curve,
                RotationMode mode);

  // A float converted to int by truncation toward zero, saturated at the int range (NaN gives 0).
  static int Truncate(float value);
};

template <class T>
T Easing::Ease(EaseType type, const T& from, const T& to, float time, const Host::AnimationCurve* curve,
               RotationMode mode) {
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, Host::Vector2> ||
                std::is_same_v<T, Host::Vector3> || std::is_same_v<T, Host::Vector4> ||
                std::is_same_v<T, Host::Color> || std::is_same_v<T, Host::Rect>) {
    return Ease(type, from, to, time, curve);
  } else if constexpr (std::is_same_v<T, Host::Quaternion>) {
    return Ease(type, Host::Quaternion(from), Host::Quaternion(to), time, curve, mode);
  } else if constexpr (std::is_same_v<T, DoubleColor>) {
    Host::Color first = Ease(type, from.first, to.first, time, curve);
    Host::Color second = Ease(type, from.second, to.second, time, curve);
    return DoubleColor(first, second);
  } else if constexpr (std::is_same_v<T, Host::RectOffset>) {
    Host::RectOffset value = from;
    Ease(type, value, to, time, curve);
    return value;
  } else {
    (void)type, (void)from, (void)to, (void)time, (void)curve, (void)mode;
    return T{};
  }
}

}  // namespace VantorEngine::Interpolations
