#pragma once
// The world: every scene object of the running application, the scenes it can load, the routine
// scheduler, time and input, and the frame loop that calls behaviours in a fixed order:
//
//    1. time advanced (scaled, unscaled and real)
//    2. input sampled, then work posted from other threads (MainThread) run
//    3. OnFirstFrame of behaviours created or enabled since the last frame
//    4. zero or more physics steps, each followed by the routines waiting for the physics step
//    5. OnFrame of every behaviour
//    6. timed calls (Invoke) that are due
//    7. routines waiting for the next frame, then for scaled seconds, then for real seconds
//    8. delayed destroys that are due
//    9. render (world services)
//   10. GUI pass (OnGui)
//   11. routines waiting for the end of the frame
//   12. memory of destroyed objects released
//
// Behaviours are called in the order they were created.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "host/input/Input.h"
#include "host/objects/Event.h"
#include "host/routines/Scheduler.h"
#include "host/scene/SceneObject.h"
#include "host/scene/Time.h"

namespace Host {

// A per-world subsystem (physics, rendering, audio): created on first use by World::GetService,
// called at its moments of the frame, and destroyed with the world after every object is gone.
class WorldService {
 public:
  virtual ~WorldService() = default;
  // Each fixed-rate physics step, before the routines that wait for it.
  virtual void PhysicsStep(float stepSeconds) { (void)stepSeconds; }
  // After the behaviours' frame calls and routines, before the GUI pass.
  virtual void Render() {}
};

class World {
 public:
  using SceneBuilder = std::function<void(World&)>;

  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world of this thread; there is always exactly one while the application runs.
  static World& Current();
  static bool HasCurrent();

  SceneObject& CreateSceneObject(std::string name, std::unique_ptr<Transform> transform = nullptr);
  void Destroy(SceneObject& object);
  void Destroy(SceneObject& object, float delaySeconds);  // scaled seconds
  void Destroy(Component& component);
  // Marks the root of `object`'s hierarchy to survive scene loads.
  void DontDestroyOnLoad(SceneObject& object);
  bool IsKeptAlive(const SceneObject& object) const;

