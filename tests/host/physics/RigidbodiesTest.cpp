// Rigid bodies: kinematic moves at the physics step, dynamic motion, and the transforms they drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/physics/Physics.h"
#include "host/scene/Time.h"
#include "support/HeadlessWorld.h"

using namespace Host;

namespace {

// A frame this many seconds long is due exactly one physics step, while two frames of 0.01 share
// one.
constexpr float kStep = 0.02f;

class Rigidbodies : public TestSupport::HeadlessWorldTest {
 protected:
  // The world creates the object and callers only borrow the reference. The position is set before
  // any component is added, so a body or collider added later starts out there.
  SceneObject& Make(const std::string& name, Vector3 position = {}) {
    SceneObject& o = World().CreateSceneObject(name);
    o.GetTransform().SetPosition(position);
    return o;
  }
  // The body type is chosen while the creation batch is still open. The batch closes on return,
  // before a caller adds colliders or asks for moves.
  Rigidbody2D& Body2D(SceneObject& o, RigidbodyType2D type) {
    World::CreationBatch batch(World());
    auto& b = o.AddComponent<Rigidbody2D>();
    b.SetBodyType(type);
    return b;
  }
  // Compares the address of the object that carries the collider, so a collider on a child counts
  // for the child and not for the parent that holds the body. Several colliders may overlap the
  // point, hence the search through all of them.
  bool Found(Vector2 p, const SceneObject& o) {
    for (Collider2D* c : Physics2D::OverlapPointAll(p))
      if (&c->GetSceneObject() == &o) return true;
    return false;
  }
  // One frame that runs exactly one physics step.
  void PhysicsFrame(int count = 1) { Step(count, kStep); }
};

// The first argument's type picks between this and the three-component overload, because a braced
// second argument such as {0, 0} has no type of its own.
void ExpectNear(Vector2 a, Vector2 b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
}

void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(Rigidbodies, KinematicMovesWaitForTheNextPhysicsStep) {
  auto& o = Make("paddle", {0, 0, -1});
  auto& body = Body2D(o, RigidbodyType2D::Kinematic);
  o.AddComponent<BoxCollider2D>().SetSize({2, 0.2f});

  // Both calls only record a request. Position, rotation and the collider's place must all read as
  // before until a step has run.
  body.MovePosition({3, 4});
  body.MoveRotation(90);
  ExpectNear(body.Position(), {0, 0});
  EXPECT_FLOAT_EQ(body.Rotation(), 0);
  // The box is 2 wide and centred on the body, so it covers x from -1 to 1 and contains 0.9.
  EXPECT_TRUE(Found({0.9f, 0}, o));

  Step(1, 0.01f);  // half a step of time: no physics step yet
  ExpectNear(body.Position(), {0, 0});
  EXPECT_TRUE(Found({0.9f, 0}, o));

  Step(1, 0.01f);  // the step runs now
  ExpectNear(body.Position(), {3, 4});
  EXPECT_NEAR(body.Rotation(), 90, 1e-3f);
  ExpectNear(o.GetTransform().Position(), {3, 4, -1});  // z is the object's own
  // After a quarter turn the long side stands upright: the box covers y from 3 to 5 and x from 2.9
  // to 3.1. So (3, 4.9) is inside, and (3.9, 4), which an unturned box would cover, is not.
  EXPECT_TRUE(Found({3, 4.9f}, o));                     // turned upright with the body
  EXPECT_FALSE(Found({3.9f, 4}, o));
  EXPECT_FALSE(Found({0.9f, 0}, o));

  // Nothing pending: the next steps leave it there, and its velocity is its own again.
  PhysicsFrame(3);
  ExpectNear(body.Position(), {3, 4});
  ExpectNear(body.Velocity(), {0, 0});
}

TEST_F(Rigidbodies, TheLastMoveBeforeAStepWinsAndAnglesAreNotWrapped) {
  auto& o = Make("wheel");
  auto& body = Body2D(o, RigidbodyType2D::Kinematic);
  body.MovePosition({1, 0});
  // Replaces the earlier request instead of adding to it: the body ends at x = 2, not at 1 or 3.
  body.MovePosition({2, 0});
  body.MoveRotation(450);
  PhysicsFrame();
  ExpectNear(body.Position(), {2, 0});
  EXPECT_NEAR(body.Rotation(), 450, 1e-3f);
  // The body keeps the full 450 degrees, while the transform reports the same turn as 450 - 360 =
  // 90.
  EXPECT_NEAR(o.GetTransform().EulerAngles().z, 90, 1e-3f);
  body.MoveRotation(-30);
  PhysicsFrame();
  EXPECT_NEAR(body.Rotation(), -30, 1e-3f);
}

// Records where a body is right after each physics step.
struct StepWatcher : Behaviour {
  // Looked up anew after each step, so nothing is recorded when it no longer yields a body.
  Ref<Rigidbody2D> body;
  std::vector<Vector2> seen;
  // The endless loop does not block the frame, since each pass suspends until the next physics
  // step has finished.
  Routine Watch() {
    for (;;) {
      co_await AfterPhysicsStep();
      if (auto* b = body.Get()) seen.push_back(b->Position());
    }
  }
  void OnFirstFrame() override { StartRoutine(Watch()); }
};

TEST_F(Rigidbodies, RoutinesWaitingForThePhysicsStepSeeTheMoveDone) {
  auto& o = Make("body");
  auto& body = Body2D(o, RigidbodyType2D::Kinematic);
  auto& watcher = Make("watcher").AddComponent<StepWatcher>();
  watcher.body = Ref<Rigidbody2D>(body);
  // The watcher's routine starts in its first frame, so it needs one before the step under test.
  // At 0.001 seconds this frame is too short to bring a step of its own.
  Step(1, 0.001f);  // starts the watcher
  body.MovePosition({1, 1});
  PhysicsFrame();
  // Must hold before back() is called, which is undefined on an empty vector. An assert ends the
  // test here instead.
  ASSERT_FALSE(watcher.seen.empty());
  ExpectNear(watcher.seen.back(), {1, 1});
}

TEST_F(Rigidbodies, MovesArePendingWhileTimeStandsStill) {
  auto& o = Make("body");
  auto& body = Body2D(o, RigidbodyType2D::Kinematic);
  Time::SetTimeScale(0);
  body.MovePosition({5, 0});
  // At normal speed these ten frames would run ten steps. With a time scale of zero none is due,
  // so the request must neither run nor get lost.
  Step(10, kStep);
  ExpectNear(body.Position(), {0, 0});
  Time::SetTimeScale(1);
  PhysicsFrame();
  ExpectNear(body.Position(), {5, 0});
}

TEST_F(Rigidbodies, CollidersOnChildrenMoveWithTheirBody) {
  auto& o = Make("body");
  auto& body = Body2D(o, RigidbodyType2D::Kinematic);
  auto& arm = Make("arm");
  arm.GetTransform().SetParent(&o.GetTransform(), false);
  // Puts the arm one unit along the body's own x axis, so that turning the body swings the arm
  // around it.
  arm.GetTransform().SetLocalPosition({1, 0, 0});
  auto& circle = arm.AddComponent<CircleCollider2D>();
  circle.SetRadius(0.25f);
  // The arm has no body of its own, so its collider belongs to the one on its parent.
  EXPECT_EQ(circle.AttachedRigidbody(), &body);
  EXPECT_TRUE(Found({1, 0}, arm));

  body.MovePosition({5, 0});
  body.MoveRotation(90);
  PhysicsFrame();
  // The local offset (1, 0) turned by 90 degrees becomes (0, 1), and added to (5, 0) gives (5, 1).
  // Had only the move been applied, the arm would be found at (6, 0).
  EXPECT_TRUE(Found({5, 1}, arm));
  EXPECT_FALSE(Found({6, 0}, arm));
  ExpectNear(arm.GetTransform().Position(), {5, 1, 0});

  // Without its body the collider is static where it is.
  body.SetEnabled(false);
  EXPECT_EQ(circle.AttachedRigidbody(), nullptr);
  EXPECT_TRUE(Found({5, 1}, arm));
}

TEST_F(Rigidbodies, DynamicBodiesFallByTheirGravityScale) {
  struct Case {
    float gravityScale;
    Vector2 velocity;
  };
  const std::vector<Case> cases = {{1, {0, 0}}, {0, {0, 0}}, {2.5f, {0, 0}}, {0, {1.5f, 2}}, {1, {-1, 3}}};
  int n = 0;
  // Replays each case with the same step-by-step sum the engine uses. The textbook formula would
  // not do: at scale 1 from rest, 50 steps of 0.02 give y = 10 - 9.81 * 0.0004 * 1275 = 4.997,
  // while the exact parabola gives 5.095, far outside the tolerance of 0.001.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gravity scale " << c.gravityScale);
    auto& o = Make("ball" + std::to_string(n++), {0, 10, 0});
    auto& body = Body2D(o, RigidbodyType2D::Dynamic);
    body.SetGravityScale(c.gravityScale);
    body.SetVelocity(c.velocity);
    const int steps = 50;
    PhysicsFrame(steps);
    // Box2D's semi-implicit Euler: velocity first, then position.
    Vector2 v = c.velocity, p{0, 10};
    for (int i = 0; i < steps; ++i) {
      // Velocity has to change before it is used for the position. Swapping the two lines would
      // leave each position one gravity increment behind.
      v.y += kStep * -9.81f * c.gravityScale;
      p += v * kStep;
    }
    ExpectNear(body.Position(), p, 1e-3f);
    ExpectNear(body.Velocity(), v, 1e-3f);
    World().Destroy(o);
  }
}

