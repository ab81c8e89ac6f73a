/*
 * Implements the parent-child transform maths, the switching of behaviours on and off, and the
 * ownership of components by scene objects. Transforms store only local values, so world values
 * are computed by walking up the parent links and world setters convert back into the parent's
 * space. An object is active only when it and its ancestors all have their own flag set; SetActive
 * and SetParent compare that result before and after a change and have the world pass on a
 * difference. Routines and timed calls go to the world's scheduler, with the behaviour as their
 * owner.
 */
#include "host/scene/SceneObject.h"

#include <algorithm>

#include "host/scene/World.h"
#include "host/system/Log.h"

namespace Host {

// ---- Component ----

Component::~Component() = default;

Transform& Component::GetTransform() const { return mOwner->GetTransform(); }
const std::string& Component::Name() const { return mOwner->Name(); }

// ---- Transform ----

Vector3 Transform::Position() const { return mParent ? mParent->TransformPoint(mLocalPosition) : mLocalPosition; }

void Transform::SetPosition(Vector3 p) { mLocalPosition = mParent ? mParent->InverseTransformPoint(p) : p; }

Quaternion Transform::Rotation() const {
  return mParent ? (mParent->Rotation() * mLocalRotation).Normalized() : mLocalRotation;
}

void Transform::SetRotation(Quaternion q) {
  // World rotation is parent times local, so the parent's inverse must be multiplied on the left
  // to recover the local part.
  mLocalRotation = mParent ? (Quaternion::Inverse(mParent->Rotation()) * q).Normalized() : q.Normalized();
}

Vector3 Transform::LossyScale() const {
  return mParent ? Vector3::Scale(mParent->LossyScale(), mLocalScale) : mLocalScale;
}

// Scales, rotates, then translates at each level before handing the point to the parent.
// InverseTransformPoint undoes these steps in the opposite order.
Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector3 p = mLocalRotation * Vector3::Scale(mLocalScale, local) + mLocalPosition;
  return mParent ? mParent->TransformPoint(p) : p;
}

// Starts at the root and works down to this transform. With no rotation, a parent at x = 10, local
// x = 2 and local scale 2, world x = 16 becomes 6, then 4, then 2. An axis with zero scale yields
// 0 instead of dividing by zero.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 p = mParent ? mParent->InverseTransformPoint(world) : world;
  p = Quaternion::Inverse(mLocalRotation) * (p - mLocalPosition);
  auto safe = [](float v, float s) { return s != 0 ? v / s : 0.0f; };
  return {safe(p.x, mLocalScale.x), safe(p.y, mLocalScale.y), safe(p.z, mLocalScale.z)};
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == mParent) return;
  if (GetSceneObject().IsDestroyed() || (parent && parent->GetSceneObject().IsDestroyed())) return;
  // A cycle in the parent links would keep the upward walks, such as Root and TransformPoint, from
  // ending.
  if (parent && (parent == this || parent->IsChildOf(*this))) {
    Log::Error("Cannot make an object a child of itself or of one of its descendants", Name());
    return;
  }
  SceneObject& self = GetSceneObject();
  // The active state and world values depend on the old parent, so they are read before the links
  // change.
  bool wasActive = self.ActiveInHierarchy();
  Vector3 pos = Position();
  Quaternion rot = Rotation();
  Vector3 scale = LossyScale();
  if (mParent) {
    auto& siblings = mParent->mChildren;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  mParent = parent;
  if (parent) parent->mChildren.push_back(this);
  if (worldPositionStays) {
    SetPosition(pos);
    SetRotation(rot);
    Vector3 ps = parent ? parent->LossyScale() : Vector3::One();
    // The local scale is the old world scale divided by the new parent's: world scale 2 under a
    // parent of scale 4 becomes 0.5. On an axis where the parent's scale is 0, the world value is
    // kept as the local one.
    auto safe = [](float v, float s) { return s != 0 ? v / s : v; };
    mLocalScale = {safe(scale.x, ps.x), safe(scale.y, ps.y), safe(scale.z, ps.z)};
  }
  bool nowActive = self.ActiveInHierarchy();
  if (wasActive != nowActive) self.GetWorld().PropagateActive(self, nowActive);
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->mParent) t = t->mParent;
  return *t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) {
    Log::Error("Transform child index out of range", Name());
    return nullptr;
  }
  return mChildren[static_cast<std::size_t>(index)];
}

// Each step takes the first live child with a matching name and does not go back to try a later
// namesake. An empty path returns this transform itself.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->mChildren)
      if (!c->GetSceneObject().IsDestroyed() && c->Name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
  if (!mParent) {
    // Roots have no parent list to search, so the position comes from the world's root objects, or
    // 0 if this one is not among them.
    auto roots = GetSceneObject().GetWorld().RootObjects();
    for (std::size_t i = 0; i < roots.size(); ++i)
      if (&roots[i]->GetTransform() == this) return static_cast<int>(i);
    return 0;
  }
  auto& s = mParent->mChildren;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!mParent) return;
  auto& s = mParent->mChildren;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // The limit is taken after removal: moving A to index 2 in A, B, C leaves B, C, and inserting at
  // 2 gives B, C, A. Larger values also land at the end.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (mParent) SetSiblingIndex(static_cast<int>(mParent->mChildren.size()));
}

// The walk begins at this transform, so a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->mParent)
    if (t == &other) return true;
  return false;
}

