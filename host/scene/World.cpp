/*
 * Runs the life of scene objects and their behaviours: creation, activation, destruction, scene
 * loads and the frame loop. New behaviours register here and pass through Activate, at once or
 * when the outermost batch closes, and QueueStart hands them on to RunStarts. Destroying calls the
 * handlers and marks objects and components; FreeDestroyed releases the memory at the end of
 * Frame, so raw pointers stay usable until then. Handlers may call back into the world, which is
 * why many loops go by index or over copies.
 */
#include "host/scene/World.h"

#include <algorithm>
#include <cmath>

#include "host/system/Log.h"
#include "host/system/MainThread.h"

namespace Host {

namespace {
thread_local World* gCurrent = nullptr;
}

// Worlds on one thread form a stack through mPrevious: the newest is current, and its destructor
// makes the one before it current again. They must therefore be destroyed in reverse order of
// creation.
World::World() : mPrevious(gCurrent) {
  static std::uint64_t serials = 0;
  mSerial = ++serials;
  gCurrent = this;
  InputState::SetCurrent(&mInput);
  Scheduler::SetOfThread(&mScheduler);
  MainThread::MarkCurrentAsMain();
}

World::~World() {
  mShuttingDown = true;
  // Behaviours still waiting for a batch are dropped. Their mCreated is false, so MarkDestroyed
  // will not call OnDestroyed on them either.
  mBatchPending.clear();
  mBatchDepth = 0;
  for (auto* root : RootObjects()) Destroy(*root);
  mScheduler.DestroyAll();
  // These are raw pointers into memory owned by mObjects, so they go first.
  mBehaviours.clear();
  mObjects.clear();
  // Services go last, newest first: components unregistered from them as they were destroyed.
  while (!mServices.empty()) mServices.pop_back();
  gCurrent = mPrevious;
  InputState::SetCurrent(mPrevious ? &mPrevious->mInput : nullptr);
  Scheduler::SetOfThread(mPrevious ? &mPrevious->mScheduler : nullptr);
}

World& World::Current() {
  if (!gCurrent) {
    Log::Error("No world exists: create a Host::World (or run the app through Host::Runner) first");
    std::abort();
  }
  return *gCurrent;
}

bool World::HasCurrent() { return gCurrent != nullptr; }

SceneObject& World::CreateSceneObject(std::string name, std::unique_ptr<Transform> transform) {
  mObjects.push_back(std::make_unique<SceneObject>(SceneObject::Key{}, *this, std::move(name), std::move(transform)));
  return *mObjects.back();
}

void World::RegisterBehaviour(Behaviour& b) {
  ++mStructureVersion;
  mBehaviours.push_back(&b);
  if (mBatchDepth > 0) {
    mBatchPending.emplace_back(b);
    return;
  }
  if (b.GetSceneObject().ActiveInHierarchy()) Activate(b);
}

// Brings a behaviour up to date with its flags: OnCreated once in its life, OnEnabled once per
// enabling. Each flag is set before its handler runs, so a nested call does not repeat that
// handler.
void World::Activate(Behaviour& b) {
  if (b.IsDestroyed()) return;
  if (!b.mCreated) {
    b.mCreated = true;
    b.OnCreated();
    // OnCreated may have destroyed or deactivated the object. In the second case OnEnabled is left
    // to a later PropagateActive, and mCreated stays set.
    if (b.IsDestroyed() || !b.GetSceneObject().ActiveInHierarchy()) return;
  }
  if (b.mEnabled && !b.mEnabledCalled) {
    b.mEnabledCalled = true;
    b.OnEnabled();
    QueueStart(b);
  }
}

void World::QueueStart(Behaviour& b) {
  // A behaviour switched off and on again before its first frame arrives here twice but is queued
  // once.
  if (b.mStarted || b.mStartQueued) return;
  b.mStartQueued = true;
  mPendingStart.emplace_back(b);
}

void World::EndBatch() {
  if (--mBatchDepth > 0) return;
  // Activation may create more behaviours; they are handled in the same pass.
  for (std::size_t i = 0; i < mBatchPending.size(); ++i) {
    // The loop goes by index because a handler may open and close a batch of its own, which adds
    // to this list, runs it from the start and clears it.
    Behaviour* b = mBatchPending[i].Get();
    if (b && b->GetSceneObject().ActiveInHierarchy()) Activate(*b);
  }
  mBatchPending.clear();
}

// Tells the behaviours of an object, then its active children, that the activity of the hierarchy
// has changed.
void World::PropagateActive(SceneObject& o, bool active) {
  if (o.IsDestroyed()) return;
  ++mStructureVersion;
  // Copy the lists: handlers may add components or children. The copies go on scratch stacks that
  // nested calls share (each takes back what it added), so activating allocates nothing once they
  // have grown: pools activate and deactivate objects every frame.
  struct Truncate {
    std::vector<Ref<Component>>& comps;
    std::vector<Ref<SceneObject>>& children;
    std::size_t compBase, childBase;
    ~Truncate() {
      comps.resize(compBase);
      children.resize(childBase);
    }
  } restore{mActivateComponents, mActivateChildren, mActivateComponents.size(), mActivateChildren.size()};
  for (auto& c : o.mComponents) mActivateComponents.emplace_back(c.get());
  // The end is fixed here because nested calls push their own entries above it while this loop
  // runs.
  const std::size_t compEnd = mActivateComponents.size();
  for (std::size_t i = restore.compBase; i < compEnd; ++i) {
    auto* b = dynamic_cast<Behaviour*>(mActivateComponents[i].Get());
    if (!b) continue;
    if (active) {
      // Inside a batch nothing is activated, as EndBatch does that later. The activity is asked
      // again for each behaviour because an earlier handler may have switched the object off.
      if (mBatchDepth == 0 && o.ActiveInHierarchy()) Activate(*b);
    } else {
      if (b->mEnabledCalled) {
        b->mEnabledCalled = false;
        b->OnDisabled();
      }
      // Timed calls are not cancelled here; MarkDestroyed does that.
      mScheduler.StopAll(*b);
    }
  }
  for (Transform* t : o.mTransform->mChildren) mActivateChildren.emplace_back(t->GetSceneObject());
  const std::size_t childEnd = mActivateChildren.size();
  // A child that is itself switched off was inactive before and stays so, hence its whole subtree
  // is skipped.
  for (std::size_t i = restore.childBase; i < childEnd; ++i)
    if (SceneObject* c = mActivateChildren[i].Get(); c && c->mActiveSelf) PropagateActive(*c, active);
}

void World::Destroy(SceneObject& object) {
  if (object.IsDestroyed()) return;
  Transform& t = object.GetTransform();
  // The parent may live on, so its child list must drop this transform before FreeDestroyed
  // releases it.
  if (t.mParent) {
    auto& s = t.mParent->mChildren;
    s.erase(std::remove(s.begin(), s.end(), &t), s.end());
    t.mParent = nullptr;
  }
  MarkDestroyed(object);
}

void World::Destroy(SceneObject& object, float delaySeconds) {
  if (delaySeconds <= 0) {
    Destroy(object);
    return;
  }
  // The due time is scaled: a delay of 2.5 asked at time 10 falls due at 12.5, and pausing the
  // game holds it back.
  mDelayedDestroys.push_back({Ref<SceneObject>(object), mTime.time + delaySeconds});
}

void World::Destroy(Component& component) {
  if (component.IsDestroyed()) return;
  if (dynamic_cast<Transform*>(&component)) {
    Log::Error("A transform cannot be destroyed on its own; destroy its object instead", component.Name());
    return;
  }
  MarkDestroyed(component);
}

void World::MarkDestroyed(Component& c) {
  if (c.IsDestroyed()) return;
  ++mStructureVersion;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    // Handlers are paired: OnDisabled answers an earlier OnEnabled, and OnDestroyed an earlier
    // OnCreated. A behaviour that never got that far hears neither.
    if (b->mEnabledCalled) {
      b->mEnabledCalled = false;
      b->OnDisabled();
    }
    if (b->mCreated) b->OnDestroyed();
    mScheduler.StopAll(*b);
    mScheduler.CancelTimedCalls(*b, {}, true);
  }
  c.mDestroyed = true;
  c.ReleaseIdentity();
  mHasDestroyed = true;
}