TEST_F(Rigidbodies, ADynamicBodyComesToRestOnAStaticCollider) {
  auto& ground = Make("ground", {0, 0, 0});
  ground.AddComponent<BoxCollider2D>().SetSize({10, 1});
  auto& crate = Make("crate", {0, 3, 0});
  auto& body = Body2D(crate, RigidbodyType2D::Dynamic);
  crate.AddComponent<BoxCollider2D>().SetSize({1, 1});
  EXPECT_NEAR(body.Mass(), 1.0f, 1e-4f);  // 1 x 1 at density 1
  Run(3.0f, kStep);
  // The top of the ground is at 0.5 and half the crate is 0.5, so its centre rests at 1. Falling 2
  // units takes about 0.64 seconds, which leaves most of the 3 seconds for settling. The tolerance
  // allows for the slight overlap Box2D permits between touching shapes.
  EXPECT_NEAR(body.Position().y, 1.0f, 0.02f);
  EXPECT_NEAR(body.Velocity().y, 0.0f, 0.05f);
  EXPECT_NEAR(crate.GetTransform().Position().y, body.Position().y, 1e-6f);
}

TEST_F(Rigidbodies, BodiesMovedByCodeTeleport) {
  auto& o = Make("puck");
  auto& body = Body2D(o, RigidbodyType2D::Dynamic);
  body.SetGravityScale(0);
  body.SetVelocity({1, 0});
  o.AddComponent<CircleCollider2D>().SetRadius(0.1f);
  PhysicsFrame();
  o.GetTransform().SetPosition({-4, 2, 0});  // moved by code between steps
  // The query already sees the collider at its new place, although no step has run since the
  // transform was changed.
  EXPECT_TRUE(Found({-4, 2}, o));
  PhysicsFrame();
  ExpectNear(body.Position(), {-4 + kStep * 1, 2});  // carried on from there with its velocity
  // Unlike MovePosition, this takes effect at once: transform and collider follow without a step.
  body.SetPosition({7, 7});
  ExpectNear(o.GetTransform().Position(), {7, 7, 0});
  EXPECT_TRUE(Found({7, 7}, o));
  body.SetRotation(30);
  EXPECT_NEAR(o.GetTransform().EulerAngles().z, 30, 1e-3f);
  EXPECT_NEAR(body.Rotation(), 30, 1e-3f);
}

