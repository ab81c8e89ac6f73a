/*
 * Checks how a rect transform turns anchors, pivot, size delta and anchored position into a rect
 * and a local position, and back. On each axis the size is the parent's size times the anchor
 * span, plus the size delta. The local position is the point between the anchors that the pivot
 * picks, measured in the parent's rect, plus the anchored position. The tests build a parent of
 * known size, change some inputs and compare the derived values.
 */
#include "PresentationFixture.h"

using namespace Host;

namespace {

class RectTransformLayout : public TestSupport::PresentationTest {
 protected:
  // A 200 x 100 parent centred on its pivot: its rect runs from (-100, -50) to (100, 50).
  RectTransform& Parent() {
    auto& p = UiObject("Parent");
    Rt(p).SetSizeDelta({200, 100});
    return Rt(p);
  }
};

void ExpectRect(Rect actual, Rect expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.width, expected.width, 1e-4f);
  EXPECT_NEAR(actual.height, expected.height, 1e-4f);
}

// Worked through for the last row: the anchors span the whole parent and pivot (0, 0) picks its
// bottom left, (-100, -50); adding the anchored (3, 4) gives (-97, -46). In the margins row the
// size is 200 - 20 by 100 - 10, and the centre pivot puts the rect's origin at (-90, -45).
TEST_F(RectTransformLayout, AnchorsPivotAndSizePlaceTheRect) {
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, size, anchored;
    Rect rect;
    Vector2 local;
  } cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 20}, {10, 5}, {-25, -10, 50, 20}, {10, 5}},
      {"bottom left corner", {0, 0}, {0, 0}, {0, 0}, {50, 20}, {0, 0}, {0, 0, 50, 20}, {-100, -50}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -10}, {0, 0}, {-90, -45, 180, 90}, {0, 0}},
      {"top right, inset", {1, 1}, {1, 1}, {1, 1}, {30, 30}, {-5, -5}, {-30, -30, 30, 30}, {95, 45}},
      {"horizontal band", {0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0, 40}, {0, 0}, {-100, 0, 200, 40}, {0, 0}},
      {"stretched, pivot at a corner", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {3, 4}, {0, 0, 200, 100}, {-97, -46}},
  };
  RectTransform& parent = Parent();
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& child = Rt(UiObject(c.name, &parent));
    child.SetAnchorMin(c.anchorMin);
    child.SetAnchorMax(c.anchorMax);
    child.SetPivot(c.pivot);
    child.SetSizeDelta(c.size);
    child.SetAnchoredPosition(c.anchored);
    // The rect is relative to the child's own pivot, so the anchored position shows only in the
    // local position.
    ExpectRect(child.GetRect(), c.rect);
    EXPECT_NEAR(child.LocalPosition().x, c.local.x, 1e-4f);
    EXPECT_NEAR(child.LocalPosition().y, c.local.y, 1e-4f);
    EXPECT_EQ(child.AnchoredPosition(), c.anchored);
  }
}

TEST_F(RectTransformLayout, StretchedChildrenFollowTheirParentsSize) {
  RectTransform& parent = Parent();
  auto& child = Rt(UiObject("Child", &parent));
  child.SetAnchorMin({0, 0});
  child.SetAnchorMax({1, 1});
  child.SetSizeDelta({0, 0});
  auto& grandchild = Rt(UiObject("Grandchild", &child));
  grandchild.SetAnchorMin({1, 1});
  grandchild.SetAnchorMax({1, 1});
  grandchild.SetPivot({1, 1});
  grandchild.SetSizeDelta({10, 10});

  // Resized only after the hierarchy is built, with no step or layout call before the reads, so
  // both levels below must already reflect the new size.
  parent.SetSizeDelta({400, 300});
  ExpectRect(child.GetRect(), {-200, -150, 400, 300});
  Vector3 corners[4];
  child.GetWorldCorners(corners);
  // Corner 0 is the bottom left and corner 2 the top right.
  EXPECT_EQ(corners[0], Vector3(-200, -150, 0));
  EXPECT_EQ(corners[2], Vector3(200, 150, 0));
  // The corner-anchored grandchild sits in the new top-right corner at once.
  EXPECT_EQ(grandchild.Position(), Vector3(200, 150, 0));
}

