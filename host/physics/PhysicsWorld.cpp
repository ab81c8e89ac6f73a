/*
 * Keeps a Box2D world in step with the scene's transforms, answers point queries from it and runs
 * the physics steps. Add and Remove tie components to slots, but a collider gets its fixtures only
 * at the next Sync. Sync moves the bodies whose transforms changed, then fits the colliders to
 * them, then sees to the masses; point queries, Mass and PhysicsStep run it first. A step carries
 * out pending moves, advances Box2D and writes the new poses back. Components know their slot by
 * index, since the slot tables move in memory when they grow.
 */
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "host/physics/Geometry.h"
#include "host/physics/Physics.h"
#include "host/system/Log.h"

namespace Host {

namespace {

// Corners closer than Box2D's own welding distance would be merged by it; shapes thinner than this
// area would make it fail an assertion, so they are left out before they reach it.
constexpr float kWeld = b2_linearSlop;
constexpr float kMinArea = b2_linearSlop * b2_linearSlop;
constexpr float kTwoPi = 6.28318530718f;

b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
Vector2 FromB2(b2Vec2 v) { return {v.x, v.y}; }

// A transform as the plane sees it: its origin, its rotation's x axis (for the angle of a body) and
// the linear part taking local x and y into world x and y (rotation, scale, mirroring).
struct PlanePose {
  Vector2 position;
  Vector2 right;
  Vector2 axisX, axisY;
};

// Scale is applied to the rotated axes, so mirroring shows up in the linear part. A half turn
// about y with an x scale of 2 gives right = (-1, 0) and axisX = (-2, 0), while axisY keeps its
// direction.
PlanePose PoseOf(const Transform& t) {
  Quaternion q = t.Rotation();
  Vector3 ex = q * Vector3::Right(), ey = q * Vector3::Up();
  Vector3 s = t.LossyScale();
  Vector3 p = t.Position();
  return {{p.x, p.y}, {ex.x, ex.y}, {ex.x * s.x, ex.y * s.x}, {ey.x * s.y, ey.y * s.y}};
}

// An x axis pointing straight out of the plane has no direction in it. The angle then counts as 0,
// where atan2 would depend on the signs of the zeros.
float AngleOf(Vector2 right) { return (right.x == 0 && right.y == 0) ? 0.0f : std::atan2(right.y, right.x); }

// The angle nearest to `previous` that points the same way as `angle`, so body angles never jump
// by whole turns.
float Unwrap(float previous, float angle) { return previous + std::remainder(angle - previous, kTwoPi); }

Vector2 Rotate(Vector2 v, float angle) {
  float c = std::cos(angle), s = std::sin(angle);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// The tolerance is about 1e-6 near 0 and about 1e-3 at 1000. Two NaNs count as equal, so a pose
// that stays broken looks unchanged and is not reported again at each sync.
bool Same(float a, float b) {
  if (a == b || (std::isnan(a) && std::isnan(b))) return true;
  return std::abs(a - b) <= 1e-6f * (1.0f + std::max(std::abs(a), std::abs(b)));
}
bool Same(Vector2 a, Vector2 b) { return Same(a.x, b.x) && Same(a.y, b.y); }

bool Finite(Vector2 v) { return PhysicsGeometry::IsFinite(v); }

b2BodyType ToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

}  // namespace

struct PhysicsWorld::Impl {
  // The shape of a collider expressed in the frame of the body it is on: a translation and the two
  // columns of the linear part. A collider is rebuilt only when this (or its own settings) changes.
  struct ShapeKey {
    int bodySlot = -1;
    // Slot indices are reused, so the id is what tells a new body from an earlier one in the same
    // slot.
    ObjectId bodyId;
    Vector2 t, m0, m1;
    std::uint32_t version = 0;
    bool Equals(const ShapeKey& o) const {
      return bodySlot == o.bodySlot && bodyId == o.bodyId && version == o.version && Same(t, o.t) && Same(m0, o.m0) &&
             Same(m1, o.m1);
    }
  };
  struct ColliderSlot {
    bool inUse = false;
    Ref<Collider2D> collider;
    // Rank of entry into the physics world, by which query results are sorted. The slot index
    // cannot serve for this, because freed slots are filled again.
    std::uint64_t order = 0;
    b2Body* body = nullptr;  // own static body, or the attached rigid body's
    bool ownBody = false;
    Vector2 ownPosition;
    float ownAngle = 0;
    std::vector<b2Fixture*> fixtures;
    // True after a rebuild even if it made no fixtures, so a collider without a usable shape is
    // not tried again until its key changes.
    bool built = false;
    ShapeKey key;
  };
  struct BodySlot {
    bool inUse = false;
    Ref<Rigidbody2D> rigid;
    b2Body* body = nullptr;
    float angle = 0;                // the body's angle (radians, not wrapped) when last in step with the transform
    Vector2 bodyPosition;           // the body's position then
    Vector2 sigPosition, sigRight;  // what the transform showed then: a difference means code moved it
  };
  struct Body3DSlot {
    bool inUse = false;
    Ref<Rigidbody> rigid;
  };

