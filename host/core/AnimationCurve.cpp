/*
 * Keeps keyframes sorted by time and blends between the two that surround the requested moment.
 * The factories and SetKeys sort whole lists, while AddKey inserts at the right place; Evaluate
 * relies on that order for its binary search.
 */
#include "host/core/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace Host {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  // The stable sort keeps keys with equal times in their given order. Unlike AddKey, this accepts
  // such duplicates; between other keys they make the curve jump.
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  mKeys = std::move(keys);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // One key is enough here, and the slope below would divide by zero.
  if (t0 == t1) return AnimationCurve({Keyframe(t0, v0)});
  float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve({Keyframe(t0, v0, 0, slope), Keyframe(t1, v1, slope, 0)});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({Keyframe(t0, v0)});
  return AnimationCurve({Keyframe(t0, v0, 0, 0), Keyframe(t1, v1, 0, 0)});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
  return AnimationCurve({Keyframe(t0, v, 0, 0), Keyframe(t1, v, 0, 0)});
}

int AnimationCurve::AddKey(Keyframe key) {
  auto it =
      std::lower_bound(mKeys.begin(), mKeys.end(), key.time, [](const Keyframe& k, float t) { return k.time < t; });
  if (it != mKeys.end() && it->time == key.time) return -1;
  it = mKeys.insert(it, key);
  return static_cast<int>(it - mKeys.begin());
}

void AnimationCurve::RemoveKey(int index) {
  if (index >= 0 && index < Length()) mKeys.erase(mKeys.begin() + index);
}

float AnimationCurve::Evaluate(float time) const {
  if (mKeys.empty()) return 0.0f;
  if (time <= mKeys.front().time) return mKeys.front().value;
  if (time >= mKeys.back().time) return mKeys.back().value;
  // The end checks above guarantee that a later key exists and that it has a left neighbour.
  auto hi = std::upper_bound(mKeys.begin(), mKeys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& k1 = *hi;
  const Keyframe& k0 = *(hi - 1);
  float dt = k1.time - k0.time;
  if (dt <= 0.0f) return k1.value;
  // Must come before the polynomial, where infinity times a zero weight would give NaN.
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;
  float t = (time - k0.time) / dt;
  float t2 = t * t, t3 = t2 * t;
  float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
  // Tangents are per unit of time, so dt scales them to the segment. Flat keys (0, 0) and (2, 10)
  // at time 0.5 give t = 0.25, h01 = 0.15625 and the value 1.5625.
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

}  // namespace Host
