#pragma once
// A keyframed curve: keys with in and out tangents, evaluated by cubic Hermite interpolation
// between neighbouring keys and held at the end values outside the keyed range.

#include <cstddef>
#include <vector>

namespace Host {

struct Keyframe {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
  constexpr Keyframe() = default;
  constexpr Keyframe(float t, float v) : time(t), value(v) {}
  constexpr Keyframe(float t, float v, float in, float out) : time(t), value(v), inTangent(in), outTangent(out) {}
  constexpr bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float v);

  // Value at `time`; 0 for a curve without keys. An infinite tangent holds the left key's value
  // up to the next key (a step).
  float Evaluate(float time) const;
  // Inserts a key in time order and returns its index; -1 when a key already sits at that time.
  int AddKey(Keyframe key);
  int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
  void RemoveKey(int index);
  int Length() const { return static_cast<int>(mKeys.size()); }
  const std::vector<Keyframe>& Keys() const { return mKeys; }
  void SetKeys(std::vector<Keyframe> keys);
  const Keyframe& operator[](int i) const { return mKeys[static_cast<size_t>(i)]; }
  bool operator==(const AnimationCurve&) const = default;

 private:
  std::vector<Keyframe> mKeys;
};

}  // namespace Host
