#pragma once
// Object templates: named recipes for a hierarchy of scene objects with their components.
//
// A template is authored in code: a builder receives the new root object (already named after the
// template) and creates its children and components and sets their values. Instantiating runs the
// builder inside a creation batch, so behaviours hear OnCreated only once the whole copy exists and
// is configured, and references the builder wires between the objects it creates point at the copy
// being made. The templates an application ships are registered by name at start-up.
//
//   Host::ObjectTemplates::Register("Crate", [](Host::SceneObject& root) {
//     root.AddComponent<Host::BoxCollider2D>();
//     auto& lid = root.GetWorld().CreateSceneObject("Lid");
//     lid.GetTransform().SetParent(&root.GetTransform(), false);
//   });
//   Host::SceneObject& crate = Host::ObjectTemplates::Find("Crate")->Instantiate();

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Math.h"
#include "host/scene/SceneObjectFwd.h"

namespace Host {

class ObjectTemplate {
 public:
  using Builder = std::function<void(SceneObject& root)>;

  ObjectTemplate(std::string name, Builder builder);
  const std::string& Name() const { return mName; }

  // A new copy in the current world, under `parent` (keeping the template's local placement) or at
  // the root.
  SceneObject& Instantiate(Transform* parent = nullptr) const;
  // A new copy placed at a world position and rotation.
  SceneObject& Instantiate(Vector3 position, Quaternion rotation, Transform* parent = nullptr) const;
  SceneObject& Instantiate(World& world, Transform* parent = nullptr) const;

 private:
  std::string mName;
  Builder mBuilder;
};

// The application's templates by name (names are case-sensitive).
class ObjectTemplates {
 public:
  // Registers (or replaces) a template and returns it.
  static std::shared_ptr<const ObjectTemplate> Register(std::string name, ObjectTemplate::Builder builder);
  // The template of that name, or nullptr.
  static std::shared_ptr<const ObjectTemplate> Find(std::string_view name);
  static std::vector<std::string> Names();
  static void Remove(std::string_view name);
};

}  // namespace Host
