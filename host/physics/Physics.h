#pragma once
// Physics of the host: 2D colliders and point queries over them, 2D rigid bodies (on Box2D) and
// 3D rigid bodies (motion only: the host has no 3D colliders).
//
// Colliders and bodies are components. Each world has one PhysicsWorld service that keeps the
// Box2D world in step with the scene:
//   - a collider is in the physics world exactly while it is enabled on an active object; the
//     moment it is disabled, deactivated or destroyed it is gone from every query;
//   - the transforms are the truth: before every query and every physics step the service takes
//     each collider's and body's world position, rotation and scale from its transform, so objects
//     moved by code, reparented or scaled are found where they are now;
//   - a collider on an object with a Rigidbody2D, or below one, is part of that body; any other
//     collider is static;
//   - after a physics step the bodies that moved write their pose back into their transforms.
//
// Layers: a collider is on its scene object's layer (0..31); a layer mask selects layers by bit
// (layer 8 is 1 << 8).

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "host/core/Math.h"
#include "host/scene/SceneObject.h"
#include "host/scene/World.h"

namespace Host {

class PhysicsWorld;
class Rigidbody2D;

namespace LayerMask {
inline constexpr int AllLayers = ~0;
inline constexpr int Layer(int layer) { return layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : 0; }
}  // namespace LayerMask

// A 2D shape on the layer of its scene object. Its shape is given in the object's local space and
// follows the object's world position, rotation and scale (including mirroring by negative scale
// or by a half turn about the x or y axis).
class Collider2D : public Behaviour {
 public:
  ~Collider2D() override;

  Vector2 Offset() const { return mOffset; }
  void SetOffset(Vector2 offset);
  // Triggers take part in no collision response; point queries still find them.
  bool IsTrigger() const { return mIsTrigger; }
  void SetIsTrigger(bool trigger);
  // Mass density used when the collider belongs to a dynamic body.
  float Density() const { return mDensity; }
  void SetDensity(float density);

  // The body this collider belongs to, nullptr for a static collider. Valid for this call only.
  Rigidbody2D* AttachedRigidbody() const;
  // Whether the world point lies inside this collider (false while it is not in the physics world).
  bool OverlapPoint(Vector2 point) const;

  // Shapes in local space, before the object's transform is applied.
  // The corners of a convex piece: boxes have 4, polygons are cut into triangles. Held inline, so
  // rebuilding a collider's shape (every time a pooled item is shown again) allocates nothing.
  class Corners {
   public:
    static constexpr std::size_t Capacity = 4;
    Corners() = default;
    Corners(std::initializer_list<Vector2> points) { *this = points; }
    Corners& operator=(std::initializer_list<Vector2> points) {
      mCount = 0;
      for (Vector2 p : points)
        if (mCount < Capacity) mPoints[mCount++] = p;
      return *this;
    }
    std::size_t size() const { return mCount; }
    bool empty() const { return mCount == 0; }
    Vector2* begin() { return mPoints.data(); }
    Vector2* end() { return mPoints.data() + mCount; }
    const Vector2* begin() const { return mPoints.data(); }
    const Vector2* end() const { return mPoints.data() + mCount; }
    const Vector2& operator[](std::size_t i) const { return mPoints[i]; }

   private:
    std::array<Vector2, Capacity> mPoints{};
    std::size_t mCount = 0;
  };
  struct LocalShape {
    bool circle = false;
    Vector2 center;    // circles
    float radius = 0;  // circles
    Corners points;    // convex polygons, 3 or 4 points
  };
  // The local shapes the collider is made of (polygons triangulated); empty when it has none.
  virtual void LocalShapes(std::vector<LocalShape>& out) const = 0;

 protected:
  Collider2D() = default;
  // Called by subclasses when their geometry changed, so the physics world rebuilds it.
  void ShapeChanged() { ++mShapeVersion; }

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class PhysicsWorld;
  Vector2 mOffset;
  bool mIsTrigger = false;
  float mDensity = 1;
  std::uint32_t mShapeVersion = 1;
  int mSlot = -1;  // the service's record of this collider while it is in the physics world
};

class CircleCollider2D final : public Collider2D {
 public:
  float Radius() const { return mRadius; }
  // Negative radii count as 0. The world radius is scaled by the larger of the x and y scales.
  void SetRadius(float radius);
  void LocalShapes(std::vector<LocalShape>& out) const override;

 private:
  float mRadius = 0.5f;
};

class BoxCollider2D final : public Collider2D {
 public:
  Vector2 Size() const { return mSize; }
  // Negative sizes count by their magnitude.
  void SetSize(Vector2 size);
  void LocalShapes(std::vector<LocalShape>& out) const override;

 private:
  Vector2 mSize{1, 1};
};

// A simple polygon (convex or not, either winding) given by its corner points. A polygon whose edges
// cross itself has no shape and logs an error.
class PolygonCollider2D final : public Collider2D {
 public:
  const std::vector<Vector2>& Points() const { return mPoints; }
  void SetPoints(std::vector<Vector2> points);
  void LocalShapes(std::vector<LocalShape>& out) const override;

 private:
  std::vector<Vector2> mPoints;
  // Triangulation of mPoints, made once per change of the points.
  mutable std::vector<LocalShape> mTriangles;
  mutable bool mTriangulated = false;
};

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

// A 2D rigid body on the object's transform. Dynamic bodies fall with gravity (times GravityScale)
// and collide with the colliders of other bodies and static colliders; kinematic bodies move only by
// velocity or by MovePosition/MoveRotation; static bodies do not move by themselves. Position and
// rotation are the transform's; angles are degrees, counter-clockwise.
class Rigidbody2D final : public Behaviour {
 public:
  ~Rigidbody2D() override;

