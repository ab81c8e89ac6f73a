#pragma once
// The host's one seedable random generator. The same seed gives the same sequence of draws on every
// platform: the generator is a fixed algorithm (mt19937) and the mapping to ranges is our own.

#include <cstdint>

#include "host/core/Math.h"

namespace Host {

class Random {
 public:
  static void InitState(std::uint32_t seed);
  static std::uint32_t Seed();
  // Uniform float in [0, 1], both ends included.
  static float Value();
  // Uniform float between the bounds, both included (the bounds may come in either order).
  static float Range(float min, float max);
  // Uniform integer in [min, max): the upper bound is excluded; min when max <= min.
  static int Range(int min, int max);
  // Uniform integer in [min, max], both included; min when max < min.
  static int RangeInclusive(int min, int max);
  // A point inside (or on) the sphere of radius 1.
  static Vector3 InsideUnitSphere();
  static Vector2 InsideUnitCircle();
  // Raw 32-bit draw.
  static std::uint32_t Next();
};

}  // namespace Host