  b2World world{b2Vec2(0, -9.81f)};
  std::vector<ColliderSlot> colliders;
  std::vector<int> freeColliders;
  std::vector<BodySlot> bodies;
  std::vector<int> freeBodies;
  std::vector<Body3DSlot> bodies3d;
  std::vector<int> freeBodies3d;
  std::uint64_t nextOrder = 1;
  int colliderCount = 0;
  std::vector<Collider2D::LocalShape> shapes;
  std::vector<Vector2> placed, hull, hullScratch;  // working space of Rebuild
  std::vector<int> hits;

  // Gives the index of a freed slot, or of a new one at the end. Growth moves the slots in memory,
  // so take references to them only after this call.
  template <class Slot>
  static int Take(std::vector<Slot>& slots, std::vector<int>& free) {
    if (!free.empty()) {
      int i = free.back();
      free.pop_back();
      return i;
    }
    slots.emplace_back();
    return static_cast<int>(slots.size()) - 1;
  }

  // Removes the fixtures while their body still exists; Box2D frees them along with a body, which
  // would leave stale pointers here. An own static body is kept for reuse, while a rigid body's is
  // only forgotten, as its BodySlot is in charge of destroying it.
  void DetachFixtures(ColliderSlot& s) {
    if (s.body)
      for (b2Fixture* f : s.fixtures) s.body->DestroyFixture(f);
    s.fixtures.clear();
    if (!s.ownBody) s.body = nullptr;
    s.built = false;
  }

  // Call DetachFixtures first. For a collider on a rigid body this destroys nothing and only
  // clears the pointer.
  void DropOwnBody(ColliderSlot& s) {
    if (s.ownBody && s.body) world.DestroyBody(s.body);
    s.ownBody = false;
    s.body = nullptr;
  }

  // Brings one body in line with its transform; `exactAngle` sets the angle instead of deriving it.
  void SyncBody(int index, std::optional<float> exactAngle = std::nullopt) {
    BodySlot& s = bodies[static_cast<std::size_t>(index)];
    Rigidbody2D* rb = s.rigid.Get();
    if (!rb) return;
    PlanePose pose = PoseOf(rb->GetTransform());
    // The transform yields an angle within half a turn of 0, so whole turns come from the last
    // known angle. With 350 degrees stored and -5 read, the result is 355.
    float angle = exactAngle ? *exactAngle : Unwrap(s.angle, AngleOf(pose.right));
    // Recorded before the test for finite values, so a bad pose counts as seen and is logged once,
    // not at each sync.
    s.sigPosition = pose.position;
    s.sigRight = pose.right;
    if (!Finite(pose.position) || !std::isfinite(angle)) {
      Log::Error("A rigid body's position or rotation is not a finite number; its body stays where it was", rb->Name());
      return;
    }
    s.body->SetTransform(ToB2(pose.position), angle);
    // Box2D's SetTransform does not wake a sleeping body, which would then hang where it was put.
    if (s.body->GetType() != b2_staticBody) s.body->SetAwake(true);
    s.angle = angle;
    s.bodyPosition = pose.position;
  }

  // Needs a body that is in the physics world, as mSlot is used unchecked. The reference lasts
  // only until another body is added.
  static BodySlot& SlotOf(const Rigidbody2D& rb) {
    return PhysicsWorld::Of(rb.GetSceneObject().GetWorld()).mImpl->bodies[static_cast<std::size_t>(rb.mSlot)];
  }

  static bool InStep(const BodySlot& s, const PlanePose& pose) {
    return Same(pose.position, s.sigPosition) && Same(pose.right, s.sigRight);
  }

  // Follows the same rule as Collider2D::AttachedRigidbody but gives the slot index, or -1 for a
  // static collider. Change the two together, or colliders will report a body other than the one
  // they are on.
  int AttachedBody(const Collider2D& c) const {
    for (Transform* t = &c.GetTransform(); t; t = t->Parent())
      for (auto& comp : t->GetSceneObject().Components())
        if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()); rb && rb->mSlot >= 0) return rb->mSlot;
    return -1;
  }

