// Point queries over 2D colliders: shapes, layer masks, and staying in step with the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host/physics/Physics.h"
#include "support/HeadlessWorld.h"

using namespace Host;

namespace {

constexpr int kItemLayer = 8;
// Queries take a mask with one bit per layer, not a layer number: layer 8 gives 1 << 8 = 256.
constexpr int kItemMask = 1 << kItemLayer;

// Builds named objects and looks them up again by name through point queries. Objects go on the
// item layer and queries use the item mask unless a test says otherwise, so a test that passes
// neither sees its own items and nothing on other layers.
class Colliders : public TestSupport::HeadlessWorldTest {
 protected:
  SceneObject& Make(const std::string& name, Vector3 position = {}, int layer = kItemLayer) {
    SceneObject& o = World().CreateSceneObject(name);
    o.SetLayer(layer);
    o.GetTransform().SetPosition(position);
    return o;
  }
  CircleCollider2D& Circle(SceneObject& o, float radius = 0.5f) {
    auto& c = o.AddComponent<CircleCollider2D>();
    c.SetRadius(radius);
    return c;
  }
  BoxCollider2D& Box(SceneObject& o, Vector2 size = {1, 1}) {
    auto& c = o.AddComponent<BoxCollider2D>();
    c.SetSize(size);
    return c;
  }
  // Names of the objects whose colliders are at `p`, in the order the query gives them.
  std::vector<std::string> At(Vector2 p, int mask = kItemMask) {
    std::vector<std::string> names;
    for (Collider2D* c : Physics2D::OverlapPointAll(p, mask)) names.push_back(c->GetSceneObject().Name());
    return names;
  }
  // Looks for one name among all hits, so other colliders at the same point do not disturb the
  // answer.
  bool Found(Vector2 p, const std::string& name, int mask = kItemMask) {
    for (const std::string& n : At(p, mask))
      if (n == name) return true;
    return false;
  }
};

// One shape with points that must hit and points that must miss. The points lie close to the
// edges, so a small error in size or offset shows.
struct ShapeCase {
  const char* name;
  std::function<void(SceneObject&)> add;
  std::vector<Vector2> inside, outside;  // relative to the object's position
};

TEST_F(Colliders, EachShapeContainsExactlyItsArea) {
  const std::vector<ShapeCase> cases = {
      {"circle with offset",
       [](SceneObject& o) {
         // The centre moves to x = 1, so the circle reaches from 0.5 to 1.5: 1.45 is inside, 0.45
         // is outside, and so is the object's own position.
         auto& c = o.AddComponent<CircleCollider2D>();
         c.SetRadius(0.5f);
         c.SetOffset({1, 0});
       },
       {{1.45f, 0}, {1, 0.45f}, {1, 0}},
       {{0.45f, 0}, {1, 0.55f}, {0, 0}}},
      {"box with offset",
       [](SceneObject& o) {
         // The offset lifts the box to y from 0.5 to 1.5, with x from -1 to 1.
         auto& c = o.AddComponent<BoxCollider2D>();
         c.SetSize({2, 1});
         c.SetOffset({0, 1});
       },
       {{0.9f, 1.45f}, {-0.9f, 0.55f}},
       {{1.1f, 1}, {0, 0.45f}, {0, 1.55f}}},
      {"concave L polygon",
       [](SceneObject& o) {
         // The point (1.5, 1.5) lies in the notch of the L: within the bounding box and the convex
         // hull's reach, but not in the shape itself.
         o.AddComponent<PolygonCollider2D>().SetPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
       },
       {{0.5f, 1.5f}, {1.5f, 0.5f}, {0.5f, 0.5f}},
       {{1.5f, 1.5f}, {2.1f, 0.5f}, {-0.1f, 1}}},
      {"clockwise triangle",
       [](SceneObject& o) {
         // The corners run clockwise, and the area must not depend on that. The slanted edge is x
         // + y = 1, so (0.05, 0.9) is in and (0.6, 0.6) is out.
         o.AddComponent<PolygonCollider2D>().SetPoints({{0, 0}, {0, 1}, {1, 0}});
       },
       {{0.2f, 0.2f}, {0.05f, 0.9f}},
       {{0.6f, 0.6f}, {-0.05f, 0.5f}}},
  };
  // A place away from the origin makes a query fail if it ignores the object's position.
  const Vector2 at{3, -2};
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& o = Make(c.name, Vector3(at));
    c.add(o);
    for (Vector2 p : c.inside) EXPECT_TRUE(Found(at + p, c.name)) << p.x << "," << p.y;
    for (Vector2 p : c.outside) EXPECT_FALSE(Found(at + p, c.name)) << p.x << "," << p.y;
    World().Destroy(o);
  }
}