  // The first, or all, components of type T on objects active in the hierarchy, in creation order.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& o : mObjects) {
      if (o->IsDestroyed() || (!includeInactive && !o->ActiveInHierarchy())) continue;
      if (T* c = o->GetComponent<T>()) return c;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& o : mObjects) {
      if (o->IsDestroyed() || (!includeInactive && !o->ActiveInHierarchy())) continue;
      for (T* c : o->GetComponents<T>()) out.push_back(c);
    }
    return out;
  }
  // Calls `visit(T*)` for each such component in creation order until it returns false. Allocates
  // nothing, for searches made every frame.
  template <class T, class F>
  void VisitObjectsOfType(F&& visit, bool includeInactive = false) const {
    for (auto& o : mObjects) {
      if (o->IsDestroyed() || (!includeInactive && !o->ActiveInHierarchy())) continue;
      for (auto& c : o->Components())
        if (!c->IsDestroyed())
          if (T* t = dynamic_cast<T*>(c.get()))
            if (!visit(t)) return;
    }
  }
  // Changes whenever a component is added, an object or component is destroyed, or an object's
  // activity in the hierarchy changes: a search by type gives the same answer while it stays equal.
  std::uint64_t StructureVersion() const { return mStructureVersion; }
  // Unique for every world made in this process.
  std::uint64_t Serial() const { return mSerial; }
  // The first active object with this name.
  SceneObject* Find(std::string_view name) const;
  std::vector<SceneObject*> RootObjects() const;
  int ObjectCount() const;

  // Scenes are registered by name with a builder that creates their objects.
  void RegisterScene(std::string name, SceneBuilder builder);
  bool HasScene(std::string_view name) const;
  // Destroys every object not kept alive, then builds the named scene. Unknown names log an error
  // and change nothing.
  bool LoadScene(std::string_view name);
  const std::string& ActiveSceneName() const { return mActiveScene; }
  Event<const std::string&> SceneLoaded;

  // While a batch is open, new behaviours wait: when the outermost batch closes they receive
  // OnCreated and OnEnabled in creation order, after every object of the batch exists and has been
  // configured. Scene loads and template instantiation run inside a batch.
  class CreationBatch {
   public:
    explicit CreationBatch(World& w) : mWorld(w) { ++mWorld.mBatchDepth; }
    ~CreationBatch() { mWorld.EndBatch(); }
    CreationBatch(const CreationBatch&) = delete;
    CreationBatch& operator=(const CreationBatch&) = delete;

   private:
    World& mWorld;
  };

  // Runs one frame of `unscaledDelta` seconds; real time advances by the same amount unless given.
  void Frame(float unscaledDelta);
  void Frame(float unscaledDelta, double realtimeSinceStartup);
  void SendApplicationPause(bool paused);
  void SendApplicationQuit();

  TimeState& GetTime() { return mTime; }
  const TimeState& GetTime() const { return mTime; }
  InputState& GetInput() { return mInput; }
  Scheduler& GetScheduler() { return mScheduler; }

  // The world's service of type T, created (from a default constructor) on first use.
  template <class T>
  T& GetService() {
    static_assert(std::is_base_of_v<WorldService, T>, "services derive from WorldService");
    for (auto& [type, service] : mServices)
      if (type == &typeid(T)) return static_cast<T&>(*service);
    mServices.emplace_back(&typeid(T), std::make_unique<T>());
    return static_cast<T&>(*mServices.back().second);
  }
  template <class T>
  T* FindService() const {
    for (auto& [type, service] : mServices)
      if (type == &typeid(T)) return static_cast<T*>(service.get());
    return nullptr;
  }

 private:
  friend class SceneObject;
  friend class Behaviour;
  friend class Transform;
  void RegisterBehaviour(Behaviour& b);
  void Activate(Behaviour& b);
  void PropagateActive(SceneObject& o, bool active);
  void MarkDestroyed(SceneObject& o);
  void MarkDestroyed(Component& c);
  void QueueStart(Behaviour& b);
  void EndBatch();
  void RunStarts();
  void RunDelayedDestroys();
  void FreeDestroyed();

  World* mPrevious = nullptr;
  std::uint64_t mSerial = 0;
  std::uint64_t mStructureVersion = 1;
  // Scratch stacks of PropagateActive, kept to avoid allocating on every activation.
  std::vector<Ref<Component>> mActivateComponents;
  std::vector<Ref<SceneObject>> mActivateChildren;
  TimeState mTime;
  InputState mInput;
  Scheduler mScheduler{mTime};
  std::vector<std::unique_ptr<SceneObject>> mObjects;
  // Every behaviour in creation order; the memory they point at is owned by mObjects.
  std::vector<Behaviour*> mBehaviours;
  std::vector<Ref<Behaviour>> mPendingStart;
  std::vector<Ref<Behaviour>> mBatchPending;
  int mBatchDepth = 0;
  struct DelayedDestroy {
    Ref<SceneObject> object;
    double due;
  };
  std::vector<DelayedDestroy> mDelayedDestroys;
  bool mHasDestroyed = false;
  std::map<std::string, SceneBuilder, std::less<>> mScenes;
  std::string mActiveScene;
  std::vector<std::pair<const std::type_info*, std::unique_ptr<WorldService>>> mServices;
  bool mShuttingDown = false;
};

// Shorthands on the current world.
inline SceneObject& CreateSceneObject(std::string name) { return World::Current().CreateSceneObject(std::move(name)); }
inline void Destroy(SceneObject& o) { World::Current().Destroy(o); }
inline void Destroy(SceneObject& o, float delay) { World::Current().Destroy(o, delay); }
inline void Destroy(Component& c) { World::Current().Destroy(c); }
inline void DontDestroyOnLoad(SceneObject& o) { World::Current().DontDestroyOnLoad(o); }

}  // namespace Host
