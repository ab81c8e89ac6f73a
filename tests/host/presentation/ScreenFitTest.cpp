// Scenes at any shape of screen: a camera fit keeps its world rectangle in view, tightly, where its
// alignment says, through resizes; a view cover fills the camera's whole view keeping its sprite's
// shape.
#include <algorithm>

#include "PresentationFixture.h"

using namespace Host;

namespace {

struct ScreenSize {
  int width, height;
};
// Phones both ways (16:9 to 21:9), a desktop window, a square one, a very wide strip.
const ScreenSize kScreens[] = {{390, 844}, {844, 390}, {1280, 720}, {2400, 1080}, {1080, 2400},
                               {1024, 768}, {500, 500}, {3000, 400}};

class ScreenFit : public TestSupport::PresentationTest {
 protected:
  void Resize(ScreenSize s) {
    World().GetInput().SetScreenSize(s.width, s.height);
    Step();
  }
  Ref<Texture2D> Tex() { return Ref<Texture2D>(AssetLibrary::Of(World()).Create<Texture2D>("t", 4, 4, Color::White())); }
};

TEST_F(ScreenFit, TheCameraShowsTheWholeAreaAtAnyShapeAndNoMore) {
  const Rect area(-3.7f, 0, 7.4f, 2.2f);
  struct Placement {
    Vector2 alignment;
  } placements[] = {{{0.5f, 0}}, {{0.5f, 0.5f}}, {{0, 1}}, {{1, 0.25f}}};
  Camera& cam = MainCamera({5, 5, -10});
  auto& fit = cam.GetSceneObject().AddComponent<CameraFit>();
  fit.SetArea(area);
  for (Placement p : placements) {
    fit.SetAlignment(p.alignment);
    // One world, resized from shape to shape: each frame follows the screen of that frame.
    for (ScreenSize s : kScreens) {
      SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " aligned " << p.alignment.x << ","
                                      << p.alignment.y);
      Resize(s);
      Vector3 lo = cam.WorldToViewportPoint({area.XMin(), area.YMin(), 0});
      Vector3 hi = cam.WorldToViewportPoint({area.XMax(), area.YMax(), 0});
      EXPECT_GE(lo.x, -1e-4f);
      EXPECT_GE(lo.y, -1e-4f);
      EXPECT_LE(hi.x, 1 + 1e-4f);
      EXPECT_LE(hi.y, 1 + 1e-4f);
      // Tight: the area spans the view along one axis.
      float across = hi.x - lo.x, up = hi.y - lo.y;
      EXPECT_NEAR(std::max(across, up), 1.0f, 1e-4f);
      // The room to spare is shared as the alignment says.
      if (across < 1 - 1e-3f) {
        EXPECT_NEAR(lo.x, p.alignment.x * (1 - across), 1e-4f);
      }
      if (up < 1 - 1e-3f) {
        EXPECT_NEAR(lo.y, p.alignment.y * (1 - up), 1e-4f);
      }
      EXPECT_FLOAT_EQ(cam.GetTransform().Position().z, -10) << "the camera keeps its distance";
    }
  }
}

TEST_F(ScreenFit, ACornerFirstAreaMeansTheSameRectangle) {
  Camera& cam = MainCamera();
  auto& fit = cam.GetSceneObject().AddComponent<CameraFit>();
  fit.SetArea(Rect(2, 1, -4, -2));
  EXPECT_EQ(fit.Area(), Rect(-2, -1, 4, 2));
  Resize({1000, 500});
  EXPECT_FLOAT_EQ(cam.OrthographicSize(), 1);
  EXPECT_EQ(cam.GetTransform().Position(), Vector3(0, 0, -10));
}

TEST_F(ScreenFit, AFitWithoutAnOrthographicCameraSaysSoAndLeavesThingsAlone) {
  Camera& cam = MainCamera();
  cam.SetOrthographic(false);
  cam.GetSceneObject().AddComponent<CameraFit>().SetArea(Rect(0, 0, 40, 1));
  Resize({1280, 720});
  EXPECT_TRUE(mLog.Contains("needs an orthographic camera"));
  EXPECT_FLOAT_EQ(cam.OrthographicSize(), 5);
  EXPECT_EQ(cam.GetTransform().Position(), Vector3(0, 0, -10));
  World().CreateSceneObject("Alone").AddComponent<CameraFit>();
  EXPECT_EQ(mLog.Count(LogLevel::Error), 2);
}

