/*
 * Checks that a camera's conversions between screen, world, ray and clip space agree with one
 * another, and which camera counts as the main one. Points are converted one way and back, or
 * compared with positions worked out by hand for a 1280 x 720 screen. In a screen point, x and y
 * are pixels from the bottom left and z is the depth in front of the camera.
 */
#include "PresentationFixture.h"

using namespace Host;

namespace {

class CameraConversions : public TestSupport::PresentationTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, and the screen size is then fixed because the pixel values in
    // the tests rely on it.
    PresentationTest::SetUp();
    World().GetInput().SetScreenSize(1280, 720);
  }
};

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraConversions, OrthographicScreenAndWorldMeet) {
  Camera& cam = MainCamera({0, 0, -10});
  cam.SetOrthographicSize(5);
  // The orthographic size is half the visible height, so half the width is 5 * 1280 / 720, about
  // 8.89.
  float halfWidth = 5.0f * 1280 / 720;
  struct Case {
    Vector3 screen, world;
  } cases[] = {
      {{640, 360, 10}, {0, 0, 0}},
      {{0, 0, 10}, {-halfWidth, -5, 0}},
      {{1280, 720, 10}, {halfWidth, 5, 0}},
      {{960, 180, 4}, {halfWidth / 2, -2.5f, -6}},
  };
  // In the last case x = 960 is halfway from the centre to the right edge, y = 180 halfway down to
  // the bottom, and depth 4 from a camera at z = -10 gives z = -6.
  for (auto& c : cases) {
    ExpectNear(cam.ScreenToWorldPoint(c.screen), c.world);
    ExpectNear(cam.WorldToScreenPoint(c.world), c.screen);
  }
  // A bigger orthographic size shows more of the world around the same centre.
  cam.SetOrthographicSize(10);
  ExpectNear(cam.ScreenToWorldPoint({1280, 720, 10}), {2 * halfWidth, 10, 0});
}

TEST_F(CameraConversions, RoundTripsHoldForMovedTurnedAndPerspectiveCameras) {
  struct Case {
    const char* name;
    bool ortho;
    Vector3 position, euler;
    Rect viewport;
  } cases[] = {
      {"ortho moved", true, {3, -2, -10}, {0, 0, 0}, {0, 0, 1, 1}},
      {"ortho rolled", true, {0, 0, -10}, {0, 0, 30}, {0, 0, 1, 1}},
      {"ortho in the right half", true, {0, 0, -10}, {0, 0, 0}, {0.5f, 0, 0.5f, 1}},
      {"perspective", false, {1, 2, -8}, {10, -20, 5}, {0, 0, 1, 1}},
  };
  // One camera serves all cases, so each pass sets projection, position, turn and viewport anew
  // and nothing carries over.
  Camera& cam = MainCamera();
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    cam.SetOrthographic(c.ortho);
    cam.GetTransform().SetPosition(c.position);
    cam.GetTransform().SetEulerAngles(c.euler);
    cam.SetViewportRect(c.viewport);
    for (Vector3 screen : {Vector3(100, 50, 3), Vector3(1000, 600, 12), Vector3(700, 400, 0.5f)}) {
      // Moves points into the right half when the viewport starts at pixel 640: x = 100 becomes
      // 740, while 700 and 1000 stay.
      if (c.viewport.x > 0 && screen.x < 640) screen.x += 640;
      Vector3 world = cam.ScreenToWorldPoint(screen);
      ExpectNear(cam.WorldToScreenPoint(world), screen, 2e-2f);
    }
    // The projection matrix agrees with the conversions: the viewport centre projects to clip (0, 0).
    Rect pr = cam.PixelRect();
    Vector3 centre = cam.ScreenToWorldPoint({pr.x + pr.width / 2, pr.y + pr.height / 2, 5});
    Vector3 clip = cam.ViewProjectionMatrix().MultiplyPoint(centre);
    EXPECT_NEAR(clip.x, 0, 1e-4f);
    EXPECT_NEAR(clip.y, 0, 1e-4f);
    // The top right corner of the viewport must land on clip (1, 1). Together with the centre this
    // fixes both the scale and the offset of the matrix.
    Vector3 corner = cam.ScreenToWorldPoint({pr.x + pr.width, pr.y + pr.height, 5});
    clip = cam.ViewProjectionMatrix().MultiplyPoint(corner);
    EXPECT_NEAR(clip.x, 1, 1e-3f);
    EXPECT_NEAR(clip.y, 1, 1e-3f);
  }
}

TEST_F(CameraConversions, ARayFromTheScreenPassesThroughThePointItShows) {
  Camera& cam = MainCamera({0, 0, -10});
  cam.SetOrthographic(false);
  cam.SetFieldOfView(60);
  Vector3 target{2, 1, 5};
  Vector3 screen = cam.WorldToScreenPoint(target);
  Ray ray = cam.ScreenPointToRay({screen.x, screen.y});
  // Measured from the ray's own origin, so the check holds wherever along the line of sight the
  // ray starts.
  Vector3 toTarget = (target - ray.origin).Normalized();
  ExpectNear(toTarget, ray.direction, 1e-4f);
  // Depth runs along the view direction: 5 - (-10) = 15. The straight distance to the target would
  // be about 15.17.
  EXPECT_NEAR(screen.z, 15, 1e-4f);
}

TEST_F(CameraConversions, TheMainCameraIsTheFirstEnabledOneTaggedSo) {
  EXPECT_EQ(Camera::Main(), nullptr);
  auto& other = World().CreateSceneObject("Untagged camera").AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera& main = MainCamera();
  EXPECT_EQ(Camera::Main(), &main);
  main.SetEnabled(false);
  // The other camera is still enabled but does not step in, because it lacks the tag.
  EXPECT_EQ(Camera::Main(), nullptr);
  main.SetEnabled(true);
  World().Destroy(main.GetSceneObject());
  EXPECT_EQ(Camera::Main(), nullptr);
  // The destroyed camera has left the list at once, without a frame in between.
  EXPECT_EQ(Camera::AllCameras(), std::vector<Camera*>{&other});
}

}  // namespace