  // Replaces the collider's fixtures with ones made from its current shapes, in the frame of the
  // body it belongs to. The key is stored before the early return, so a collider that cannot be
  // built waits for a change instead of failing at each sync.
  void Rebuild(int index, Collider2D& c, const ShapeKey& key, Vector2 framePosition, float frameAngle) {
    ColliderSlot& s = colliders[static_cast<std::size_t>(index)];
    DetachFixtures(s);
    s.key = key;
    s.built = true;
    bool finite =
        Finite(key.t) && Finite(key.m0) && Finite(key.m1) && Finite(framePosition) && std::isfinite(frameAngle);
    if (!finite) {
      DropOwnBody(s);
      Log::Error("A collider's position, rotation or scale is not a finite number; it is left out of the physics world",
                 c.Name());
      return;
    }
    // Three cases: a collider now on a rigid body gives up its static body, one without a static
    // body gets a new one, and one that stays static has its body moved and reused.
    if (key.bodySlot >= 0) {
      DropOwnBody(s);
      s.body = bodies[static_cast<std::size_t>(key.bodySlot)].body;
    } else if (!s.ownBody) {
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position = ToB2(framePosition);
      def.angle = frameAngle;
      s.body = world.CreateBody(&def);
      s.ownBody = true;
    } else {
      s.body->SetTransform(ToB2(framePosition), frameAngle);
    }
    s.ownPosition = framePosition;
    s.ownAngle = frameAngle;

    shapes.clear();
    c.LocalShapes(shapes);
    // Takes a local point into the body's frame. With t = (1, 0), m0 = (2, 0) and m1 = (0, 1), the
    // point (1, 1) lands on (3, 1).
    auto place = [&](Vector2 p) { return key.t + key.m0 * p.x + key.m1 * p.y; };
    b2FixtureDef def;
    def.density = c.Density();
    def.isSensor = c.IsTrigger();
    // Stored plus one, so that Box2D's default of 0 never stands for slot 0. OverlapPointNonAlloc
    // takes the one off again.
    def.userData.pointer = static_cast<std::uintptr_t>(index) + 1;
    auto add = [&](const b2Shape& shape) {
      // CreateFixture copies the shape, so the callers may pass a local variable.
      def.shape = &shape;
      s.fixtures.push_back(s.body->CreateFixture(&def));
    };
    for (const Collider2D::LocalShape& shape : shapes) {
      if (shape.circle) {
        // A circle cannot become an ellipse, so the longer column decides: lengths 2 and 3 turn a
        // radius of 0.5 into 1.5.
        float r = shape.radius * std::max(key.m0.Magnitude(), key.m1.Magnitude());
        Vector2 center = place(shape.center);
        if (!(r > 0) || !std::isfinite(r) || !Finite(center)) continue;
        b2CircleShape circle;
        circle.m_p = ToB2(center);
        circle.m_radius = r;
        add(circle);
        continue;
      }
      placed.clear();
      for (Vector2 p : shape.points) placed.push_back(place(p));
      // Mirroring reverses the order of the corners and a small scale can push them together. The
      // hull brings back counter-clockwise order and welds corners that are too close.
      PhysicsGeometry::ConvexHull(placed, kWeld, hull, hullScratch);
      if (hull.size() < 3 || PhysicsGeometry::SignedArea2(hull) * 0.5f < kMinArea) continue;
      // Box2D polygons have at most 8 corners: larger hulls go in as a fan of triangles.
      auto addPolygon = [&](const Vector2* corners, std::size_t count) {
        b2Vec2 points[b2_maxPolygonVertices];
        for (std::size_t k = 0; k < count; ++k) points[k] = ToB2(corners[k]);
        b2PolygonShape polygon;
        polygon.Set(points, static_cast<int32>(count));
        add(polygon);
      };
      if (hull.size() <= b2_maxPolygonVertices) {
        addPolygon(hull.data(), hull.size());
      } else {
        for (std::size_t k = 1; k + 1 < hull.size(); ++k) {
          Vector2 triangle[3] = {hull[0], hull[k], hull[k + 1]};
          Vector2 ab = triangle[1] - triangle[0], ac = triangle[2] - triangle[0];
          if ((ab.x * ac.y - ab.y * ac.x) * 0.5f < kMinArea) continue;
          addPolygon(triangle, 3);
        }
      }
    }
  }