void World::MarkDestroyed(SceneObject& o) {
  if (o.IsDestroyed()) return;
  ++mStructureVersion;
  // Searches skip the object from now on; handles to it still resolve while its behaviours hear
  // OnDisabled and OnDestroyed.
  o.mDestroyed = true;
  // By index with the size read anew, since a handler may add components while the list is walked.
  for (std::size_t i = 0; i < o.mComponents.size(); ++i) {
    Component& c = *o.mComponents[i];
    // The transform is marked last, after the children, because it is needed to reach them.
    if (&c != o.mTransform) MarkDestroyed(c);
  }
  // A copy, because handlers of the children may change the list. The transforms themselves stay
  // allocated until FreeDestroyed.
  auto children = o.mTransform->mChildren;
  for (Transform* child : children) MarkDestroyed(child->GetSceneObject());
  o.mTransform->mDestroyed = true;
  o.mTransform->ReleaseIdentity();
  o.ReleaseIdentity();
  mHasDestroyed = true;
}

void World::DontDestroyOnLoad(SceneObject& object) {
  if (object.IsDestroyed()) return;
  // The flag goes on the root because LoadScene checks roots alone.
  object.GetTransform().Root().GetSceneObject().mKeepAlive = true;
}

bool World::IsKeptAlive(const SceneObject& object) const {
  // The answer comes from the present root, so moving an object under another parent can change
  // it.
  Transform* t = &object.GetTransform();
  while (t->Parent()) t = t->Parent();
  return t->GetSceneObject().mKeepAlive;
}

