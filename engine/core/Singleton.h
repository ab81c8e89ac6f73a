#pragma once
// Single-instance managers. Whoever reads Instance first finds the manager in the scene or creates
// it; the manager then survives scene loads. The lock is per manager type and re-entrant, because
// creating the manager runs its creation and enable handlers, which may read Instance again.
//
// Every object of type T made registers itself when constructed, so a read knows in constant time
// whether a second one can exist at all; only then (a later scene brought one) is the world searched.

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Debugger.h"
#include "host/core/TypeName.h"
#include "host/scene/SceneObject.h"
#include "host/scene/World.h"

namespace VantorEngine::DesignPatterns {

template <class T>
class Singleton : public Host::Behaviour {
 public:
  static T* Instance();
  // True when no active object of type T is in the scene (whatever Instance last held).
  static bool IsMissingInScene();
  // Destroys the instance's scene object; the next Instance read finds or creates a fresh one.
  static void DestroySingleton();

 protected:
  Singleton();
  // Adopts this object as the instance and marks its name.
  void OnEnabled() override;

 private:
  // Every object of type T made and not yet destroyed (entries of destroyed ones read empty and are
  // dropped on the next read or construction): as long as it holds at most one, there is no second
  // one to find in any world.
  static std::vector<Host::Ref<Singleton>>& Made() {
    static std::vector<Host::Ref<Singleton>> made;
    return made;
  }
  static std::size_t LiveCount() {
    auto& made = Made();
    std::erase_if(made, [](const Host::Ref<Singleton>& r) { return !r; });
    return made.size();
  }
  static Host::Ref<T>& InstanceRef() {
    static Host::Ref<T> instance;
    return instance;
  }
  static std::recursive_mutex& Lock() {
    static std::recursive_mutex lock;
    return lock;
  }
};

template <class T>
Singleton<T>::Singleton() {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  LiveCount();  // drops the entries of destroyed ones first
  Made().emplace_back(this);
}

template <class T>
T* Singleton<T>::Instance() {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Host::Ref<T>& instance = InstanceRef();
  Host::World& world = Host::World::Current();
  const std::size_t live = LiveCount();
  if (!instance) {
    T* first = nullptr;
    bool several = false;
    if (live > 0)  // none made, none to find
      world.template VisitObjectsOfType<T>([&](T* o) {
        if (!first) first = o;
        else several = true;
        return !several;
      });
    instance = first;
    if (several) {
      Debugger::LogError("[Singleton]- There should never be more than 1 singleton! ");
      return first;
    }
    if (!first) {
      Host::SceneObject& object = world.CreateSceneObject(Host::TypeName<T>());
      T& created = object.AddComponent<T>();
      instance = &created;
      world.DontDestroyOnLoad(created.GetSceneObject());
      Debugger::Log("[Singleton] An instance of " + Host::TypeName<T>() + " was created !");
    } else {
      Debugger::Log("[Singleton] Using instance already created: " + Host::TypeName<T>());
      world.DontDestroyOnLoad(first->GetSceneObject());
    }
    return instance.Get();
  }
  // The instance is the only T alive: there is no other to find.
  if (live <= 1) return instance.Get();
  // A later scene may have brought another one: of the first two found, the one that is not the
  // instance goes. Nothing can have come while the world's structure is unchanged since the last
  // search, so that search is not repeated.
  static std::uint64_t checkedWorld = 0, checkedVersion = 0;
  if (checkedWorld != world.Serial() || checkedVersion != world.StructureVersion()) {
    T* firstFound = nullptr;
    T* second = nullptr;
    world.template VisitObjectsOfType<T>([&](T* o) {
      if (!firstFound) firstFound = o;
      else second = o;
      return second == nullptr;
    });
    if (second) world.Destroy((second == instance.Get() ? firstFound : second)->GetSceneObject());
    checkedWorld = world.Serial();
    checkedVersion = world.StructureVersion();
  }
  return instance.Get();
}

template <class T>
bool Singleton<T>::IsMissingInScene() {
  return Host::World::Current().template FindObjectOfType<T>() == nullptr;
}

template <class T>
void Singleton<T>::DestroySingleton() {
  if (T* t = InstanceRef().Get()) Host::World::Current().Destroy(t->GetSceneObject());
}

template <class T>
void Singleton<T>::OnEnabled() {
  InstanceRef() = Instance();
  if (T* t = InstanceRef().Get()) {
    Host::SceneObject& o = t->GetSceneObject();
    o.SetName(o.Name() + " (Singleton)");
  }
}

}  // namespace VantorEngine::DesignPatterns
