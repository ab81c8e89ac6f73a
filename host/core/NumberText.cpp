#include "host/core/NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace Host::NumberText {

namespace {

template <class T>
T ReadBack(const char* text) {
  if constexpr (std::is_same_v<T, float>) return std::strtof(text, nullptr);
  else return std::strtod(text, nullptr);
}

std::to_chars_result Put(char* first, char* last, const std::string& text) {
  if (static_cast<std::size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc{}};
}

// "inf", "-inf", "nan", "-nan" as the library writes them; false for finite values.
template <class T>
bool Special(T v, std::string& out) {
  if (std::isfinite(v)) return false;
  out = std::signbit(v) ? "-" : "";
  out += std::isnan(v) ? "nan" : "inf";
  return true;
}

// v as `digits` significant decimal digits m (10^(digits-1) <= m < 10^digits) times 10^(exp-digits+1).
struct Decimal {
  std::uint64_t m = 0;
  int exp = 0;
};

template <class T>
Decimal Rounded(T v, int digits) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(v));
  Decimal d;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.m = d.m * 10 + static_cast<std::uint64_t>(*p - '0');
  d.exp = std::atoi(p + 1);
  return d;
}

std::uint64_t Pow10(int n) {
  std::uint64_t r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

template <class T>
bool RoundTrips(const Decimal& d, int digits, T v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%llue%d", static_cast<unsigned long long>(d.m), d.exp - digits + 1);
  return ReadBack<T>(buf) == v;
}

// The shortest digits that read back as v (v finite, not zero); among several of that length, the
// one nearest v. The correctly rounded candidate is the nearest; where v is a power of two the
// interval of values reading back as v is narrower below than above, and only the next candidate
// up may read back, so the neighbours are tried too.
template <class T>
Decimal Shortest(T v) {
  constexpr int maxDigits = std::numeric_limits<T>::max_digits10;
  for (int digits = 1; digits < maxDigits; ++digits) {
    Decimal d = Rounded(v, digits);
    if (RoundTrips(d, digits, v)) return d;
    const std::uint64_t low = Pow10(digits - 1), high = Pow10(digits);
    for (int step : {-1, 1}) {
      Decimal n = d;
      if (step > 0 && ++n.m == high) {
        n.m = low;
        ++n.exp;
      } else if (step < 0 && n.m-- == low) {
        n.m = high - 1;
        --n.exp;
      }
      if (RoundTrips(n, digits, v)) return n;
    }
  }
  return Rounded(v, maxDigits);
}

template <class T>
std::to_chars_result ShortestText(char* first, char* last, T v) {
  std::string out;
  if (Special(v, out)) return Put(first, last, out);
  std::string sign = std::signbit(v) ? "-" : "";
  if (v == 0) return Put(first, last, sign + "0");
  Decimal d = Shortest(std::fabs(v));
  std::string digits = std::to_string(d.m);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int n = static_cast<int>(digits.size());

  // Scientific: d[.ddd]e±XX.
  std::string sci = digits.substr(0, 1);
  if (n > 1) sci += "." + digits.substr(1);
  char exp[16];
  std::snprintf(exp, sizeof exp, "e%c%02d", d.exp < 0 ? '-' : '+', d.exp < 0 ? -d.exp : d.exp);
  sci += exp;

  // Fixed, chosen when not longer. Whole numbers are written in full, as printf's "%.0f" does.
  std::string fixed;
  if (d.exp >= n - 1) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(std::fabs(v)));
    fixed = buf;
  } else if (d.exp >= 0) {
    fixed = digits.substr(0, static_cast<std::size_t>(d.exp) + 1) + "." +
            digits.substr(static_cast<std::size_t>(d.exp) + 1);
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-d.exp - 1), '0') + digits;
  }
  return Put(first, last, sign + (fixed.size() <= sci.size() ? fixed : sci));
}

template <class T>
std::to_chars_result GeneralText(char* first, char* last, T v, int precision) {
  std::string out;
  if (Special(v, out)) return Put(first, last, out);
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
  return Put(first, last, buf);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether [p, last) starts with `word` in any case.
bool StartsWithWord(const char* p, const char* last, const char* word) {
  const std::size_t n = std::strlen(word);
  if (static_cast<std::size_t>(last - p) < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if ((p[i] | 0x20) != word[i]) return false;
  return true;
}

template <class T>
std::from_chars_result Parse(const char* first, const char* last, T& value) {
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;
  if (StartsWithWord(p, last, "inf")) {
    p += 3;
    if (StartsWithWord(p, last, "inity")) p += 5;
    value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    return {p, std::errc{}};
  }
  if (StartsWithWord(p, last, "nan")) {
    p += 3;
    // "nan(" letters, digits and '_' ")"; without the closing parenthesis only "nan" is read.
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (IsDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_')) ++q;
      if (q != last && *q == ')') p = q + 1;
    }
    value = negative ? -std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::quiet_NaN();
    return {p, std::errc{}};
  }
  const char* start = p;
  while (p != last && IsDigit(*p)) ++p;
  bool any = p != start;
  if (p != last && *p == '.') {
    const char* f = ++p;
    while (p != last && IsDigit(*p)) ++p;
    any = any || p != f;
  }
  if (!any) return {first, std::errc::invalid_argument};
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* e = p + 1;
    if (e != last && (*e == '+' || *e == '-')) ++e;
    if (e != last && IsDigit(*e)) {
      while (e != last && IsDigit(*e)) ++e;
      p = e;
    }
  }
  const std::string text(first, p);
  errno = 0;
  const T parsed = ReadBack<T>(text.c_str());
  // Too large, or too small to be anything but zero: out of range, and the value is left as it was.
  // A tiny value that still has a subnormal form is read as that.
  if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) return {p, std::errc::result_out_of_range};
  value = parsed;
  return {p, std::errc{}};
}

}  // namespace

std::to_chars_result PortableToChars(char* first, char* last, float v) { return ShortestText(first, last, v); }
std::to_chars_result PortableToChars(char* first, char* last, double v) { return ShortestText(first, last, v); }
std::to_chars_result PortableToCharsGeneral(char* first, char* last, float v, int precision) {
  return GeneralText(first, last, v, precision);
}
std::to_chars_result PortableToCharsGeneral(char* first, char* last, double v, int precision) {
  return GeneralText(first, last, v, precision);
}
std::from_chars_result PortableFromChars(const char* first, const char* last, float& v) {
  return Parse(first, last, v);
}
std::from_chars_result PortableFromChars(const char* first, const char* last, double& v) {
  return Parse(first, last, v);
}

}  // namespace Host::NumberText
