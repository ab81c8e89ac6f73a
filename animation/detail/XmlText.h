#pragma once
// The text forms of the animation XML: numbers (32-bit floats in general form, at most seven
// significant digits, "." as the decimal point, whatever the locale), integers and the member names
// of the enumerations the records store.

#include <optional>
#include <string>
#include <string_view>

#include "tween/Easing.h"
#include "tween/Interpolation.h"

namespace VantorEngine::AnimationXml {

std::string FormatNumber(float value);
// Surrounding white space and a leading "+" are allowed; "NaN", "Infinity" and "-Infinity" are
// read as written. A value beyond the float range is refused; one below it becomes 0.
std::optional<float> ParseNumber(std::string_view text);
std::optional<int> ParseInteger(std::string_view text);

std::string ToString(Interpolations::LoopType type);
std::string ToString(Interpolations::EaseType type);
std::string ToString(Interpolations::RotationMode mode);
std::optional<Interpolations::LoopType> ParseLoopType(std::string_view name);
std::optional<Interpolations::EaseType> ParseEaseType(std::string_view name);
std::optional<Interpolations::RotationMode> ParseRotationMode(std::string_view name);

}  // namespace VantorEngine::AnimationXml