TEST_F(RectTransformLayout, WritingThePositionMovesTheAnchoredPosition) {
  RectTransform& parent = Parent();
  auto& child = Rt(UiObject("Child", &parent));
  child.SetAnchorMin({0, 0});
  child.SetAnchorMax({0, 0});  // reference point: the parent's bottom left, (-100, -50)
  child.SetLocalPosition({-90, -40, 7});
  EXPECT_EQ(child.AnchoredPosition(), Vector2(10, 10));
  EXPECT_EQ(child.AnchoredPosition3D(), Vector3(10, 10, 7));
  parent.SetPosition({1000, 0, 0});
  child.SetPosition({1000, 0, 0});  // the parent's pivot
  EXPECT_EQ(child.AnchoredPosition(), Vector2(100, 50));
  // And the other way round: the anchored position drives the local position.
  child.SetAnchoredPosition3D({1, 2, 3});
  EXPECT_EQ(child.LocalPosition(), Vector3(-99, -48, 3));
}

TEST_F(RectTransformLayout, OffsetsInsetTheEdges) {
  RectTransform& parent = Parent();
  auto& child = Rt(UiObject("Child", &parent));
  child.SetAnchorMin({0, 0});
  child.SetAnchorMax({1, 1});
  child.SetSizeDelta({0, 0});
  child.SetOffsetMin({10, 5});
  child.SetOffsetMax({-20, -15});
  Vector3 corners[4];
  child.GetWorldCorners(corners);
  // Each offset moves one corner: the bottom left goes from (-100, -50) to (-90, -45) and the top
  // right from (100, 50) to (80, 35).
  EXPECT_NEAR(corners[0].x, -90, 1e-4f);
  EXPECT_NEAR(corners[0].y, -45, 1e-4f);
  EXPECT_NEAR(corners[2].x, 80, 1e-4f);
  EXPECT_NEAR(corners[2].y, 35, 1e-4f);
  EXPECT_EQ(child.OffsetMin(), Vector2(10, 5));
  EXPECT_EQ(child.OffsetMax(), Vector2(-20, -15));

  child.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 50);
  EXPECT_NEAR(child.GetRect().width, 50, 1e-4f);
  // Only the width was set; the height stays 100 - 5 - 15 = 80.
  EXPECT_NEAR(child.GetRect().height, 80, 1e-4f);
}

TEST_F(RectTransformLayout, ReparentingKeepsTheAnchoredPositionAndFollowsTheNewParent) {
  RectTransform& a = Parent();
  auto& b = Rt(UiObject("Other parent"));
  b.SetSizeDelta({40, 40});
  b.SetPosition({0, 300, 0});
  auto& child = Rt(UiObject("Child", &a));
  child.SetAnchorMin({1, 0});
  child.SetAnchorMax({1, 0});
  child.SetAnchoredPosition({-5, 5});
  EXPECT_EQ(child.LocalPosition(), Vector3(95, -45, 0));

  child.SetParent(&b, false);
  EXPECT_EQ(child.AnchoredPosition(), Vector2(-5, 5));
  b.UpdateLayout();
  // The same offset now counts from b's bottom right, (20, -20), so the child lands at (15, -15).
  EXPECT_EQ(child.LocalPosition(), Vector3(15, -15, 0));

  // Keeping the world position instead re-expresses it against the new parent.
  child.SetParent(&a, true);
  EXPECT_EQ(child.Position(), Vector3(15, 285, 0));
  EXPECT_EQ(child.AnchoredPosition(), Vector2(15 - 100, 285 + 50));
  a.UpdateLayout();
  // The place must survive a layout pass, which works from the anchored position; a stale one
  // would pull the child away.
  EXPECT_EQ(child.Position(), Vector3(15, 285, 0));
}

}  // namespace