TEST_F(Colliders, TheLayerMaskSelectsLayersAndResultsComeInEntryOrder) {
  // All three objects share the origin, so only the mask can tell them apart.
  auto& a = Make("a", {}, kItemLayer);
  auto& b = Make("b", {}, 9);
  auto& c = Make("c", {}, 0);
  auto& ca = Circle(a);
  Circle(b);
  Circle(c);
  EXPECT_EQ(At({0, 0}, kItemMask), (std::vector<std::string>{"a"}));
  EXPECT_EQ(At({0, 0}, 1 << 9), (std::vector<std::string>{"b"}));
  EXPECT_EQ(At({0, 0}, kItemMask | (1 << 9)), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(At({0, 0}, LayerMask::AllLayers), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(At({0, 0}, 0).empty());
  // The top bit makes the mask a negative int. It must still select layer 31 alone, which is empty
  // here.
  EXPECT_TRUE(At({0, 0}, 1 << 31).empty());

  // Leaving and re-entering the physics world puts a collider last.
  ca.SetEnabled(false);
  ca.SetEnabled(true);
  EXPECT_EQ(At({0, 0}, LayerMask::AllLayers), (std::vector<std::string>{"b", "c", "a"}));

  // The layer is read at query time.
  a.SetLayer(9);
  EXPECT_TRUE(At({0, 0}, kItemMask).empty());
  // The order follows entry into the physics world and not the layer change: a came back after b.
  EXPECT_EQ(At({0, 0}, 1 << 9), (std::vector<std::string>{"b", "a"}));
  // The single query gives the first of the hits that the list query would give.
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, 1 << 9)->GetSceneObject().Name(), "b");
  EXPECT_EQ(Physics2D::OverlapPoint({5, 5}), nullptr);
}

TEST_F(Colliders, TheNonAllocatingQueryReusesTheCallersList) {
  auto& a = Make("a");
  Circle(a);
  // Starts with three stale entries, so the query has to shrink the list and not merely overwrite
  // its front.
  std::vector<Collider2D*> hits{nullptr, nullptr, nullptr};
  EXPECT_EQ(Physics2D::OverlapPointNonAlloc({0, 0}, hits, kItemMask), 1);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(&hits[0]->GetSceneObject(), &a);
  EXPECT_EQ(Physics2D::OverlapPointNonAlloc({4, 0}, hits, kItemMask), 0);
  EXPECT_TRUE(hits.empty());
}

// Moves its object by code every frame, as the game's items do.
struct Mover : Behaviour {
  Vector3 step{0.5f, 0.25f, 0};
  void OnFrame() override { GetTransform().Translate(step); }
};

