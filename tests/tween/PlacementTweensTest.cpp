// Tweens of placement: transforms, rect transforms, rigid bodies and the camera's planes, size and
// field of view.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TweenFixture.h"
#include "host/physics/Physics.h"

using namespace ComponentTweenTests;
using namespace VantorEngine::Extensions;
using Host::Quaternion;
using Host::SceneObject;
using Host::Vector2;
using Host::Vector3;
using VantorEngine::Interpolations::InterpolablePtr;

namespace {

// Adds nothing to the shared fixture; the empty subclass only groups these tests under their own
// suite name.
class Placement : public TweenFixture {};

// Works out the expected first-step value independently of the tweens. The factor is not clamped,
// so callers pass one within 0..1.
Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }

}  // namespace

// The start value is read when the tween is built, not when it starts. Start itself takes the
// first step, so results can be checked right after it without running a frame.
TEST_F(Placement, ATweenBuiltButNotStartedChangesNothingAndStartsFromTheValueAtBuildTime) {
  Host::Transform& t = Object().GetTransform();
  t.SetPosition({1, 2, 3});
  InterpolablePtr move = TransformExtensions::DOMove(t, {9, 2, 3}, 1);
  Frames(4);
  EXPECT_EQ(t.Position(), Vector3(1, 2, 3));

  // Moving the transform between build and start tells the two possible start values apart. From
  // the built value the first step gives x = 1 + (9 - 1) / 8 = 2; from the value at start it would
  // give 5 + (9 - 5) / 8 = 5.5.
  t.SetPosition({5, 5, 5});
  move->Start();
  ExpectNear(t.Position(), {2, 2, 3});  // one frame of the way from where it was built
  ASSERT_TRUE(Finish(*move));
  EXPECT_EQ(t.Position(), Vector3(9, 2, 3));
}

