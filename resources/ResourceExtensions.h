#pragma once
// Conversions between resource kinds, the host's types and the preference store's value types.

#include <optional>

#include "persistence/PrefType.h"
#include "resources/Res.h"
#include "resources/TypeOF.h"

namespace VantorEngine::Extensions {

// The kind whose name is the type's simple name (an audio clip type gives AudioClip), or whose
// registered type (TypeOF) is this type, so the GUI skin type gives UiSkin; None otherwise.
ResourceManagement::Res ToResType(const SystemType& type);
template <class T>
ResourceManagement::Res ToResType() {
  return ToResType(SystemType::Of<T>());
}
// The type registered in TypeOF under the kind's name; nothing for None and values outside the
// enumeration.
std::optional<SystemType> ToSystemType(ResourceManagement::Res type);
// The value type of a preference type; nothing for values outside the enumeration.
std::optional<SystemType> ToSystemType(Serialization::PrefType type);
bool IsEngineResource(ResourceManagement::Res res);
bool IsXmlResource(ResourceManagement::Res res);
// Whether the registry's authoring lists hold the kind; false without a registry (on a device).
bool IsToInclude(ResourceManagement::Res res);
bool IsToExclude(ResourceManagement::Res res);

}  // namespace VantorEngine::Extensions
