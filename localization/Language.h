#pragma once
// The languages the localization manager knows, written and read as text by their member names, and
// how a device's language tag ("fr-FR", "zh-Hans-CN", "pt_BR") names one of them.

#include <optional>
#include <string>
#include <string_view>

namespace VantorEngine::Localization {

enum class Language : int {
  English = 0,
  French = 1,
  Spanish = 2,
  Italian = 3,
  German = 4,
  Korean = 5,
  Chinese = 6,
  Japanese = 7,
  Russian = 8,
  Portuguese = 9,
  Polish = 10,
  Bengali = 11,
  Bosnian = 12,
  Catalan = 13,
  Czech = 14,
  Welsh = 15,
  Danish = 16,
  Finnish = 17,
  Hindi = 18,
  Croatian = 19,
  Hungarian = 20,
  Indonesian = 21,
  Dutch = 22,
  Slovak = 23,
  Albanian = 24,
  Serbian = 25,
  Swedish = 26,
  Swahili = 27,
  Tamil = 28,
  Thai = 29,
  Turkish = 30,
  Vietnamese = 31,
};

inline constexpr int LanguageCount = 32;

// The member's name ("English"); a value outside the enumeration is written as its number.
std::string ToString(Language language);
// The member named exactly `name`, or nothing.
std::optional<Language> TryParseLanguage(std::string_view name);
// The member named exactly `name`; throws std::invalid_argument naming the text otherwise.
Language ParseLanguage(std::string_view name);

// The language of a language tag, by its primary subtag (ISO 639-1, any case, "-" or "_" between
// subtags, an encoding or modifier after "." or "@" ignored): "de_AT.UTF-8" is German, "zh-TW" is
// Chinese. Nothing for a tag naming none of the 32.
std::optional<Language> LanguageOfTag(std::string_view tag);

}  // namespace VantorEngine::Localization
