/*
 * Maps resource kinds to host types and back, and answers which group a kind belongs to. The type
 * conversions go by name: a kind's text form is the key looked up in TypeOF, and ToResType
 * reverses that through the same lookup. The group tests search the fixed kind tables or, for the
 * authoring lists, the live registry.
 */
#include "resources/ResourceExtensions.h"

#include <algorithm>

#include "resources/TeskResource.h"

namespace VantorEngine::Extensions {

using ResourceManagement::Res;
using ResourceManagement::TeskResource;

Res ToResType(const SystemType& type) {
  if (!type) return Res::None;
  // All 18 names are tried before any registered type, so a name match wins even if the type is
  // registered under another kind.
  for (std::size_t i = 0; i < ResourceManagement::ResTypes.size(); ++i)
    if (ResourceManagement::ResNames[i] == type.Name()) return ResourceManagement::ResTypes[i];
  for (Res kind : ResourceManagement::ResTypes)
    if (auto registered = ToSystemType(kind); registered && *registered == type) return kind;
  return Res::None;
}

std::optional<SystemType> ToSystemType(Res type) {
  // None must stop here, since ToString would turn it into the text "None" and look that up.
  if (!ResourceManagement::IsKind(type)) return std::nullopt;
  return TypeOF::Find(ResourceManagement::ToString(type));
}

std::optional<SystemType> ToSystemType(Serialization::PrefType type) {
  using Serialization::PrefType;
  switch (type) {
    case PrefType::Integer: return TypeOF::Int32;
    case PrefType::Float: return TypeOF::Float;
    case PrefType::Double: return TypeOF::Double;
    case PrefType::Long: return TypeOF::Long;
    case PrefType::String: return TypeOF::String;
    case PrefType::Bool: return TypeOF::Boolean;
    case PrefType::Vector2: return TypeOF::Vector2;
    case PrefType::Vector3: return TypeOF::Vector3;
    case PrefType::Vector4: return TypeOF::Vector4;
    case PrefType::Quaternion: return TypeOF::Quaternion;
    case PrefType::Color: return TypeOF::Color;
  }
  // Reached only by a number cast to PrefType that matches no enumerator.
  return std::nullopt;
}

bool IsEngineResource(Res res) {
  auto& t = ResourceManagement::EngineResTypes;
  return std::find(t.begin(), t.end(), res) != t.end();
}

bool IsXmlResource(Res res) {
  auto& t = ResourceManagement::XmlResTypes;
  return std::find(t.begin(), t.end(), res) != t.end();
}

bool IsToInclude(Res res) {
  // Tested first, so the list is requested only while a registry instance exists.
  if (!TeskResource::Instance()) return false;
  auto kinds = TeskResource::ResToInclude();
  return std::find(kinds.begin(), kinds.end(), res) != kinds.end();
}

bool IsToExclude(Res res) {
  if (!TeskResource::Instance()) return false;
  auto kinds = TeskResource::ResToExclude();
  return std::find(kinds.begin(), kinds.end(), res) != kinds.end();
}

}  // namespace VantorEngine::Extensions
