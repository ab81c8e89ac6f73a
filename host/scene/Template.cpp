/*
 * Turns stored builder functions into live object hierarchies and keeps the shared templates in
 * one process-wide map. Instantiate opens a creation batch, runs the builder on a fresh root and
 * then attaches the parent. Register and Find hand out shared pointers, so a template that is
 * replaced or removed lives on for whoever still holds it.
 */
#include "host/scene/Template.h"

#include <map>

#include "host/scene/World.h"

namespace Host {

ObjectTemplate::ObjectTemplate(std::string name, Builder builder)
    : mName(std::move(name)), mBuilder(std::move(builder)) {}

SceneObject& ObjectTemplate::Instantiate(World& world, Transform* parent) const {
  World::CreationBatch batch(world);
  SceneObject& root = world.CreateSceneObject(mName);
  if (mBuilder) mBuilder(root);
  if (parent) root.GetTransform().SetParent(parent, false);
  return root;
}

SceneObject& ObjectTemplate::Instantiate(Transform* parent) const { return Instantiate(World::Current(), parent); }

SceneObject& ObjectTemplate::Instantiate(Vector3 position, Quaternion rotation, Transform* parent) const {
  World& world = World::Current();
  // This outer batch keeps the depth above zero when the inner Instantiate closes its own (1, 2,
  // 1, then 0 on return), so OnCreated already sees the final position and rotation.
  World::CreationBatch batch(world);
  SceneObject& root = Instantiate(world, parent);
  root.GetTransform().SetPosition(position);
  root.GetTransform().SetRotation(rotation);
  return root;
}

namespace {
std::map<std::string, std::shared_ptr<const ObjectTemplate>, std::less<>>& Registry() {
  static std::map<std::string, std::shared_ptr<const ObjectTemplate>, std::less<>> r;
  return r;
}
}  // namespace

std::shared_ptr<const ObjectTemplate> ObjectTemplates::Register(std::string name, ObjectTemplate::Builder builder) {
  // The name is copied here because the next line moves it into the map key.
  auto t = std::make_shared<const ObjectTemplate>(name, std::move(builder));
  Registry()[std::move(name)] = t;
  return t;
}

std::shared_ptr<const ObjectTemplate> ObjectTemplates::Find(std::string_view name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : it->second;
}

std::vector<std::string> ObjectTemplates::Names() {
  std::vector<std::string> out;
  for (auto& [n, t] : Registry()) out.push_back(n);
  return out;
}

void ObjectTemplates::Remove(std::string_view name) {
  auto it = Registry().find(name);
  if (it != Registry().end()) Registry().erase(it);
}

}  // namespace Host
