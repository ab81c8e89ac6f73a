#pragma once
// A pair of colours, the value kind of two-colour targets such as the start and end colours of a
// line. Eased and tweened like any other value kind.

#include <stdexcept>
#include <string>

#include "host/core/Math.h"

namespace VantorEngine::Interpolations {

struct DoubleColor {
  Host::Color first;
  Host::Color second;

  constexpr DoubleColor() = default;
  constexpr DoubleColor(Host::Color first_, Host::Color second_) : first(first_), second(second_) {}

  Host::Color& First() { return first; }
  const Host::Color& First() const { return first; }
  Host::Color& Second() { return second; }
  const Host::Color& Second() const { return second; }

  // 0 is the first colour, 1 the second; any other index throws std::out_of_range.
  Host::Color& operator[](int index) { return index == 0 ? first : (CheckIndex(index), second); }
  const Host::Color& operator[](int index) const { return index == 0 ? first : (CheckIndex(index), second); }

  // Both colours the named opaque colour.
  static constexpr DoubleColor white() { return {Host::Color::White(), Host::Color::White()}; }
  static constexpr DoubleColor red() { return {Host::Color::Red(), Host::Color::Red()}; }
  static constexpr DoubleColor blue() { return {Host::Color::Blue(), Host::Color::Blue()}; }
  static constexpr DoubleColor green() { return {Host::Color::Green(), Host::Color::Green()}; }
  static constexpr DoubleColor black() { return {Host::Color::Black(), Host::Color::Black()}; }

  constexpr DoubleColor operator+(const DoubleColor& o) const { return {first + o.first, second + o.second}; }
  constexpr DoubleColor operator-(const DoubleColor& o) const { return {first - o.first, second - o.second}; }
  constexpr DoubleColor operator*(float s) const { return {first * s, second * s}; }
  constexpr DoubleColor operator/(float s) const { return {first / s, second / s}; }
  constexpr bool operator==(const DoubleColor&) const = default;

 private:
  static void CheckIndex(int index) {
    if (index != 1)
      throw std::out_of_range("DoubleColor index " + std::to_string(index) + " is out of range: use 0 or 1");
  }
};

}  // namespace VantorEngine::Interpolations
