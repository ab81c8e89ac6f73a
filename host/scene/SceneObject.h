#pragma once
// Scene objects, their components, the transform hierarchy and behaviours.
//
// The world owns scene objects; a scene object owns its components. A behaviour receives the
// moments of its life: created (OnCreated, the first time its object is active), enabled
// (OnEnabled), before its first frame (OnFirstFrame), every frame (OnFrame), the GUI pass (OnGui),
// disabled (OnDisabled), destroyed (OnDestroyed), application pause (OnApplicationPause) and quit
// (OnApplicationQuit). Destroying an object is immediate for everything that can see it (handles
// read as empty, searches skip it, its routines stop); its memory goes at the end of the frame.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/core/Math.h"
#include "host/objects/Object.h"
#include "host/routines/Routine.h"
#include "host/scene/SceneObjectFwd.h"

namespace Host {

class Component : public Object {
 public:
  ~Component() override;

  SceneObject& GetSceneObject() const { return *mOwner; }
  Transform& GetTransform() const;
  const std::string& Name() const;
  template <class T>
  T* GetComponent() const;

 protected:
  Component() = default;

 private:
  friend class SceneObject;
  friend class World;
  SceneObject* mOwner = nullptr;  // the owning object; outlives the component
};

class Transform : public Component {
 public:
  Transform() = default;

  Vector3 LocalPosition() const { return mLocalPosition; }
  void SetLocalPosition(Vector3 p) { mLocalPosition = p; }
  Quaternion LocalRotation() const { return mLocalRotation; }
  void SetLocalRotation(Quaternion q) { mLocalRotation = q.Normalized(); }
  Vector3 LocalScale() const { return mLocalScale; }
  void SetLocalScale(Vector3 s) { mLocalScale = s; }
  Vector3 LocalEulerAngles() const { return mLocalRotation.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 deg) { mLocalRotation = Quaternion::Euler(deg); }

  Vector3 Position() const;
  void SetPosition(Vector3 p);
  Quaternion Rotation() const;
  void SetRotation(Quaternion q);
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
  // World scale, ignoring rotation and shear.
  Vector3 LossyScale() const;

  Vector3 Right() const { return Rotation() * Vector3::Right(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }
  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  void Translate(Vector3 delta) { SetPosition(Position() + delta); }
  // Rotates by Euler angles about the object's own axes.
  void Rotate(Vector3 eulerDegrees) { SetLocalRotation(mLocalRotation * Quaternion::Euler(eulerDegrees)); }

  // Hierarchy. With worldPositionStays the object keeps its world position, rotation and scale.
  Transform* Parent() const { return mParent; }
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform& Root();
  int ChildCount() const { return static_cast<int>(mChildren.size()); }
  Transform* GetChild(int index) const;
  // Finds a descendant by a path of names separated by "/" ("Panel/Title").
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform& other) const;
  void DetachChildren();

 private:
  friend class SceneObject;
  friend class World;
  Vector3 mLocalPosition;
  Quaternion mLocalRotation;
  Vector3 mLocalScale{1, 1, 1};
  // Hierarchy links are kept by the host itself and unlinked when an object is destroyed.
  Transform* mParent = nullptr;
  std::vector<Transform*> mChildren;
};

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  bool Enabled() const { return mEnabled; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  bool HasStarted() const { return mStarted; }

  // Routines run on this behaviour. Starting fails (with an error, returning an empty handle) while
  // the behaviour's object is inactive; deactivating or destroying the object stops them.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Timed calls of operations registered by name with RegisterOperation. Durations are scaled seconds.
  void Invoke(std::string_view operation, float delay);
  void InvokeRepeating(std::string_view operation, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(std::string_view operation);
  bool IsInvoking() const;
  bool IsInvoking(std::string_view operation) const;
  // Calls a registered operation now; false when no operation has that name.
  bool CallOperation(std::string_view operation);
  bool HasOperation(std::string_view operation) const;

 protected:
  Behaviour() = default;
  // Makes a member operation callable by name (for timed calls and bindings made in the editor).
  void RegisterOperation(std::string name, std::function<void()> operation);

  virtual void OnCreated() {}
  virtual void OnEnabled() {}
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnGui() {}
  virtual void OnDisabled() {}
  virtual void OnDestroyed() {}
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  virtual void OnApplicationQuit() {}

 private:
  friend class SceneObject;
  friend class World;
  friend class Scheduler;
  bool mEnabled = true;
  bool mCreated = false;  // OnCreated has run
  bool mStarted = false;  // OnFirstFrame has run
  bool mStartQueued = false;
  bool mEnabledCalled = false;      // between OnEnabled and OnDisabled
  std::int32_t mFirstRoutine = -1;  // head of this behaviour's routine list in the scheduler
  std::map<std::string, std::function<void()>, std::less<>> mOperations;
};

class SceneObject : public Object {
 public:
  // Scene objects are made by World::CreateSceneObject, which alone can supply the key.
  class Key {
    Key() = default;
    friend class World;
  };
  SceneObject(Key, World& world, std::string name, std::unique_ptr<Transform> transform);
  ~SceneObject() override;

  const std::string& Name() const { return mName; }
  void SetName(std::string name) { mName = std::move(name); }
  const std::string& Tag() const { return mTag; }
  void SetTag(std::string tag) { mTag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return mTag == tag; }
  int Layer() const { return mLayer; }
  void SetLayer(int layer) { mLayer = layer; }

  bool ActiveSelf() const { return mActiveSelf; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  Transform& GetTransform() const { return *mTransform; }
  World& GetWorld() const { return *mWorld; }

  template <class T, class... A>
  T& AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
    static_assert(!std::is_base_of_v<Transform, T>, "the transform comes with the object (CreateSceneObject)");
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : mComponents)
      if (!c->IsDestroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : mComponents)
      if (!c->IsDestroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Searches this object and its descendants, depth first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    std::vector<T*> all = GetComponentsInChildren<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(*this, includeInactive, out);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (Transform* t = mTransform; t; t = t->Parent())
      if (auto* c = t->GetSceneObject().GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return mComponents; }

 private:
  friend class World;
  friend class Transform;
  friend class Behaviour;
  void Attach(std::unique_ptr<Component> c);
  template <class T>
  static void CollectInChildren(const SceneObject& o, bool includeInactive, std::vector<T*>& out) {
    if (!includeInactive && !o.ActiveInHierarchy()) return;
    for (auto* c : o.GetComponents<T>()) out.push_back(c);
    for (auto* child : o.mTransform->mChildren) CollectInChildren<T>(child->GetSceneObject(), includeInactive, out);
  }

  std::string mName;
  std::string mTag = "Untagged";
  int mLayer = 0;
  bool mActiveSelf = true;
  bool mKeepAlive = false;  // survives scene loads (roots only)
  World* mWorld = nullptr;
  Transform* mTransform = nullptr;  // always mComponents[0]
  std::vector<std::unique_ptr<Component>> mComponents;
};

template <class T>
T* Component::GetComponent() const {
  return mOwner->GetComponent<T>();
}

}  // namespace Host
