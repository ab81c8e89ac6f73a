// Tweens of lines, trails, audio sources and light values.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TweenFixture.h"
#include "host/audio/Audio.h"

using namespace ComponentTweenTests;
using namespace VantorEngine::Extensions;
using Host::Color;
using Host::Vector2;
using Host::Vector3;
using VantorEngine::Interpolations::DoubleColor;
using VantorEngine::Interpolations::InterpolablePtr;

namespace {
class RendererTweens : public TweenFixture {};
}  // namespace

// Each pair holds the values for the line's two ends at one moment: the first pair is where both
// ends begin, the second where they finish. The start colour therefore runs from red to blue and
// the end colour from black to white.
TEST_F(RendererTweens, LineColourAndSizeTweenBothEnds) {
  auto& line = Object("line").AddComponent<Host::LineRenderer>();
  InterpolablePtr color =
      LineRendererExtensions::DOColor(line, {Color::Red(), Color::Black()}, {Color::Blue(), Color::White()}, 1);
  InterpolablePtr size = LineRendererExtensions::DOSize(line, {1, 2}, {3, 10}, 1);
  color->Start();
  size->Start();
  ExpectNear(line.StartColor(), {0.875f, 0, 0.125f, 1});
  ExpectNear(line.EndColor(), {0.125f, 0.125f, 0.125f, 1});
  // The widths follow the same pairing: 1 + 2 / 8 = 1.25 at the start of the line and 2 + 8 / 8 =
  // 3 at its end.
  EXPECT_FLOAT_EQ(line.StartWidth(), 1.25f);
  EXPECT_FLOAT_EQ(line.EndWidth(), 3);
  // Waiting for the size alone is enough, because the colour was started before it with the same
  // duration.
  ASSERT_TRUE(Finish(*size));
  EXPECT_EQ(line.StartColor(), Color::Blue());
  EXPECT_EQ(line.EndColor(), Color::White());
  EXPECT_FLOAT_EQ(line.StartWidth(), 3);
  EXPECT_FLOAT_EQ(line.EndWidth(), 10);
}

// The first point is placed once, at the call; the second grows out of it.
TEST_F(RendererTweens, LinePositionPlacesPointZeroAtTheCallAndMovesPointOne) {
  auto& line = Object("laser").AddComponent<Host::LineRenderer>();
  InterpolablePtr grow = LineRendererExtensions::DOPosition(line, {1, 1, 0}, {9, 1, 0}, 1);
  EXPECT_EQ(line.GetPosition(0), Vector3(1, 1, 0));
  EXPECT_EQ(line.GetPosition(1), Vector3(0, 0, 1));  // untouched until the tween steps
  // Point zero is moved after the build to show that the tween neither reads it again nor writes
  // it. Growth still begins at the given (1, 1, 0), so the first step reaches x = 2; from -5 it
  // would reach only -3.25.
  line.SetPosition(0, {-5, 0, 0});
  grow->Start();
  ExpectNear(line.GetPosition(1), {2, 1, 0});
  ASSERT_TRUE(Finish(*grow));
  EXPECT_EQ(line.GetPosition(1), Vector3(9, 1, 0));
  EXPECT_EQ(line.GetPosition(0), Vector3(-5, 0, 0));
}

