#pragma once
// Object pools. Scene objects shown over and over (flying logs, bombs, score texts) are instantiated
// from an object template once, kept inactive in a pool, activated when needed (Pop) and
// deactivated and returned when done (Push). PoolManager keeps one ObjectPooler per tag, the tag
// being the name of an object template in the resource registry; pools are declared ahead in the
// manager's settings (Pools) or made on first use with 10 instances.
//
// Instances are named "<template>_[<n>]", n counting the pool's instances from 1, so Push(object)
// finds the pool again from the name. Pools hold their instances by handle: an instance destroyed
// by someone else (a scene load) is passed over and the pool makes a new one when it runs out.
// Pop and Push allocate nothing once a pool has grown to what the game uses.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/collections/TransformExtensions.h"
#include "engine/core/Singleton.h"
#include "engine/pooling/FunctionRef.h"
#include "host/core/Math.h"
#include "host/objects/Object.h"
#include "host/scene/SceneObject.h"
#include "host/scene/Template.h"

namespace VantorEngine {

// A pool declared in the manager's settings: a template name and the instances made up front.
struct ObjectModel {
  std::string name;
  int count = 0;
};

class ObjectPooler {
 public:
  // Runs on an instance before it becomes active (called during Pop only, never kept).
  using InitAction = FunctionRef<void(Host::SceneObject&)>;

  // Makes the parent object "<name> Pool" and `initialCapacity` inactive instances under it.
  ObjectPooler(std::string name, std::shared_ptr<const Host::ObjectTemplate> tpl, int initialCapacity);
  ObjectPooler(const ObjectPooler&) = delete;
  ObjectPooler& operator=(const ObjectPooler&) = delete;

  // A new inactive instance under the parent (keeping its world position), in neither collection.
  // Nullptr, with an error, when the pool has no template.
  Host::SceneObject* CreateObject();
  // The last pushed available instance (a new one when none is left), initialised while still
  // inactive, then activated. Valid for this call.
  Host::SceneObject* Pop(InitAction init = {});
  // Makes `target` available again and deactivates it. No membership or duplicate check: an
  // instance pushed twice pops twice.
  void Push(Host::SceneObject& target);
  static void SetActive(Host::SceneObject* target, bool value);
  // Every instance available again (those still in use too), the last created popping first.
  void Reset();
  // Destroys every instance; the parent and the pool itself remain, later pops refill it.
  void Clear();

  const std::shared_ptr<const Host::ObjectTemplate>& Template() const { return mTemplate; }
  // The parent of the instances; nullptr once it has been destroyed (until the next instance is
  // made). Valid for this call.
  Host::Transform* Parent() const { return mParent.Get(); }
  const std::string& Name() const { return mName; }
  int AvailableCount() const { return static_cast<int>(mAvailableObjects.size()); }
  // Instances made and not destroyed since.
  int InstanceCount() const;
  // Instances made by this pool since it was created.
  int CreatedCount() const { return mCreated; }

 private:
  Host::Transform& EnsureParent();

  std::string mName;
  std::shared_ptr<const Host::ObjectTemplate> mTemplate;
  Host::Ref<Host::Transform> mParent;
  std::vector<Host::Ref<Host::SceneObject>> mAvailableObjects;  // a stack: the back pops first
  std::vector<Host::Ref<Host::SceneObject>> mAllObjects;        // creation order
  int mCreated = 0;
};

class PoolManager : public DesignPatterns::Singleton<PoolManager> {
 public:
  using InitAction = ObjectPooler::InitAction;
  static constexpr int DefaultCapacity = 10;

  // The declared pools (set before the manager is created, as a scene would).
  std::vector<ObjectModel>& Pools();
  void SetPools(std::vector<ObjectModel> pools) { mObjectPools = std::move(pools); }

  // Registers `pool` under `tag`. A tag that has a pool already keeps it: the new pool is refused
  // with an error and its objects are destroyed. False when refused.
  bool CreatePool(std::string tag, std::unique_ptr<ObjectPooler> pool);
  // The pool of `tag`, or nullptr with an error. Valid for this call.
  ObjectPooler* GetPool(std::string_view tag);
  bool HasPool(std::string_view tag) const { return mPool.find(tag) != mPool.end(); }

  // The next instance of the pool `tag`; a pool of 10 is made from the registry's template of that
  // name on first use. Nullptr, with an error, when the registry has no such template.
  static Host::SceneObject* Pop(std::string_view tag, InitAction onInit);
  // Placed before it becomes active: local position and rotation for Self, world ones for World.
  static Host::SceneObject* Pop(std::string_view tag, Host::Vector3 position, Host::Quaternion rotation,
                                Extensions::Space space);
  static Host::SceneObject* Pop(std::string_view tag);
  // The same by the template's name (the template itself is not used: the registry is asked).
  static Host::SceneObject* Pop(const Host::ObjectTemplate& tpl, InitAction onInit);
  static Host::SceneObject* Pop(const Host::ObjectTemplate& tpl, Host::Vector3 position, Host::Quaternion rotation,
                                Extensions::Space space);
  static Host::SceneObject* Pop(const Host::ObjectTemplate& tpl);
  // Returns `target` to the pool `tag` (made as for Pop when missing; without a template the target
  // stays as it is and an error is logged).
  static void Push(std::string_view tag, Host::SceneObject& target);
  // The tag is the target's name, cut before its last "_" when the name ends with "]"
  // ("WoodA_[3]" goes to WoodA). Nothing for nullptr.
  static void Push(Host::SceneObject* target);
  static void Reset(std::string_view tag);
  static void Reset();
  // Destroys the instances of every pool. Called on Vantor::onSceneChanged; does nothing while no
  // manager is in the scene.
  static void Clear();

  // The tag Push(target) uses for an object of this name.
  static std::string_view TagOf(std::string_view name);

 protected:
  void OnCreated() override;

 private:
  // The pool of `tag`, made from the registry when there is none; nullptr (logged) without template.
  ObjectPooler* PoolFor(std::string_view tag);

  std::optional<std::vector<ObjectModel>> mObjectPools;
  std::map<std::string, std::unique_ptr<ObjectPooler>, std::less<>> mPool;
};

// One-call returns to the pool manager. Given nothing they throw std::invalid_argument.
namespace PoolManagerExtension {
void PushToPoolManager(Host::SceneObject* object);
void PushToPoolManager(Host::Transform* transform);
void PushToPoolManager(Host::Component* component);
}  // namespace PoolManagerExtension

}  // namespace VantorEngine
