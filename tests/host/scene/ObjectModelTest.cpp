/*
 * Drives a headless world through object lifetimes, hierarchy, searches, scene loads and timed
 * calls, and checks what scripts and handles see at each point. The fixture hangs recorders on
 * scene objects; they append tagged moments to one shared journal, which tests compare after
 * stepping frames. Some effects arrive inside the call that causes them and others wait for a
 * frame, so the place of each step relative to each check is part of what is tested.
 */
#include <gtest/gtest.h>

#include "support/HeadlessWorld.h"
#include "support/Recorder.h"

using namespace Host;
using TestSupport::Journal;
using TestSupport::Recorder;

class ObjectModel : public TestSupport::HeadlessWorldTest {
 protected:
  Recorder& AddRecorder(SceneObject& o, const std::string& tag) {
    // The batch closes as the function returns, after both fields are set. On an active object the
    // created and enabled entries are therefore in the journal before the caller's next statement.
    World::CreationBatch batch(World());  // configure before the first moment
    auto& r = o.AddComponent<Recorder>();
    r.journal = &journal;
    r.tag = tag;
    return r;
  }
  // Takes the entries of every recorder the helper adds, told apart by the tag before the colon.
  // Tests clear it between phases so that a comparison covers only what came since.
  Journal journal;
};

TEST_F(ObjectModel, MomentsArriveInLifeOrder) {
  auto& o = World().CreateSceneObject("a");
  AddRecorder(o, "a");
  EXPECT_EQ(journal, (Journal{"a:created", "a:enabled"}));
  Step();
  EXPECT_EQ(journal, (Journal{"a:created", "a:enabled", "a:first", "a:frame", "a:gui"}));
  journal.clear();
  o.SetActive(false);
  // A whole frame while inactive must leave no entry: the comparison below finds nothing between
  // disabled and enabled.
  Step();
  o.SetActive(true);
  // No frame has run since the object was switched back on, so enabled comes from the SetActive
  // call itself, and created is not repeated.
  EXPECT_EQ(journal, (Journal{"a:disabled", "a:enabled"}));
  journal.clear();
  World().SendApplicationPause(true);
  World().SendApplicationQuit();
  World().Destroy(o);
  EXPECT_EQ(journal, (Journal{"a:pause", "a:quit", "a:disabled", "a:destroyed"}));
}

TEST_F(ObjectModel, CreationWaitsForTheObjectToBecomeActive) {
  auto& parent = World().CreateSceneObject("parent");
  auto& child = World().CreateSceneObject("child");
  child.GetTransform().SetParent(&parent.GetTransform());
  // Must come before the recorder is added; with the parent still active, created would be
  // journalled at once and the empty check below would fail.
  parent.SetActive(false);
  auto& r = AddRecorder(child, "c");
  Step();
  EXPECT_TRUE(journal.empty());
  EXPECT_FALSE(child.ActiveInHierarchy());
  // The child's own flag stays set; only the combined state follows the parent.
  EXPECT_TRUE(child.ActiveSelf());
  parent.SetActive(true);
  EXPECT_EQ(journal, (Journal{"c:created", "c:enabled"}));
  // A disabled behaviour is created with its object but neither enabled nor started.
  journal.clear();
  // Disabled before any frame has run with it active, so its first moment is still owed and comes
  // after the later SetEnabled(true).
  r.SetEnabled(false);
  Step(2);
  EXPECT_EQ(journal, (Journal{"c:disabled"}));
  r.SetEnabled(true);
  Step();
  EXPECT_EQ(journal, (Journal{"c:disabled", "c:enabled", "c:first", "c:frame", "c:gui"}));
}

TEST_F(ObjectModel, ABatchDefersCreationUntilEverythingIsConfigured) {
  struct Configured : Behaviour {
    int value = 0;
    // Three outcomes can be told apart: -1 if the moment never came, 0 if it came before the value
    // was set, 7 if it waited for the batch to end.
    int seenAtCreation = -1;
    void OnCreated() override { seenAtCreation = value; }
  };
  // Declared outside the block so that the check can run after the batch has been closed.
  Configured* c;
  {
    World::CreationBatch batch(World());
    c = &World().CreateSceneObject("x").AddComponent<Configured>();
    c->value = 7;
  }
  EXPECT_EQ(c->seenAtCreation, 7);
}

