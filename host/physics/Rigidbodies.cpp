/*
 * Ties the 2D and 3D rigid body components to the world's physics service. Enabling a body adds it
 * there, and disabling or destroying it takes it out. Moves and turns requested here are only
 * stored with a flag, while gravity scale and body type are passed on at once if the body has a
 * slot. Input that fails a finite check is logged and leaves the earlier state as it was.
 */
#include <cmath>

#include "host/physics/Physics.h"
#include "host/system/Log.h"

namespace Host {

// ---- Rigidbody2D ----

Rigidbody2D::~Rigidbody2D() {
  // A body without a slot has nothing to remove, and FindService may give null.
  if (mSlot >= 0)
    if (auto* physics = GetSceneObject().GetWorld().FindService<PhysicsWorld>()) physics->Remove(*this);
}

void Rigidbody2D::OnEnabled() { PhysicsWorld::Of(GetSceneObject().GetWorld()).Add(*this); }

void Rigidbody2D::OnDisabled() {
  if (auto* physics = GetSceneObject().GetWorld().FindService<PhysicsWorld>()) physics->Remove(*this);
  // Pending requests are dropped, so a body enabled again does not jump to a target set before it
  // was disabled.
  mHasMovePosition = mHasMoveRotation = false;
}

void Rigidbody2D::MovePosition(Vector2 position) {
  if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
    Log::Error("A rigid body cannot move to a position that is not finite", Name());
    return;
  }
  mMovePosition = position;
  mHasMovePosition = true;
}

void Rigidbody2D::MoveRotation(float degrees) {
  if (!std::isfinite(degrees)) {
    Log::Error("A rigid body cannot turn to an angle that is not a finite number", Name());
    return;
  }
  mMoveRotation = degrees;
  mHasMoveRotation = true;
}

void Rigidbody2D::SetGravityScale(float scale) {
  if (!std::isfinite(scale)) {
    Log::Error("A rigid body's gravity scale must be a finite number", Name());
    return;
  }
  mGravityScale = scale;
  // Without a slot the value just stays in the field.
  if (mSlot >= 0) PhysicsWorld::Of(GetSceneObject().GetWorld()).ApplySettings(*this);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  if (mType == type) return;
  mType = type;
  if (mSlot >= 0) PhysicsWorld::Of(GetSceneObject().GetWorld()).ApplySettings(*this);
}

// ---- Rigidbody ----

Rigidbody::~Rigidbody() {
  if (mSlot >= 0)
    if (auto* physics = GetSceneObject().GetWorld().FindService<PhysicsWorld>()) physics->Remove(*this);
}

void Rigidbody::OnEnabled() { PhysicsWorld::Of(GetSceneObject().GetWorld()).Add(*this); }

void Rigidbody::OnDisabled() {
  if (auto* physics = GetSceneObject().GetWorld().FindService<PhysicsWorld>()) physics->Remove(*this);
  mHasMovePosition = mHasMoveRotation = false;
}

void Rigidbody::MovePosition(Vector3 position) {
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
    Log::Error("A rigid body cannot move to a position that is not finite", Name());
    return;
  }
  mMovePosition = position;
  mHasMovePosition = true;
}

void Rigidbody::MoveRotation(Quaternion rotation) {
  // Kept at unit length, so a quaternion scaled by two asks for the same turn.
  mMoveRotation = rotation.Normalized();
  mHasMoveRotation = true;
}

}  // namespace Host
