/*
 * Converts between the text stored in animation XML and the float, int and enum values behind it,
 * in both directions. The number parsers trim white space, must then consume the whole text, and
 * answer nullopt rather than a partial value, so a caller can tell bad text from a real 0. Enum
 * names go through fixed tables that the formatter indexes by value and the parser searches by
 * name, so one order serves both directions. No state is kept between calls.
 */
#include "animation/detail/XmlText.h"
#include "host/core/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace VantorEngine::AnimationXml {

namespace {

using Interpolations::EaseType;
using Interpolations::LoopType;
using Interpolations::RotationMode;

// An entry's position is its enumerator's value: NameOf turns 2 into "QuadIn" and Find turns
// "QuadIn" back into 2. A name inserted in the middle would shift the later ones in both
// directions.
constexpr std::array<const char*, 42> EaseNames = {
    "Linear",    "Custom",     "QuadIn",     "QuadOut",    "QuadInOut",    "QuadOutIn",    "CubicIn",
    "CubicOut",  "CubicInOut", "CubicOutIn", "QuartIn",    "QuartOut",     "QuartInOut",   "QuartOutIn",
    "QuintIn",   "QuintOut",   "QuintInOut", "QuintOutIn", "SineIn",       "SineOut",      "SineInOut",
    "SineOutIn", "ExpoIn",     "ExpoOut",    "ExpoInOut",  "ExpoOutIn",    "CircIn",       "CircOut",
    "CircInOut", "CircOutIn",  "ElasticIn",  "ElasticOut", "ElasticInOut", "ElasticOutIn", "BackIn",
    "BackOut",   "BackInOut",  "BackOutIn",  "BounceIn",   "BounceOut",    "BounceInOut",  "BounceOutIn",
};
constexpr std::array<const char*, 2> LoopNames = {"Restart", "Reverse"};
constexpr std::array<const char*, 2> RotationNames = {"Fast", "Around360"};

template <class E, std::size_t N>
std::string NameOf(const std::array<const char*, N>& names, E value) {
  // Signed and wide, so a value of -1 stays negative and fails the range test instead of wrapping
  // to a huge index.
  auto i = static_cast<std::int64_t>(value);
  if (i >= 0 && i < static_cast<std::int64_t>(N)) return names[static_cast<std::size_t>(i)];
  return std::to_string(i);  // not a member: its number, which no reader accepts as a name
}

template <class E, std::size_t N>
std::optional<E> Find(const std::array<const char*, N>& names, std::string_view name) {
  // The match is exact: "quadin" or " QuadIn" finds nothing.
  for (std::size_t i = 0; i < N; ++i)
    if (name == names[i]) return static_cast<E>(i);
  return std::nullopt;
}

std::string_view Trim(std::string_view s) {
  constexpr std::string_view space = " \t\r\n";
  auto b = s.find_first_not_of(space);
  // Without this exit, substr would throw for blank text, since npos lies past its end.
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(space);
  return s.substr(b, e - b + 1);
}

}  // namespace

std::string FormatNumber(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  std::array<char, 32> buf{};
  // Seven digits keep 0.1f as "0.1", but neighbouring floats can share one text, so reading it
  // back may not restore the exact bits.
  auto [end, ec] = Host::NumberText::ToCharsGeneral(buf.data(), buf.data() + buf.size(), value, 7);
  if (ec != std::errc()) return "0";
  std::string out(buf.data(), end);
  // Exponents as the editor tools of this format write them ("1E-05").
  for (char& c : out)
    if (c == 'e') c = 'E';
  return out;
}

std::optional<float> ParseNumber(std::string_view text) {
  std::string_view s = Trim(text);
  if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
  if (s == "Infinity" || s == "+Infinity") return std::numeric_limits<float>::infinity();
  if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  // One plus is dropped above because from_chars takes none; a second, as in "++5", is refused.
  if (s.empty() || s.front() == '+') return std::nullopt;
  // Only digits, signs, ".", "e"/"E": from_chars alone would also take "inf", "nan" and hex forms.
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return std::nullopt;
  float value = 0;
  auto [ptr, ec] = Host::NumberText::FromChars(s.data(), s.data() + s.size(), value);
  // The same error covers too large and too small, so a double sorts them out: "1e-50" fits and
  // narrows to 0, while "1e39" exceeds the float maximum and is refused.
  if (ec == std::errc::result_out_of_range) {
    double wide = 0;
    auto [p2, ec2] = Host::NumberText::FromChars(s.data(), s.data() + s.size(), wide);
    if (p2 != s.data() + s.size()) return std::nullopt;
    if (ec2 == std::errc() && std::fabs(wide) <= std::numeric_limits<float>::max()) return static_cast<float>(wide);
    // Too small even for a double: zero. Too large: refused.
    if (ec2 == std::errc::result_out_of_range) {
      // The double failed too, so the exponent's sign decides: "-1e-400" becomes -0, "1e400" is
      // refused.
      auto e = s.find_first_of("eE");
      if (e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-') return s.front() == '-' ? -0.0f : 0.0f;
    }
    return std::nullopt;
  }
  // Text such as "1.5-2" passes the character filter but stops at the minus, so the end must be
  // checked as well.
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<int> ParseInteger(std::string_view text) {
  std::string_view s = Trim(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return std::nullopt;
  int value = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Refuses overflow and leftovers alike: "12.0" stops at the point.
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

std::string ToString(LoopType type) { return NameOf(LoopNames, type); }
std::string ToString(EaseType type) { return NameOf(EaseNames, type); }
std::string ToString(RotationMode mode) { return NameOf(RotationNames, mode); }
std::optional<LoopType> ParseLoopType(std::string_view name) { return Find<LoopType>(LoopNames, name); }
std::optional<EaseType> ParseEaseType(std::string_view name) { return Find<EaseType>(EaseNames, name); }
std::optional<RotationMode> ParseRotationMode(std::string_view name) { return Find<RotationMode>(RotationNames, name); }

}  // namespace VantorEngine::AnimationXml
