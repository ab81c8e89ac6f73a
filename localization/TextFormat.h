#pragma once
// Numbered placeholders in a text, the way translated texts carry them: "{0}" is the first value,
// "{1,6}" the second right-aligned in 6 characters ("{1,-6}" left-aligned), "{{" and "}}" are
// braces. A text that does not format (a stray brace, a placeholder without its value, a format
// after ":", which translated texts do not use) throws std::invalid_argument saying where.

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace VantorEngine::Localization {

std::string FormatText(std::string_view format, const std::vector<std::string>& values);

// A value as a placeholder shows it: texts as they are, "True"/"False", whole numbers in decimal,
// other numbers in the fewest digits that read back as the same number ("0.1", "2.5", "1E+20").
std::string FormatArgument(double value);
std::string FormatArgument(float value);
inline std::string FormatArgument(bool value) { return value ? "True" : "False"; }
inline std::string FormatArgument(std::string_view value) { return std::string(value); }
inline std::string FormatArgument(const std::string& value) { return value; }
inline std::string FormatArgument(const char* value) { return value ? value : ""; }
template <std::integral T>
requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char>) std::string FormatArgument(T value) {
  return std::to_string(value);
}
inline std::string FormatArgument(char value) { return std::string(1, value); }

}  // namespace VantorEngine::Localization