TEST_F(ObjectModel, DestroyedObjectsReadEmptyAtOnceAndGoAtTheEndOfTheFrame) {
  int destructed = 0;
  auto& o = World().CreateSceneObject("doomed");
  auto& child = World().CreateSceneObject("child");
  child.GetTransform().SetParent(&o.GetTransform());
  auto& r = AddRecorder(child, "c");
  r.destructed = &destructed;
  Ref<SceneObject> ref(o);
  Ref<Recorder> childRef(r);
  Ref<Transform> tref(o.GetTransform());
  // Only the parent is named, yet the handles to its transform and to the child's recorder must
  // read empty too.
  World().Destroy(o);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(tref);
  EXPECT_EQ(World().FindObjectOfType<Recorder>(), nullptr);
  EXPECT_EQ(World().Find("doomed"), nullptr);
  EXPECT_EQ(destructed, 0);  // memory stays until the frame ends
  Step();
  EXPECT_EQ(destructed, 1);
  // Disabled and destroyed appear once each, although the memory went later than the Destroy call.
  EXPECT_EQ(journal, (Journal{"c:created", "c:enabled", "c:disabled", "c:destroyed"}));
  // A new object may reuse the slot; the old handle still reads empty.
  auto& fresh = World().CreateSceneObject("fresh");
  EXPECT_FALSE(ref);
  EXPECT_TRUE(Ref<SceneObject>(fresh));
}

TEST_F(ObjectModel, DelayedDestroyUsesScaledTime) {
  auto& o = World().CreateSceneObject("later");
  Ref<SceneObject> ref(o);
  World().Destroy(o, 0.5f);
  // 20 steps of 0.02 make 0.4 s, still short of the 0.5 s delay.
  Step(20, 0.02f);
  EXPECT_TRUE(ref);
  Time::SetTimeScale(0);
  // 60 more steps would add 1.2 s, well past the delay, if the countdown ignored the time scale.
  Step(60, 0.02f);
  EXPECT_TRUE(ref);
  Time::SetTimeScale(1);
  // Another 0.2 s brings scaled time to 0.6 s, and the object goes.
  Step(10, 0.02f);
  EXPECT_FALSE(ref);
}

TEST_F(ObjectModel, DestroyingAComponentLeavesTheObject) {
  auto& o = World().CreateSceneObject("o");
  auto& r = AddRecorder(o, "r");
  World().Destroy(r);
  // The lookup misses the component before any frame has run; the component list is counted only
  // after one.
  EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
  Step();
  EXPECT_EQ(o.Components().size(), 1u);  // only the transform
  // The transform goes only with its object.
  World().Destroy(o.GetTransform());
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "transform cannot be destroyed"));
  EXPECT_TRUE(Ref<Transform>(o.GetTransform()));
}

TEST_F(ObjectModel, HierarchyKeepsWorldPlacementAndChildOrder) {
  auto& parent = World().CreateSceneObject("parent");
  parent.GetTransform().SetPosition({10, 0, 0});
  parent.GetTransform().SetLocalScale({2, 2, 2});
  parent.GetTransform().SetLocalEulerAngles({0, 0, 90});
  auto& a = World().CreateSceneObject("a");
  auto& b = World().CreateSceneObject("b");
  a.GetTransform().SetPosition({10, 2, 0});
  // Keeps the world position by default. The offset from the parent is (0, 2, 0); turned back by
  // 90 degrees about z it is (2, 0, 0), and divided by the scale of 2 it is (1, 0, 0).
  a.GetTransform().SetParent(&parent.GetTransform());
  // False keeps the local values instead, so b's local zero lands on the parent's own position, x
  // = 10.
  b.GetTransform().SetParent(&parent.GetTransform(), false);
  Vector3 p = a.GetTransform().Position();
  EXPECT_NEAR(p.x, 10, 1e-4f);
  EXPECT_NEAR(p.y, 2, 1e-4f);
  Vector3 lp = a.GetTransform().LocalPosition();  // 2 up in the world is 1 along the parent's -x
  EXPECT_NEAR(lp.x, 1, 1e-4f);
  EXPECT_NEAR(lp.y, 0, 1e-4f);
  EXPECT_EQ(b.GetTransform().LocalPosition(), Vector3::Zero());
  EXPECT_NEAR(b.GetTransform().Position().x, 10, 1e-4f);

  EXPECT_EQ(parent.GetTransform().ChildCount(), 2);
  EXPECT_EQ(parent.GetTransform().GetChild(0), &a.GetTransform());
  b.GetTransform().SetAsFirstSibling();
  EXPECT_EQ(parent.GetTransform().GetChild(0), &b.GetTransform());
  EXPECT_EQ(a.GetTransform().GetSiblingIndex(), 1);
  auto& grand = World().CreateSceneObject("grand");
  grand.GetTransform().SetParent(&a.GetTransform());
  // The path starts below the transform it is called on, with one name per level.
  EXPECT_EQ(parent.GetTransform().Find("a/grand"), &grand.GetTransform());
  EXPECT_EQ(parent.GetTransform().Find("a/none"), nullptr);
  // A cycle is refused.
  parent.GetTransform().SetParent(&grand.GetTransform());
  // The refused call leaves the parent a root and logs exactly one error.
  EXPECT_EQ(parent.GetTransform().Parent(), nullptr);
  EXPECT_EQ(mLog.Count(LogLevel::Error), 1);
  // An index past the two children gives null.
  EXPECT_EQ(parent.GetTransform().GetChild(5), nullptr);
}

