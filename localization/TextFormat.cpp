/*
 * Fills numbered placeholders in a text with values already turned into strings, and turns
 * floating-point numbers into such strings. FormatText reads the format once from left to right,
 * and each helper advances the shared index past what it has read. Malformed input ends in Fault,
 * whose exception GetFormatedValueOf catches.
 */
#include "localization/TextFormat.h"

#include <cmath>
#include <stdexcept>

#include "host/core/NumberText.h"

namespace VantorEngine::Localization {

namespace {

[[noreturn]] void Fault(std::string_view format, std::size_t at, const std::string& what) {
  throw std::invalid_argument(what + " at offset " + std::to_string(at) + " of \"" + std::string(format) + "\"");
}

// Counts each byte that is not a UTF-8 continuation byte (binary 10xxxxxx), so "é", two bytes
// long, counts as one.
std::size_t CodePoints(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads decimal digits at `i`; at least one, at most a value that fits comfortably.
int Number(std::string_view format, std::size_t& i, const char* what) {
  const std::size_t start = i;
  long value = 0;
  while (i < format.size() && IsDigit(format[i])) {
    value = value * 10 + (format[i] - '0');
    // Testing after each digit keeps `value` at 10000009 or less, so neither the long nor the
    // final cast to int can overflow.
    if (value > 1000000) Fault(format, start, std::string(what) + " is too large");
    ++i;
  }
  // This is where "{}" and "{x}" fail.
  if (i == start) Fault(format, start, std::string("a placeholder needs ") + what);
  return static_cast<int>(value);
}

void SkipBlanks(std::string_view format, std::size_t& i) {
  while (i < format.size() && format[i] == ' ') ++i;
}

template <class F>
std::string Shortest(F value) {
  // Settled first, so that only finite numbers reach the conversion and the exponent pass.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  std::to_chars_result r = Host::NumberText::ToChars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, r.ptr);
  // "1e+20" is written "1E+20", as C#-style texts show numbers.
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

}  // namespace

// A width pads with spaces: "{0,5}" with "42" gives three spaces and "42", while "{0,-5}" puts the
// spaces after it. A value longer than the width is not cut.
std::string FormatText(std::string_view format, const std::vector<std::string>& values) {
  std::string out;
  out.reserve(format.size());
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    // Outside a placeholder a closing brace is valid only when doubled; "}}" writes one.
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out += '}';
        i += 2;
        continue;
      }
      Fault(format, i, "a \"}\" without its \"{\"");
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    // Kept so that a later error points at the opening brace and not at where reading stopped.
    const std::size_t open = i++;
    SkipBlanks(format, i);
    const int index = Number(format, i, "a number");
    SkipBlanks(format, i);
    int width = 0;
    bool left = false;
    if (i < format.size() && format[i] == ',') {
      ++i;
      SkipBlanks(format, i);
      // No blanks are skipped after the minus sign, so "{0,- 5}" fails in Number.
      if (i < format.size() && format[i] == '-') {
        left = true;
        ++i;
      }
      width = Number(format, i, "a width");
      SkipBlanks(format, i);
    }
    if (i < format.size() && format[i] == ':') Fault(format, i, "a format after \":\" is not supported");
    if (i >= format.size() || format[i] != '}') Fault(format, open, "a \"{\" without its \"}\"");
    ++i;
    // Checked before the value is read. Values that no placeholder names are simply ignored.
    if (index >= static_cast<int>(values.size()))
      Fault(format, open,
            "the placeholder {" + std::to_string(index) + "} has no value (" + std::to_string(values.size()) + " given)");
    const std::string& value = values[static_cast<std::size_t>(index)];
    const std::size_t length = CodePoints(value);
    // The comparison guards the unsigned subtraction: width 2 with length 5 gives 0 and does not
    // wrap to a huge count.
    const std::size_t pad = static_cast<std::size_t>(width) > length ? static_cast<std::size_t>(width) - length : 0;
    if (!left) out.append(pad, ' ');
    out += value;
    if (left) out.append(pad, ' ');
  }
  return out;
}

// Each overload keeps its own type, so a float is converted as a float and not widened to double
// first.
std::string FormatArgument(double value) { return Shortest(value); }
std::string FormatArgument(float value) { return Shortest(value); }

}  // namespace VantorEngine::Localization
