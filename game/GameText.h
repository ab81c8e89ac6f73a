#pragma once
// The game's own texts in the language in use, from the localization manager (TeskLocalization,
// whose packaged template content/TeskLocalizationTemplate.xml holds them), and the languages the
// game ships, in the order the title panel's flags show them. Labels whose text is a key alone
// follow the language by a LocalizedString; the ones with a number in them ("Best 12") are worded
// here, so every place that shows one words it alike.
//
//   Skarvik::GameText("play");      // "Play", "Jouer", ...
//   Skarvik::GameText("best", 12);  // "Best 12", "Record 12", ...

#include <array>
#include <string>
#include <string_view>

#include "localization/Language.h"

namespace Skarvik {

using VantorEngine::Localization::Language;

inline constexpr std::array<Language, 9> ShippedLanguages{
    Language::English, Language::French,  Language::German, Language::Spanish, Language::Chinese,
    Language::Japanese, Language::Russian, Language::Hindi,  Language::Thai};

// The text of `key`; empty (and logged by the manager) when the localization has none.
std::string GameText(std::string_view key);
// The text of `key` with `number` in its placeholder {0}.
std::string GameText(std::string_view key, int number);

// The language tag the fonts shape a language's text in ("ja", "zh-Hans", "th", ...).
std::string TextLanguageTag(Language language);
// Tells the default font the language in use (so Han characters take their Japanese or Chinese
// forms) and prepares the glyphs of every text of the current world, so the first frame after a
// switch draws without rasterising. The number of glyphs rasterised.
int UseLanguageInTexts();

}  // namespace Skarvik
