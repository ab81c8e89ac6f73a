#pragma once
// The value types of the preference store. The value of each member is also the index of that
// type's list in the stored model, so the numbers are part of the file format.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VantorEngine::Serialization {

enum class PrefType : std::int32_t {
  Integer = 0,
  Float = 1,
  Double = 2,
  Long = 3,
  String = 4,
  Bool = 5,
  Vector2 = 6,
  Vector3 = 7,
  Vector4 = 8,
  Quaternion = 9,
  Color = 10,
};

inline constexpr int PrefTypeCount = 11;

// Member names in value order.
inline constexpr std::array<std::string_view, PrefTypeCount> PrefTypeNames = {
    "Integer", "Float", "Double", "Long", "String", "Bool", "Vector2", "Vector3", "Vector4", "Quaternion", "Color",
};

constexpr bool IsDefined(PrefType type) {
  return static_cast<std::int32_t>(type) >= 0 && static_cast<std::int32_t>(type) < PrefTypeCount;
}

constexpr std::size_t IndexOf(PrefType type) { return static_cast<std::size_t>(type); }

// The member with that exact name.
constexpr std::optional<PrefType> ParsePrefType(std::string_view name) {
  for (int i = 0; i < PrefTypeCount; ++i) {
    if (PrefTypeNames[static_cast<std::size_t>(i)] == name) return static_cast<PrefType>(i);
  }
  return std::nullopt;
}

// The member name, or the number for a value that names no member.
std::string ToString(PrefType type);

}  // namespace VantorEngine::Serialization
