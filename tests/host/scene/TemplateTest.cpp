/*
 * Checks that copies made from a registered template are complete and independent. The fixture
 * registers a two-object template whose root refers to its child; the tests look it up by name,
 * instantiate it, and compare references, placement and what the behaviour saw when it was
 * created.
 */
#include <gtest/gtest.h>

#include "host/scene/Template.h"
#include "support/HeadlessWorld.h"

using namespace Host;

namespace {
// A behaviour that refers to another object of its template and checks it at creation.
struct Pointer : Behaviour {
  Ref<SceneObject> target;
  std::string seenAtCreation;
  // The placeholder shows up if the reference was not yet set when the moment came.
  void OnCreated() override { seenAtCreation = target ? target->Name() : "<none>"; }
};
}  // namespace

class Templates : public TestSupport::HeadlessWorldTest {
 protected:
  void SetUp() override {
    // The base goes first here and last in TearDown, so the template is registered and removed
    // while the base fixture is set up.
    HeadlessWorldTest::SetUp();
    ObjectTemplates::Register("Pair", [](SceneObject& root) {
      auto& child = root.GetWorld().CreateSceneObject("Half");
      child.GetTransform().SetParent(&root.GetTransform(), false);
      child.GetTransform().SetLocalPosition({1, 0, 0});
      auto& p = root.AddComponent<Pointer>();
      // Set after AddComponent, so OnCreated sees it only if creation is held back until the
      // builder is done.
      p.target = &child;
    });
  }
  void TearDown() override {
    ObjectTemplates::Remove("Pair");
    HeadlessWorldTest::TearDown();
  }
};

TEST_F(Templates, EachCopyIsAWholeHierarchyWhoseReferencesPointInsideIt) {
  auto t = ObjectTemplates::Find("Pair");
  ASSERT_TRUE(t);
  SceneObject& a = t->Instantiate();
  SceneObject& b = t->Instantiate({5, 5, 0}, Quaternion::Identity());
  EXPECT_EQ(a.Name(), "Pair");
  ASSERT_EQ(a.GetTransform().ChildCount(), 1);
  Pointer* pa = a.GetComponent<Pointer>();
  Pointer* pb = b.GetComponent<Pointer>();
  EXPECT_EQ(pa->target.Get(), &a.GetTransform().GetChild(0)->GetSceneObject());
  EXPECT_EQ(pb->target.Get(), &b.GetTransform().GetChild(0)->GetSceneObject());
  // Rules out two copies sharing one child.
  EXPECT_NE(pa->target, pb->target);
  // Values set by the builder were there before the behaviour was created.
  EXPECT_EQ(pa->seenAtCreation, "Half");
  // The copy's position (5, 5, 0) plus the child's local offset (1, 0, 0).
  EXPECT_EQ(b.GetTransform().GetChild(0)->Position(), Vector3(6, 5, 0));
}

TEST_F(Templates, CopiesGoUnderAParentAndNamesAreCaseSensitive) {
  auto& holder = World().CreateSceneObject("holder");
  holder.GetTransform().SetPosition({10, 0, 0});
  SceneObject& a = ObjectTemplates::Find("Pair")->Instantiate(&holder.GetTransform());
  EXPECT_EQ(a.GetTransform().Parent(), &holder.GetTransform());
  // Given only a parent, the copy sits at the parent's origin.
  EXPECT_EQ(a.GetTransform().Position(), Vector3(10, 0, 0));
  EXPECT_EQ(ObjectTemplates::Find("pair"), nullptr);
  EXPECT_EQ(ObjectTemplates::Find("Missing"), nullptr);
}
