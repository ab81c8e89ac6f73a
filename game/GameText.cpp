#include "game/GameText.h"

#include "localization/TeskLocalization.h"

namespace Skarvik {

using VantorEngine::Localization::TeskLocalization;

std::string GameText(std::string_view key) { return TeskLocalization::GetValueOf(key).value_or(std::string()); }

std::string GameText(std::string_view key, int number) {
  return TeskLocalization::GetFormatedValueOf(key, number).value_or(std::string());
}

}  // namespace Skarvik
