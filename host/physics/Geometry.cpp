/*
 * Cleans, checks and cuts up polygons and builds convex hulls, nearly all of it resting on the
 * sign of Cross. Colliders run CleanPolygon first and hand its result to Triangulate, which
 * refuses polygons that cross themselves and then clips ears. ConvexHull works on its own, on
 * points in whatever order.
 */
#include "host/physics/Geometry.h"

#include <algorithm>
#include <cmath>

namespace Host::PhysicsGeometry {

namespace {

// Twice the signed area of the triangle o, a, b: positive for a left turn, 0 for a straight line.
// For (0, 0), (1, 0), (0, 1) it is 1.
float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Point inside or on the edge of the counter-clockwise triangle abc.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

int Orientation(Vector2 a, Vector2 b, Vector2 c) {
  float v = Cross(a, b, c);
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Tests only the bounding box of ab, so it answers correctly only for a point already known to lie
// on the line through a and b.
bool OnSegment(Vector2 a, Vector2 b, Vector2 p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

bool SegmentsIntersect(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
  int o1 = Orientation(a, b, c), o2 = Orientation(a, b, d), o3 = Orientation(c, d, a), o4 = Orientation(c, d, b);
  if (o1 != o2 && o3 != o4) return true;
  return (o1 == 0 && OnSegment(a, b, c)) || (o2 == 0 && OnSegment(a, b, d)) || (o3 == 0 && OnSegment(c, d, a)) ||
         (o4 == 0 && OnSegment(c, d, b));
}

}  // namespace

bool IsFinite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

float SignedArea2(const std::vector<Vector2>& points) {
  float a = 0;
  for (std::size_t i = 0, n = points.size(); i < n; ++i) {
    Vector2 p = points[i], q = points[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return a;
}

std::vector<Vector2> CleanPolygon(const std::vector<Vector2>& points, float weld) {
  std::vector<Vector2> out;
  for (Vector2 p : points)
    if (out.empty() || (p - out.back()).SqrMagnitude() > weld * weld) out.push_back(p);
  while (out.size() > 1 && (out.front() - out.back()).SqrMagnitude() <= weld * weld) out.pop_back();
  // Removing one straight corner can make its neighbour straight: repeat until none is left.
  bool changed = true;
  while (changed && out.size() >= 3) {
    changed = false;
    for (std::size_t i = 0; i < out.size() && out.size() >= 3; ++i) {
      std::size_t n = out.size();
      Vector2 a = out[(i + n - 1) % n], b = out[i], c = out[(i + 1) % n];
      // The tolerance grows with both edge lengths, so it limits the angle of the turn and not an
      // area: two edges of length 10 allow a cross product of 1e-4.
      float scale = std::max((b - a).Magnitude() * (c - b).Magnitude(), 1e-12f);
      if (std::abs(Cross(a, b, c)) <= 1e-6f * scale) {
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        // The next corner has moved into place i, and the loop's increment must land on it. At i =
        // 0 the unsigned value wraps round and comes back to 0.
        --i;
      }
    }
  }
  return out;
}

bool IsSelfIntersecting(const std::vector<Vector2>& polygon) {
  std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      // Neighbouring edges share a corner by construction.
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      if (SegmentsIntersect(polygon[i], polygon[(i + 1) % n], polygon[j], polygon[(j + 1) % n])) return true;
    }
  return false;
}

bool Triangulate(const std::vector<Vector2>& polygon, std::vector<std::array<Vector2, 3>>& out) {
  std::vector<Vector2> p = polygon;
  if (p.size() < 3 || IsSelfIntersecting(p)) return false;
  float area = SignedArea2(p);
  if (!(std::abs(area) > 0)) return false;
  // The ear test below takes a positive Cross for a convex corner, which holds only in
  // counter-clockwise order.
  if (area < 0) std::reverse(p.begin(), p.end());

  std::vector<std::array<Vector2, 3>> triangles;
  std::vector<std::size_t> idx(p.size());
  for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  while (idx.size() > 3) {
    std::size_t n = idx.size();
    bool clipped = false;
    for (std::size_t i = 0; i < n; ++i) {
      Vector2 a = p[idx[(i + n - 1) % n]], b = p[idx[i]], c = p[idx[(i + 1) % n]];
      if (Cross(a, b, c) <= 0) continue;  // a reflex or straight corner is no ear
      bool empty = true;
      for (std::size_t j = 0; j < n && empty; ++j) {
        if (j == i || j == (i + n - 1) % n || j == (i + 1) % n) continue;
        Vector2 q = p[idx[j]];
        // InTriangle counts the border as inside, so a corner at the same position as one of the
        // ear's own would block it.
        if (q == a || q == b || q == c) continue;
        if (InTriangle(q, a, b, c)) empty = false;
      }
      if (!empty) continue;
      triangles.push_back({a, b, c});
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) return false;  // only possible for input that is not a simple polygon
  }
  Vector2 a = p[idx[0]], b = p[idx[1]], c = p[idx[2]];
  if (Cross(a, b, c) > 0) triangles.push_back({a, b, c});
  // Appended only here, so the failing returns above leave out as it was.
  out.insert(out.end(), triangles.begin(), triangles.end());
  return !triangles.empty();
}

void ConvexHull(const std::vector<Vector2>& points, float weld, std::vector<Vector2>& hull,
                std::vector<Vector2>& unique) {
  // points must be neither of the two output vectors, since both are emptied before it is read.
  unique.clear();
  hull.clear();
  for (Vector2 p : points) {
    bool near = false;
    for (Vector2 q : unique)
      if ((p - q).SqrMagnitude() <= weld * weld) near = true;
    if (!near) unique.push_back(p);
  }
  if (unique.size() < 3) {
    hull = unique;
    return;
  }
  std::sort(unique.begin(), unique.end(), [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // Andrew's monotone chain; collinear points are dropped.
  hull.resize(2 * unique.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < unique.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], unique[i]) <= 0) --k;
    hull[k++] = unique[i];
  }
  // The way back builds the upper chain. The bound t keeps its pops from removing the end of the
  // lower chain.
  for (std::size_t i = unique.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(hull[k - 2], hull[k - 1], unique[i - 1]) <= 0) --k;
    hull[k++] = unique[i - 1];
  }
  // The upper chain ends on the starting point again, so the last entry goes: a unit square fills
  // 5 entries and keeps 4.
  hull.resize(k > 0 ? k - 1 : 0);
}

std::vector<Vector2> ConvexHull(std::vector<Vector2> points, float weld) {
  std::vector<Vector2> hull, unique;
  ConvexHull(points, weld, hull, unique);
  return hull;
}

}  // namespace Host::PhysicsGeometry
