#pragma once
// The component tween operations callable by name: every operation of tween/ComponentTweens.h that
// takes (target, from, to, duration), listed by its group, its name and the kinds of its four
// parameters. Tween components (tween/TweenComponents.h) resolve the operation named in the editor
// through it.
//
//   auto tween = ComponentTweenTable::Get().Call(ExtensionClass::TransformExtensions, "DOScale",
//                                                transform, typeid(Host::Transform),
//                                                Vector3::Zero(), Vector3::One(), 0.5f);

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "host/objects/Object.h"
#include "tween/ComponentTweens.h"

namespace VantorEngine::Interpolations {

// The groups of component tween operations (the namespaces of VantorEngine::Extensions).
enum class ExtensionClass : std::int32_t {
  None = -1,
  AudioSourceExtensions = 0,
  CameraExtensions = 1,
  CanvasGroupExtensions = 2,
  ImageExtensions = 3,
  LightExtensions = 4,
  LineRendererExtensions = 5,
  MaterialExtensions = 6,
  RectTransformExtensions = 7,
  RigidBodyExtensions = 8,
  SpriteRendererExtensions = 9,
  TextExtensions = 10,
  TrailRendererExtensions = 11,
  TransformExtensions = 12,
};

// "ImageExtensions", ...; "None" for None.
std::string_view ExtensionClassName(ExtensionClass group);

// The name of a type as the table's messages show it ("Host::Vector3", "float").
std::string KindName(std::type_index kind);

class ComponentTweenTable {
 public:
  using Invoker =
      std::function<InterpolablePtr(Host::Object& target, const std::any& from, const std::any& to, float duration)>;

  struct Operation {
    ExtensionClass group;
    std::string name;
    // target, from, to, duration
    std::array<std::type_index, 4> kinds;
    Invoker call;
  };

  // The one table, built on first use.
  static const ComponentTweenTable& Get();

  // The operation of `group` named `name` whose parameters have exactly these kinds; nullptr if none.
  const Operation* Find(ExtensionClass group, std::string_view name, std::type_index target, std::type_index from,
                        std::type_index to) const;

  // Calls the operation whose kinds are `targetKind` and the types of the values held by `from` and
  // `to`. Throws std::invalid_argument naming the group, the operation and the kinds when none
  // matches, or when `target` is not of `targetKind`. Returns what the operation returns (empty
  // where it refused to build a tween).
  InterpolablePtr Call(ExtensionClass group, std::string_view name, Host::Object& target, std::type_index targetKind,
                       const std::any& from, const std::any& to, float duration) const;

  const std::vector<Operation>& Operations() const { return mOperations; }

 private:
  ComponentTweenTable();

  template <class Target, class A, class B>
  void Add(ExtensionClass group, const char* name, InterpolablePtr (*operation)(Target&, A, B, float));

  std::vector<Operation> mOperations;
};

}  // namespace VantorEngine::Interpolations
