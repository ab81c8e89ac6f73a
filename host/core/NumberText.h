#pragma once
// Floating-point numbers to text and back, the same on every platform. The calls have the shape and
// the results of std::to_chars and std::from_chars, which write the shortest text that reads back
// as the same value. Where the standard library has the floating-point forms they are used; the
// libc++ of Debian's emscripten has only the integer ones (its float call would pick a deleted
// overload), so there the host's own Portable forms serve, and a native test holds them to the
// library's results over many values, so files written on either side are byte-identical.
// Integer arguments go to the standard calls everywhere.

#include <charconv>
#include <system_error>
#include <type_traits>

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define VANTOR_STD_FLOAT_CHARCONV 1
#endif

namespace Host::NumberText {

// The own forms; the standard library's results are what they must give.
std::to_chars_result PortableToChars(char* first, char* last, float v);
std::to_chars_result PortableToChars(char* first, char* last, double v);
// As printf's "%.*g" (std::chars_format::general with a precision).
std::to_chars_result PortableToCharsGeneral(char* first, char* last, float v, int precision);
std::to_chars_result PortableToCharsGeneral(char* first, char* last, double v, int precision);
// As std::from_chars with std::chars_format::general: an optional '-', then digits with an optional
// point and exponent, or "inf", "infinity", "nan", "nan(...)" in any case; no space, '+' or hex.
std::from_chars_result PortableFromChars(const char* first, const char* last, float& v);
std::from_chars_result PortableFromChars(const char* first, const char* last, double& v);

// std::to_chars(first, last, v): the shortest text that reads back as v.
template <class T>
std::to_chars_result ToChars(char* first, char* last, T v) {
#ifndef VANTOR_STD_FLOAT_CHARCONV
  if constexpr (std::is_floating_point_v<T>) return PortableToChars(first, last, v);
  else
#endif
    return std::to_chars(first, last, v);
}

// std::to_chars(first, last, v, std::chars_format::general, precision).
template <class T>
std::to_chars_result ToCharsGeneral(char* first, char* last, T v, int precision) {
  static_assert(std::is_floating_point_v<T>);
#ifdef VANTOR_STD_FLOAT_CHARCONV
  return std::to_chars(first, last, v, std::chars_format::general, precision);
#else
  return PortableToCharsGeneral(first, last, v, precision);
#endif
}

// std::from_chars(first, last, v).
template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& v) {
#ifndef VANTOR_STD_FLOAT_CHARCONV
  if constexpr (std::is_floating_point_v<T>) return PortableFromChars(first, last, v);
  else
#endif
    return std::from_chars(first, last, v);
}

}  // namespace Host::NumberText
