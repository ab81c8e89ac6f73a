/*
 * Holds the settings of the 2D colliders and describes their shapes as circles or convex pieces in
 * local space. Setters store a value and raise the shape version; the physics service sees the new
 * version at its next sync and asks LocalShapes for the pieces again. Enabling and disabling add
 * the collider to and remove it from that service.
 */
#include <array>
#include <cmath>

#include "host/physics/Geometry.h"
#include "host/physics/Physics.h"
#include "host/system/Log.h"

namespace Host {

// ---- Collider2D ----

Collider2D::~Collider2D() {
  // Normally gone already (OnDisabled); this covers a collider freed while still registered.
  if (mSlot >= 0)
    if (auto* physics = GetSceneObject().GetWorld().FindService<PhysicsWorld>()) physics->Remove(*this);
}

void Collider2D::SetOffset(Vector2 offset) {
  mOffset = offset;
  ShapeChanged();
}

void Collider2D::SetIsTrigger(bool trigger) {
  mIsTrigger = trigger;
  ShapeChanged();
}

void Collider2D::SetDensity(float density) {
  if (!(density >= 0) || !std::isfinite(density)) {
    Log::Error("A collider's density must be a finite number of at least 0", Name());
    return;
  }
  mDensity = density;
  ShapeChanged();
}

void Collider2D::OnEnabled() { PhysicsWorld::Of(GetSceneObject().GetWorld()).Add(*this); }

void Collider2D::OnDisabled() {
  if (auto* physics = GetSceneObject().GetWorld().FindService<PhysicsWorld>()) physics->Remove(*this);
}

Rigidbody2D* Collider2D::AttachedRigidbody() const {
  // The nearest body wins, starting with the collider's own object. A body without a slot is
  // passed over and the search goes on towards the root.
  for (Transform* t = &GetTransform(); t; t = t->Parent())
    for (auto& c : t->GetSceneObject().Components())
      if (auto* body = dynamic_cast<Rigidbody2D*>(c.get()); body && body->mSlot >= 0) return body;
  return nullptr;
}

bool Collider2D::OverlapPoint(Vector2 point) const {
  auto* physics = GetSceneObject().GetWorld().FindService<PhysicsWorld>();
  return physics && mSlot >= 0 && physics->TestPoint(*this, point);
}

// ---- shapes ----

void CircleCollider2D::SetRadius(float radius) {
  // NaN fails the comparison too and becomes 0, a radius for which no fixture is made.
  mRadius = radius > 0 ? radius : 0;
  ShapeChanged();
}

void CircleCollider2D::LocalShapes(std::vector<LocalShape>& out) const {
  LocalShape s;
  s.circle = true;
  s.center = Offset();
  s.radius = mRadius;
  out.push_back(std::move(s));
}

void BoxCollider2D::SetSize(Vector2 size) {
  mSize = {std::abs(size.x), std::abs(size.y)};
  ShapeChanged();
}

void BoxCollider2D::LocalShapes(std::vector<LocalShape>& out) const {
  Vector2 h = mSize * 0.5f, o = Offset();
  LocalShape s;
  // Counter-clockwise from the lower left: size (2, 1) with offset (1, 0) gives (0, -0.5), (2,
  // -0.5), (2, 0.5) and (0, 0.5).
  s.points = {{o.x - h.x, o.y - h.y}, {o.x + h.x, o.y - h.y}, {o.x + h.x, o.y + h.y}, {o.x - h.x, o.y + h.y}};
  out.push_back(std::move(s));
}

void PolygonCollider2D::SetPoints(std::vector<Vector2> points) {
  mPoints = std::move(points);
  mTriangulated = false;
  ShapeChanged();
}

void PolygonCollider2D::LocalShapes(std::vector<LocalShape>& out) const {
  if (!mTriangulated) {
    // Set before the work, so corners that give no shape are reported once for each SetPoints and
    // not at each rebuild.
    mTriangulated = true;
    mTriangles.clear();
    bool finite = true;
    for (Vector2 p : mPoints) finite = finite && PhysicsGeometry::IsFinite(p);
    std::vector<Vector2> clean = finite ? PhysicsGeometry::CleanPolygon(mPoints, 1e-6f) : std::vector<Vector2>{};
    std::vector<std::array<Vector2, 3>> triangles;
    if (!mPoints.empty() && (!finite || clean.size() < 3)) {
      Log::Error("A polygon collider needs at least 3 corners that enclose an area; it has no shape", Name());
    } else if (clean.size() >= 3 && !PhysicsGeometry::Triangulate(clean, triangles)) {
      Log::Error("The corners of a polygon collider make edges that cross each other; it has no shape", Name());
    }
    for (auto& t : triangles) {
      LocalShape s;
      s.points = {t[0], t[1], t[2]};
      mTriangles.push_back(std::move(s));
    }
  }
  Vector2 o = Offset();
  for (const LocalShape& t : mTriangles) {
    // The kept triangles leave out the offset, which goes onto a copy here; a new offset therefore
    // needs no new triangulation.
    LocalShape s = t;
    for (Vector2& p : s.points) p += o;
    out.push_back(std::move(s));
  }
}

}  // namespace Host