TEST_F(RendererTweens, TrailTweensStartFromTheCurrentValues) {
  // Width at both ends and time are packed into one Vector3, so each row also states what its
  // tween must leave alone.
  struct Case {
    const char* name;
    std::function<InterpolablePtr(Host::TrailRenderer&)> build;
    Vector3 firstStep, end;  // start width, end width, time
  };
  // Every value starts at 2, so a target of 10 gives 3 after the first step and a target of 18
  // gives 4. Values that a row doesn't animate stay at 2 in both columns.
  const std::vector<Case> cases = {
      {"DOSize",
       [](Host::TrailRenderer& t) { return TrailRendererExtensions::DOSize(t, 10, 18, 1); },
       {3, 4, 2},
       {10, 18, 2}},
      {"DOStartWidth",
       [](Host::TrailRenderer& t) { return TrailRendererExtensions::DOStartWidth(t, 10, 1); },
       {3, 2, 2},
       {10, 2, 2}},
      {"DOEndWidth",
       [](Host::TrailRenderer& t) { return TrailRendererExtensions::DOEndWidth(t, 18, 1); },
       {2, 4, 2},
       {2, 18, 2}},
      {"DOTime",
       [](Host::TrailRenderer& t) { return TrailRendererExtensions::DOTime(t, 10, 1); },
       {2, 2, 3},
       {2, 2, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& trail = Object("trail").AddComponent<Host::TrailRenderer>();
    trail.SetStartWidth(2);
    trail.SetEndWidth(2);
    trail.SetTime(2);
    // Built only after the three setters, since the start values come from the trail.
    InterpolablePtr tween = c.build(trail);
    tween->Start();
    ExpectNear({trail.StartWidth(), trail.EndWidth(), trail.Time()}, c.firstStep);
    ASSERT_TRUE(Finish(*tween));
    ExpectNear({trail.StartWidth(), trail.EndWidth(), trail.Time()}, c.end);
  }
}

// The to-only fade clamps its target into 0..1; the full one takes the values as given, so a fade
// to 1.5 passes 0.75 half way (the source itself keeps its volume within 0..1).
TEST_F(RendererTweens, AudioFadeClampsOnlyTheTargetOfTheToOnlyOverload) {
  // The start field is the volume set before the tween is built. The rows with an explicit start
  // value must ignore it.
  struct Case {
    const char* name;
    float start;
    std::function<InterpolablePtr(Host::AudioSource&)> build;
    float halfWay, end;
  };
  // Clamping shows at half way. To 1.5 from 0.2 heads for 1 and passes 0.6, where an unclamped
  // target would pass 0.85. To -1 from 0.8 heads for 0 and passes 0.4.
  const std::vector<Case> cases = {
      {"to 1.5", 0.2f, [](Host::AudioSource& s) { return AudioSourceExtensions::DOFade(s, 1.5f, 1); }, 0.6f, 1},
      {"to -1", 0.8f, [](Host::AudioSource& s) { return AudioSourceExtensions::DOFade(s, -1, 1); }, 0.4f, 0},
      {"0 to 1.5", 0.2f, [](Host::AudioSource& s) { return AudioSourceExtensions::DOFade(s, 0, 1.5f, 1); }, 0.75f, 1},
      {"0.5 to 1", 0.2f, [](Host::AudioSource& s) { return AudioSourceExtensions::DOFade(s, 0.5f, 1, 1); }, 0.75f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& source = Object("music").AddComponent<Host::AudioSource>();
    source.SetVolume(c.start);
    InterpolablePtr fade = c.build(source);
    fade->Start();
    // Start has already made one step, so three more frames make four of the eight steps in a
    // second.
    Frames(3);
    EXPECT_FLOAT_EQ(source.Volume(), c.halfWay);
    ASSERT_TRUE(Finish(*fade));
    EXPECT_FLOAT_EQ(source.Volume(), c.end);
  }
}

TEST_F(RendererTweens, PitchIntensityAndShadowStrengthTweenFromTheCurrentValue) {
  auto& source = Object("engine").AddComponent<Host::AudioSource>();
  source.SetPitch(1);
  InterpolablePtr pitch = AudioSourceExtensions::DOPitch(source, 3, 1);
  // Built along with the other pitch tween but started only once that one has finished, because
  // both write the same property.
  InterpolablePtr pitchFull = AudioSourceExtensions::DOPitch(source, 2, 0.5f, 1);
  auto& light = Object("lamp").AddComponent<Host::Light>();
  light.SetIntensity(2);
  light.SetShadowStrength(0.2f);
  InterpolablePtr intensity = LightExtensions::DOIntensity(light, 6, 1);
  InterpolablePtr shadow = LightExtensions::DOShadowStrengthTo(light, 1, 1);
  pitch->Start();
  intensity->Start();
  shadow->Start();
  // An eighth of each range: 1 + 2 / 8, 2 + 4 / 8 and 0.2 + 0.8 / 8.
  EXPECT_FLOAT_EQ(source.Pitch(), 1.25f);
  EXPECT_FLOAT_EQ(light.Intensity(), 2.5f);
  EXPECT_FLOAT_EQ(light.ShadowStrength(), 0.3f);
  // The shadow tween was started last and all three have the same duration, so once it is done the
  // others are too.
  ASSERT_TRUE(Finish(*shadow));
  EXPECT_FLOAT_EQ(source.Pitch(), 3);
  EXPECT_FLOAT_EQ(light.Intensity(), 6);
  EXPECT_FLOAT_EQ(light.ShadowStrength(), 1);

  pitchFull->Start();
  // The pitch stands at 3 here, yet the tween begins at its given 2: 2 - 1.5 / 8 = 1.8125.
  EXPECT_FLOAT_EQ(source.Pitch(), 1.8125f);
  InterpolablePtr intensityFull = LightExtensions::DOIntensity(light, 0, 4, 1);
  InterpolablePtr shadowFull = LightExtensions::DOShadowStrength(light, 0.6f, 0.2f, 1);
  intensityFull->Start();
  shadowFull->Start();
  EXPECT_FLOAT_EQ(light.Intensity(), 0.5f);
  // Falling from 0.6 to 0.2, one step takes off 0.4 / 8 = 0.05. The current strength of 1 plays no
  // part.
  EXPECT_FLOAT_EQ(light.ShadowStrength(), 0.55f);
}
