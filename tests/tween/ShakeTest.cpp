// The position, rotation and scale shakes of transforms and cameras.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "TweenFixture.h"

using namespace ComponentTweenTests;
using namespace VantorEngine::Extensions;
using Host::Quaternion;
using Host::Vector3;
using VantorEngine::Interpolations::Interpolable;
using VantorEngine::Interpolations::InterpolablePtr;

namespace {

// Checks that a shake throws a transform value about within strength times amount and then puts
// back the value recorded when the shake was made. Target builds a child transform and Play
// collects one reading per step, which the tests hold against that bound before they look at the
// restored value. Start already takes the first step of 1/8 s, so a callback has to be attached
// before it to see the whole run.
class Shake : public TweenFixture {
 protected:
  // A transform under a moved parent, so that local and world values differ.
  Host::Transform& Target(Vector3 localPosition) {
    Host::SceneObject& parent = Object("rig");
    parent.GetTransform().SetPosition({10, 0, 0});
    Host::Transform& t = Object("shaken").GetTransform();
    t.SetParent(&parent.GetTransform(), false);
    // For local (2, 3, 4) the world x is 12, so a shake that mixed up the two spaces would miss
    // the local checks by 10.
    t.SetLocalPosition(localPosition);
    return t;
  }
  // What the transform holds after each stepped frame (after the shake's own steps).
  template <class Read>
  std::vector<decltype(std::declval<Read>()())> Play(Interpolable& shake, Read read) {
    std::vector<decltype(read())> samples;
    // Attached before Start so that the step taken inside Start is sampled too. The callback
    // refers to the local vector, which is why the shake is run to its end before Play returns.
    shake.OnUpdate([&samples, read](Interpolable&) { samples.push_back(read()); });
    shake.Start();
    // EXPECT rather than ASSERT, because a gtest ASSERT can't be used in a function that returns a
    // value.
    EXPECT_TRUE(Finish(shake));
    return samples;
  }
};

}  // namespace

TEST_F(Shake, PositionShakeMovesOnlyAlongTheStrengthWithinTheAmountAndRestoresTheExactStart) {
  Host::Transform& t = Target({2, 3, 4});
  InterpolablePtr shake = TransformExtensions::DOShakePosition(t, {1, 0, 0}, 0.5f, 2);
  auto samples = Play(*shake, [&t] { return t.LocalPosition(); });

  // 2 s in frames of 0.125 s makes 16 steps, the one inside Start included.
  ASSERT_EQ(samples.size(), 16u);
  std::set<float> xs;
  for (Vector3 p : samples) {
    EXPECT_EQ(p.y, 3);
    EXPECT_EQ(p.z, 4);
    EXPECT_LE(std::abs(p.x - 2), 0.5f + 1e-6f);
    xs.insert(p.x);
  }
  EXPECT_GT(xs.size(), 12u);  // a fresh offset every frame, around the start rather than drifting
  EXPECT_EQ(t.LocalPosition(), Vector3(2, 3, 4));
}

TEST_F(Shake, ZeroStrengthNeverMovesAnything) {
  Host::Transform& t = Target({2, 3, 4});
  InterpolablePtr shake = TransformExtensions::DOShakePosition(t, {0, 0, 0}, 5, 1);
  for (Vector3 p : Play(*shake, [&t] { return t.LocalPosition(); })) EXPECT_EQ(p, Vector3(2, 3, 4));
}