void Transform::DetachChildren() {
  // SetParent erases from mChildren, so the loop runs over a copy.
  auto children = mChildren;
  for (Transform* c : children) c->SetParent(nullptr, true);
}

// ---- Behaviour ----

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool enabled) {
  if (mEnabled == enabled) return;
  mEnabled = enabled;
  // Before creation or while the object is inactive, only the flag changes and no callback runs
  // here.
  if (IsDestroyed() || !mCreated || !GetSceneObject().ActiveInHierarchy()) return;
  if (enabled && !mEnabledCalled) {
    // Set before the callback, so a nested SetEnabled call from OnEnabled sees the current state
    // and OnEnabled and OnDisabled stay paired.
    mEnabledCalled = true;
    OnEnabled();
    GetSceneObject().GetWorld().QueueStart(*this);
  } else if (!enabled && mEnabledCalled) {
    mEnabledCalled = false;
    OnDisabled();
  }
}

bool Behaviour::IsActiveAndEnabled() const {
  return !IsDestroyed() && mEnabled && GetSceneObject().ActiveInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  if (IsDestroyed()) {
    Log::Error("A routine cannot be started on a destroyed behaviour", Name());
    return {};
  }
  // Only the object's active state is checked; mEnabled plays no part here.
  if (!GetSceneObject().ActiveInHierarchy()) {
    Log::Error("A routine cannot be started because the object \"" + Name() + "\" is inactive", Name());
    return {};
  }
  return GetSceneObject().GetWorld().GetScheduler().Start(std::move(routine), *this);
}

void Behaviour::StopRoutine(RoutineHandle handle) { GetSceneObject().GetWorld().GetScheduler().Stop(handle); }
void Behaviour::StopAllRoutines() { GetSceneObject().GetWorld().GetScheduler().StopAll(*this); }

void Behaviour::RegisterOperation(std::string name, std::function<void()> operation) {
  // Registering a name again replaces its earlier operation.
  mOperations[std::move(name)] = std::move(operation);
}

bool Behaviour::HasOperation(std::string_view operation) const {
  return mOperations.find(operation) != mOperations.end();
}

bool Behaviour::CallOperation(std::string_view operation) {
  auto it = mOperations.find(operation);
  if (it == mOperations.end()) return false;
  auto fn = it->second;  // the table may change while the operation runs
  fn();
  return true;
}

void Behaviour::Invoke(std::string_view operation, float delay) {
  if (!HasOperation(operation)) {
    Log::Error("Trying to invoke \"" + std::string(operation) + "\", which is not an operation of this behaviour",
               Name());
    return;
  }
  GetSceneObject().GetWorld().GetScheduler().AddTimedCall(*this, operation, delay, 0);
}

void Behaviour::InvokeRepeating(std::string_view operation, float delay, float rate) {
  if (!HasOperation(operation)) {
    Log::Error("Trying to invoke \"" + std::string(operation) + "\", which is not an operation of this behaviour",
               Name());
    return;
  }
  // Written as a negated comparison so that a NaN rate is refused too.
  if (!(rate > 0.00001f)) {
    Log::Error("The repeat rate of a timed call must be larger than 0.00001 s", Name());
    return;
  }
  GetSceneObject().GetWorld().GetScheduler().AddTimedCall(*this, operation, delay, rate);
}

void Behaviour::CancelInvoke() { GetSceneObject().GetWorld().GetScheduler().CancelTimedCalls(*this, {}, true); }
void Behaviour::CancelInvoke(std::string_view operation) {
  GetSceneObject().GetWorld().GetScheduler().CancelTimedCalls(*this, operation, false);
}
bool Behaviour::IsInvoking() const { return GetSceneObject().GetWorld().GetScheduler().HasTimedCall(*this, {}, true); }
bool Behaviour::IsInvoking(std::string_view operation) const {
  return GetSceneObject().GetWorld().GetScheduler().HasTimedCall(*this, operation, false);
}

// ---- SceneObject ----

SceneObject::SceneObject(Key, World& world, std::string name, std::unique_ptr<Transform> transform)
    : mName(std::move(name)), mWorld(&world) {
  if (!transform) transform = std::make_unique<Transform>();
  mTransform = transform.get();
  mTransform->mOwner = this;
  // Added first so that the transform stays at mComponents[0] and, with removal from the back, is
  // destroyed after the other components.
  mComponents.push_back(std::move(transform));
}

SceneObject::~SceneObject() {
  // Components go first, in reverse order of addition; the transform is the last.
  while (!mComponents.empty()) mComponents.pop_back();
}

bool SceneObject::ActiveInHierarchy() const {
  if (IsDestroyed()) return false;
  for (const Transform* t = mTransform; t; t = t->Parent())
    if (!t->GetSceneObject().mActiveSelf) return false;
  return true;
}

void SceneObject::SetActive(bool active) {
  if (IsDestroyed() || mActiveSelf == active) return;
  bool was = ActiveInHierarchy();
  mActiveSelf = active;
  bool now = ActiveInHierarchy();
  // Under an inactive parent the flag changes but the effective state does not, so nothing is
  // propagated.
  if (was != now) mWorld->PropagateActive(*this, now);
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The owner must be set before registration, because GetSceneObject, Name and GetTransform
  // dereference it.
  raw->mOwner = this;
  mComponents.push_back(std::move(c));
  if (auto* b = dynamic_cast<Behaviour*>(raw)) mWorld->RegisterBehaviour(*b);
}

}  // namespace Host
