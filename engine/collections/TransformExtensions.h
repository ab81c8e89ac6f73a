#pragma once
// Hierarchy helpers of a transform: one component of a position, rotation or scale; children and
// parents; the active flag of the transform's scene object.
//
// TransformExtensions is a namespace, not a class, so that other headers can add members to it
// (the tween operations DOMove, DORotate, ... are declared next to the tween engine) and every
// caller still writes `TransformExtensions::Name(transform, ...)`.

#include <concepts>
#include <functional>
#include <optional>

#include "engine/collections/Array.h"
#include "engine/collections/Extensions.h"
#include "host/objects/Object.h"
#include "host/scene/SceneObject.h"

namespace VantorEngine::Extensions {

// The coordinate space a setter works in: World, or Self (relative to the parent).
enum class Space { World, Self };

namespace TransformExtensions {

template <class P>
concept TransformPredicate = std::predicate<P&, Host::Transform&>;

// Self: replaces one component of the local position, keeping the other two. World: the same on
// the world position.
void SetX(Host::Transform& transform, float x, Space space = Space::Self);
void SetY(Host::Transform& transform, float y, Space space = Space::Self);
void SetZ(Host::Transform& transform, float z, Space space = Space::Self);

// Reads the Euler angles (degrees) of the world rotation, replaces one, and writes the rotation
// built from the three angles: as the local rotation under Self, as the world rotation under World.
// Under a turned parent, Self therefore also moves the two angles it keeps (parent at z 90, child at
// local z 10: after SetRotationX(child, 0) the child's local z is 100).
void SetRotationX(Host::Transform& transform, float x, Space space = Space::Self);
void SetRotationY(Host::Transform& transform, float y, Space space = Space::Self);
void SetRotationZ(Host::Transform& transform, float z, Space space = Space::Self);

// Replaces one component of the local scale. `space` is accepted for symmetry with the other
// setters and changes nothing: there is no world scale to write.
void SetScaleX(Host::Transform& transform, float x);
void SetScaleY(Host::Transform& transform, float y, Space space = Space::Self);
void SetScaleZ(Host::Transform& transform, float z, Space space = Space::Self);

// The last direct child, or nullptr.
Host::Transform* LastChild(const Host::Transform& transform);

// The direct children, in child order.
List<Host::Transform*> GetChilds(const Host::Transform& transform);

// Every ancestor from the direct parent up to the root; std::nullopt (not an empty list) for a
// transform without a parent.
std::optional<List<Host::Transform*>> GetParents(const Host::Transform& transform);

template <TransformPredicate P>
int CountChild(const Host::Transform& transform, P&& predicate) {
  int count = 0;
  for (int i = 0; i < transform.ChildCount(); ++i)
    if (std::invoke(predicate, *transform.GetChild(i))) ++count;
  return count;
}

// `action(child)` for each direct child in order, then `callback`. The children are those of the
// moment of the call: the action may reparent or destroy them (returning items to a pool, say);
// a child destroyed before its turn is skipped.
template <class F>
requires std::invocable<F&, Host::Transform&>
void ForChild(const Host::Transform& transform, F&& action, const std::function<void()>& callback = nullptr) {
  List<Host::Ref<Host::Transform>> children;
  children.reserve(static_cast<std::size_t>(transform.ChildCount()));
  for (int i = 0; i < transform.ChildCount(); ++i) children.emplace_back(transform.GetChild(i));
  for (auto& child : children)
    if (Host::Transform* t = child.Get()) std::invoke(action, *t);
  if (callback) callback();
}

// From the direct parent up to the root: true at the first ancestor that satisfies `predicate`.
template <TransformPredicate P>
bool TrueForAnyParent(const Host::Transform& transform, P&& predicate) {
  for (Host::Transform* t = transform.Parent(); t; t = t->Parent())
    if (std::invoke(predicate, *t)) return true;
  return false;
}

// Whether every ancestor satisfies `predicate`; true when there is no parent.
template <TransformPredicate P>
bool TrueForAllParent(const Host::Transform& transform, P&& predicate) {
  return !TrueForAnyParent(transform, Extensions::Not(std::ref(predicate)));
}

// Direct children by index, each tested before its own children (depth first) when
// `includeSubChild` is set.
template <TransformPredicate P>
bool TrueForAnyChild(const Host::Transform& transform, P&& predicate, bool includeSubChild = false) {
  for (int i = 0; i < transform.ChildCount(); ++i) {
    Host::Transform& child = *transform.GetChild(i);
    if (std::invoke(predicate, child)) return true;
    if (includeSubChild && TrueForAnyChild(child, predicate, true)) return true;
  }
  return false;
}

template <TransformPredicate P>
bool TrueForAllChild(const Host::Transform& transform, P&& predicate, bool includeSubChild = false) {
  return !TrueForAnyChild(transform, Extensions::Not(std::ref(predicate)), includeSubChild);
}

// The own active flag of the transform's scene object (not whether its parents are active); false
// for no transform, which includes one whose object has been destroyed.
bool SceneObjectIsActive(Host::Ref<Host::Transform> transform);
// Sets the own active flag of the transform's scene object; nothing for no transform.
void SetSceneObjectActive(Host::Ref<Host::Transform> transform, bool active);

// Every live component on the transform's scene object, in the host's order.
Array<Host::Component*> GetAllComponents(const Host::Transform& transform);

}  // namespace TransformExtensions
}  // namespace VantorEngine::Extensions