  RigidbodyType2D BodyType() const { return mType; }
  void SetBodyType(RigidbodyType2D type);
  bool IsKinematic() const { return mType == RigidbodyType2D::Kinematic; }
  void SetIsKinematic(bool kinematic) {
    SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
  }

  Vector2 Position() const;
  // Teleports the body and its transform now.
  void SetPosition(Vector2 position);
  float Rotation() const;
  void SetRotation(float degrees);
  // Moves the body to `position` / `degrees` at the next physics step (the last request before the
  // step wins). Kinematic bodies sweep there, pushing dynamic bodies on the way.
  void MovePosition(Vector2 position);
  void MoveRotation(float degrees);

  Vector2 Velocity() const;
  void SetVelocity(Vector2 velocity);
  float AngularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degreesPerSecond);
  float GravityScale() const { return mGravityScale; }
  void SetGravityScale(float scale);
  // Mass of a dynamic body (from its colliders' areas and densities; 1 without colliders).
  float Mass() const;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class PhysicsWorld;
  friend class Collider2D;
  RigidbodyType2D mType = RigidbodyType2D::Dynamic;
  float mGravityScale = 1;
  Vector2 mVelocity;  // kept here while the body is out of the physics world
  float mAngularVelocity = 0;
  bool mHasMovePosition = false, mHasMoveRotation = false;
  Vector2 mMovePosition;
  float mMoveRotation = 0;
  int mSlot = -1;
};

// A 3D rigid body: motion only, for objects that are moved by physics steps rather than every
// frame. Kinematic bodies move only by MovePosition/MoveRotation; the others also move by their
// velocity and fall with Physics::Gravity() when UseGravity is set.
class Rigidbody final : public Behaviour {
 public:
  ~Rigidbody() override;

  bool IsKinematic() const { return mKinematic; }
  void SetIsKinematic(bool kinematic) { mKinematic = kinematic; }
  bool UseGravity() const { return mUseGravity; }
  void SetUseGravity(bool use) { mUseGravity = use; }

  Vector3 Position() const { return GetTransform().Position(); }
  void SetPosition(Vector3 position) { GetTransform().SetPosition(position); }
  Quaternion Rotation() const { return GetTransform().Rotation(); }
  void SetRotation(Quaternion rotation) { GetTransform().SetRotation(rotation); }
  // Applied at the next physics step; the last request before the step wins.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);

  Vector3 Velocity() const { return mVelocity; }
  void SetVelocity(Vector3 velocity) { mVelocity = velocity; }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class PhysicsWorld;
  bool mKinematic = false;
  bool mUseGravity = true;
  Vector3 mVelocity;
  bool mHasMovePosition = false, mHasMoveRotation = false;
  Vector3 mMovePosition;
  Quaternion mMoveRotation;
  int mSlot = -1;
};

// The physics of one world. Made by the world on first use; components reach it by themselves.
class PhysicsWorld final : public WorldService {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  static PhysicsWorld& Of(World& world) { return world.GetService<PhysicsWorld>(); }

  void PhysicsStep(float stepSeconds) override;

  Vector2 Gravity2D() const;
  void SetGravity2D(Vector2 gravity);
  Vector3 Gravity3D() const { return mGravity3D; }
  void SetGravity3D(Vector3 gravity) { mGravity3D = gravity; }

  // Every collider in the physics world containing `point` on a layer selected by `layerMask`, in
  // the order the colliders entered the physics world. The pointers are valid for this call only.
  std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask = LayerMask::AllLayers);
  // The same into `results` (cleared first), so that a caller querying every frame allocates
  // nothing once the vector has grown; returns the number found.
  int OverlapPointNonAlloc(Vector2 point, std::vector<Collider2D*>& results, int layerMask = LayerMask::AllLayers);
  // Brings the physics world up to date with the transforms now (queries and steps do it anyway).
  void SyncTransforms();

  int ColliderCount() const;

 private:
  friend class Collider2D;
  friend class Rigidbody2D;
  friend class Rigidbody;
  struct Impl;
  void Add(Collider2D& c);
  void Remove(Collider2D& c);
  void Add(Rigidbody2D& b);
  void Remove(Rigidbody2D& b);
  void Add(Rigidbody& b);
  void Remove(Rigidbody& b);
  void ApplySettings(Rigidbody2D& b);
  bool TestPoint(const Collider2D& c, Vector2 point);
  std::unique_ptr<Impl> mImpl;
  Vector3 mGravity3D{0, -9.81f, 0};
};

// Queries and settings on the current world's physics.
class Physics2D {
 public:
  static std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask = LayerMask::AllLayers);
  static int OverlapPointNonAlloc(Vector2 point, std::vector<Collider2D*>& results,
                                  int layerMask = LayerMask::AllLayers);
  // The first collider found at `point`, or nullptr. Valid for this call only.
  static Collider2D* OverlapPoint(Vector2 point, int layerMask = LayerMask::AllLayers);
  static Vector2 Gravity();
  static void SetGravity(Vector2 gravity);
  static void SyncTransforms();
};

class Physics {
 public:
  static Vector3 Gravity();
  static void SetGravity(Vector3 gravity);
};

}  // namespace Host