SceneObject* World::Find(std::string_view name) const {
  for (auto& o : mObjects)
    if (!o->IsDestroyed() && o->Name() == name && o->ActiveInHierarchy()) return o.get();
  return nullptr;
}

std::vector<SceneObject*> World::RootObjects() const {
  std::vector<SceneObject*> out;
  for (auto& o : mObjects)
    if (!o->IsDestroyed() && !o->GetTransform().Parent()) out.push_back(o.get());
  return out;
}

int World::ObjectCount() const {
  int n = 0;
  for (auto& o : mObjects) n += !o->IsDestroyed();
  return n;
}

void World::RegisterScene(std::string name, SceneBuilder builder) { mScenes[std::move(name)] = std::move(builder); }

bool World::HasScene(std::string_view name) const { return mScenes.find(name) != mScenes.end(); }

bool World::LoadScene(std::string_view name) {
  auto it = mScenes.find(name);
  if (it == mScenes.end()) {
    Log::Error("Scene \"" + std::string(name) + "\" cannot be loaded: no scene of that name is registered");
    return false;
  }
  SceneBuilder builder = it->second;  // the builder may register scenes
  for (SceneObject* root : RootObjects())
    if (!root->mKeepAlive) Destroy(*root);
  // Set before the builder runs, so the builder and the handlers it triggers already see the new
  // scene name.
  mActiveScene = std::string(name);
  {
    // The inner scope closes the batch before SceneLoaded is raised, so unless an outer batch is
    // open, listeners find the new active behaviours already created and enabled.
    CreationBatch batch(*this);
    builder(*this);
  }
  SceneLoaded.Invoke(mActiveScene);
  return true;
}

void World::Frame(float unscaledDelta) { Frame(unscaledDelta, mTime.realtimeSinceStartup + unscaledDelta); }

void World::Frame(float unscaledDelta, double realtimeSinceStartup) {
  // Negative and NaN lengths count as 0.
  if (!(unscaledDelta >= 0)) unscaledDelta = 0;
  // 1-2. input and time
  mTime.frameCount++;
  mScheduler.BeginFrame();
  mTime.unscaledDeltaTime = unscaledDelta;
  mTime.unscaledTime += unscaledDelta;
  // Real time never runs backwards, even if the caller passes an earlier value.
  mTime.realtimeSinceStartup = std::max(mTime.realtimeSinceStartup, realtimeSinceStartup);
  // With the default maximum of 1/3 s and a scale of 2, a 0.5 s frame advances scaled time by
  // about 0.667 s, while unscaled time still gets 0.5 s.
  mTime.deltaTime = std::min(unscaledDelta, mTime.maximumDeltaTime) * mTime.timeScale;
  mTime.time += mTime.deltaTime;
  mInput.Sample(unscaledDelta);
  MainThread::RunPending();

  // 3. before the first frame
  RunStarts();

  // 4. physics steps
  mTime.physicsAccumulator += mTime.deltaTime;
  // Limits the steps of one frame: 1/3 s over 0.02 s is 16.7, so 17 at the defaults, and at least
  // one.
  int maxSteps = std::max(1, static_cast<int>(std::ceil(mTime.maximumDeltaTime / mTime.fixedDeltaTime)));
  int steps = 0;
  // A tiny tolerance keeps float frame lengths (0.1 s = five 0.02 s steps) from losing a step.
  while (mTime.physicsAccumulator + 1e-6 >= mTime.fixedDeltaTime && steps < maxSteps) {
    float step = mTime.fixedDeltaTime;
    mTime.physicsAccumulator -= step;
    mTime.fixedTime += step;
    mTime.inPhysicsStep = true;
    // By index, since a step may create another service through GetService and grow the list.
    for (std::size_t i = 0; i < mServices.size(); ++i) mServices[i].second->PhysicsStep(step);
    mTime.inPhysicsStep = false;
    mScheduler.ResumeAfterPhysics();
    ++steps;
  }
  // At the limit the backlog is cut to one step, so slow frames do not pile up work. At scale 3 a
  // long frame adds 1 s: 17 steps use 0.34 s, and the remaining 0.66 s becomes 0.02 s.
  if (steps == maxSteps)
    mTime.physicsAccumulator = std::min(mTime.physicsAccumulator, static_cast<double>(mTime.fixedDeltaTime));
  // The tolerance above can let the last step take slightly more than was there.
  if (mTime.physicsAccumulator < 0) mTime.physicsAccumulator = 0;

  // 5. every frame
  std::size_t n = mBehaviours.size();
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = mBehaviours[i];
    if (!b->IsDestroyed() && b->mStarted && b->mEnabledCalled && b->IsActiveAndEnabled()) b->OnFrame();
  }

  // 6-7. timed calls and routines
  mScheduler.RunTimedCalls();
  mScheduler.ResumeNextFrame();
  mScheduler.ResumeTimers();

  // 8. delayed destroys
  RunDelayedDestroys();

  // 9-10. render and GUI
  for (std::size_t i = 0; i < mServices.size(); ++i) mServices[i].second->Render();
  // Counted again to include behaviours created since. OnGui does not ask for mStarted, so it can
  // come before OnFirstFrame.
  n = mBehaviours.size();
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = mBehaviours[i];
    if (!b->IsDestroyed() && b->mEnabledCalled && b->IsActiveAndEnabled()) b->OnGui();
  }

  // 11-12. end of frame
  mScheduler.ResumeEndOfFrame();
  FreeDestroyed();
}

