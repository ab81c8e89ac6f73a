/*
 * Reuses scene objects instead of creating and destroying them each time. The manager maps a tag
 * to one ObjectPooler; Pop and Push find that pool, building it from the resource database on
 * first use, and the pool hands out or takes back instances by switching them active or inactive.
 * A pool keeps two lists of references: the instances it made, and the objects free for the next
 * Pop. After a load through Vantor, onSceneChanged runs Clear, which destroys the instances but
 * leaves the pools registered, so the next Pop makes new ones.
 */
#include "engine/pooling/PoolManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Debugger.h"
#include "engine/core/Vantor.h"
#include "host/scene/World.h"
#include "resources/TeskResource.h"

namespace VantorEngine {

using ResourceManagement::Res;
using ResourceManagement::TeskResource;

ObjectPooler::ObjectPooler(std::string name, std::shared_ptr<const Host::ObjectTemplate> tpl, int initialCapacity)
    : mName(std::move(name)), mTemplate(std::move(tpl)) {
  EnsureParent();
  for (int i = 0; i < initialCapacity; ++i) {
    Host::SceneObject* o = CreateObject();
    // Without a template each further attempt would fail too; stopping keeps it to one error, and
    // the pool exists but stays empty.
    if (!o) break;
    mAllObjects.emplace_back(o);
    mAvailableObjects.emplace_back(o);
  }
}

Host::Transform& ObjectPooler::EnsureParent() {
  // The parent is an ordinary object: a scene load destroys it, and the next instance needs a new one.
  if (Host::Transform* t = mParent.Get()) return *t;
  Host::SceneObject& parent = Host::World::Current().CreateSceneObject(mName + " Pool");
  mParent = &parent.GetTransform();
  return parent.GetTransform();
}

Host::SceneObject* ObjectPooler::CreateObject() {
  if (!mTemplate) {
    Debugger::LogError("The pool \"" + mName + "\" has no object template to instantiate");
    return nullptr;
  }
  Host::Transform& parent = EnsureParent();
  Host::SceneObject& o = mTemplate->Instantiate();
  ++mCreated;
  // TagOf cuts this suffix off again: the third instance of "Coin" is "Coin_[3]". Pushing by
  // object alone therefore needs the template's name to equal the pool's tag. Reset and Clear
  // leave the counter running, so numbers are not given out again.
  o.SetName(mTemplate->Name() + "_[" + std::to_string(mCreated) + "]");
  o.GetTransform().SetParent(&parent, true);
  o.SetActive(false);
  return &o;
}

// The object pushed last is used first, and a new one is made only when no live one is free. Null
// comes back only if that creation fails.
Host::SceneObject* ObjectPooler::Pop(InitAction init) {
  Host::SceneObject* o = nullptr;
  while (!o && !mAvailableObjects.empty()) {
    o = mAvailableObjects.back().Get();  // a destroyed instance is dropped
    mAvailableObjects.pop_back();
  }
  if (!o) {
    o = CreateObject();
    if (!o) return nullptr;
    mAllObjects.emplace_back(o);
  }
  // Runs before activation, so enable handlers already see the object placed and set up.
  if (init) init(*o);
  o->SetActive(true);
  return o;
}

// Expects an object that is not in the free list yet, since it is added without a search. One that
// this pool did not make joins the free list only, not the list of all instances.
void ObjectPooler::Push(Host::SceneObject& target) {
  mAvailableObjects.emplace_back(&target);
  target.SetActive(false);
}

void ObjectPooler::SetActive(Host::SceneObject* target, bool value) {
  if (target) target->SetActive(value);
}

// Takes back instances in use as well, so pointers from earlier Pops must be given up. Of 5
// instances, with 2 in use and 1 idle one destroyed, the remaining 4 end up free. The free list is
// emptied first because it is rebuilt from the full list; idle instances would otherwise be in it
// twice.
void ObjectPooler::Reset() {
  mAvailableObjects.clear();
  std::erase_if(mAllObjects, [](const Host::Ref<Host::SceneObject>& r) { return !r; });
  for (auto& ref : mAllObjects) {
    Host::SceneObject* o = ref.Get();
    if (!o) continue;  // destroyed by an OnDisabled of an earlier one
    o->SetActive(false);
    mAvailableObjects.push_back(ref);
  }
}

void ObjectPooler::Clear() {
  // Both lists are walked because a pushed object that the pool did not make is found only in this
  // one.
  for (auto& ref : mAvailableObjects)
    if (Host::SceneObject* o = ref.Get()) o->GetWorld().Destroy(*o);
  for (auto& ref : mAllObjects)
    if (Host::SceneObject* o = ref.Get()) o->GetWorld().Destroy(*o);
  mAvailableObjects.clear();
  mAllObjects.clear();
}

int ObjectPooler::InstanceCount() const {
  return static_cast<int>(std::count_if(mAllObjects.begin(), mAllObjects.end(),
                                        [](const Host::Ref<Host::SceneObject>& r) { return static_cast<bool>(r); }));
}

std::vector<ObjectModel>& PoolManager::Pools() {
  if (!mObjectPools) mObjectPools.emplace();
  return *mObjectPools;
}

void PoolManager::OnCreated() {
  Vantor::onSceneChanged.Remove(&PoolManager::Clear);
  Vantor::onSceneChanged.Add(&PoolManager::Clear);
  if (!mObjectPools) return;
  for (const ObjectModel& model : *mObjectPools) {
    if (model.name.empty()) continue;
    if (HasPool(model.name)) {
      // Declared twice: the first declaration keeps its pool and instances.
      Debugger::LogError("The pool \"" + model.name + "\" is declared twice; only the first declaration is used",
                         &GetSceneObject());
      continue;
    }
    auto tpl = TeskResource::Find<std::shared_ptr<const Host::ObjectTemplate>>(Res::ObjectTemplate, model.name);
    if (!tpl) {
      Debugger::LogError("There is no scene object template for the pool with the tag " + model.name,
                         &GetSceneObject());
      continue;
    }
    CreatePool(model.name, std::make_unique<ObjectPooler>(model.name, std::move(tpl), model.count));
  }
}

bool PoolManager::CreatePool(std::string tag, std::unique_ptr<ObjectPooler> pool) {
  if (!pool) return false;
  if (HasPool(tag)) {
    Debugger::LogError("A pool is registered under the tag \"" + tag + "\" already; the new pool is refused",
                       &GetSceneObject());
    // The refused pool's instances and their parent live in the world, so they are destroyed here,
    // while the pool can still reach them.
    pool->Clear();
    if (Host::Transform* parent = pool->Parent()) parent->GetSceneObject().GetWorld().Destroy(parent->GetSceneObject());
    return false;
  }
  mPool.emplace(std::move(tag), std::move(pool));
  return true;
}

ObjectPooler* PoolManager::GetPool(std::string_view tag) {
  auto it = mPool.find(tag);
  if (it != mPool.end()) return it->second.get();
  Debugger::LogError("There is no pool for the scene object " + std::string(tag), &GetSceneObject());
  return nullptr;
}

ObjectPooler* PoolManager::PoolFor(std::string_view tag) {
  if (auto it = mPool.find(tag); it != mPool.end()) return it->second.get();
  auto tpl = TeskResource::Find<std::shared_ptr<const Host::ObjectTemplate>>(Res::ObjectTemplate, tag);
  if (!tpl) {
    Debugger::LogError("The resource database holds no scene object resource named " + std::string(tag),
                       &GetSceneObject());
    return nullptr;
  }
  std::string name(tag);
  CreatePool(name, std::make_unique<ObjectPooler>(name, std::move(tpl), DefaultCapacity));
  // Looked up again because CreatePool took ownership of the pointer. Had building the pool
  // registered the same tag meanwhile, this returns the pool that was kept.
  return mPool.find(tag)->second.get();
}

Host::SceneObject* PoolManager::Pop(std::string_view tag, InitAction onInit) {
  ObjectPooler* pool = Instance()->PoolFor(tag);
  return pool ? pool->Pop(onInit) : nullptr;
}

Host::SceneObject* PoolManager::Pop(std::string_view tag, Host::Vector3 position, Host::Quaternion rotation,
                                    Extensions::Space space) {
  auto place = [&](Host::SceneObject& o) {
    Host::Transform& t = o.GetTransform();
    if (space == Extensions::Space::Self) {
      t.SetLocalPosition(position);
      t.SetLocalRotation(rotation);
    } else {
      t.SetPosition(position);
      t.SetRotation(rotation);
    }
  };
  return Pop(tag, InitAction(place));
}

// Resets the placement, so a reused instance does not appear where it was pushed; the overload
// with `onInit` leaves position and rotation to the caller.
Host::SceneObject* PoolManager::Pop(std::string_view tag) {
  return Pop(tag, Host::Vector3(), Host::Quaternion::Identity(), Extensions::Space::World);
}

Host::SceneObject* PoolManager::Pop(const Host::ObjectTemplate& tpl, InitAction onInit) {
  return Pop(tpl.Name(), onInit);
}

Host::SceneObject* PoolManager::Pop(const Host::ObjectTemplate& tpl, Host::Vector3 position, Host::Quaternion rotation,
                                    Extensions::Space space) {
  return Pop(std::string_view(tpl.Name()), position, rotation, space);
}

Host::SceneObject* PoolManager::Pop(const Host::ObjectTemplate& tpl) { return Pop(std::string_view(tpl.Name())); }

// Without a pool or a template for the tag an error is logged and the object stays as it is, not
// deactivated.
void PoolManager::Push(std::string_view tag, Host::SceneObject& target) {
  if (ObjectPooler* pool = Instance()->PoolFor(tag)) pool->Push(target);
}

// "Red_Coin_[12]" gives "Red_Coin": cutting at the last underscore keeps those inside the name. A
// name that does not end in ']' is taken whole as the tag.
std::string_view PoolManager::TagOf(std::string_view name) {
  if (name.empty() || name.back() != ']') return name;
  auto cut = name.rfind('_');
  return cut == std::string_view::npos ? name : name.substr(0, cut);
}

void PoolManager::Push(Host::SceneObject* target) {
  if (!target) return;
  Push(TagOf(target->Name()), *target);
}

void PoolManager::Reset(std::string_view tag) {
  if (ObjectPooler* pool = Instance()->GetPool(tag)) pool->Reset();
}

void PoolManager::Reset() {
  for (auto& [tag, pool] : Instance()->mPool) pool->Reset();
}

void PoolManager::Clear() {
  // Instance() would create a manager just to clear it; with no world or no manager in the scene
  // there is nothing to clear.
  if (!Host::World::HasCurrent() || IsMissingInScene()) return;
  for (auto& [tag, pool] : Instance()->mPool) pool->Clear();
}

namespace PoolManagerExtension {
// A null throws here, whereas PoolManager::Push ignores it.
void PushToPoolManager(Host::SceneObject* object) {
  if (!object) throw std::invalid_argument("A missing scene object cannot be pushed to the pool manager");
  PoolManager::Push(object);
}
void PushToPoolManager(Host::Transform* transform) {
  if (!transform) throw std::invalid_argument("A missing transform cannot be pushed to the pool manager");
  PoolManager::Push(&transform->GetSceneObject());
}
void PushToPoolManager(Host::Component* component) {
  if (!component) throw std::invalid_argument("A missing component cannot be pushed to the pool manager");
  PoolManager::Push(&component->GetSceneObject());
}
}  // namespace PoolManagerExtension

}  // namespace VantorEngine
