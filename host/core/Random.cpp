/*
 * One generator, created on first use, serves all draws, so every call moves the sequence on for
 * all callers; a replay needs the same seed and the same order of calls. Integer ranges go through
 * Draw, float ranges through Value, and the sphere and circle retry until a point fits.
 */
#include "host/core/Random.h"

#include <random>

namespace Host {
namespace {
struct RandomState {
  std::mt19937 engine{5489u};
  std::uint32_t seed = 5489u;
};
RandomState& State() {
  static RandomState s;
  return s;
}
}  // namespace

void Random::InitState(std::uint32_t seed) {
  State().seed = seed;
  State().engine.seed(seed);
}
std::uint32_t Random::Seed() { return State().seed; }
std::uint32_t Random::Next() { return static_cast<std::uint32_t>(State().engine()); }

float Random::Value() {
  // 2^24 + 1 evenly spaced values from 0 to 1, both ends reachable.
  constexpr std::uint32_t steps = (1u << 24);
  std::uint32_t r = Next() % (steps + 1);
  return static_cast<float>(r) / static_cast<float>(steps);
}

float Random::Range(float min, float max) {
  float t = Value();
  // At t = 1 the bound is returned directly, since rounding in the formula could miss it.
  return t >= 1.0f ? max : min + (max - min) * t;
}

namespace {
int Draw(std::int64_t min, std::uint64_t span) {
  // Only RangeInclusive over the full int range gives a span of 2^32; one raw draw then covers it
  // exactly.
  if (span >= (std::uint64_t{1} << 32)) return static_cast<int>(min + static_cast<std::int64_t>(Random::Next()));
  // Rejection keeps the draw unbiased.
  std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
  std::uint64_t r;
  // For span 10 the limit is 4294967290; the six values from there up are redrawn, as they would
  // favour remainders 0 to 5.
  do {
    r = Random::Next();
  } while (r >= limit);
  return static_cast<int>(min + static_cast<std::int64_t>(r % span));
}
}  // namespace

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Widened before subtracting, because max - min can overflow an int.
  return Draw(min, static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min));
}

int Random::RangeInclusive(int min, int max) {
  if (max < min) return min;
  return Draw(min, static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1);
}

Vector3 Random::InsideUnitSphere() {
  for (;;) {
    // Braces fix the evaluation order as x, y, z, which parentheses would not, so the same seed
    // gives the same point with any compiler. Points in the cube's corners are thrown away, so the
    // number of draws used varies.
    Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

Vector2 Random::InsideUnitCircle() {
  for (;;) {
    Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.SqrMagnitude() <= 1.0f) return p;
  }
}

}  // namespace Host
