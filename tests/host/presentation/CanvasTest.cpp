/*
 * Checks how a canvas derives its size from the screen, where that puts its children, and how
 * canvas groups combine above a transform. The layout tests set the screen and the scaling values,
 * lay the canvas out with UpdateLayout or a whole Step, and then read the result from rectangles
 * and pinned children. Sizes are in canvas units, while overlay positions are in screen pixels,
 * and PixelsPerUnit links the two. The group test needs no layout, as it queries the hierarchy
 * directly.
 */
#include <cmath>

#include "PresentationFixture.h"

using namespace Host;

namespace {

class CanvasLayout : public TestSupport::PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    // The expected sizes and positions below are worked out from this screen, except where a test
    // sets its own.
    World().GetInput().SetScreenSize(1280, 720);
  }
  // A child of `parent` anchored and pivoted at the same normalised point, at anchored (0, 0).
  RectTransform& Pinned(Transform& parent, Vector2 at) {
    auto& rt = Rt(UiObject("Pinned", &parent));
    rt.SetAnchorMin(at);
    rt.SetAnchorMax(at);
    rt.SetPivot(at);
    // With both anchors at one point the size delta is the whole size. Position() reports the
    // pivot, which sits on the anchor, so the 10 x 10 size never shifts the expected positions.
    rt.SetSizeDelta({10, 10});
    return rt;
  }
};

TEST_F(CanvasLayout, TheCanvasSizeIsTheScreenOverTheScaleFactor) {
  struct Case {
    Vector2 reference;
    float match, scaleFactor;
    Vector2 size;
  } cases[] = {
      {{0, 0}, 0, 1, {1280, 720}},
      {{0, 0}, 0, 2, {640, 360}},
      {{640, 360}, 0, 1, {640, 360}},
      {{1920, 1080}, 1, 1, {1920, 1080}},
      {{800, 600}, 0, 1, {800, 450}},
      {{800, 600}, 1, 1, {1066.667f, 600}},
      {{800, 600}, 0.5f, 1, {1280 / std::sqrt(1.6f * 1.2f), 720 / std::sqrt(1.6f * 1.2f)}},
  };
  Canvas& canvas = OverlayCanvas();
  for (auto& c : cases) {
    canvas.SetReferenceResolution(c.reference);
    canvas.SetMatchWidthOrHeight(c.match);
    canvas.SetScaleFactor(c.scaleFactor);
    canvas.UpdateLayout();
    Rect r = Rt(canvas.GetSceneObject()).GetRect();
    EXPECT_NEAR(r.width, c.size.x, 0.01f);
    EXPECT_NEAR(r.height, c.size.y, 0.01f);
    EXPECT_NEAR(canvas.PixelsPerUnit() * r.width, 1280, 0.05f);
  }
}

TEST_F(CanvasLayout, ScreenMatchModesFollowTheScreensShape) {
  const float kBlend = std::sqrt(390 / 1280.0f * 844 / 720.0f);
  struct Case {
    int width, height;
    ScreenMatchMode mode;
    Vector2 size;
  } cases[] = {
      // Expand: the whole 1280 x 720 reference fits, the canvas grows along the longer side.
      {1280, 720, ScreenMatchMode::Expand, {1280, 720}},
      {2400, 1080, ScreenMatchMode::Expand, {1600, 720}},
      {390, 844, ScreenMatchMode::Expand, {1280, 1280 * 844 / 390.0f}},
      {1024, 768, ScreenMatchMode::Expand, {1280, 960}},
      // Short side: 720 units across the short side, held either way.
      {1280, 720, ScreenMatchMode::ShortSide, {1280, 720}},
      {2400, 1080, ScreenMatchMode::ShortSide, {1600, 720}},
      {390, 844, ScreenMatchMode::ShortSide, {720, 720 * 844 / 390.0f}},
      {1080, 2400, ScreenMatchMode::ShortSide, {720, 1600}},
      {1024, 768, ScreenMatchMode::ShortSide, {960, 720}},
      // The blend ignores the shape: a portrait phone gets a canvas far narrower than the reference.
      {390, 844, ScreenMatchMode::MatchWidthOrHeight, {390 / kBlend, 844 / kBlend}},
  };
  Canvas& canvas = OverlayCanvas();
  canvas.SetReferenceResolution({1280, 720});
  // Matters to the MatchWidthOrHeight row alone; the sizes expected of the other two modes do not
  // depend on it.
  canvas.SetMatchWidthOrHeight(0.5f);
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " mode " << static_cast<int>(c.mode));
    World().GetInput().SetScreenSize(c.width, c.height);
    canvas.SetScreenMatchMode(c.mode);
    canvas.UpdateLayout();
    Rect r = Rt(canvas.GetSceneObject()).GetRect();
    EXPECT_NEAR(r.width, c.size.x, 0.5f);
    EXPECT_NEAR(r.height, c.size.y, 0.5f);
    EXPECT_NEAR(canvas.PixelsPerUnit() * r.width, static_cast<float>(c.width), 0.05f);
  }
}