TEST_F(Colliders, FollowTransformsMovedByCode) {
  auto& o = Make("item");
  Circle(o, 0.1f);
  auto& mover = o.AddComponent<Mover>();
  EXPECT_TRUE(Found({0, 0}, "item"));
  for (int frame = 1; frame <= 5; ++frame) {
    Step();
    // After frame 1 the item is at (0.5, 0.25), after frame 5 at (2.5, 1.25). A step is longer
    // than the circle is wide, so the old and the new place never overlap.
    Vector2 now = frame * Vector2(mover.step.x, mover.step.y);
    EXPECT_TRUE(Found(now, "item")) << "frame " << frame;
    EXPECT_FALSE(Found(now - Vector2(mover.step.x, mover.step.y), "item")) << "frame " << frame;
  }
  // Between frames too: a query right after a move sees the new place.
  o.GetTransform().SetPosition({-7, 3, 0});
  EXPECT_TRUE(Found({-7, 3}, "item"));
  // A circle without offset turns about its own centre, so the rotation must leave it where it is.
  o.GetTransform().SetEulerAngles({0, 0, 30});
  EXPECT_TRUE(Found({-7, 3}, "item"));
}

TEST_F(Colliders, FollowTheirParentsPositionRotationAndScale) {
  auto& parent = Make("parent", {5, 0, 0});
  auto& child = Make("child");
  // Passing false keeps the child's local values, so its place is now worked out from the parent:
  // 5 + 1 = 6.
  child.GetTransform().SetParent(&parent.GetTransform(), false);
  child.GetTransform().SetLocalPosition({1, 0, 0});
  Box(child, {1, 1});
  EXPECT_TRUE(Found({6, 0}, "child"));

  // A quarter turn carries the child's local +x onto +y, from (6, 0) to (5, 1).
  parent.GetTransform().SetEulerAngles({0, 0, 90});
  EXPECT_FALSE(Found({6, 0}, "child"));
  EXPECT_TRUE(Found({5, 1}, "child"));

  // The scale doubles the child's distance as well as its box: the centre moves to (5, 2) and x
  // runs from 4 to 6.
  parent.GetTransform().SetLocalScale({2, 2, 1});
  EXPECT_TRUE(Found({5, 2}, "child"));
  EXPECT_TRUE(Found({5.9f, 2}, "child"));  // the box is 2 wide now
  EXPECT_FALSE(Found({6.1f, 2}, "child"));

  // A non-uniform scale stretches along the parent's own axes.
  parent.GetTransform().SetEulerAngles({0, 0, 0});
  // The centre goes to 5 + 3 = 8 and the width to 3, so x runs from 6.5 to 9.5, while the height
  // stays 1.
  parent.GetTransform().SetLocalScale({3, 1, 1});
  EXPECT_TRUE(Found({8, 0}, "child"));
  EXPECT_TRUE(Found({9.4f, 0.45f}, "child"));
  EXPECT_FALSE(Found({9.6f, 0}, "child"));
  EXPECT_FALSE(Found({8, 0.55f}, "child"));
}

TEST_F(Colliders, FollowAReparentedObject) {
  auto& first = Make("first", {0, 0, 0});
  auto& second = Make("second", {10, 0, 0});
  second.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
  auto& child = Make("child");
  child.GetTransform().SetParent(&first.GetTransform(), false);
  child.GetTransform().SetLocalPosition({1, 0, 0});
  Circle(child, 0.5f);
  EXPECT_TRUE(Found({1, 0}, "child"));

  // The local position of 1 is halved by the new parent: 10 + 0.5 = 10.5.
  child.GetTransform().SetParent(&second.GetTransform(), false);
  EXPECT_FALSE(Found({1, 0}, "child"));
  EXPECT_TRUE(Found({10.5f, 0}, "child"));
  EXPECT_FALSE(Found({10.5f, 0.3f}, "child"));  // radius halved with the new parent's scale

  // Keeping the world position keeps it where it is.
  child.GetTransform().SetParent(&first.GetTransform(), true);
  // The first parent has scale 1, so the child must take over the half scale itself to keep its
  // radius of 0.25; the point 0.3 above the centre still misses.
  EXPECT_TRUE(Found({10.5f, 0}, "child"));
  EXPECT_FALSE(Found({10.5f, 0.3f}, "child"));
}