// Each vector operation, with and without a start value. Objects sit under a moved parent so that
// world and local values differ.
TEST_F(Placement, VectorOperationsWriteTheirPropertyFromTheGivenOrTheCurrentValue) {
  // One row per operation. Values pass through Vector3 for 2D properties as well, so a single loop
  // can drive every row; an empty function marks an overload the row does not test.
  struct Case {
    const char* name;
    bool flat;  // a 2D value: z is not animated
    std::function<Vector3(SceneObject&)> read;
    std::function<void(SceneObject&, Vector3)> write;
    std::function<InterpolablePtr(SceneObject&, Vector3)> to;
    std::function<InterpolablePtr(SceneObject&, Vector3, Vector3)> full;
  };
  // Both converters are captured by value in the rows that need them. Going to 2D drops z and
  // coming back sets it to 0, which is why flat rows must expect z = 0.
  auto v2 = [](Vector3 v) { return Vector2(v.x, v.y); };
  auto v3 = [](Vector2 v) { return Vector3(v.x, v.y, 0); };
  const std::vector<Case> cases = {
      {"DOMove", false, [](SceneObject& o) { return o.GetTransform().Position(); },
       [](SceneObject& o, Vector3 v) { o.GetTransform().SetPosition(v); },
       [](SceneObject& o, Vector3 to) { return TransformExtensions::DOMove(o.GetTransform(), to, 1); },
       [](SceneObject& o, Vector3 from, Vector3 to) {
         return TransformExtensions::DOMove(o.GetTransform(), from, to, 1);
       }},
      {"DOMoveLocal", false, [](SceneObject& o) { return o.GetTransform().LocalPosition(); },
       [](SceneObject& o, Vector3 v) { o.GetTransform().SetLocalPosition(v); },
       [](SceneObject& o, Vector3 to) { return TransformExtensions::DOMoveLocal(o.GetTransform(), to, 1); },
       [](SceneObject& o, Vector3 from, Vector3 to) {
         return TransformExtensions::DOMoveLocal(o.GetTransform(), from, to, 1);
       }},
      {"DOScale", false, [](SceneObject& o) { return o.GetTransform().LocalScale(); },
       [](SceneObject& o, Vector3 v) { o.GetTransform().SetLocalScale(v); },
       [](SceneObject& o, Vector3 to) { return TransformExtensions::DOScale(o.GetTransform(), to, 1); },
       [](SceneObject& o, Vector3 from, Vector3 to) {
         return TransformExtensions::DOScale(o.GetTransform(), from, to, 1);
       }},
      {"DOMoveAnchor3D", false, [](SceneObject& o) { return Rect(o).AnchoredPosition3D(); },
       [](SceneObject& o, Vector3 v) { Rect(o).SetAnchoredPosition3D(v); },
       [](SceneObject& o, Vector3 to) { return RectTransformExtensions::DOMoveAnchor3D(Rect(o), to, 1); },
       [](SceneObject& o, Vector3 from, Vector3 to) {
         return RectTransformExtensions::DOMoveAnchor3D(Rect(o), from, to, 1);
       }},
      {"DOMoveAnchor2D", true, [v3](SceneObject& o) { return v3(Rect(o).AnchoredPosition()); },
       [v2](SceneObject& o, Vector3 v) { Rect(o).SetAnchoredPosition(v2(v)); },
       [v2](SceneObject& o, Vector3 to) { return RectTransformExtensions::DOMoveAnchor2D(Rect(o), v2(to), 1); },
       [v2](SceneObject& o, Vector3 from, Vector3 to) {
         return RectTransformExtensions::DOMoveAnchor2D(Rect(o), v2(from), v2(to), 1);
       }},
      {"DOSizeDelta", true, [v3](SceneObject& o) { return v3(Rect(o).SizeDelta()); },
       [v2](SceneObject& o, Vector3 v) { Rect(o).SetSizeDelta(v2(v)); }, nullptr,
       [v2](SceneObject& o, Vector3 from, Vector3 to) {
         return RectTransformExtensions::DOSizeDelta(Rect(o), v2(from), v2(to), 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool withStart : {false, true}) {
      // The DOSizeDelta row has no to-only function, and calling an empty std::function would
      // throw std::bad_function_call.
      if (!withStart && !c.to) continue;
      SCOPED_TRACE(withStart ? "from and to" : "to only");
      SceneObject& parent = UiObject("parent");
      // With the parent at x = 100, world and local x differ by 100, so an operation that wrote
      // the wrong one of the two would miss its expected value by far.
      parent.GetTransform().SetPosition({100, 0, 0});
      SceneObject& o = UiObject("target");
      o.GetTransform().SetParent(&parent.GetTransform(), false);
      // With these numbers the first step from the current value gives (3, 4, 5), and from the
      // given one (-4, 0.5, 1.5). The two overloads can't be mistaken for each other.
      const Vector3 current{2, 4, c.flat ? 0.0f : 6.0f};
      const Vector3 given{-6, 0, c.flat ? 0.0f : 2.0f};
      const Vector3 end{10, 4, c.flat ? 0.0f : -2.0f};
      // Must come before the tween is built, because the to-only overload takes its start from the
      // property at that moment.
      c.write(o, current);
      InterpolablePtr tween = withStart ? c.full(o, given, end) : c.to(o, end);
      // If the start were read at Start instead, x would come out as 50 + (10 - 50) / 8 = 45
      // rather than 3 or -4.
      c.write(o, {50, 50, c.flat ? 0.0f : 50.0f});  // changes after the call are not the start
      tween->Start();
      ExpectNear(c.read(o), Lerp(withStart ? given : current, end, 0.125f), 1e-4f);
      ASSERT_TRUE(Finish(*tween));
      ExpectNear(c.read(o), end, 1e-4f);
    }
  }
}

// The parent is turned by 90 degrees, so the same target of 45 means a different end pose
// depending on whether the world or the local rotation is animated.
TEST_F(Placement, DORotateTurnsTheWorldRotationAndDORotateLocalTheLocalOne) {
  const Quaternion quarter = Quaternion::Euler(0, 0, 90);
  const Quaternion eighth = Quaternion::Euler(0, 0, 45);
  for (bool local : {false, true}) {
    SCOPED_TRACE(local ? "local" : "world");
    SceneObject& parent = Object("parent");
    parent.GetTransform().SetRotation(quarter);
    Host::Transform& t = Object("child").GetTransform();
    // Passing false keeps the child's local rotation, so it starts at 0 locally and at 90 in the
    // world. The first-step values below depend on this.
    t.SetParent(&parent.GetTransform(), false);
    InterpolablePtr tween =
        local ? TransformExtensions::DORotateLocal(t, eighth, 1) : TransformExtensions::DORotate(t, eighth, 1);
    tween->Start();
    // A turn of 90 degrees toward 45 (world), or 0 toward 45 (local): one frame in, a bit of the way.
    ExpectSameRotation(local ? t.LocalRotation() : t.Rotation(), Quaternion::Euler(0, 0, local ? 5.625f : 84.375f),
                       1.5f);
    ASSERT_TRUE(Finish(*tween));
    ExpectSameRotation(local ? t.LocalRotation() : t.Rotation(), eighth);
    // The rotation that was not animated follows from the parent's 90: a local 45 gives 90 + 45 =
    // 135 in the world, and a world 45 gives 45 - 90 = -45 locally.
    ExpectSameRotation(local ? t.Rotation() : t.LocalRotation(), Quaternion::Euler(0, 0, local ? 135 : -45));
  }
  // With a start value the turn begins there.
  Host::Transform& t = Object("free").GetTransform();
  // The start comes before the end in the argument list. One step from 90 toward 0 gives 90 - 90 /
  // 8 = 78.75; with the two swapped it would be 11.25.
  InterpolablePtr tween = TransformExtensions::DORotate(t, quarter, Quaternion::Identity(), 1);
  tween->Start();
  ExpectSameRotation(t.Rotation(), Quaternion::Euler(0, 0, 78.75f), 1.5f);
}

// Rigid bodies move through their kinematic moves: nothing changes until the next physics step.
TEST_F(Placement, RigidBodyTweensMoveTheBodyAtThePhysicsSteps) {
  SceneObject& o = Object("crate");
  Host::Rigidbody& body = o.AddComponent<Host::Rigidbody>();
  // The body is made kinematic before any tween is built, since the tweens work through kinematic
  // move requests.
  body.SetIsKinematic(true);
  InterpolablePtr move = RigidBodyExtensions::DOMove(body, {8, 0, 0}, 1);
  InterpolablePtr turn = RigidBodyExtensions::DORotate(body, Quaternion::Euler(0, 0, 90), 1);
  move->Start();
  turn->Start();
  EXPECT_EQ(body.Position(), Vector3(0, 0, 0));  // asked to move, not moved
  Frames(1);
  ExpectNear(body.Position(), {1, 0, 0});  // the first step's request, applied in this frame
  ASSERT_TRUE(Finish(*move));
  // The last step only files a request, so one more frame is needed for physics to apply it. The
  // turn needs no Finish of its own: it has the same duration and was started along with the move.
  Frames(1);
  ExpectNear(body.Position(), {8, 0, 0});
  ExpectSameRotation(body.Rotation(), Quaternion::Euler(0, 0, 90));

  SceneObject& o2 = Object("puck");
  o2.GetTransform().SetPosition({1, 1, 0});
  Host::Rigidbody2D& body2 = o2.AddComponent<Host::Rigidbody2D>();
  body2.SetBodyType(Host::RigidbodyType2D::Kinematic);
  InterpolablePtr move2 = RigidBodyExtensions::DOMove2D(body2, {5, 1}, 1);
  // In 2D the rotation is a plain angle in degrees, not a quaternion. A step of 180 / 8 gives the
  // 22.5 checked below.
  InterpolablePtr turn2 = RigidBodyExtensions::DORotate2D(body2, 180, 1);
  move2->Start();
  turn2->Start();
  ExpectNear(body2.Position(), {1, 1});
  Frames(1);
  ExpectNear(body2.Position(), {1.5f, 1});
  EXPECT_NEAR(body2.Rotation(), 22.5f, 1e-3f);
  ASSERT_TRUE(Finish(*move2));
  Frames(1);
  ExpectNear(body2.Position(), {5, 1});
  EXPECT_NEAR(body2.Rotation(), 180, 1e-3f);

  // With start values: from there.
  InterpolablePtr back = RigidBodyExtensions::DORotate2D(body2, 100, 20, 1);
  back->Start();
  Frames(1);
  // 100 - 80 / 8 = 90. The body stood at 180, so a tween that ignored the given start would show
  // 180 - 160 / 8 = 160.
  EXPECT_NEAR(body2.Rotation(), 90, 1e-3f);
}

// Each camera operation animates its one property from its current value and leaves the others.
TEST_F(Placement, CameraPlanesSizeAndFieldOfViewTweenOnlyTheirOwnProperty) {
  // The index selects which of the four values returned by read is expected to change.
  struct Case {
    const char* name;
    int index;  // 0 near, 1 far, 2 size, 3 field of view
    std::function<InterpolablePtr(Host::Camera&, float)> to;
    std::function<InterpolablePtr(Host::Camera&, float, float)> full;
  };
  // The order here must match the numbering of Case::index, or the expectations would be set on
  // the wrong property.
  auto read = [](const Host::Camera& c) {
    return std::vector<float>{c.NearClipPlane(), c.FarClipPlane(), c.OrthographicSize(), c.FieldOfView()};
  };
  const std::vector<Case> cases = {
      {"DONear", 0, [](Host::Camera& c, float to) { return CameraExtensions::DONear(c, to, 1); },
       [](Host::Camera& c, float a, float b) { return CameraExtensions::DONear(c, a, b, 1); }},
      {"DOFar", 1, [](Host::Camera& c, float to) { return CameraExtensions::DOFar(c, to, 1); },
       [](Host::Camera& c, float a, float b) { return CameraExtensions::DOFar(c, a, b, 1); }},
      {"DOOrtho", 2, [](Host::Camera& c, float to) { return CameraExtensions::DOOrtho(c, to, 1); },
       [](Host::Camera& c, float a, float b) { return CameraExtensions::DOOrtho(c, a, b, 1); }},
      {"DOFieldOfView", 3, [](Host::Camera& c, float to) { return CameraExtensions::DOFieldOfViewTo(c, to, 1); },
       [](Host::Camera& c, float a, float b) { return CameraExtensions::DOFieldOfView(c, a, b, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool withStart : {false, true}) {
      Host::Camera& camera = Object("camera").AddComponent<Host::Camera>();
      // All four properties share the value 2, so a write to the wrong one shows up in the
      // comparison of the whole list. It also means the near plane ends at 18 with the far plane
      // still at 2: neither is expected to push the other.
      camera.SetNearClipPlane(2);
      camera.SetFarClipPlane(2);
      camera.SetOrthographicSize(2);
      camera.SetFieldOfView(2);
      InterpolablePtr tween = withStart ? c.full(camera, 10, 18) : c.to(camera, 18);
      tween->Start();
      std::vector<float> expected(4, 2.0f);
      // One step covers an eighth of the range: 10 + 8 / 8 = 11 with a start value, 2 + 16 / 8 = 4
      // without.
      expected[c.index] = withStart ? 11 : 4;
      EXPECT_EQ(read(camera), expected);
      ASSERT_TRUE(Finish(*tween));
      expected[c.index] = 18;
      EXPECT_EQ(read(camera), expected);
    }
  }
}