TEST_F(Shake, ScaleShakeAddsTheOffsetToTheScaleAndRestoresIt) {
  Host::Transform& t = Target({});
  t.SetLocalScale({1, 2, 3});
  InterpolablePtr shake = TransformExtensions::DOShakeScale(t, {0, 2, 0}, 0.25f, 1);
  bool moved = false;
  for (Vector3 s : Play(*shake, [&t] { return t.LocalScale(); })) {
    EXPECT_EQ(s.x, 1);
    EXPECT_EQ(s.z, 3);
    // Strength 2 times amount 0.25 gives at most 0.5, so y stays between 1.5 and 2.5.
    EXPECT_LE(std::abs(s.y - 2), 0.5f + 1e-6f);
    moved = moved || s.y != 2;
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(t.LocalScale(), Vector3(1, 2, 3));
}

// The offset is the rotation itself: a turned object swings around no turn at all, then gets its
// own rotation back.
TEST_F(Shake, RotationShakeSwingsAroundIdentityAndRestoresTheStartRotation) {
  Host::Transform& t = Target({});
  const Quaternion start = Quaternion::Euler(0, 0, 30);
  t.SetLocalRotation(start);
  InterpolablePtr shake = TransformExtensions::DOShakeRotation(t, {0, 0, 10}, 1, 2);
  auto samples = Play(*shake, [&t] { return t.LocalRotation(); });
  // Without a sample the loop below would pass without checking anything.
  ASSERT_FALSE(samples.empty());
  for (Quaternion q : samples) {
    EXPECT_NEAR(q.x, 0, 1e-6f);
    EXPECT_NEAR(q.y, 0, 1e-6f);
    EXPECT_LE(Quaternion::Angle(Quaternion::Identity(), q), 10.01f);
    // The start is turned by 30 degrees and the swing reaches at most 10 from identity, so at
    // least 20 degrees lie between them. Offsets added to the start would stay within 10 of it and
    // fail here.
    EXPECT_GE(Quaternion::Angle(start, q), 19.99f);
  }
  ExpectSameRotation(t.LocalRotation(), start, 1e-3f);
  // ExpectSameRotation takes q and -q as equal; comparing z and w pins the sign as well.
  EXPECT_NEAR(t.LocalRotation().z, start.z, 1e-6f);
  EXPECT_NEAR(t.LocalRotation().w, start.w, 1e-6f);
}

// The value restored is the one recorded when the shake was made, however often it is started.
TEST_F(Shake, StartingAShakeAgainRestoresTheValueRecordedAtCreation) {
  Host::Transform& t = Target({2, 3, 4});
  InterpolablePtr shake = TransformExtensions::DOShakePosition(t, {1, 1, 1}, 0.5f, 1);
  shake->Start();
  ASSERT_TRUE(Finish(*shake));
  EXPECT_EQ(t.LocalPosition(), Vector3(2, 3, 4));

  // About 7.07 away from the recorded (2, 3, 4), so a shake that read its start again would break
  // the bound below. That bound is the diagonal of 0.5 on three axes, about 0.866.
  t.SetLocalPosition({7, 7, 7});
  for (Vector3 p : Play(*shake, [&t] { return t.LocalPosition(); }))
    EXPECT_LE((p - Vector3(2, 3, 4)).Magnitude(), 0.87f);
  EXPECT_EQ(t.LocalPosition(), Vector3(2, 3, 4));
}

TEST_F(Shake, CameraShakesShakeTheCamerasTransform) {
  Host::SceneObject& o = Object("Main Camera");
  o.GetTransform().SetPosition({0, 0, -10});
  Host::Camera& camera = o.AddComponent<Host::Camera>();
  InterpolablePtr shake = CameraExtensions::DOShakePosition(camera, {1, 1, 0}, 1, 1);
  bool moved = false;
  for (Vector3 p : Play(*shake, [&o] { return o.GetTransform().LocalPosition(); })) {
    EXPECT_EQ(p.z, -10);
    moved = moved || p.x != 0 || p.y != 0;
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(o.GetTransform().LocalPosition(), Vector3(0, 0, -10));

  InterpolablePtr swing = CameraExtensions::DOShakeRotation(camera, {0, 0, 5}, 1, 1);
  swing->Start();
  Frames(2);
  EXPECT_GT(Quaternion::Angle(Quaternion::Identity(), o.GetTransform().LocalRotation()), 0);
  ASSERT_TRUE(Finish(*swing));
  EXPECT_EQ(o.GetTransform().LocalRotation(), Quaternion::Identity());

  InterpolablePtr pulse = CameraExtensions::DOShakeScale(camera, {1, 0, 0}, 1, 1);
  pulse->Start();
  // Read with no frame in between: the step inside Start has already changed the scale.
  EXPECT_NE(o.GetTransform().LocalScale().x, 1);
  ASSERT_TRUE(Finish(*pulse));
  EXPECT_EQ(o.GetTransform().LocalScale(), Vector3(1, 1, 1));
}