TEST_F(Colliders, FollowMirroring) {
  // A triangle pointing along +x: mirrored objects must point along -x.
  struct Mirror {
    const char* name;
    Vector3 scale, euler;
    bool pointsLeft;
  };
  // The triangle is symmetric about the x axis, so a negative y scale leaves its direction alone.
  // Both a negative x scale and a half turn about y send the tip to the other side.
  const std::vector<Mirror> cases = {
      {"plain", {1, 1, 1}, {0, 0, 0}, false},
      {"negative x scale", {-1, 1, 1}, {0, 0, 0}, true},
      {"half turn about y", {1, 1, 1}, {0, 180, 0}, true},
      {"negative y scale", {1, -1, 1}, {0, 0, 0}, false},
  };
  for (const Mirror& m : cases) {
    SCOPED_TRACE(m.name);
    auto& o = Make(m.name);
    o.GetTransform().SetLocalScale(m.scale);
    o.GetTransform().SetEulerAngles(m.euler);
    // The tip is at x = 2 and the base lies on x = 0, so 1.5 on the pointing side is inside and
    // the same distance on the other side is empty.
    o.AddComponent<PolygonCollider2D>().SetPoints({{0, -0.5f}, {2, 0}, {0, 0.5f}});
    EXPECT_EQ(Found({1.5f, 0}, m.name), !m.pointsLeft);
    EXPECT_EQ(Found({-1.5f, 0}, m.name), m.pointsLeft);
    World().Destroy(o);
  }
}

TEST_F(Colliders, RotatedBoxesTurnAboutTheirObject) {
  auto& o = Make("bar");
  Box(o, {2, 0.2f});
  o.GetTransform().SetEulerAngles({0, 0, 45});
  // This point lies on the bar's long axis, about 0.71 from the centre and within the half length
  // of 1.
  EXPECT_TRUE(Found({0.5f, 0.5f}, "bar"));
  // This point is about 0.35 off the axis, more than the half thickness of 0.1.
  EXPECT_FALSE(Found({0.5f, 0}, "bar"));
  // The bar would be here if the angle turned the other way.
  EXPECT_FALSE(Found({-0.5f, 0.5f}, "bar"));
}

TEST_F(Colliders, DisabledCollidersAndInactiveObjectsAreNotFound) {
  auto& parent = Make("parent");
  auto& o = Make("item");
  o.GetTransform().SetParent(&parent.GetTransform());
  auto& c = Circle(o);
  ASSERT_TRUE(Found({0, 0}, "item"));

  c.SetEnabled(false);
  EXPECT_FALSE(Found({0, 0}, "item"));
  // The collider's own test obeys the switch as well, not just the queries over the world.
  EXPECT_FALSE(c.OverlapPoint({0, 0}));
  c.SetEnabled(true);
  EXPECT_TRUE(Found({0, 0}, "item"));
  EXPECT_TRUE(c.OverlapPoint({0, 0}));

  o.SetActive(false);
  EXPECT_FALSE(Found({0, 0}, "item"));
  o.SetActive(true);
  // The item itself is active again here; an inactive parent is enough to hide it.
  parent.SetActive(false);
  EXPECT_FALSE(Found({0, 0}, "item"));
  // Moving it while inactive is seen when it comes back.
  o.GetTransform().SetPosition({4, 4, 0});
  parent.SetActive(true);
  EXPECT_FALSE(Found({0, 0}, "item"));
  EXPECT_TRUE(Found({4, 4}, "item"));

  // A collider added to an inactive object waits for it.
  auto& sleeper = Make("sleeper", {8, 0, 0});
  sleeper.SetActive(false);
  Circle(sleeper);
  EXPECT_FALSE(Found({8, 0}, "sleeper"));
  sleeper.SetActive(true);
  EXPECT_TRUE(Found({8, 0}, "sleeper"));
}

