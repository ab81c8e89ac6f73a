// Object pools through the pool manager, with templates found in the resource registry.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Vantor.h"
#include "engine/pooling/PoolManager.h"
#include "host/scene/Template.h"
#include "resources/TeskResource.h"
#include "support/HeadlessWorld.h"

using namespace Host;
using VantorEngine::ObjectModel;
using VantorEngine::ObjectPooler;
using VantorEngine::PoolManager;
using VantorEngine::Vantor;
using VantorEngine::Extensions::Space;
using VantorEngine::ResourceManagement::Res;
using VantorEngine::ResourceManagement::TeskResource;
namespace PoolManagerExtension = VantorEngine::PoolManagerExtension;

namespace {

// Records where its object stood and whether it was active when it was enabled.
class Probe : public Behaviour {
 public:
  // Copied at the moment of enabling, so an instance that was enabled first and moved afterwards
  // shows up with its old position. Each further enable overwrites the values.
  Vector3 localAtEnable, worldAtEnable;
  int enables = 0;

 protected:
  void OnEnabled() override {
    ++enables;
    localAtEnable = GetTransform().LocalPosition();
    worldAtEnable = GetTransform().Position();
  }
};

// Registers three templates whose builder adds a Probe and counts itself in `instantiations`,
// which lets a test tell a newly built instance from a reused one.
class Pools : public TestSupport::HeadlessWorldTest {
 protected:
  void SetUp() override {
    HeadlessWorldTest::SetUp();
    for (const char* name : {"Crate", "My_Log", "Bomb"}) {
      ObjectTemplates::Register(name, [this](SceneObject& root) {
        ++instantiations;
        root.AddComponent<Probe>();
      });
      // The registry names the templates (an editor run, before the world plays).
      ASSERT_TRUE(TeskResource::Add(Res::ObjectTemplate, name, TemplateRef(name)));
    }
  }
  void TearDown() override {
    // The builders capture this fixture, so they must not stay registered after it is gone.
    for (const char* name : {"Crate", "My_Log", "Bomb"}) ObjectTemplates::Remove(name);
    HeadlessWorldTest::TearDown();
  }
  // A manager as a scene brings it, with declared pools.
  PoolManager& ManagerWith(std::vector<ObjectModel> pools) {
    // The batch stays open until the return, past SetPools, so the manager already has its list
    // when it starts. Tests find the declared pools made as soon as this returns.
    World::CreationBatch batch(World());
    auto& m = World().CreateSceneObject("Pools").AddComponent<PoolManager>();
    m.SetPools(std::move(pools));
    return m;
  }
  // Live objects whose name begins with `prefix` (active or not).
  int Objects(const std::string& prefix) {
    // The match must begin at position 0, and each hit adds 1. "Crate" therefore counts the
    // instances and the "Crate Pool" parent together, while "Crate_[" counts the instances alone.
    int n = 0;
    for (Transform* t : World().FindObjectsOfType<Transform>(true))
      n += t->GetSceneObject().Name().rfind(prefix, 0) == 0;
    return n;
  }

  int instantiations = 0;
};

// No pool was declared, so the first pop creates one with ten instances. They are stacked in the
// order they were built, which puts number 10 on top.
TEST_F(Pools, TheFirstPopMakesTenInstancesAndReturnsTheLast) {
  SceneObject* first = PoolManager::Pop("Crate");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Name(), "Crate_[10]");
  EXPECT_TRUE(first->ActiveSelf());
  EXPECT_EQ(instantiations, 10);
  ObjectPooler* pool = PoolManager::Instance()->GetPool("Crate");
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->InstanceCount(), 10);
  EXPECT_EQ(pool->AvailableCount(), 9);
  ASSERT_NE(pool->Parent(), nullptr);
  EXPECT_EQ(pool->Parent()->GetSceneObject().Name(), "Crate Pool");
  EXPECT_EQ(pool->Parent()->ChildCount(), 10);
  // A popped instance stays under the pool's parent; being in use does not move it in the
  // hierarchy.
  EXPECT_EQ(&first->GetTransform().Parent()->GetSceneObject(), &pool->Parent()->GetSceneObject());

  // Last in, first out: 9 down to 1, then a new eleventh.
  for (int n = 9; n >= 1; --n) EXPECT_EQ(PoolManager::Pop("Crate")->Name(), "Crate_[" + std::to_string(n) + "]");
  // The nine pops only emptied the stack. The next one finds nothing there and builds a single
  // instance, numbered one above the count so far.
  EXPECT_EQ(instantiations, 10);
  EXPECT_EQ(PoolManager::Pop("Crate")->Name(), "Crate_[11]");
  EXPECT_EQ(instantiations, 11);
  EXPECT_EQ(pool->InstanceCount(), 11);
}

