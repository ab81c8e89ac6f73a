/*
 * Implements the scalar, vector and quaternion arithmetic, along with the text forms used for
 * printing. Angles are degrees at the interface and radians inside. The angle helpers build on
 * Repeat, and the quaternion code treats q and -q as the same rotation when it measures or blends.
 * Functions keep no state and return new values.
 */
#include "host/core/Math.h"

#include <algorithm>
#include <cstdio>

namespace Host {

namespace Mathf {
// The floor makes negative input wrap upwards: Repeat(-30, 360) is -30 + 360 = 330. The clamp
// catches rounding just outside the range.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
float PingPong(float t, float length) {
  t = Repeat(t, length * 2.0f);
  // A triangle wave: for t = 5 and length 3, Repeat leaves 5 and the result is 3 - |5 - 3| = 1.
  return length - std::fabs(t - length);
}
float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}
// The shortest signed turn, above -180 and up to 180: from 350 to 10 is 20, from 10 to 350 is -20.
float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}
// The result is not wrapped: from 350 to 10 at t = 1 it is 370.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
bool Approximately(float a, float b) {
  // The tolerance grows with the larger magnitude, and the Epsilon term keeps it from vanishing
  // near zero.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
}  // namespace Mathf

Vector2 Vector2::Normalized() const {
  float m = Magnitude();
  return m > 1e-5f ? *this / m : Zero();
}
Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
  Vector2 d = target - current;
  float m = d.Magnitude();
  // The zero test matters when maxDelta is negative: equal points would otherwise reach the
  // division by m.
  if (m <= maxDelta || m == 0.0f) return target;
  return current + d / m * maxDelta;
}
Vector3 Vector3::Normalized() const {
  float m = Magnitude();
  return m > 1e-5f ? *this / m : Zero();
}
Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
  Vector3 d = target - current;
  float m = d.Magnitude();
  if (m <= maxDelta || m == 0.0f) return target;
  return current + d / m * maxDelta;
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  // q = qy * qx * qz: z is applied first, then x, then y.
  float hx = xDeg * Mathf::Deg2Rad * 0.5f, hy = yDeg * Mathf::Deg2Rad * 0.5f, hz = zDeg * Mathf::Deg2Rad * 0.5f;
  float sx = std::sin(hx), cx = std::cos(hx), sy = std::sin(hy), cy = std::cos(hy), sz = std::sin(hz),
        cz = std::cos(hz);
  // The three half-angle quaternions multiplied out. Euler(0, 90, 0) gives about (0, 0.707, 0,
  // 0.707).
  return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
          cy * cx * cz + sy * sx * sz};
}

Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
  Vector3 n = axis.Normalized();
  float h = deg * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

static float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // Adding 360 to a tiny negative remainder can round to exactly 360, which has to become 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

Vector3 Quaternion::EulerAngles() const {
  Quaternion q = Normalized();
  // Rotation matrix elements needed for the z-x-y decomposition.
  float m12 = 2 * (q.y * q.z - q.w * q.x);
  float m02 = 2 * (q.x * q.z + q.w * q.y);
  float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  float m10 = 2 * (q.x * q.y + q.w * q.z);
  float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  // For this rotation order -m12 is the sine of the x angle; rounding can push it past 1, where
  // asin gives NaN.
  float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
  float ex, ey, ez;
  // Within about 0.26 degrees of vertical, y and z turn about nearly the same axis and only their
  // combination can be recovered: Euler(90, 50, 20) comes back as about (90, 30, 0).
  if (std::fabs(sx) > 0.99999f) {
    // Looking straight up or down: z is folded into y.
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float m20 = 2 * (q.x * q.z - q.w * q.y);
    ex = sx > 0 ? Mathf::PI / 2 : -Mathf::PI / 2;
    ey = std::atan2(-m20, m00);
    ez = 0;
  } else {
    ex = std::asin(sx);
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  }
  return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

Quaternion Quaternion::Normalized() const {
  float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (m < 1e-12f) return Identity();
  return {x / m, y / m, z / m, w / m};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
  // Near 1 acos magnifies rounding noise, so angles under about 0.16 degrees are reported as 0.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  if (d < 0) {
    // Negating b keeps its rotation but makes the blend take the shorter way round.
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal rotations the sine below approaches zero, so a normalized linear blend
  // replaces the division.
  if (d > 0.9995f) return LerpUnclamped(a, b, t);
  float th = std::acos(std::min(d, 1.0f));
  float s = std::sin(th);
  // Halfway through a 90 degree turn th is 45 degrees and both weights are sin(22.5) / sin(45),
  // about 0.541.
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .Normalized();
}

Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 u{x, y, z};
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  // Equals q * v * conjugate(q) for a unit quaternion, without building a matrix. A quaternion of
  // another length would not give a pure rotation.
  return v + t * w + Vector3::Cross(u, t);
}

// Shorter formats leave the trailing arguments unused, which snprintf ignores.
static std::string Fmt(const char* fmt, float a, float b, float c = 0, float d = 0) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
  return buf;
}
std::string ToString(Vector2 v) { return Fmt("(%.2f, %.2f)", v.x, v.y); }
std::string ToString(Vector3 v) { return Fmt("(%.2f, %.2f, %.2f)", v.x, v.y, v.z); }
std::string ToString(Vector4 v) { return Fmt("(%.2f, %.2f, %.2f, %.2f)", v.x, v.y, v.z, v.w); }
std::string ToString(Quaternion q) { return Fmt("(%.5f, %.5f, %.5f, %.5f)", q.x, q.y, q.z, q.w); }
std::string ToString(Color c) { return Fmt("RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a); }
std::ostream& operator<<(std::ostream& os, Vector2 v) { return os << ToString(v); }
std::ostream& operator<<(std::ostream& os, Vector3 v) { return os << ToString(v); }
std::ostream& operator<<(std::ostream& os, Vector4 v) { return os << ToString(v); }
std::ostream& operator<<(std::ostream& os, Quaternion q) { return os << ToString(q); }
std::ostream& operator<<(std::ostream& os, Color c) { return os << ToString(c); }
std::ostream& operator<<(std::ostream& os, Rect r) {
  return os << Fmt("(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r.x, r.y, r.width, r.height);
}

}  // namespace Host
