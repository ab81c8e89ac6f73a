#pragma once
// Polygon helpers behind the 2D colliders (internal to the host's physics).

#include <array>
#include <vector>

#include "host/core/Math.h"

namespace Host::PhysicsGeometry {

// Twice the signed area: positive for counter-clockwise points.
float SignedArea2(const std::vector<Vector2>& points);

// Drops repeated neighbours (closer than `weld`) and points on a straight line between their
// neighbours, so that every remaining corner turns.
std::vector<Vector2> CleanPolygon(const std::vector<Vector2>& points, float weld);

// Whether two edges that are not neighbours cross or touch.
bool IsSelfIntersecting(const std::vector<Vector2>& polygon);

// Ear-clipping triangulation of a simple polygon of either winding. The triangles are
// counter-clockwise. False (and nothing appended) when the polygon is not simple or has no area.
bool Triangulate(const std::vector<Vector2>& polygon, std::vector<std::array<Vector2, 3>>& out);

// Convex hull, counter-clockwise, of the points after welding those closer than `weld`.
std::vector<Vector2> ConvexHull(std::vector<Vector2> points, float weld);
// The same into `hull`, with `scratch` as working space, so a caller that keeps both allocates
// nothing once they have grown.
void ConvexHull(const std::vector<Vector2>& points, float weld, std::vector<Vector2>& hull,
                std::vector<Vector2>& scratch);

bool IsFinite(Vector2 v);

}  // namespace Host::PhysicsGeometry