TEST_F(Colliders, DestroyedObjectsAreGoneFromQueriesAtOnce) {
  auto& parent = Make("parent");
  auto& child = Make("child");
  child.GetTransform().SetParent(&parent.GetTransform());
  Circle(parent);
  Circle(child);
  auto& alone = Make("alone", {3, 0, 0});
  // The collider is kept by reference so that it can be destroyed later without its object.
  auto& own = Circle(alone);
  ASSERT_EQ(At({0, 0}).size(), 2u);
  int before = PhysicsWorld::Of(World()).ColliderCount();

  World().Destroy(parent);  // memory stays until the end of the frame; queries must not see it
  // The child goes with its parent, so both circles vanish and the count drops by 2.
  EXPECT_TRUE(At({0, 0}).empty());
  EXPECT_EQ(PhysicsWorld::Of(World()).ColliderCount(), before - 2);

  World().Destroy(own);  // the component alone
  EXPECT_FALSE(Found({3, 0}, "alone"));
  // The destroyed memory is released during this step, so the queries run again to show that
  // nothing of it is still listed.
  Step();
  EXPECT_TRUE(At({0, 0}).empty());
  EXPECT_FALSE(Found({3, 0}, "alone"));
  EXPECT_EQ(PhysicsWorld::Of(World()).ColliderCount(), 0);
}

// Cuts what is under a point during its frame call, as the game's controller does.
struct Cutter : Behaviour {
  Vector2 point;
  // Both counts start at -1, so a frame call that did not run cannot pass for a count of 0.
  int firstCount = -1, secondCount = -1;
  void OnFrame() override {
    auto hits = Physics2D::OverlapPointAll(point, kItemMask);
    firstCount = static_cast<int>(hits.size());
    // The list was filled before the first destroy, and its pointers stay valid through the loop
    // because memory is released only at the end of the frame.
    for (Collider2D* c : hits) GetSceneObject().GetWorld().Destroy(c->GetSceneObject());
    secondCount = static_cast<int>(Physics2D::OverlapPointAll(point, kItemMask).size());
  }
};

TEST_F(Colliders, ObjectsDestroyedDuringAFrameAreGoneForTheRestOfIt) {
  // The centres are at 0, 0.1 and 0.2 with a radius of 0.5, so all three cover the origin.
  for (int i = 0; i < 3; ++i) Circle(Make("item" + std::to_string(i), {0.1f * i, 0, 0}));
  auto& cutter = Make("cutter", {}, 0).AddComponent<Cutter>();
  // One step is enough: the cutter takes both counts within the same frame call, before and after
  // its destroys.
  Step();
  EXPECT_EQ(cutter.firstCount, 3);
  EXPECT_EQ(cutter.secondCount, 0);
}

TEST_F(Colliders, ShapesWithoutAreaOrWithBadNumbersAreLeftOutSafely) {
  auto& flat = Make("flat");
  Box(flat, {1, 1});
  // A zero x scale squashes the box to a line. The collider is left out while that lasts and must
  // return once the scale does.
  flat.GetTransform().SetLocalScale({0, 1, 1});
  EXPECT_FALSE(Found({0, 0}, "flat"));
  flat.GetTransform().SetLocalScale({1, 1, 1});
  EXPECT_TRUE(Found({0, 0}, "flat"));

  auto& line = Make("line", {5, 0, 0});
  // Three corners on one line enclose nothing, and the log reports them as too few corners.
  line.AddComponent<PolygonCollider2D>().SetPoints({{0, 0}, {1, 0}, {2, 0}});
  EXPECT_FALSE(Found({6, 0}, "line"));
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "at least 3 corners"));

  auto& bowTie = Make("bow tie", {10, 0, 0});
  // The edge from (0, 0) to (1, 1) and the edge from (1, 0) to (0, 1) cross at (0.5, 0.5), so the
  // outline is refused.
  bowTie.AddComponent<PolygonCollider2D>().SetPoints({{0, 0}, {1, 1}, {1, 0}, {0, 1}});
  EXPECT_FALSE(Found({10.5f, 0.2f}, "bow tie"));
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "cross each other"));

  auto& lost = Make("lost", {20, 0, 0});
  Circle(lost);
  // With a position that is not a number, the circle can be found nowhere, not even at its old
  // place.
  lost.GetTransform().SetPosition({std::numeric_limits<float>::quiet_NaN(), 0, 0});
  EXPECT_TRUE(At({20, 0}).empty());
  EXPECT_TRUE(At({std::numeric_limits<float>::quiet_NaN(), 0}).empty());
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "not a finite number"));
  // A finite position brings the collider back without adding it again.
  lost.GetTransform().SetPosition({20, 0, 0});
  EXPECT_TRUE(Found({20, 0}, "lost"));

  // A tiny but real shape is still found.
  auto& small = Make("small", {30, 0, 0});
  Circle(small, 0.01f);
  EXPECT_TRUE(Found({30.005f, 0}, "small"));
}