// The tag is what stands before a closing "_[...]", so underscores within a tag survive:
// "My_Log_[2]" gives "My_Log". A name with only one half of that ending is taken whole.
TEST_F(Pools, PushFindsThePoolFromTheInstanceName) {
  struct Case {
    const char* name;
    const char* tag;
  };
  for (Case c : {Case{"Crate_[3]", "Crate"}, Case{"My_Log_[2]", "My_Log"}, Case{"Bomb", "Bomb"},
                 Case{"Crate_[", "Crate_["}, Case{"Odd]", "Odd]"}, Case{"", ""}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PoolManager::TagOf(c.name), c.tag);
  }
  // An object named Bomb (no brackets) goes to the Bomb pool, made with its 10 first.
  SceneObject& loose = World().CreateSceneObject("Bomb");
  // The pool's own ten are stacked first and the loose object goes on top, which makes 11
  // available and lets the next pop return it.
  PoolManager::Push(&loose);
  EXPECT_FALSE(loose.ActiveSelf());
  EXPECT_EQ(PoolManager::Instance()->GetPool("Bomb")->AvailableCount(), 11);
  EXPECT_EQ(PoolManager::Pop("Bomb"), &loose);

  SceneObject* log = PoolManager::Pop("My_Log");
  PoolManager::Push(log);
  EXPECT_FALSE(log->ActiveSelf());
  EXPECT_EQ(PoolManager::Pop("My_Log"), log);
  PoolManager::Push(nullptr);  // nothing happens
}

// Push does not look for duplicates: the same object lies on the stack twice and goes out to two
// callers before number 9 comes up. Pushing once per pop is up to the caller.
TEST_F(Pools, AnInstancePushedTwicePopsTwice) {
  SceneObject* o = PoolManager::Pop("Crate");
  PoolManager::Push(o);
  PoolManager::Push(o);
  EXPECT_EQ(PoolManager::Pop("Crate"), o);
  EXPECT_EQ(PoolManager::Pop("Crate"), o);
  EXPECT_EQ(PoolManager::Pop("Crate")->Name(), "Crate_[9]");
}

// Twelve pops use up the first ten and build two more. Reset takes back instances still in use and
// stacks them by creation, not by the order they were popped, so number 12 comes first.
TEST_F(Pools, ResetMakesEveryInstanceAvailableAgainLastCreatedFirst) {
  std::vector<SceneObject*> inUse;
  for (int i = 0; i < 12; ++i) inUse.push_back(PoolManager::Pop("Crate"));
  PoolManager::Reset("Crate");
  for (SceneObject* o : inUse) EXPECT_FALSE(o->ActiveSelf());
  ObjectPooler* pool = PoolManager::Instance()->GetPool("Crate");
  EXPECT_EQ(pool->AvailableCount(), 12);
  EXPECT_EQ(PoolManager::Pop("Crate")->Name(), "Crate_[12]");
  EXPECT_EQ(PoolManager::Pop("Crate")->Name(), "Crate_[11]");
  PoolManager::Pop("Bomb");
  // Without a tag the reset reaches every pool, here bringing back the one Bomb that was popped.
  PoolManager::Reset();
  EXPECT_EQ(PoolManager::Instance()->GetPool("Bomb")->AvailableCount(), 10);
}

TEST_F(Pools, PopPlacesTheInstanceBeforeItBecomesActive) {
  struct Case {
    Space space;
    Vector3 expectedLocal, expectedWorld;
  };
  // The pool's parent stands at (10, 0, 0), so local and world positions differ.
  PoolManager::Push("Crate", *PoolManager::Pop("Crate"));
  // GetPool creates nothing, so the pop and push just above are needed to have a pool whose parent
  // can be moved.
  PoolManager::Instance()->GetPool("Crate")->Parent()->SetPosition({10, 0, 0});
  const Quaternion turn = Quaternion::Euler({0, 0, 90});
  // With the parent at x = 10, the position (1, 2, 0) taken as local ends up at world x = 11.
  // Taken as world, it needs a local x of 1 - 10 = -9.
  for (Case c : {Case{Space::Self, {1, 2, 0}, {11, 2, 0}}, Case{Space::World, {-9, 2, 0}, {1, 2, 0}}}) {
    SCOPED_TRACE(static_cast<int>(c.space));
    SceneObject* o = PoolManager::Pop("Crate", {1, 2, 0}, turn, c.space);
    Probe* probe = o->GetComponent<Probe>();
    EXPECT_EQ(probe->localAtEnable, c.expectedLocal);
    EXPECT_EQ(probe->worldAtEnable, c.expectedWorld);
    EXPECT_NEAR(o->GetTransform().EulerAngles().z, 90, 1e-3);
  }
  // The initialiser runs while the instance is still inactive.
  bool wasActive = true;
  // `wasActive` starts as true, so an initialiser that was never called would fail the check as
  // well.
  SceneObject* o = PoolManager::Pop("Crate", [&](SceneObject& s) { wasActive = s.ActiveSelf(); });
  EXPECT_FALSE(wasActive);
  EXPECT_TRUE(o->ActiveSelf());
  // By template: the registry is asked by the template's name.
  EXPECT_EQ(PoolManager::Pop(*ObjectTemplates::Find("My_Log"))->Name(), "My_Log_[10]");
}

