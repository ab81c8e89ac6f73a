/*
 * Checks trails, lines, world text and lights through their public state, without looking at
 * pixels. Trails need world steps because points are recorded and expire as game time passes; the
 * other tests read results straight after the calls. Bad indices and counts are expected to log an
 * error, which the tests read from mLog.
 */
#include "PresentationFixture.h"
#include "host/scene/Time.h"

using namespace Host;

namespace {

using RendererComponents = TestSupport::PresentationTest;

TEST_F(RendererComponents, ATrailRecordsWhereItsObjectWentForItsTime) {
  auto& o = World().CreateSceneObject("Blade");
  auto& trail = o.AddComponent<TrailRenderer>();
  trail.SetTime(0.5f);
  trail.SetMinVertexDistance(0.5f);
  Step();
  EXPECT_EQ(trail.PositionCount(), 1);
  o.GetTransform().SetPosition({0.2f, 0, 0});
  Step();
  EXPECT_EQ(trail.PositionCount(), 1);  // closer than the minimum distance
  for (int i = 1; i <= 5; ++i) {
    o.GetTransform().SetPosition({static_cast<float>(i), 0, 0});
    Step(1, 0.1f);
  }
  // Positions 1 to 5 are recorded 0.1 s apart, so the oldest of them is about 0.4 s old and still
  // within the 0.5 s limit, while the point at the origin has passed it.
  EXPECT_EQ(trail.PositionCount(), 5);  // the first points have expired
  EXPECT_EQ(trail.GetPosition(trail.PositionCount() - 1), Vector3(5, 0, 0));
  std::vector<Vector3> points;
  std::vector<float> ages;
  trail.DrawPoints(points, ages, World().GetTime().time);
  EXPECT_EQ(points.back(), Vector3(5, 0, 0));
  EXPECT_TRUE(std::is_sorted(ages.rbegin(), ages.rend()));  // oldest first

  // Paused game time holds the trail as it is.
  Time::SetTimeScale(0);
  Step(30, 0.1f);
  EXPECT_EQ(trail.PositionCount(), 5);
  Time::SetTimeScale(1);
  // A second of running time is twice the trail's time, so the old points go, yet an emitting
  // trail still counts one point for an object at rest.
  Step(10, 0.1f);
  EXPECT_EQ(trail.PositionCount(), 1);
  // Emission must stop as well, or the next step would start a new trail at the new position.
  trail.SetEmitting(false);
  trail.Clear();
  o.GetTransform().SetPosition({9, 9, 0});
  Step();
  EXPECT_EQ(trail.PositionCount(), 0);
  EXPECT_EQ(trail.GetPosition(3), Vector3());
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "out of range"));
}

TEST_F(RendererComponents, LinePositionsAreCheckedAgainstTheirCount) {
  auto& line = World().CreateSceneObject("Line").AddComponent<LineRenderer>();
  EXPECT_EQ(line.PositionCount(), 2);
  line.SetPosition(1, {3, 4, 0});
  EXPECT_EQ(line.GetPosition(1), Vector3(3, 4, 0));
  line.SetPosition(2, {1, 1, 1});
  // Errors add up over the test: index 2 in a line of two points is the first, reading index -1
  // the second and the negative count the third.
  EXPECT_EQ(mLog.Count(LogLevel::Error), 1);
  EXPECT_EQ(line.GetPosition(-1), Vector3());
  line.SetPositionCount(-3);
  EXPECT_EQ(line.PositionCount(), 0);
  EXPECT_EQ(mLog.Count(LogLevel::Error), 3);
}

TEST_F(RendererComponents, WorldTextSitsOnItsAnchor) {
  if (!SystemFontPresent()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  auto& text = World().CreateSceneObject("Hit").AddComponent<WorldText>();
  text.SetText("Hit");
  text.SetFontSize(40);
  Ref<Font> font = AssetLibrary::Of(World()).DefaultFont();
  TextLayout layout;
  // An anchor at the block's lower left leaves the block up and to the right of the object, so its
  // centre is half a size away both ways.
  struct Case {
    TextAnchor anchor;
    Vector2 centre;  // of the laid-out block, in multiples of its size
  } cases[] = {{TextAnchor::MiddleCenter, {0, 0}},
               {TextAnchor::LowerLeft, {0.5f, 0.5f}},
               {TextAnchor::UpperRight, {-0.5f, -0.5f}},
               {TextAnchor::MiddleLeft, {0.5f, 0}}};
  for (auto& c : cases) {
    text.SetAnchor(c.anchor);
    text.Layout(*font, layout);
    Rect b = layout.bounds;
    EXPECT_NEAR(b.Center().x, c.centre.x * b.width, 1e-3f);
    EXPECT_NEAR(b.Center().y, c.centre.y * b.height, 1e-3f);
  }
  EXPECT_FLOAT_EQ(text.UnitScale(), 0.1f);  // 40 font units are 4 world units
}

TEST_F(RendererComponents, LightsAreFoundWhileTheyLive) {
  auto& a = World().CreateSceneObject("Sun").AddComponent<Light>();
  auto& b = World().CreateSceneObject("Lamp").AddComponent<Light>();
  b.SetType(LightType::Point);
  PresentationService& ps = PresentationService::Of(World());
  EXPECT_EQ(ps.Lights().size(), 2u);
  World().Destroy(a.GetSceneObject());
  // The destroyed light leaves the list at once, without a step in between.
  ASSERT_EQ(ps.Lights().size(), 1u);
  EXPECT_EQ(ps.Lights()[0].Get(), &b);
  b.SetIntensity(-2);
  b.SetShadowStrength(1.5f);
  EXPECT_EQ(b.Intensity(), 0);
  EXPECT_EQ(b.ShadowStrength(), 1);
}

}  // namespace
