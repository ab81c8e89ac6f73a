#pragma once
// The resource kinds. Positive values are assets held as references to host assets (the engine
// kinds); negative values are plain values stored as text or numbers (the XML kinds); 0 is no kind.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace VantorEngine::ResourceManagement {

enum class Res : std::int32_t {
  String = -5,
  Boolean = -4,
  Color = -3,
  Int32 = -2,
  XmlDocument = -1,
  None = 0,
  AnimationClip = 1,
  AudioClip = 2,
  Font = 3,
  ObjectTemplate = 4,
  UiSkin = 5,
  Material = 6,
  Mesh = 7,
  PhysicsMaterial3D = 8,
  Physics2DMaterial = 9,
  Shader = 10,
  Sprite = 11,
  TextResource = 12,
  Texture2D = 13,
};

// The kind tables, in the enumeration's order read as unsigned 32-bit values: 0 to 13, then -5 to -1.
inline constexpr std::array<Res, 13> EngineResTypes = {Res::AnimationClip,
                                                       Res::AudioClip,
                                                       Res::Font,
                                                       Res::ObjectTemplate,
                                                       Res::UiSkin,
                                                       Res::Material,
                                                       Res::Mesh,
                                                       Res::PhysicsMaterial3D,
                                                       Res::Physics2DMaterial,
                                                       Res::Shader,
                                                       Res::Sprite,
                                                       Res::TextResource,
                                                       Res::Texture2D};
inline constexpr std::array<std::string_view, 13> EngineResNames = {
    "AnimationClip",     "AudioClip",         "Font",   "ObjectTemplate", "UiSkin",       "Material", "Mesh",
    "PhysicsMaterial3D", "Physics2DMaterial", "Shader", "Sprite",         "TextResource", "Texture2D"};
inline constexpr std::array<Res, 5> XmlResTypes = {Res::String, Res::Boolean, Res::Color, Res::Int32, Res::XmlDocument};
inline constexpr std::array<std::string_view, 5> XmlResNames = {"String", "Boolean", "Color", "Int32", "XmlDocument"};
inline constexpr std::array<Res, 18> ResTypes = [] {
  std::array<Res, 18> all{};
  for (std::size_t i = 0; i < 13; ++i) all[i] = EngineResTypes[i];
  for (std::size_t i = 0; i < 5; ++i) all[13 + i] = XmlResTypes[i];
  return all;
}();
inline constexpr std::array<std::string_view, 18> ResNames = [] {
  std::array<std::string_view, 18> all{};
  for (std::size_t i = 0; i < 13; ++i) all[i] = EngineResNames[i];
  for (std::size_t i = 0; i < 5; ++i) all[13 + i] = XmlResNames[i];
  return all;
}();

// Whether the value is one of the 18 kinds (None and values outside the enumeration are not).
constexpr bool IsKind(Res res) {
  for (Res r : ResTypes)
    if (r == res) return true;
  return false;
}
// The kind's position in ResTypes, or -1.
constexpr int KindIndex(Res res) {
  for (std::size_t i = 0; i < ResTypes.size(); ++i)
    if (ResTypes[i] == res) return static_cast<int>(i);
  return -1;
}
// The member name ("Sprite", "None"), or the number for a value outside the enumeration.
inline std::string ToString(Res res) {
  if (res == Res::None) return "None";
  int i = KindIndex(res);
  return i < 0 ? std::to_string(static_cast<std::int32_t>(res)) : std::string(ResNames[static_cast<std::size_t>(i)]);
}
// The kind with exactly that name (None included).
constexpr std::optional<Res> ParseRes(std::string_view name) {
  if (name == "None") return Res::None;
  for (std::size_t i = 0; i < ResNames.size(); ++i)
    if (ResNames[i] == name) return ResTypes[i];
  return std::nullopt;
}

}  // namespace VantorEngine::ResourceManagement