TEST_F(Pools, ATagWithoutATemplateLogsAndChangesNothing) {
  EXPECT_EQ(PoolManager::Pop("Nothing"), nullptr);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "Nothing"));
  SceneObject& o = World().CreateSceneObject("Nothing_[1]");
  // The pop above logged the same tag; without clearing, its message would satisfy the check meant
  // for the push.
  mLog.Clear();
  PoolManager::Push(&o);
  // A push that finds no template leaves the object as it was, still active, and registers no pool
  // for the tag.
  EXPECT_TRUE(o.ActiveSelf());
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "Nothing"));
  EXPECT_FALSE(PoolManager::Instance()->HasPool("Nothing"));
  // Names are case-sensitive.
  EXPECT_EQ(PoolManager::Pop("crate"), nullptr);
  mLog.Clear();
  // Asking for an unknown pool logs an error and returns null even though a Crate template exists;
  // only Pop and Push make a pool on demand.
  EXPECT_EQ(PoolManager::Instance()->GetPool("Crate"), nullptr);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "There is no pool for the scene object Crate"));
  PoolManager::Reset("Crate");  // does nothing
  EXPECT_FALSE(PoolManager::Instance()->HasPool("Crate"));
}

TEST_F(Pools, DeclaredPoolsAreMadeAtStartAndATagDeclaredTwiceKeepsTheFirst) {
  // The entries cover a normal pool, an empty tag, a tag without a template, a repeated tag and a
  // size of zero. One bad entry does not stop those after it, as Bomb in last place still gets its
  // pool.
  PoolManager& m = ManagerWith({{"Crate", 3}, {"", 5}, {"Missing", 2}, {"Crate", 4}, {"Bomb", 0}});
  // Three and not seven: the repeated declaration of four is turned down before anything is built
  // for it.
  EXPECT_EQ(instantiations, 3);
  EXPECT_EQ(Objects("Crate_["), 3);
  EXPECT_EQ(Objects("Crate Pool"), 1);
  EXPECT_EQ(m.GetPool("Crate")->AvailableCount(), 3);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "declared twice"));
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "There is no scene object template for the pool with the tag Missing"));
  EXPECT_FALSE(m.HasPool("Missing"));
  EXPECT_FALSE(m.HasPool(""));
  ASSERT_TRUE(m.HasPool("Bomb"));
  EXPECT_EQ(m.GetPool("Bomb")->AvailableCount(), 0);
  EXPECT_EQ(PoolManager::Pop("Bomb")->Name(), "Bomb_[1]");  // an empty declared pool grows by one
  EXPECT_EQ(PoolManager::Pop("Crate")->Name(), "Crate_[3]");
}

TEST_F(Pools, ASecondPoolForATagIsRefusedAndItsObjectsGo) {
  PoolManager::Pop("Crate");
  PoolManager* m = PoolManager::Instance();
  ObjectPooler* kept = m->GetPool("Crate");
  auto tpl = ObjectTemplates::Find("Crate");
  // The refused pooler is handed over as a temporary and is gone once the statement ends. The
  // counts below stay at 10 instances, not 15, and one parent, so nothing it made is left in the
  // world.
  EXPECT_FALSE(m->CreatePool("Crate", std::make_unique<ObjectPooler>("Crate", tpl, 5)));
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "already"));
  EXPECT_EQ(m->GetPool("Crate"), kept);
  EXPECT_EQ(Objects("Crate_["), 10);
  EXPECT_EQ(Objects("Crate Pool"), 1);
}