TEST_F(CanvasLayout, OverlayCanvasesLieOnTheScreenInPixels) {
  Canvas& canvas = OverlayCanvas();
  // The canvas is now 640 x 360 units, yet its corner is still expected at pixel (1280, 720),
  // because the scale is part of the children's world positions.
  canvas.SetScaleFactor(2);
  auto& centre = Pinned(canvas.GetTransform(), {0.5f, 0.5f});
  auto& topRight = Pinned(canvas.GetTransform(), {1, 1});
  auto& bottomLeft = Pinned(canvas.GetTransform(), {0, 0});
  Step();  // the render moment lays the canvas out
  EXPECT_EQ(centre.Position(), Vector3(640, 360, 0));
  EXPECT_EQ(topRight.Position(), Vector3(1280, 720, 0));
  EXPECT_EQ(bottomLeft.Position(), Vector3(0, 0, 0));
  // A screen resize lays it out again.
  World().GetInput().SetScreenSize(800, 600);
  Step();
  EXPECT_EQ(topRight.Position(), Vector3(800, 600, 0));
}

TEST_F(CanvasLayout, CameraCanvasesCoverTheCameraViewAtTheirDistance) {
  Camera& cam = MainCamera({2, 1, -10});
  cam.SetOrthographicSize(5);
  Canvas& canvas = OverlayCanvas();
  canvas.SetRenderMode(RenderMode::ScreenSpaceCamera);
  canvas.SetWorldCamera(&cam);
  canvas.SetPlaneDistance(50);
  auto& topRight = Pinned(canvas.GetTransform(), {1, 1});
  auto& centre = Pinned(canvas.GetTransform(), {0.5f, 0.5f});
  canvas.UpdateLayout();
  Vector3 s = cam.WorldToScreenPoint(topRight.Position());
  EXPECT_NEAR(s.x, 1280, 0.01f);
  EXPECT_NEAR(s.y, 720, 0.01f);
  // The z of a screen point is the depth from the camera, so it equals the plane distance.
  EXPECT_NEAR(s.z, 50, 1e-3f);
  s = cam.WorldToScreenPoint(centre.Position());
  EXPECT_NEAR(s.x, 640, 0.01f);
  EXPECT_NEAR(s.y, 360, 0.01f);
  // The canvas keeps its screen place when the camera moves.
  cam.GetTransform().SetPosition({-4, 3, -10});
  // The layout follows the camera only when it runs, so the move needs another one before
  // positions are read.
  canvas.UpdateLayout();
  s = cam.WorldToScreenPoint(topRight.Position());
  EXPECT_NEAR(s.x, 1280, 0.01f);
  EXPECT_NEAR(s.y, 720, 0.01f);

  // Without its camera it is an overlay.
  EXPECT_EQ(canvas.EffectiveRenderMode(), RenderMode::ScreenSpaceCamera);
  // The canvas is still set to ScreenSpaceCamera after this; only the effective mode changes.
  World().Destroy(cam.GetSceneObject());
  EXPECT_EQ(canvas.EffectiveRenderMode(), RenderMode::ScreenSpaceOverlay);
  EXPECT_EQ(canvas.RenderCamera(), nullptr);
  canvas.UpdateLayout();
  EXPECT_EQ(topRight.Position(), Vector3(1280, 720, 0));
}

TEST_F(CanvasLayout, ACanvasNeedsARectTransform) {
  World().CreateSceneObject("Plain").AddComponent<Canvas>();
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "RectTransform"));
  Step();  // and is skipped without harm
}

TEST_F(CanvasLayout, GroupAlphasMultiplyDownTheHierarchy) {
  Canvas& canvas = OverlayCanvas();
  auto& outer = UiObject("Outer", &canvas.GetTransform());
  auto& inner = UiObject("Inner", &outer.GetTransform());
  auto& leaf = UiObject("Leaf", &inner.GetTransform());
  auto& g1 = outer.AddComponent<CanvasGroup>();
  auto& g2 = inner.AddComponent<CanvasGroup>();
  g1.SetAlpha(0.5f);
  g2.SetAlpha(0.4f);
  // The leaf has no group of its own, so this is 0.5 x 0.4 from its two ancestors.
  EXPECT_NEAR(CanvasGroupsAbove(leaf.GetTransform()).alpha, 0.2f, 1e-6f);
  g1.SetInteractable(false);
  g2.SetBlocksRaycasts(false);
  GroupState s = CanvasGroupsAbove(leaf.GetTransform());
  EXPECT_FALSE(s.interactable);
  EXPECT_FALSE(s.blocksRaycasts);
  // The inner group now ends the walk upwards: its own 0.4 counts, and the outer group's alpha and
  // interactable = false no longer reach the leaf.
  g2.SetIgnoreParentGroups(true);
  s = CanvasGroupsAbove(leaf.GetTransform());
  EXPECT_NEAR(s.alpha, 0.4f, 1e-6f);
  EXPECT_TRUE(s.interactable);
  // A disabled group drops out entirely, its ignore flag included, so the outer 0.5 applies again.
  g2.SetEnabled(false);
  EXPECT_NEAR(CanvasGroupsAbove(leaf.GetTransform()).alpha, 0.5f, 1e-6f);
  // Alpha is clamped to 0..1 when it is set.
  g1.SetAlpha(3);
  EXPECT_EQ(g1.Alpha(), 1);
  g1.SetAlpha(-1);
  EXPECT_EQ(g1.Alpha(), 0);
}

}  // namespace