TEST_F(Rigidbodies, KinematicVelocityMovesWithoutGravity) {
  auto& o = Make("cloud");
  auto& body = Body2D(o, RigidbodyType2D::Kinematic);
  body.SetVelocity({1, 0});
  body.SetAngularVelocity(90);
  Run(1.0f, kStep);
  // One second is 50 steps, each adding 0.02 units and 1.8 degrees, which gives 1 unit and 90
  // degrees.
  ExpectNear(body.Position(), {1, 0}, 1e-3f);
  EXPECT_NEAR(body.Rotation(), 90, 0.05f);
  EXPECT_NEAR(body.AngularVelocity(), 90, 1e-3f);
}

TEST_F(Rigidbodies, AStaticBodyStaysAndABodyKeepsItsVelocityWhileDisabled) {
  auto& rock = Make("rock", {1, 1, 0});
  auto& still = Body2D(rock, RigidbodyType2D::Static);
  PhysicsFrame(10);
  ExpectNear(still.Position(), {1, 1});

  auto& o = Make("drifter");
  auto& body = Body2D(o, RigidbodyType2D::Dynamic);
  body.SetGravityScale(0);
  body.SetVelocity({2, 0});
  body.SetEnabled(false);
  // Disabling stops the motion but not the record of it: the velocity can still be read and is
  // used again once the body is enabled.
  ExpectNear(body.Velocity(), {2, 0});
  PhysicsFrame(5);
  ExpectNear(body.Position(), {0, 0});
  body.SetEnabled(true);
  PhysicsFrame(5);
  // Only the five enabled steps count: 2 * 5 * 0.02 = 0.2. Had the body also moved while disabled,
  // it would be at 0.4.
  ExpectNear(body.Position(), {2 * 5 * kStep, 0}, 1e-3f);

  // Switching kind at run time: a kinematic body ignores gravity.
  body.SetGravityScale(1);
  body.SetBodyType(RigidbodyType2D::Kinematic);
  // A kinematic body still follows its own velocity, so this is cleared to leave gravity as the
  // only thing that could move it.
  body.SetVelocity({0, 0});
  PhysicsFrame(5);
  EXPECT_NEAR(body.Position().y, 0, 1e-5f);
}

