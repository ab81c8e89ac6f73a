/*
 * Puts integer scores in the Integer list of VP. Writers change memory first and save second, so a
 * save that throws leaves the new score in memory.
 */
#include "persistence/ScoreManager.h"

#include <cstdint>

#include "persistence/VP.h"

namespace VantorEngine {

using Serialization::VP;

int ScoreManager::Get(std::string_view key, int defaultValue) { return VP::GetInt(key, defaultValue); }

bool ScoreManager::SetIFBestScore(std::string_view key, int value) {
  if (value < VP::GetInt(key)) return false;
  VP::SetInt(key, value);
  VP::Save();
  return true;
}

void ScoreManager::Set(std::string_view key, int value) {
  VP::SetInt(key, value);
  VP::Save();
}

void ScoreManager::IncreaseValueOf(std::string_view key, int value) {
  // Unsigned addition avoids undefined signed overflow: 2147483647 plus 1 becomes -2147483648.
  const auto sum = static_cast<std::uint32_t>(VP::GetInt(key)) + static_cast<std::uint32_t>(value);
  VP::SetInt(key, static_cast<int>(sum));
  VP::Save();
}

}  // namespace VantorEngine
