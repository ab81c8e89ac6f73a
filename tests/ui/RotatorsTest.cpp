/*
 * Checks two components that turn things with scaled game time: AutoRotate, which turns its own
 * transform by rotation times speed, and SkyboxRotater, which writes an angle into the skybox
 * material's _Rotation. The first adds to its angle only while switched on; the second derives the
 * angle from the total game time, so time spent switched off still counts. Both must give angles
 * from 0 up to, but not including, 360. The tests advance the headless world, then read the
 * transform or the material.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/presentation/Material.h"
#include "host/presentation/PresentationService.h"
#include "support/HeadlessWorld.h"
#include "ui/AutoRotate.h"
#include "ui/SkyboxRotater.h"

using namespace Host;
using namespace VantorEngine;

namespace {

class RotatorsTest : public TestSupport::HeadlessWorldTest {};

// Takes the shorter way round the circle, so angles on either side of the wrap compare as close:
// 359.5 and 0.5 differ by 359, which becomes 1.
float AngleDistance(float a, float b) {
  float d = std::fmod(std::abs(a - b), 360.0f);
  return std::min(d, 360.0f - d);
}

TEST_F(RotatorsTest, AutoRotateSpinsInScaledTime) {
  AutoRotate& spin = World().CreateSceneObject("coin").AddComponent<AutoRotate>();
  spin.rotation = Vector3(0, 0, 90);
  spin.speed = 2;
  Run(1);
  EXPECT_NEAR(spin.GetTransform().LocalEulerAngles().z, 0, 1e-3);  // switched off
  spin.rotate = true;
  Run(0.25f);
  // 90 degrees x speed 2 x 0.25 s = 45.
  EXPECT_NEAR(AngleDistance(spin.GetTransform().LocalEulerAngles().z, 45), 0, 0.5f);
  Time::SetTimeScale(0);
  Run(1);
  EXPECT_NEAR(AngleDistance(spin.GetTransform().LocalEulerAngles().z, 45), 0, 0.5f);
  Time::SetTimeScale(1);
}

TEST_F(RotatorsTest, AutoRotateAnglesStayWithinAFullTurn) {
  AutoRotate& spin = World().CreateSceneObject("coin").AddComponent<AutoRotate>();
  // With speed 3 this is 39, 510 and 750 degrees a second, so the axes wrap at different moments.
  spin.rotation = Vector3(13, 170, 250);
  spin.speed = 3;
  spin.rotate = true;
  for (int i = 0; i < 40; ++i) {
    Run(1, 0.25f);
    const Vector3 e = spin.GetTransform().LocalEulerAngles();
    for (float a : {e.x, e.y, e.z}) {
      EXPECT_GE(a, 0);
      EXPECT_LT(a, 360);
    }
  }
}

TEST_F(RotatorsTest, TheSkyAngleIsBroughtWithinAFullTurn) {
  struct Case {
    double time;
    float rate, expected;
  };
  // Negative products wrap upwards: 100 x -1 = -100 becomes 260. Large ones lose their whole
  // turns: 3600.5 x 2 = 7201 leaves 1 after twenty.
  const Case cases[] = {
      {0, 1, 0},         {10, 1, 10},     {370, 1, 10},     {720, 1, 0},    {3600.5, 2, 1},
      {100, -1, 260},    {0.25, -4, 359}, {1e7, 1.5f, 240}, {359.9999, 1, 359.9999f},
  };
  for (const Case& c : cases) {
    const float angle = SkyboxRotater::AngleAt(c.time, c.rate);
    EXPECT_GE(angle, 0) << c.time;
    EXPECT_LT(angle, 360) << c.time;
    EXPECT_NEAR(angle, c.expected, 1e-3) << c.time << " x " << c.rate;
  }
}

TEST_F(RotatorsTest, SkyboxRotaterTurnsTheBackdropWithTheGameTime) {
  Ref<Material> sky = Material::Create("sky", "Skybox/Panoramic");
  RenderSettings::SetSkybox(sky);
  SkyboxRotater& rotater = World().CreateSceneObject("sky").AddComponent<SkyboxRotater>();
  rotater.RotationPerSecond = 3;
  Run(2);
  EXPECT_EQ(sky->GetFloat("_Rotation"), 0);  // off by default
  rotater.ToggleSkyboxRotation();
  Run(1);
  // 3 s of game time x 3 = 9: the 2 s before the switch count too.
  EXPECT_NEAR(sky->GetFloat("_Rotation"), 9, 0.1f);
  // Long past a full turn (130 s x 3 = 390 degrees): the same visible angle, within the turn.
  Run(127, 0.25f);
  EXPECT_NEAR(sky->GetFloat("_Rotation"), 30, 0.1f);
  // Paused: it stands still.
  Time::SetTimeScale(0);
  Run(5);
  EXPECT_NEAR(sky->GetFloat("_Rotation"), 30, 0.1f);
  Time::SetTimeScale(1);
  // Off and on again: it jumps to the angle of the current time.
  rotater.ToggleSkyboxRotation();
  Run(10);
  EXPECT_NEAR(sky->GetFloat("_Rotation"), 30, 0.1f);
  rotater.ToggleSkyboxRotation();
  Step();
  EXPECT_NEAR(sky->GetFloat("_Rotation"), SkyboxRotater::AngleAt(Time::GameTimeAsDouble(), 3), 1e-3);
  // 140 s x 3 = 420, less one turn = 60.
  EXPECT_NEAR(sky->GetFloat("_Rotation"), 60, 0.2f);
}

TEST_F(RotatorsTest, SkyboxRotaterWithoutABackdropDoesNothing) {
  SkyboxRotater& rotater = World().CreateSceneObject("sky").AddComponent<SkyboxRotater>();
  rotater.rotate = true;
  Run(1);
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
}

}  // namespace