TEST_F(Rigidbodies, DestroyingBodiesWithPendingMovesIsSafe) {
  auto& o = Make("doomed");
  auto& body = Body2D(o, RigidbodyType2D::Kinematic);
  auto& child = Make("child");
  child.GetTransform().SetParent(&o.GetTransform());
  child.AddComponent<CircleCollider2D>();
  body.MovePosition({3, 3});
  // Destroys only the component, with its move still pending. The object and its child live on,
  // and the child stays at the origin because the request goes with the body.
  World().Destroy(body);
  PhysicsFrame();
  EXPECT_TRUE(Found({0, 0}, child));  // the collider is static now
  // Takes the parented child along, so the last check expects no collider at all at the point
  // instead of asking for the child.
  World().Destroy(o);
  PhysicsFrame();
  EXPECT_TRUE(Physics2D::OverlapPointAll({0, 0}).empty());
}

TEST_F(Rigidbodies, ThreeDimensionalKinematicMovesWaitForTheStep) {
  auto& o = Make("crane", {1, 2, 3});
  auto& body = o.AddComponent<Rigidbody>();
  body.SetIsKinematic(true);
  Quaternion turn = Quaternion::Euler(0, 90, 0);
  body.MovePosition({4, 5, 6});
  body.MoveRotation(turn);
  ExpectNear(body.Position(), {1, 2, 3});
  Step(1, 0.01f);
  ExpectNear(body.Position(), {1, 2, 3});
  Step(1, 0.01f);
  ExpectNear(body.Position(), {4, 5, 6});
  // Measures the angle between the two turns instead of comparing components, because a quaternion
  // and its negative describe the same rotation.
  EXPECT_NEAR(Quaternion::Angle(body.Rotation(), turn), 0, 0.05f);
  PhysicsFrame(10);  // kinematic: gravity does not move it
  ExpectNear(body.Position(), {4, 5, 6});
}

TEST_F(Rigidbodies, ThreeDimensionalBodiesMoveByVelocityAndGravity) {
  auto& falling = Make("falling", {0, 10, 0});
  auto& a = falling.AddComponent<Rigidbody>();
  auto& floating = Make("floating");
  auto& b = floating.AddComponent<Rigidbody>();
  b.SetUseGravity(false);
  b.SetVelocity({1, 0, -2});
  const int steps = 25;
  PhysicsFrame(steps);
  // The same velocity-first sum as in the 2D test. After 25 steps v is -4.905 and y is 10 - 9.81 *
  // 0.0004 * 325 = 8.725.
  float v = 0, y = 10;
  for (int i = 0; i < steps; ++i) {
    v += -9.81f * kStep;
    y += v * kStep;
  }
  EXPECT_NEAR(a.Position().y, y, 1e-3f);
  EXPECT_NEAR(a.Velocity().y, v, 1e-3f);
  ExpectNear(b.Position(), {steps * kStep, 0, -2 * steps * kStep}, 1e-3f);

  // A move request on a moving body places it, then it carries on.
  b.MovePosition({0, 0, 0});
  PhysicsFrame();
  // The body arrives exactly. If the step also applied its velocity, it would be off by 0.02 in x
  // and -0.04 in z.
  ExpectNear(b.Position(), {0, 0, 0});
  Physics::SetGravity({0, 0, 0});
  // Removing gravity alone would not hold the body still, as it would coast on with the speed it
  // had gained.
  a.SetVelocity({0, 0, 0});
  Vector3 held = a.Position();
  PhysicsFrame(5);
  ExpectNear(a.Position(), held);
}

}  // namespace
