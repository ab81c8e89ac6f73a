/*
 * Edits one component of a transform's position, rotation or scale, and answers questions about
 * its children, parents and scene object. The axis setters pass an index (0 for x, 1 for y, 2 for
 * z) to three private helpers, which read the whole vector, replace one entry and write it back.
 * The hierarchy queries return plain pointers, while the active-flag functions take a handle and
 * resolve it at the call.
 */
#include "engine/collections/TransformExtensions.h"

namespace VantorEngine::Extensions::TransformExtensions {

namespace {
void SetPositionComponent(Host::Transform& transform, int axis, float value, Space space) {
  // Reading and writing must use the same space: under an unturned, unscaled parent at x 10, a
  // child at local x 2 reads world x 12, and setting world x to 5 leaves it at local x -5.
  Host::Vector3 p = space == Space::World ? transform.Position() : transform.LocalPosition();
  p[axis] = value;
  if (space == Space::World) transform.SetPosition(p);
  else transform.SetLocalPosition(p);
}

// The angles always come from the world rotation; Self writes them back as the local rotation, so
// under a turned parent the parent's turn is folded into the two angles that were kept.
void SetRotationComponent(Host::Transform& transform, int axis, float degrees, Space space) {
  Host::Vector3 e = transform.EulerAngles();
  e[axis] = degrees;
  if (space == Space::World) transform.SetEulerAngles(e);
  else transform.SetLocalEulerAngles(e);
}

void SetScaleComponent(Host::Transform& transform, int axis, float value) {
  Host::Vector3 s = transform.LocalScale();
  s[axis] = value;
  transform.SetLocalScale(s);
}
}  // namespace

void SetX(Host::Transform& transform, float x, Space space) { SetPositionComponent(transform, 0, x, space); }
void SetY(Host::Transform& transform, float y, Space space) { SetPositionComponent(transform, 1, y, space); }
void SetZ(Host::Transform& transform, float z, Space space) { SetPositionComponent(transform, 2, z, space); }

void SetRotationX(Host::Transform& transform, float x, Space space) { SetRotationComponent(transform, 0, x, space); }
void SetRotationY(Host::Transform& transform, float y, Space space) { SetRotationComponent(transform, 1, y, space); }
void SetRotationZ(Host::Transform& transform, float z, Space space) { SetRotationComponent(transform, 2, z, space); }

void SetScaleX(Host::Transform& transform, float x) { SetScaleComponent(transform, 0, x); }
void SetScaleY(Host::Transform& transform, float y, Space) { SetScaleComponent(transform, 1, y); }
void SetScaleZ(Host::Transform& transform, float z, Space) { SetScaleComponent(transform, 2, z); }

Host::Transform* LastChild(const Host::Transform& transform) {
  int n = transform.ChildCount();
  // Without the zero test, a childless transform would ask for index -1.
  return n == 0 ? nullptr : transform.GetChild(n - 1);
}

List<Host::Transform*> GetChilds(const Host::Transform& transform) {
  List<Host::Transform*> out;
  out.reserve(static_cast<std::size_t>(transform.ChildCount()));
  for (int i = 0; i < transform.ChildCount(); ++i) out.push_back(transform.GetChild(i));
  return out;
}

std::optional<List<Host::Transform*>> GetParents(const Host::Transform& transform) {
  if (!transform.Parent()) return std::nullopt;
  List<Host::Transform*> out;
  // Nearest ancestor first: for root/a/b, the parents of b are a, then root. The early return
  // above means a returned list is never empty.
  for (Host::Transform* t = transform.Parent(); t; t = t->Parent()) out.push_back(t);
  return out;
}

bool SceneObjectIsActive(Host::Ref<Host::Transform> transform) {
  Host::Transform* t = transform.Get();
  return t && t->GetSceneObject().ActiveSelf();
}

void SetSceneObjectActive(Host::Ref<Host::Transform> transform, bool active) {
  if (Host::Transform* t = transform.Get()) t->GetSceneObject().SetActive(active);
}

Array<Host::Component*> GetAllComponents(const Host::Transform& transform) {
  // The qualifier is needed because this function's own name hides the scene object overload in
  // the enclosing namespace.
  return Extensions::GetAllComponents(transform.GetSceneObject());
}

}  // namespace VantorEngine::Extensions::TransformExtensions