  // Works out where the collider sits relative to its body and does the least that is needed:
  // nothing, moving its static body, or a full rebuild.
  void SyncCollider(int index) {
    ColliderSlot& s = colliders[static_cast<std::size_t>(index)];
    Collider2D* c = s.collider.Get();
    if (!c) return;
    PlanePose pose = PoseOf(c->GetTransform());
    ShapeKey key;
    key.bodySlot = AttachedBody(*c);
    key.version = c->mShapeVersion;
    Vector2 framePosition;
    float frameAngle;
    if (key.bodySlot >= 0) {
      BodySlot& b = bodies[static_cast<std::size_t>(key.bodySlot)];
      key.bodyId = b.rigid.Id();
      // The frame is Box2D's own pose of the body, not the transform's, because the fixtures are
      // fixed to that pose. Sync has already brought it up to date.
      framePosition = FromB2(b.body->GetPosition());
      frameAngle = b.body->GetAngle();
    } else {
      framePosition = pose.position;
      frameAngle = AngleOf(pose.right);
    }
    // These values do not change while collider and body move together, so the fixtures survive.
    // With the body at (10, 0) and the collider at (12, 0), unrotated, t is (2, 0), and it still
    // is after both move by 5. For a static collider t is zero and its own turn cancels out.
    key.t = Rotate(pose.position - framePosition, -frameAngle);
    key.m0 = Rotate(pose.axisX, -frameAngle);
    key.m1 = Rotate(pose.axisY, -frameAngle);
    if (!s.built || !key.Equals(s.key)) {
      Rebuild(index, *c, key, framePosition, frameAngle);
    } else if (s.ownBody && s.body && (!Same(framePosition, s.ownPosition) || !Same(frameAngle, s.ownAngle))) {
      // Only the place or angle of a static collider changed, so its body moves and the fixtures
      // stay as they are.
      s.body->SetTransform(ToB2(framePosition), frameAngle);
      s.ownPosition = framePosition;
      s.ownAngle = frameAngle;
    }
  }

  // Box2D leaves a dynamic body without massive fixtures with no mass, so gravity would not move
  // it: such a body weighs 1, as a body without colliders does in other engines.
  static void EnsureMass(b2Body* body) {
    if (body->GetType() != b2_dynamicBody || body->GetMass() > 0) return;
    // This does not last: Box2D works the mass out afresh when a fixture is destroyed or the body
    // type changes. That is why Sync and ApplySettings both call here again.
    b2MassData mass;
    mass.mass = 1;
    mass.center = body->GetLocalCenter();
    // Without inertia the body does not respond to torque, though it can still be given an angular
    // velocity.
    mass.I = 0;
    body->SetMassData(&mass);
  }