TEST_F(ObjectModel, SearchesFollowCreationOrderAndSkipInactive) {
  auto& a = World().CreateSceneObject("a");
  auto& b = World().CreateSceneObject("b");
  auto& c = World().CreateSceneObject("c");
  AddRecorder(a, "a");
  AddRecorder(b, "b");
  AddRecorder(c, "c");
  b.SetActive(false);
  auto found = World().FindObjectsOfType<Recorder>();
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->tag, "a");
  EXPECT_EQ(found[1]->tag, "c");
  EXPECT_EQ(World().FindObjectsOfType<Recorder>(true).size(), 3u);
  // Searching by the base type also matches derived components, and the first in creation order
  // wins.
  EXPECT_EQ(World().FindObjectOfType<Behaviour>(), found[0]);
  a.SetTag("Player");
  EXPECT_TRUE(a.CompareTag("Player"));
}

TEST_F(ObjectModel, SceneLoadsKeepOnlyWhatWasKeptAlive) {
  int built = 0;
  // Host::World is spelled out because plain World names the fixture's method in here.
  World().RegisterScene("Menu", [&](Host::World& w) {
    ++built;
    w.CreateSceneObject("menu-root");
  });
  World().RegisterScene("Game", [&](Host::World& w) { w.CreateSceneObject("game-root"); });
  ASSERT_TRUE(World().LoadScene("Menu"));
  // Made after Menu was loaded, so without the mark below it would be up for removal when Game
  // loads.
  auto& keeper = World().CreateSceneObject("keeper");
  auto& keptChild = World().CreateSceneObject("kept-child");
  keptChild.GetTransform().SetParent(&keeper.GetTransform());
  World().DontDestroyOnLoad(keptChild);  // marks the root
  Ref<SceneObject> menu(World().Find("menu-root"));
  ASSERT_TRUE(World().LoadScene("Game"));
  EXPECT_FALSE(menu);
  EXPECT_NE(World().Find("keeper"), nullptr);
  EXPECT_NE(World().Find("kept-child"), nullptr);
  EXPECT_NE(World().Find("game-root"), nullptr);
  EXPECT_EQ(World().ActiveSceneName(), "Game");
  EXPECT_FALSE(World().LoadScene("Nowhere"));
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "Nowhere"));
  EXPECT_EQ(World().ActiveSceneName(), "Game");
  // Neither the load of Game nor the failed load ran the Menu builder again.
  EXPECT_EQ(built, 1);
}

TEST_F(ObjectModel, TimedCallsRepeatAfterTheFirstDelayInScaledTime) {
  // Static because a local class cannot use its function's automatic variables; cleared since it
  // outlives one run of the test.
  static std::vector<float> at;
  at.clear();
  struct Launcher : Behaviour {
    Launcher() {
      RegisterOperation("Launch", [] { at.push_back(Time::GameTime()); });
    }
  };
  auto& l = World().CreateSceneObject("l").AddComponent<Launcher>();
  l.InvokeRepeating("Launch", 1, 0.5f);
  EXPECT_TRUE(l.IsInvoking("Launch"));
  // Calls fall due at 1.0, 1.5 and 2.0 s, so 2.1 s holds three.
  Run(2.1f, 0.05f);
  ASSERT_EQ(at.size(), 3u);
  // Calls come on frames, so the tolerance is a little over one 0.05 s step.
  EXPECT_NEAR(at[0], 1.0f, 0.051f);
  EXPECT_NEAR(at[1], 1.5f, 0.051f);
  Time::SetTimeScale(0);
  Run(5, 0.05f);
  EXPECT_EQ(at.size(), 3u);
  Time::SetTimeScale(1);
  l.CancelInvoke("Launch");
  EXPECT_FALSE(l.IsInvoking());
  Run(2, 0.05f);
  EXPECT_EQ(at.size(), 3u);

  l.Invoke("Nope", 0);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "Nope"));
  // A repeat interval of zero is not scheduled at all.
  l.InvokeRepeating("Launch", 0, 0);
  EXPECT_FALSE(l.IsInvoking());

  // A timed call of a destroyed behaviour never runs.
  l.InvokeRepeating("Launch", 0.1f, 0.1f);
  // Destroys the owning object, not the behaviour; the following second would otherwise have room
  // for several calls.
  World().Destroy(l.GetSceneObject());
  Run(1, 0.05f);
  EXPECT_EQ(at.size(), 3u);
}