TEST_F(Pools, ASceneChangeThroughTheEngineObjectClearsThePoolsWhichRefillOneAtATime) {
  Vantor::StartEngine();
  World().RegisterScene("Next", [](Host::World&) {});
  PoolManager::Pop("Crate");
  ManagerWith({});  // a second manager's start does not subscribe twice
  int clears = 0;
  // Remove reports whether it found the handler, so trying twice tells one subscription from two.
  for (int i = 0; i < 2; ++i) {
    if (Vantor::onSceneChanged.Remove(&PoolManager::Clear)) ++clears;
  }
  EXPECT_EQ(clears, 1);
  // The counting loop took the handler out, and the scene change below relies on it to clear the
  // pools.
  Vantor::onSceneChanged.Add(&PoolManager::Clear);

  Vantor::LoadLevelAfterDelay("Next", 0.1f);
  Run(0.3f);
  EXPECT_EQ(Objects("Crate_["), 0);
  ObjectPooler* pool = PoolManager::Instance()->GetPool("Crate");
  ASSERT_NE(pool, nullptr);  // the pool itself remains
  // Clearing forgets the instances but keeps the pool object. It then grows like any empty pool,
  // by one per pop instead of the ten of a first creation, and gets a new parent when needed.
  EXPECT_EQ(pool->InstanceCount(), 0);
  SceneObject* next = PoolManager::Pop("Crate");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(pool->InstanceCount(), 1);
  EXPECT_EQ(next->GetTransform().Parent()->GetSceneObject().Name(), "Crate Pool");
}

TEST_F(Pools, InstancesDestroyedBehindThePoolsBackArePassedOver) {
  World().RegisterScene("Plain", [](Host::World&) {});
  PoolManager::Pop("Crate");
  // A plain scene load (not through the engine object) destroys the instances and their parent,
  // while the pool, on the manager that survives, still lists them.
  World().LoadScene("Plain");
  // The prefix also matches "Crate Pool", so zero means that the parent is gone along with the
  // instances.
  EXPECT_EQ(Objects("Crate"), 0);
  SceneObject* o = PoolManager::Pop("Crate");
  ASSERT_NE(o, nullptr);
  EXPECT_FALSE(o->IsDestroyed());
  // The pop drops the nine dead entries left on the stack and builds a new instance. Its number
  // follows the ten still listed, hence 11 rather than 1.
  EXPECT_EQ(o->Name(), "Crate_[11]");
  EXPECT_TRUE(o->ActiveSelf());
  ASSERT_NE(o->GetTransform().Parent(), nullptr);
  EXPECT_EQ(o->GetTransform().Parent()->GetSceneObject().Name(), "Crate Pool");
  PoolManager::Push(o);
  PoolManager::Reset("Crate");
  // Reset leaves the destroyed instances out, so only the one living object is available again.
  EXPECT_EQ(PoolManager::Instance()->GetPool("Crate")->AvailableCount(), 1);
  EXPECT_EQ(PoolManager::Pop("Crate"), o);
}

// The extension throws where PoolManager::Push quietly ignores null. The casts choose the
// overload, as a bare nullptr would fit all three, and each overload names its own kind of
// argument in the message.
TEST_F(Pools, PushingNothingThroughTheExtensionIsAnError) {
  struct Case {
    std::function<void()> push;
    const char* message;
  };
  for (const Case& c : {Case{[] { PoolManagerExtension::PushToPoolManager(static_cast<SceneObject*>(nullptr)); },
                             "A missing scene object cannot be pushed to the pool manager"},
                        Case{[] { PoolManagerExtension::PushToPoolManager(static_cast<Transform*>(nullptr)); },
                             "A missing transform cannot be pushed to the pool manager"},
                        Case{[] { PoolManagerExtension::PushToPoolManager(static_cast<Component*>(nullptr)); },
                             "A missing component cannot be pushed to the pool manager"}}) {
    try {
      c.push();
      ADD_FAILURE() << "no error for: " << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  SceneObject* a = PoolManager::Pop("Crate");
  SceneObject* b = PoolManager::Pop("Crate");
  PoolManagerExtension::PushToPoolManager(&a->GetTransform());
  // Any component stands for its scene object, so pushing the Probe returns the whole instance to
  // the pool.
  PoolManagerExtension::PushToPoolManager(b->GetComponent<Probe>());
  EXPECT_FALSE(a->ActiveSelf());
  EXPECT_FALSE(b->ActiveSelf());
  EXPECT_EQ(PoolManager::Pop("Crate"), b);
}

}  // namespace