TEST_F(ScreenFit, ACoverFillsTheViewKeepingTheSpritesShape) {
  Camera& cam = MainCamera({1, 2, -10});
  cam.SetOrthographicSize(3);
  auto& o = World().CreateSceneObject("Backdrop");
  o.GetTransform().SetParent(&cam.GetTransform(), false);
  o.GetTransform().SetLocalPosition({0, 0, 20});
  auto& sprite = o.AddComponent<SpriteRenderer>();
  // 16:9 and off-centre pivot: the cover still centres the picture on the view.
  sprite.SetSprite(Sprite::Create(Tex(), Rect(0, 0, 16, 9), {0.2f, 0.9f}, 4));
  auto& cover = o.AddComponent<ViewCover>();
  for (float overscan : {0.0f, 0.05f}) {
    cover.SetOverscan(overscan);
    for (ScreenSize s : kScreens) {
      SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " overscan " << overscan);
      Resize(s);
      Vector3 c[4];
      ASSERT_TRUE(sprite.GetWorldCorners(c));
      Vector3 lo = cam.WorldToViewportPoint(c[0]), hi = cam.WorldToViewportPoint(c[2]);
      EXPECT_LE(lo.x, 1e-4f);
      EXPECT_LE(lo.y, 1e-4f);
      EXPECT_GE(hi.x, 1 - 1e-4f);
      EXPECT_GE(hi.y, 1 - 1e-4f);
      EXPECT_NEAR(lo.x + hi.x, 1, 1e-4f) << "centred across";
      EXPECT_NEAR(lo.y + hi.y, 1, 1e-4f) << "centred up";
      // Its shape: 16:9 in world units, however the view is shaped.
      EXPECT_NEAR((c[2].x - c[0].x) / (c[2].y - c[0].y), 16.0f / 9.0f, 1e-3f);
      // Just covering (times the overscan) along one axis.
      EXPECT_NEAR(std::min(hi.x - lo.x, hi.y - lo.y), 1 + overscan, 1e-4f);
    }
  }
}

TEST_F(ScreenFit, ACoverFollowsTheCameraAFitSizes) {
  Camera& cam = MainCamera();
  auto& fit = cam.GetSceneObject().AddComponent<CameraFit>();
  fit.SetArea(Rect(-4, 0, 8, 2));
  fit.SetAlignment({0.5f, 0});
  // The cover is made after the fit, so its frame call sees this frame's view.
  auto& o = World().CreateSceneObject("Backdrop");
  o.GetTransform().SetParent(&cam.GetTransform(), false);
  o.GetTransform().SetLocalPosition({0, 0, 5});
  auto& sprite = o.AddComponent<SpriteRenderer>();
  sprite.SetSprite(Sprite::Create(Tex(), Rect(0, 0, 4, 4)));
  o.AddComponent<ViewCover>();
  for (ScreenSize s : kScreens) {
    SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
    Resize(s);
    Vector3 c[4];
    ASSERT_TRUE(sprite.GetWorldCorners(c));
    Vector3 lo = cam.WorldToViewportPoint(c[0]), hi = cam.WorldToViewportPoint(c[2]);
    EXPECT_NEAR(std::min({-lo.x, -lo.y, hi.x - 1, hi.y - 1}), 0, 1e-4f);
    EXPECT_LE(std::max(lo.x, lo.y), 1e-4f);
  }
}

TEST_F(ScreenFit, ACoverOutsideACameraSaysSo) {
  auto& o = World().CreateSceneObject("Loose");
  o.AddComponent<SpriteRenderer>().SetSprite(Sprite::Create(Tex(), Rect(0, 0, 4, 4)));
  o.AddComponent<ViewCover>();
  Step();
  EXPECT_TRUE(mLog.Contains("needs a sprite renderer on an object under a camera"));
  EXPECT_EQ(o.GetTransform().LocalScale(), Vector3::One());
}

}  // namespace