TEST_F(Colliders, ShapeSettingsChangedLaterAreUsed) {
  auto& o = Make("o");
  auto& circle = Circle(o, 0.5f);
  EXPECT_FALSE(Found({0.9f, 0}, "o"));
  circle.SetRadius(1);
  EXPECT_TRUE(Found({0.9f, 0}, "o"));
  // The circle now spans x from 4 to 6, so the origin is free and 5.9 is inside.
  circle.SetOffset({5, 0});
  EXPECT_FALSE(Found({0, 0}, "o"));
  EXPECT_TRUE(Found({5.9f, 0}, "o"));
  // Triggers are found by point queries too.
  circle.SetIsTrigger(true);
  EXPECT_TRUE(Found({5, 0}, "o"));

  // A second collider on the same object. The circle is far away at x = 5, so a hit near (-0.6,
  // -0.9) can come only from the polygon.
  auto& poly = o.AddComponent<PolygonCollider2D>();
  poly.SetPoints({{-1, -1}, {-0.5f, -1}, {-0.5f, -0.5f}});
  EXPECT_TRUE(Found({-0.6f, -0.9f}, "o"));
  // An empty list of corners must take the old shape away, not leave it in place.
  poly.SetPoints({});
  EXPECT_FALSE(Found({-0.6f, -0.9f}, "o"));
}

TEST_F(Colliders, ManyItemsOnTheItemLayerAreFoundWhereTheyAre) {
  // The game's case: a swarm of items moving each frame, probed at one point every frame.
  std::vector<SceneObject*> items;
  for (int i = 0; i < 40; ++i) {
    auto& o = Make("item" + std::to_string(i), {-10.0f + i * 0.5f, 0, 0});
    // Neighbours are 0.5 apart and each circle is 0.4 wide, so a probe at one centre can hit no
    // other item.
    Circle(o, 0.2f);
    items.push_back(&o);
  }
  // The decoy covers the whole swarm but sits on layer 0, so the item mask has to keep it out of
  // each result.
  auto& decoy = Make("decoy", {}, 0);
  Box(decoy, {100, 100});
  for (int frame = 0; frame < 20; ++frame) {
    for (std::size_t i = 0; i < items.size(); ++i)
      items[i]->GetTransform().SetPosition({-10.0f + i * 0.5f + frame * 0.1f, std::sin(frame * 0.3f), 0});
    // Frame 0 probes item 0 and frame 19 probes item 19, so a different item is checked each time.
    std::size_t probe = static_cast<std::size_t>(frame) % items.size();
    Vector3 p = items[probe]->GetTransform().Position();
    // The query comes after the moves and before Step, so the new places must count without
    // waiting for a frame.
    EXPECT_EQ(At({p.x, p.y}), (std::vector<std::string>{"item" + std::to_string(probe)}));
    Step();
  }
}

}  // namespace