  // The order matters. SyncCollider measures against the poses of the bodies, so those come first;
  // rebuilding fixtures changes masses, so the masses come last.
  void Sync() {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      BodySlot& s = bodies[i];
      if (!s.inUse) continue;
      Rigidbody2D* rb = s.rigid.Get();
      // Bodies in step are left alone. Setting them anyway would keep waking sleeping bodies and
      // replace their exact angles with ones read back from a quaternion.
      if (rb && !InStep(s, PoseOf(rb->GetTransform()))) SyncBody(static_cast<int>(i));
    }
    for (std::size_t i = 0; i < colliders.size(); ++i)
      if (colliders[i].inUse) SyncCollider(static_cast<int>(i));
    for (BodySlot& s : bodies)
      if (s.inUse) EnsureMass(s.body);
  }
};

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : mImpl(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

Vector2 PhysicsWorld::Gravity2D() const { return FromB2(mImpl->world.GetGravity()); }

void PhysicsWorld::SetGravity2D(Vector2 gravity) {
  if (!Finite(gravity)) {
    Log::Error("Gravity must be a finite vector");
    return;
  }
  mImpl->world.SetGravity(ToB2(gravity));
}

int PhysicsWorld::ColliderCount() const { return mImpl->colliderCount; }

void PhysicsWorld::SyncTransforms() { mImpl->Sync(); }

// Only registers the collider. The new slot has built = false, so the next Sync makes its body and
// fixtures.
void PhysicsWorld::Add(Collider2D& c) {
  if (c.mSlot >= 0) return;
  int i = Impl::Take(mImpl->colliders, mImpl->freeColliders);
  Impl::ColliderSlot& s = mImpl->colliders[static_cast<std::size_t>(i)];
  // A slot is reused as it was left (pooled items come and go all the time): only its fixture list
  // keeps its memory.
  std::vector<b2Fixture*> fixtures = std::move(s.fixtures);
  s = Impl::ColliderSlot{};
  s.fixtures = std::move(fixtures);
  s.fixtures.clear();
  s.inUse = true;
  s.collider = Ref<Collider2D>(c);
  s.order = mImpl->nextOrder++;
  c.mSlot = i;
  ++mImpl->colliderCount;
}

void PhysicsWorld::Remove(Collider2D& c) {
  // OnDisabled and the destructor can both end up here; without a slot there is nothing left to
  // do.
  if (c.mSlot < 0) return;
  Impl::ColliderSlot& s = mImpl->colliders[static_cast<std::size_t>(c.mSlot)];
  mImpl->DetachFixtures(s);
  mImpl->DropOwnBody(s);
  std::vector<b2Fixture*> fixtures = std::move(s.fixtures);
  s = Impl::ColliderSlot{};
  s.fixtures = std::move(fixtures);
  mImpl->freeColliders.push_back(c.mSlot);
  c.mSlot = -1;
  --mImpl->colliderCount;
}

void PhysicsWorld::Add(Rigidbody2D& b) {
  if (b.mSlot >= 0) return;
  PlanePose pose = PoseOf(b.GetTransform());
  float angle = AngleOf(pose.right);
  b2BodyDef def;
  def.type = ToB2(b.mType);
  if (Finite(pose.position) && std::isfinite(angle)) {
    def.position = ToB2(pose.position);
    def.angle = angle;
  } else {
    Log::Error("A rigid body's position or rotation is not a finite number; its body starts at the origin", b.Name());
    angle = 0;
  }
  def.gravityScale = b.mGravityScale;
  def.linearVelocity = ToB2(b.mVelocity);
  def.angularVelocity = b.mAngularVelocity * Mathf::Deg2Rad;
  int i = Impl::Take(mImpl->bodies, mImpl->freeBodies);
  Impl::BodySlot& s = mImpl->bodies[static_cast<std::size_t>(i)];
  s = Impl::BodySlot{};
  s.inUse = true;
  s.rigid = Ref<Rigidbody2D>(b);
  s.body = mImpl->world.CreateBody(&def);
  Impl::EnsureMass(s.body);
  // Angle and position record what Box2D was given, the two sig fields what the transform showed.
  // They differ for a pose that is not finite, which thereby counts as seen and is not logged
  // again by the next Sync.
  s.angle = def.angle;
  s.bodyPosition = FromB2(def.position);
  s.sigPosition = pose.position;
  s.sigRight = pose.right;
  b.mSlot = i;
}

void PhysicsWorld::Remove(Rigidbody2D& b) {
  if (b.mSlot < 0) return;
  int index = b.mSlot;
  Impl::BodySlot& s = mImpl->bodies[static_cast<std::size_t>(index)];
  // Read before the body is destroyed, so that the velocity getters still answer and a later Add
  // starts the body with the same motion.
  b.mVelocity = FromB2(s.body->GetLinearVelocity());
  b.mAngularVelocity = s.body->GetAngularVelocity() * Mathf::Rad2Deg;
  // Colliders on this body go back to being static at the next sync; their fixtures go first.
  for (auto& c : mImpl->colliders)
    if (c.inUse && !c.ownBody && c.body == s.body) mImpl->DetachFixtures(c);
  mImpl->world.DestroyBody(s.body);
  s = Impl::BodySlot{};
  mImpl->freeBodies.push_back(index);
  b.mSlot = -1;
}

void PhysicsWorld::ApplySettings(Rigidbody2D& b) {
  if (b.mSlot < 0) return;
  b2Body* body = mImpl->bodies[static_cast<std::size_t>(b.mSlot)].body;
  if (body->GetType() != ToB2(b.mType)) body->SetType(ToB2(b.mType));
  // Changing the type makes Box2D recompute the mass, which can leave a body that just became
  // dynamic with none.
  Impl::EnsureMass(body);
  body->SetGravityScale(b.mGravityScale);
  if (body->GetType() != b2_staticBody) body->SetAwake(true);
}

void PhysicsWorld::Add(Rigidbody& b) {
  if (b.mSlot >= 0) return;
  int i = Impl::Take(mImpl->bodies3d, mImpl->freeBodies3d);
  mImpl->bodies3d[static_cast<std::size_t>(i)] = {true, Ref<Rigidbody>(b)};
  b.mSlot = i;
}

void PhysicsWorld::Remove(Rigidbody& b) {
  if (b.mSlot < 0) return;
  mImpl->bodies3d[static_cast<std::size_t>(b.mSlot)] = {};
  mImpl->freeBodies3d.push_back(b.mSlot);
  b.mSlot = -1;
}

bool PhysicsWorld::TestPoint(const Collider2D& c, Vector2 point) {
  if (c.mSlot < 0 || !Finite(point)) return false;
  // A collider added or moved since the last sync has no fixtures yet or has them in the old
  // place, so this must come before the loop.
  mImpl->Sync();
  for (b2Fixture* f : mImpl->colliders[static_cast<std::size_t>(c.mSlot)].fixtures)
    if (f->TestPoint(ToB2(point))) return true;
  return false;
}

int PhysicsWorld::OverlapPointNonAlloc(Vector2 point, std::vector<Collider2D*>& results, int layerMask) {
  results.clear();
  if (!Finite(point)) return 0;
  mImpl->Sync();
  // QueryAABB reports fixtures whose slightly enlarged boxes overlap the query box, so each one
  // still needs the exact test. Returning true keeps the query going; false would end it at the
  // first fixture.
  struct Callback final : b2QueryCallback {
    b2Vec2 point;
    std::vector<int>* hits;
    bool ReportFixture(b2Fixture* f) override {
      if (f->TestPoint(point)) hits->push_back(static_cast<int>(f->GetUserData().pointer) - 1);
      return true;
    }
  } callback;
  callback.point = ToB2(point);
  callback.hits = &mImpl->hits;
  mImpl->hits.clear();
  b2AABB box;
  box.lowerBound = callback.point - b2Vec2(b2_epsilon, b2_epsilon);
  box.upperBound = callback.point + b2Vec2(b2_epsilon, b2_epsilon);
  mImpl->world.QueryAABB(&callback, box);

  auto& hits = mImpl->hits;
  auto& slots = mImpl->colliders;
  // Sorting by order also puts repeated hits side by side for unique to drop. A point on the edge
  // shared by two triangles of one polygon hits that collider twice. Hits 3, 1, 3 with orders 5
  // for slot 3 and 9 for slot 1 become 3, 1.
  std::sort(hits.begin(), hits.end(), [&](int a, int b) {
    return slots[static_cast<std::size_t>(a)].order < slots[static_cast<std::size_t>(b)].order;
  });
  hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
  unsigned mask = static_cast<unsigned>(layerMask);
  for (int i : hits) {
    if (i < 0 || static_cast<std::size_t>(i) >= slots.size() || !slots[static_cast<std::size_t>(i)].inUse) continue;
    Collider2D* c = slots[static_cast<std::size_t>(i)].collider.Get();
    if (!c) continue;
    int layer = c->GetSceneObject().Layer();
    // The range is checked before the shift, which is undefined from 32 on. The mask is unsigned
    // so that layer 31 works as well.
    if (layer < 0 || layer >= 32 || !(mask & (1u << layer))) continue;
    results.push_back(c);
  }
  return static_cast<int>(results.size());
}

std::vector<Collider2D*> PhysicsWorld::OverlapPointAll(Vector2 point, int layerMask) {
  std::vector<Collider2D*> out;
  OverlapPointNonAlloc(point, out, layerMask);
  return out;
}

void PhysicsWorld::PhysicsStep(float dt) {
  // The negated test turns away NaN as well as zero, and dt is a divisor further down.
  if (!(dt > 0)) return;
  Impl& m = *mImpl;

  // 3D bodies: moves requested since the last step, then velocity and gravity.
  for (auto& s : m.bodies3d) {
    if (!s.inUse) continue;
    Rigidbody* rb = s.rigid.Get();
    if (!rb) continue;
    Transform& t = rb->GetTransform();
    if (rb->mHasMovePosition) t.SetPosition(rb->mMovePosition);
    if (rb->mHasMoveRotation) t.SetRotation(rb->mMoveRotation);
    // A requested position replaces the velocity for this step, and gravity adds nothing to it
    // either.
    if (!rb->mKinematic && !rb->mHasMovePosition) {
      // Velocity changes before position does. From rest, with gravity -9.81 and dt 0.02, the
      // velocity becomes -0.1962 and the body drops 0.003924 in the same step.
      if (rb->mUseGravity) rb->mVelocity += mGravity3D * dt;
      if (!(rb->mVelocity == Vector3::Zero())) t.SetPosition(t.Position() + rb->mVelocity * dt);
    }
    rb->mHasMovePosition = rb->mHasMoveRotation = false;
  }

  // 2D: take the transforms, then sweep bodies with pending moves to their targets during the step.
  m.Sync();
  struct Move {
    std::size_t slot;
    b2Vec2 position;
    float angle;
    b2Vec2 velocity;
    float angularVelocity;
  };
  std::vector<Move> moves;
  for (std::size_t i = 0; i < m.bodies.size(); ++i) {
    Impl::BodySlot& s = m.bodies[i];
    if (!s.inUse) continue;
    Rigidbody2D* rb = s.rigid.Get();
    if (!rb || !(rb->mHasMovePosition || rb->mHasMoveRotation)) continue;
    b2Vec2 from = s.body->GetPosition();
    float fromAngle = s.body->GetAngle();
    // Keeps the target and the velocity the body had, because the sweep overwrites that velocity.
    // Whichever of position and angle was not requested stays at its present value.
    Move mv{i, rb->mHasMovePosition ? ToB2(rb->mMovePosition) : from,
            rb->mHasMoveRotation ? rb->mMoveRotation * Mathf::Deg2Rad : fromAngle, s.body->GetLinearVelocity(),
            s.body->GetAngularVelocity()};
    rb->mHasMovePosition = rb->mHasMoveRotation = false;
    if (s.body->GetType() != b2_staticBody) {
      // The speed that covers the distance in exactly one step: 1 unit in 0.02 seconds is 50 units
      // per second. Moving by velocity is what lets the body push others on its way.
      s.body->SetLinearVelocity((1.0f / dt) * (mv.position - from));
      s.body->SetAngularVelocity((mv.angle - fromAngle) / dt);
      s.body->SetAwake(true);
    }
    moves.push_back(mv);
  }
  m.world.Step(dt, 8, 3);
  for (const Move& mv : moves) {
    b2Body* body = m.bodies[mv.slot].body;
    // Contacts or Box2D's limit on travel per step can stop a body short, so it is put exactly on
    // its target. Its earlier velocity then comes back, or it would fly on at the speed of the
    // sweep.
    body->SetTransform(mv.position, mv.angle);
    if (body->GetType() != b2_staticBody) {
      body->SetLinearVelocity(mv.velocity);
      body->SetAngularVelocity(mv.angularVelocity);
    }
  }

  // Bodies that moved write their pose back into their transforms.
  for (auto& s : m.bodies) {
    if (!s.inUse) continue;
    Rigidbody2D* rb = s.rigid.Get();
    if (!rb) continue;
    Vector2 p = FromB2(s.body->GetPosition());
    float angle = s.body->GetAngle();
    // Compared exactly on purpose: a body at rest keeps the same values, so its transform is not
    // written and gathers no rounding.
    if (p == s.bodyPosition && angle == s.angle) continue;
    Transform& t = rb->GetTransform();
    Vector3 current = t.Position();
    t.SetPosition({p.x, p.y, current.z});
    // Only the difference is applied, about z, so a tilt or half turn about another axis survives.
    // From 30 to 40 degrees the transform turns by 10.
    if (angle != s.angle)
      t.SetRotation(Quaternion::AngleAxis((angle - s.angle) * Mathf::Rad2Deg, Vector3::Forward()) * t.Rotation());
    // Read back from the transform because its rounding may differ from Box2D's values; otherwise
    // the next Sync could take this write for a move made by code.
    PlanePose pose = PoseOf(t);
    s.angle = angle;
    s.bodyPosition = p;
    s.sigPosition = pose.position;
    s.sigRight = pose.right;
  }
}

// ---- Rigidbody2D (the parts that reach the body) ----

Vector2 Rigidbody2D::Position() const {
  Vector3 p = GetTransform().Position();
  return {p.x, p.y};
}

void Rigidbody2D::SetPosition(Vector2 position) {
  if (!Finite(position)) {
    Log::Error("A rigid body cannot be placed at a position that is not finite", Name());
    return;
  }
  Transform& t = GetTransform();
  // The transform is set first because SyncBody reads the new pose from it. The depth z is kept.
  t.SetPosition({position.x, position.y, t.Position().z});
  if (mSlot >= 0) PhysicsWorld::Of(GetSceneObject().GetWorld()).mImpl->SyncBody(mSlot);
}

float Rigidbody2D::Rotation() const {
  PlanePose pose = PoseOf(GetTransform());
  if (mSlot < 0) return AngleOf(pose.right) * Mathf::Rad2Deg;
  auto& s = PhysicsWorld::Impl::SlotOf(*this);
  // While the transform is as last recorded, the stored angle is exact and may exceed a turn, so
  // 370 stays 370. If code has turned the transform since, the nearest matching angle is given.
  float angle = PhysicsWorld::Impl::InStep(s, pose) ? s.angle : Unwrap(s.angle, AngleOf(pose.right));
  return angle * Mathf::Rad2Deg;
}

void Rigidbody2D::SetRotation(float degrees) {
  if (!std::isfinite(degrees)) {
    Log::Error("A rigid body cannot turn to an angle that is not a finite number", Name());
    return;
  }
  Transform& t = GetTransform();
  // Rotation must be read before the change, since the turn is the difference between the two
  // angles. Turning about z keeps whatever tilt the object has.
  t.SetRotation(Quaternion::AngleAxis(degrees - Rotation(), Vector3::Forward()) * t.Rotation());
  // The angle is passed on as given because the transform cannot hold whole turns: going from 0 to
  // 720 leaves it looking the same, yet the body must record 720.
  if (mSlot >= 0) PhysicsWorld::Of(GetSceneObject().GetWorld()).mImpl->SyncBody(mSlot, degrees * Mathf::Deg2Rad);
}

Vector2 Rigidbody2D::Velocity() const {
  if (mSlot < 0) return mVelocity;
  return FromB2(PhysicsWorld::Impl::SlotOf(*this).body->GetLinearVelocity());
}

void Rigidbody2D::SetVelocity(Vector2 velocity) {
  if (!Finite(velocity)) {
    Log::Error("A rigid body's velocity must be finite", Name());
    return;
  }
  // Add starts the body with this value. While a body exists Velocity reads Box2D instead, and
  // Remove writes the body's latest velocity back here.
  mVelocity = velocity;
  if (mSlot < 0) return;
  b2Body* body = PhysicsWorld::Impl::SlotOf(*this).body;
  body->SetLinearVelocity(ToB2(velocity));
  if (body->GetType() != b2_staticBody) body->SetAwake(true);
}

float Rigidbody2D::AngularVelocity() const {
  if (mSlot < 0) return mAngularVelocity;
  return PhysicsWorld::Impl::SlotOf(*this).body->GetAngularVelocity() * Mathf::Rad2Deg;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (!std::isfinite(degreesPerSecond)) {
    Log::Error("A rigid body's angular velocity must be finite", Name());
    return;
  }
  mAngularVelocity = degreesPerSecond;
  if (mSlot < 0) return;
  b2Body* body = PhysicsWorld::Impl::SlotOf(*this).body;
  // Degrees per second on this side, radians in Box2D: 180 goes in as about 3.14.
  body->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
  if (body->GetType() != b2_staticBody) body->SetAwake(true);
}

float Rigidbody2D::Mass() const {
  // Outside the physics world the mass reads as 0, not as the 1 of a body without colliders.
  if (mSlot < 0) return 0;
  PhysicsWorld& physics = PhysicsWorld::Of(GetSceneObject().GetWorld());
  physics.SyncTransforms();  // colliders added since the last sync count
  return PhysicsWorld::Impl::SlotOf(*this).body->GetMass();
}

// ---- façades on the current world ----

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, int layerMask) {
  return PhysicsWorld::Of(World::Current()).OverlapPointAll(point, layerMask);
}

int Physics2D::OverlapPointNonAlloc(Vector2 point, std::vector<Collider2D*>& results, int layerMask) {
  return PhysicsWorld::Of(World::Current()).OverlapPointNonAlloc(point, results, layerMask);
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
  auto hits = OverlapPointAll(point, layerMask);
  // Hits come in order of entry, so the front one is the collider that has been in the physics
  // world longest.
  return hits.empty() ? nullptr : hits.front();
}

Vector2 Physics2D::Gravity() { return PhysicsWorld::Of(World::Current()).Gravity2D(); }
void Physics2D::SetGravity(Vector2 gravity) { PhysicsWorld::Of(World::Current()).SetGravity2D(gravity); }
void Physics2D::SyncTransforms() { PhysicsWorld::Of(World::Current()).SyncTransforms(); }

// PhysicsWorld keeps the 3D gravity itself and Box2D holds the 2D one, so setting either leaves
// the other unchanged.
Vector3 Physics::Gravity() { return PhysicsWorld::Of(World::Current()).Gravity3D(); }
void Physics::SetGravity(Vector3 gravity) { PhysicsWorld::Of(World::Current()).SetGravity3D(gravity); }

}  // namespace Host
