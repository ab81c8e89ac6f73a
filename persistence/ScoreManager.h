#pragma once
// Integer scores kept in the preference store; every change is saved at once.

#include <string_view>

namespace VantorEngine {

class ScoreManager {
 public:
  // The stored value; an absent key is created with `defaultValue` (nothing is saved).
  static int Get(std::string_view key, int defaultValue);
  // Stores `value` and saves when it is at least the stored value (an absent key counts as 0, and
  // an equal score counts as a new best); false, with nothing changed, when it is lower.
  static bool SetIFBestScore(std::string_view key, int value);
  static void Set(std::string_view key, int value);
  // Adds `value` with 32-bit wrap-around and saves.
  static void IncreaseValueOf(std::string_view key, int value);
};

}  // namespace VantorEngine
