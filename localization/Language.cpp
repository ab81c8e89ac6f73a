/*
 * Maps Language values to names and codes through one table indexed by the enumeration's value.
 * Writing a name indexes it directly; parsing a name or a tag searches it and turns the row's
 * index back into a Language. Row order must therefore match the enumeration.
 */
#include "localization/Language.h"

#include <stdexcept>

namespace VantorEngine::Localization {

namespace {

// Both pointers must be set in every row: the searches compare against them, and a row left out
// would hold null.
struct Member {
  const char* name;
  const char* code;  // ISO 639-1
};

// By value: English = 0 ... Vietnamese = 31.
constexpr Member kMembers[LanguageCount] = {
    {"English", "en"},   {"French", "fr"},    {"Spanish", "es"},   {"Italian", "it"},   {"German", "de"},
    {"Korean", "ko"},    {"Chinese", "zh"},   {"Japanese", "ja"},  {"Russian", "ru"},   {"Portuguese", "pt"},
    {"Polish", "pl"},    {"Bengali", "bn"},   {"Bosnian", "bs"},   {"Catalan", "ca"},   {"Czech", "cs"},
    {"Welsh", "cy"},     {"Danish", "da"},    {"Finnish", "fi"},   {"Hindi", "hi"},     {"Croatian", "hr"},
    {"Hungarian", "hu"}, {"Indonesian", "id"}, {"Dutch", "nl"},    {"Slovak", "sk"},    {"Albanian", "sq"},
    {"Serbian", "sr"},   {"Swedish", "sv"},   {"Swahili", "sw"},   {"Tamil", "ta"},     {"Thai", "th"},
    {"Turkish", "tr"},   {"Vietnamese", "vi"},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// A value outside the table, such as 32, is written as "32", which TryParseLanguage does not read
// back.
std::string ToString(Language language) {
  const int value = static_cast<int>(language);
  if (value < 0 || value >= LanguageCount) return std::to_string(value);
  return kMembers[value].name;
}

std::optional<Language> TryParseLanguage(std::string_view name) {
  for (int i = 0; i < LanguageCount; ++i)
    if (name == kMembers[i].name) return static_cast<Language>(i);
  return std::nullopt;
}

Language ParseLanguage(std::string_view name) {
  if (std::optional<Language> l = TryParseLanguage(name)) return *l;
  throw std::invalid_argument("\"" + std::string(name) + "\" is no Language");
}

// "pt_BR" stops at the underscore with "pt", found at index 9, Portuguese. An empty tag leaves an
// empty code that matches no row.
std::optional<Language> LanguageOfTag(std::string_view tag) {
  std::string primary;
  for (char c : tag) {
    if (c == '-' || c == '_' || c == '.' || c == '@') break;
    primary += Lower(c);
  }
  // Indonesian's withdrawn code, still sent by some systems.
  if (primary == "in") primary = "id";
  for (int i = 0; i < LanguageCount; ++i)
    if (primary == kMembers[i].code) return static_cast<Language>(i);
  return std::nullopt;
}

}  // namespace VantorEngine::Localization
