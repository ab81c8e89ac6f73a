#pragma once
// A tiny generator (xorshift32) for what must not draw from the game's own generator: the looks of
// a cut and the bot's decisions. Seeded, so runs repeat.

#include <cstdint>

namespace Skarvik {

class SmallRandom {
 public:
  explicit SmallRandom(std::uint32_t seed = 1) { Seed(seed); }
  void Seed(std::uint32_t seed) { mState = seed ? seed : 0x9E3779B9u; }
  // 0 (included) to 1 (excluded).
  float Next() {
    std::uint32_t x = mState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    mState = x;
    return static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
  }

 private:
  std::uint32_t mState = 0;
};

}  // namespace Skarvik
