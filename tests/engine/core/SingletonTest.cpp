#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Singleton.h"
#include "support/HeadlessWorld.h"

using namespace Host;
using VantorEngine::DesignPatterns::Singleton;

namespace SingletonTests {
// Adopts itself when enabled, like every manager.
class Manager : public Singleton<Manager> {};
class OtherManager : public Singleton<OtherManager> {};
// Does not adopt itself, so a test decides when the first access happens.
class Passive : public Singleton<Passive> {
 protected:
  void OnEnabled() override {}
};
}  // namespace SingletonTests

using SingletonTests::Manager;
using SingletonTests::OtherManager;
using SingletonTests::Passive;

class SingletonAccess : public TestSupport::HeadlessWorldTest {};

TEST_F(SingletonAccess, FirstAccessCreatesExactlyOneNamedObject) {
  Manager* m = Manager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(World().FindObjectsOfType<Manager>().size(), 1u);
  EXPECT_EQ(m->GetSceneObject().Name(), "SingletonTests::Manager (Singleton)");
  EXPECT_TRUE(World().IsKeptAlive(m->GetSceneObject()));
  EXPECT_TRUE(mLog.Contains(LogLevel::Info, "[Singleton] An instance of SingletonTests::Manager was created !"));
  EXPECT_EQ(Manager::Instance(), m);
  // Another manager type has its own instance.
  EXPECT_NE(static_cast<void*>(OtherManager::Instance()), static_cast<void*>(m));
  EXPECT_EQ(World().FindObjectsOfType<Manager>().size(), 1u);
}

TEST_F(SingletonAccess, OneObjectInTheSceneIsAdopted) {
  {
    World::CreationBatch scene(World());
    World().CreateSceneObject("placed").AddComponent<Manager>();
  }
  Manager* m = Manager::Instance();
  EXPECT_EQ(m->GetSceneObject().Name(), "placed (Singleton)");
  EXPECT_EQ(World().FindObjectsOfType<Manager>().size(), 1u);
  EXPECT_TRUE(mLog.Contains(LogLevel::Info, "[Singleton] Using instance already created: SingletonTests::Manager"));
  EXPECT_FALSE(mLog.Contains("was created"));
  EXPECT_TRUE(World().IsKeptAlive(m->GetSceneObject()));
}

TEST_F(SingletonAccess, TwoObjectsAtFirstAccessLogAnErrorAndUseTheFirst) {
  auto& a = World().CreateSceneObject("a").AddComponent<Passive>();
  auto& b = World().CreateSceneObject("b").AddComponent<Passive>();
  EXPECT_EQ(Passive::Instance(), &a);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "[Singleton]- There should never be more than 1 singleton! "));
  EXPECT_TRUE(Ref<Passive>(b));  // nothing destroyed, nothing kept alive
  EXPECT_FALSE(World().IsKeptAlive(a.GetSceneObject()));
}

TEST_F(SingletonAccess, ASecondObjectBroughtByASceneIsDestroyedOnTheNextAccess) {
  World().RegisterScene("Next", [](Host::World& w) { w.CreateSceneObject("newcomer").AddComponent<Passive>(); });
  World().CreateSceneObject("original").AddComponent<Passive>();
  Passive* first = Passive::Instance();
  World().LoadScene("Next");
  ASSERT_EQ(World().FindObjectsOfType<Passive>().size(), 2u);
  EXPECT_EQ(Passive::Instance(), first);
  EXPECT_EQ(World().Find("newcomer"), nullptr);
  EXPECT_EQ(World().FindObjectsOfType<Passive>().size(), 1u);
}

// However the second one arrives, the next read destroys it once it is active in the scene, and the
// instance stays.
TEST_F(SingletonAccess, ASecondActiveObjectIsDestroyedHoweverItArrives) {
  struct Case {
    const char* name;
    // Brings the second one; returns its object's name.
    std::function<std::string(Host::World&)> bring;
    bool activateLater;  // it arrives inactive: kept until its object is activated
  };
  const Case cases[] = {
      {"added to an active object",
       [](Host::World& w) {
         w.CreateSceneObject("newcomer").AddComponent<Passive>();
         return std::string("newcomer");
       },
       false},
      {"disabled, on an active object",
       [](Host::World& w) {
         w.CreateSceneObject("newcomer").AddComponent<Passive>().SetEnabled(false);
         return std::string("newcomer");
       },
       false},
      {"under an inactive parent",
       [](Host::World& w) {
         SceneObject& parent = w.CreateSceneObject("parent");
         parent.SetActive(false);
         SceneObject& child = w.CreateSceneObject("newcomer");
         child.GetTransform().SetParent(&parent.GetTransform());
         child.AddComponent<Passive>();
         return std::string("parent");
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host::World world;  // the current world while the case runs
    Passive& original = world.CreateSceneObject("original").AddComponent<Passive>();
    ASSERT_EQ(Passive::Instance(), &original);
    const std::string holder = c.bring(world);
    ASSERT_EQ(world.FindObjectsOfType<Passive>(true).size(), 2u);
    EXPECT_EQ(Passive::Instance(), &original);
    if (c.activateLater) {
      EXPECT_EQ(world.FindObjectsOfType<Passive>(true).size(), 2u);  // inactive: nothing to find yet
      for (SceneObject* root : world.RootObjects())
        if (root->Name() == holder) root->SetActive(true);
      EXPECT_EQ(Passive::Instance(), &original);
    }
    EXPECT_EQ(world.FindObjectsOfType<Passive>(true).size(), 1u);
    EXPECT_TRUE(Ref<Passive>(original));
  }
}

// A second one on an object made before the instance's is found first; still the instance stays and
// the other goes (it used to be the instance that went, and Instance read empty).
TEST_F(SingletonAccess, TheInstanceStaysWhenTheSecondOneIsOnAnOlderObject) {
  SceneObject& older = World().CreateSceneObject("older");
  Passive& original = World().CreateSceneObject("original").AddComponent<Passive>();
  ASSERT_EQ(Passive::Instance(), &original);
  Passive& late = older.AddComponent<Passive>();
  Ref<Passive> lateRef(late);
  EXPECT_EQ(Passive::Instance(), &original);
  EXPECT_FALSE(lateRef);
  EXPECT_TRUE(Ref<Passive>(original));
  EXPECT_EQ(World().FindObjectsOfType<Passive>().size(), 1u);
}

TEST_F(SingletonAccess, ADestroyedInstanceIsReplacedAndReportedMissing) {
  Manager* m = Manager::Instance();
  Ref<Manager> old(m);
  EXPECT_FALSE(Manager::IsMissingInScene());
  Manager::DestroySingleton();
  EXPECT_FALSE(old);
  EXPECT_TRUE(Manager::IsMissingInScene());
  Manager* fresh = Manager::Instance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(Ref<Manager>(fresh));
  EXPECT_FALSE(Manager::IsMissingInScene());
}

TEST_F(SingletonAccess, EveryEnableAppendsTheMarkAgain) {
  Manager* m = Manager::Instance();
  m->SetEnabled(false);
  m->SetEnabled(true);
  EXPECT_EQ(m->GetSceneObject().Name(), "SingletonTests::Manager (Singleton) (Singleton)");
}
