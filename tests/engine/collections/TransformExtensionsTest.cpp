/*
 * Runs the Transform helpers against a small live scene and compares the results in local and
 * world terms. Tests build their hierarchies through Make, and parents get an offset, turn or
 * scale so that a Self write and a World write come out as different numbers. The child and parent
 * tests record the names or pointers visited, which pins down the order of a walk as well as its
 * reach. The edges are covered too: no children, no parent, a null transform, and objects that are
 * moved or destroyed while being visited.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/collections/TransformExtensions.h"
#include "support/HeadlessWorld.h"

using namespace VantorEngine::Extensions;
using Host::Transform;
using Host::Vector3;

namespace {
// Holds no data; it only gives an object a second component beside its Transform.
struct Marker : Host::Component {};

// Allows 0.001 on each axis, because angles that pass through a rotation and back pick up
// rounding. Angles are compared as plain numbers, so 315 and -45 count as different even though
// they are the same turn.
void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}
}  // namespace

class TransformExtensionsTest : public TestSupport::HeadlessWorldTest {
 protected:
  // Children are appended, so the order of Make calls is the child order the tests rely on. The
  // reference stays usable only until the scene object behind it is destroyed.
  Transform& Make(const std::string& name, Transform* parent = nullptr) {
    Transform& t = World().CreateSceneObject(name).GetTransform();
    if (parent) t.SetParent(parent, false);
    return t;
  }
  // Comparing names instead of pointers checks the order and makes a failed comparison readable.
  static std::vector<std::string> Names(const List<Transform*>& list) {
    std::vector<std::string> out;
    for (Transform* t : list) out.push_back(t->Name());
    return out;
  }
};

// ---- One component of a position, rotation or scale ----

TEST_F(TransformExtensionsTest, SetPositionComponentInEitherSpace) {
  Transform& parent = Make("parent");
  parent.SetPosition({10, 20, 30});
  // With a scale of 2 and an offset, world = parent position + 2 * local, so x is 10 + 2 * 1 = 12.
  // A helper that confused the two spaces could not hit the expected values.
  parent.SetLocalScale({2, 2, 2});
  Transform& child = Make("child", &parent);
  child.SetLocalPosition({1, 2, 3});  // world (12, 24, 36)

  struct Case {
    // Default arguments do not travel through a function pointer, so each row has to name its
    // space.
    void (*set)(Transform&, float, Space);
    Space space;
    Vector3 local, world;
  };
  // Under Self the 5 is the local value: x becomes 10 + 2 * 5 = 20 in the world. Under World it is
  // the target, and the local value is solved from it: (5 - 10) / 2 = -2.5 for x, (5 - 20) / 2 =
  // -7.5 for y, (5 - 30) / 2 = -12.5 for z. The other two components must stay put in both spaces.
  const Case cases[] = {
      {TransformExtensions::SetX, Space::Self, {5, 2, 3}, {20, 24, 36}},
      {TransformExtensions::SetY, Space::Self, {1, 5, 3}, {12, 30, 36}},
      {TransformExtensions::SetZ, Space::Self, {1, 2, 5}, {12, 24, 40}},
      {TransformExtensions::SetX, Space::World, {-2.5f, 2, 3}, {5, 24, 36}},
      {TransformExtensions::SetY, Space::World, {1, -7.5f, 3}, {12, 5, 36}},
      {TransformExtensions::SetZ, Space::World, {1, 2, -12.5f}, {12, 24, 5}},
  };
  for (const Case& c : cases) {
    // The pointer difference is the row's index, so a failure tells which row it came from.
    SCOPED_TRACE(&c - cases);
    // Starts each row from the same place; otherwise the component written by the row before would
    // still be changed.
    child.SetLocalPosition({1, 2, 3});
    c.set(child, 5, c.space);
    ExpectNear(child.LocalPosition(), c.local);
    ExpectNear(child.Position(), c.world);
  }
}

TEST_F(TransformExtensionsTest, SetRotationInTheWorldSetsTheWorldAngle) {
  Transform& parent = Make("parent");
  parent.SetEulerAngles({0, 0, 90});
  Transform& child = Make("child", &parent);
  TransformExtensions::SetRotationZ(child, 45, Space::World);
  ExpectNear(child.EulerAngles(), {0, 0, 45});
  // To face 45 in the world under a parent turned by 90, the child needs 45 - 90 = -45 locally,
  // which is read back as 315.
  ExpectNear(child.LocalEulerAngles(), {0, 0, 315});

  Transform& root = Make("root");
  TransformExtensions::SetRotationX(root, 30, Space::World);
  // Must keep the 30 that the previous call wrote to x; replacing the whole rotation would lose
  // it.
  TransformExtensions::SetRotationY(root, 40, Space::World);
  ExpectNear(root.EulerAngles(), {30, 40, 0});
}

// Under Self the angles are read from the world rotation and written as the local rotation, so a
// parent's turn is folded into the local angles: with the parent at z 90 and the child at local z
// 10 (world z 100), setting one of x or y keeps z at 100 locally.
TEST_F(TransformExtensionsTest, SetRotationInSelfWritesTheWorldAnglesAsTheLocalRotation) {
  Transform& parent = Make("parent");
  parent.SetEulerAngles({0, 0, 90});
  Transform& child = Make("child", &parent);

  struct Case {
    void (*set)(Transform&, float, Space);
    float angle;
    Vector3 local;
  };
  // The x and y rows start from world angles (0, 0, 100), replace one and store the result
  // locally. The z row replaces the 100 itself, so nothing of the parent's turn remains. The last
  // row shows that even writing an x of 0, which it already had, moves local z from 10 to 100.
  const Case cases[] = {
      {TransformExtensions::SetRotationX, 30, {30, 0, 100}},
      {TransformExtensions::SetRotationY, 50, {0, 50, 100}},
      {TransformExtensions::SetRotationZ, 20, {0, 0, 20}},
      {TransformExtensions::SetRotationX, 0, {0, 0, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    // Needed before every call: a local z of 100 is 190 in the world, so a second x or y write
    // would fold in another 90.
    child.SetLocalEulerAngles({0, 0, 10});  // world z: 100
    c.set(child, c.angle, Space::Self);
    ExpectNear(child.LocalEulerAngles(), c.local);
  }

  // Self is the default; on a root transform local and world agree, so one angle changes alone.
  Transform& root = Make("root");
  root.SetLocalEulerAngles({10, 20, 30});
  TransformExtensions::SetRotationY(root, 50);
  ExpectNear(root.LocalEulerAngles(), {10, 50, 30});
}

TEST_F(TransformExtensionsTest, SetScaleComponentAlwaysWritesTheLocalScale) {
  Transform& parent = Make("parent");
  parent.SetLocalScale({3, 3, 3});
  Transform& t = Make("t", &parent);
  TransformExtensions::SetScaleX(t, 4);
  // World is accepted but makes no difference: the local value becomes 2, not 2 / 3 as it would if
  // the parent's scale were divided out.
  TransformExtensions::SetScaleY(t, 2, Space::World);
  TransformExtensions::SetScaleZ(t, 5, Space::Self);
  EXPECT_EQ(t.LocalScale(), Vector3(4, 2, 5));
  EXPECT_EQ(parent.LocalScale(), Vector3(3, 3, 3));
}

// ---- Children ----

TEST_F(TransformExtensionsTest, ChildrenInChildOrderTheFirstIncluded) {
  Transform& root = Make("root");
  // Without children the answers are a null pointer and an empty list, so callers of LastChild
  // have to test for null.
  EXPECT_EQ(TransformExtensions::LastChild(root), nullptr);
  EXPECT_TRUE(TransformExtensions::GetChilds(root).empty());
  Transform& a = Make("a", &root);
  Make("b", &root);
  Transform& c = Make("c", &root);
  // Sits one level deeper and must not show up below: the list, the last child and the counts
  // cover direct children only.
  Make("grandchild", &a);

  EXPECT_EQ(Names(TransformExtensions::GetChilds(root)), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(TransformExtensions::LastChild(root), &c);
  EXPECT_EQ(TransformExtensions::CountChild(root, [](Transform&) { return true; }), 3);
  EXPECT_EQ(TransformExtensions::CountChild(root, [](Transform& t) { return t.Name() == "a"; }), 1);
  EXPECT_EQ(TransformExtensions::CountChild(root, [](Transform& t) { return t.Name() == "grandchild"; }), 0);
}

TEST_F(TransformExtensionsTest, ForChildVisitsTheChildrenOfTheMomentThenCallsBack) {
  Transform& container = Make("container");
  Transform& pool = Make("pool");
  for (const char* n : {"a", "b", "c"}) Make(n, &container);

  // Returning every item to a pool reparents each child while the children are being visited.
  std::vector<std::string> seen;
  // The children are fixed before the first visit. Walking live indices would miss b, because
  // moving a to the pool makes b the new child 0 while the walk goes on to 1.
  TransformExtensions::ForChild(
      container,
      [&](Transform& child) {
        seen.push_back(child.Name());
        child.SetParent(&pool);
      },
      [&] { seen.push_back("done"); });
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "done"}));
  EXPECT_EQ(container.ChildCount(), 0);
  EXPECT_EQ(pool.ChildCount(), 3);

  // A child destroyed before its turn is skipped.
  seen.clear();
  // The pool now holds a, b, c in that order, so GetChild(1) is b during a's visit. The end
  // callback is left out here, which is allowed.
  TransformExtensions::ForChild(pool, [&](Transform& child) {
    seen.push_back(child.Name());
    if (child.Name() == "a") World().Destroy(pool.GetChild(1)->GetSceneObject());
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "c"}));
}

TEST_F(TransformExtensionsTest, TrueForAnyChildLooksDeeperOnlyWhenAsked) {
  Transform& root = Make("root");
  Transform& a = Make("a", &root);
  Transform& b = Make("b", &root);
  Make("a1", &a);
  Make("b1", &b);
  // Builds a predicate that keeps only the pointer, which is fine for the string literals passed
  // here.
  auto named = [](const char* name) { return [name](Transform& t) { return t.Name() == name; }; };

  EXPECT_TRUE(TransformExtensions::TrueForAnyChild(root, named("b")));
  EXPECT_FALSE(TransformExtensions::TrueForAnyChild(root, named("b1"), false));
  EXPECT_TRUE(TransformExtensions::TrueForAnyChild(root, named("b1"), true));

  std::vector<std::string> order;
  // Returning false each time keeps the search from stopping at a match, so the full walk is
  // recorded.
  TransformExtensions::TrueForAnyChild(
      root,
      [&](Transform& t) {
        order.push_back(t.Name());
        return false;
      },
      true);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "a1", "b", "b1"}));  // depth first

  // Direct children have one-letter names and the level below has two, so this holds until the
  // walk goes deeper and meets a1.
  auto notDeep = [](Transform& t) { return t.Name().size() == 1; };
  EXPECT_TRUE(TransformExtensions::TrueForAllChild(root, notDeep, false));
  EXPECT_FALSE(TransformExtensions::TrueForAllChild(root, notDeep, true));
  // With no children there is nothing to fail the test, so the answer is true even for a predicate
  // that rejects everything.
  EXPECT_TRUE(TransformExtensions::TrueForAllChild(
      Make("leaf"), [](Transform&) { return false; }, true));
}

// ---- Parents ----

TEST_F(TransformExtensionsTest, GetParentsIsNothingForARootAndNearestFirstOtherwise) {
  Transform& grandparent = Make("grandparent");
  Transform& parent = Make("parent", &grandparent);
  Transform& child = Make("child", &parent);
  // A root gives no list at all instead of an empty one, so the result has to be tested before it
  // is dereferenced.
  EXPECT_EQ(TransformExtensions::GetParents(grandparent), std::nullopt);
  std::optional<List<Transform*>> parents = TransformExtensions::GetParents(child);
  ASSERT_TRUE(parents.has_value());
  EXPECT_EQ(*parents, (List<Transform*>{&parent, &grandparent}));
}

TEST_F(TransformExtensionsTest, ParentTestsWalkFromTheDirectParentToTheRoot) {
  Transform& grandparent = Make("grandparent");
  Transform& parent = Make("parent", &grandparent);
  Transform& child = Make("child", &parent);
  auto active = [](Transform& t) { return t.GetSceneObject().ActiveSelf(); };

  // With no parents to ask, "any" is false and "all" is true, whatever the predicate says.
  EXPECT_FALSE(TransformExtensions::TrueForAnyParent(grandparent, [](Transform&) { return true; }));
  EXPECT_TRUE(TransformExtensions::TrueForAllParent(grandparent, [](Transform&) { return false; }));

  EXPECT_TRUE(TransformExtensions::TrueForAllParent(child, active));
  // Switches off the farthest ancestor while the direct parent stays active, so the next check
  // fails only if the walk goes all the way up.
  grandparent.GetSceneObject().SetActive(false);
  EXPECT_FALSE(TransformExtensions::TrueForAllParent(child, active));
  EXPECT_TRUE(TransformExtensions::TrueForAllParent(grandparent, active));  // itself is not a parent
  EXPECT_TRUE(TransformExtensions::TrueForAnyParent(child, [](Transform& t) { return t.Name() == "grandparent"; }));
  EXPECT_FALSE(TransformExtensions::TrueForAnyParent(child, [](Transform& t) { return t.Name() == "child"; }));
}

// ---- Active flags and components ----

TEST_F(TransformExtensionsTest, ActiveFlagIsTheObjectsOwnAndNoTransformIsHandled) {
  Transform& parent = Make("parent");
  Transform& child = Make("child", &parent);
  parent.GetSceneObject().SetActive(false);
  EXPECT_TRUE(TransformExtensions::SceneObjectIsActive(&child));  // its own flag, parents aside
  EXPECT_FALSE(TransformExtensions::SceneObjectIsActive(&parent));

  TransformExtensions::SetSceneObjectActive(child, false);
  EXPECT_FALSE(child.GetSceneObject().ActiveSelf());
  TransformExtensions::SetSceneObjectActive(&parent, true);
  EXPECT_TRUE(parent.GetSceneObject().ActiveSelf());

  // A null transform reads as inactive, and setting its flag does nothing.
  EXPECT_FALSE(TransformExtensions::SceneObjectIsActive(nullptr));
  EXPECT_NO_THROW(TransformExtensions::SetSceneObjectActive(nullptr, true));
  // Taken while the child still exists. After the destruction the plain reference must not be
  // used, but the Ref can still be asked.
  Host::Ref<Transform> gone(child);
  World().Destroy(child.GetSceneObject());
  // Checked both right after Destroy and again after a Step, since the Ref must read as gone
  // before and after the object's memory is released.
  EXPECT_FALSE(TransformExtensions::SceneObjectIsActive(gone));
  TransformExtensions::SetSceneObjectActive(gone, true);  // nothing to do
  Step();
  EXPECT_FALSE(TransformExtensions::SceneObjectIsActive(gone));
}

TEST_F(TransformExtensionsTest, GetAllComponentsOfTheTransformsObject) {
  Transform& t = Make("t");
  Marker& m = t.GetSceneObject().AddComponent<Marker>();
  // The Transform is a component like the others and comes first, followed by the one added later.
  EXPECT_EQ(TransformExtensions::GetAllComponents(t), (Array<Host::Component*>{&t, &m}));
}