void World::RunStarts() {
  // Starts queued by an OnFirstFrame handler are appended and still run in this pass.
  for (std::size_t i = 0; i < mPendingStart.size(); ++i) {
    Behaviour* b = mPendingStart[i].Get();
    if (!b) continue;
    b->mStartQueued = false;
    if (b->mStarted) continue;
    if (!b->IsActiveAndEnabled() || !b->mEnabledCalled) continue;  // queued again when enabled
    b->mStarted = true;
    b->OnFirstFrame();
  }
  mPendingStart.clear();
}

void World::RunDelayedDestroys() {
  if (mDelayedDestroys.empty()) return;
  std::vector<DelayedDestroy> due;
  // Entries that must wait move to the front in their old order; those due, or whose object is
  // gone, form the tail. The tail is moved out before anything is destroyed, because OnDestroyed
  // may ask for more delayed destroys and grow the list.
  auto it = std::stable_partition(mDelayedDestroys.begin(), mDelayedDestroys.end(),
                                  [&](const DelayedDestroy& d) { return d.due > mTime.time && d.object; });
  due.assign(it, mDelayedDestroys.end());
  mDelayedDestroys.erase(it, mDelayedDestroys.end());
  for (auto& d : due)
    if (SceneObject* o = d.object.Get()) Destroy(*o);
}

void World::FreeDestroyed() {
  if (!mHasDestroyed) return;
  mHasDestroyed = false;
  // Behaviours are filtered first, as the test reads objects whose memory the steps below release.
  mBehaviours.erase(
      std::remove_if(mBehaviours.begin(), mBehaviours.end(), [](Behaviour* b) { return b->IsDestroyed(); }),
      mBehaviours.end());
  for (auto& o : mObjects) {
    // A destroyed object is released whole further down, together with its components.
    if (o->IsDestroyed()) continue;
    auto& cs = o->mComponents;
    cs.erase(std::remove_if(cs.begin(), cs.end(), [](const std::unique_ptr<Component>& c) { return c->IsDestroyed(); }),
             cs.end());
  }
  mObjects.erase(std::remove_if(mObjects.begin(), mObjects.end(),
                                [](const std::unique_ptr<SceneObject>& o) { return o->IsDestroyed(); }),
                 mObjects.end());
}

void World::SendApplicationPause(bool paused) {
  std::size_t n = mBehaviours.size();
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = mBehaviours[i];
    // Behaviours still waiting in a batch have not had OnCreated and are passed over.
    if (b->IsActiveAndEnabled() && b->mCreated) b->OnApplicationPause(paused);
  }
}

void World::SendApplicationQuit() {
  // Behaviours added by a quit handler are not called.
  std::size_t n = mBehaviours.size();
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = mBehaviours[i];
    if (b->IsActiveAndEnabled() && b->mCreated) b->OnApplicationQuit();
  }
}

}  // namespace Host
