#pragma once
// The two small enumerations the game's model, controller, items and view share.

#include <cstdint>

namespace Skarvik {

enum class GameEvent : std::int32_t { Start = 0, End = 1, Pause = 2 };

enum class ItemType : std::int32_t {
  Wood = 0,     // an ordinary log
  BigWood = 1,  // the big log, which slows time when cut
  Bomb = 2,
};

}  // namespace Skarvik
