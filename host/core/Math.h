/*
 * Small structs passed by value, with short operations inline and longer ones only declared. For
 * vectors, quaternions and colours, Lerp limits t to 0..1 and hands over to LerpUnclamped, which
 * takes t as given; Slerp pairs with SlerpUnclamped in the same way. Default construction gives
 * zeros, except for Quaternion, whose w of 1 makes it the identity. The operators check neither
 * divisors nor indices: division by zero follows float rules, and an index outside the range lands
 * on the last component.
 */
#pragma once
// Value-type math of the host: vectors, quaternions, colours, rectangles and the scalar helpers
// the framework builds its tweens and helpers on. Everything is 32-bit float, as in a game engine.

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace Host {

namespace Mathf {
// The float nearest to pi, which lies slightly above the true value.
inline constexpr float PI = 3.14159274f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest positive subnormal float, about 1.4e-45, not the gap between 1 and the next float.
// Adding it to 1 gives 1 again, so it is no tolerance for comparing ordinary values.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

// The lower bound is tested first, so lo should not exceed hi: Clamp(5, 10, 0) gives 10, while
// Clamp(20, 10, 0) gives 0. A NaN fails both comparisons and comes back as NaN.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Clamped interpolation: t is limited to 0..1.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// Values of t outside 0..1 extrapolate: from 10 to 20 with t = 1.5 gives 25. At t = 1 the result
// can miss b through rounding: with a = 1e8 and b = 1, b - a rounds to -1e8 in float and the sum
// is 0.
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// The test for equal ends avoids a division by zero and gives 0. The ends may descend:
// InverseLerp(10, 0, 2.5) is -7.5 / -10 = 0.75.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
float Repeat(float t, float length);
float PingPong(float t, float length);
float MoveTowards(float current, float target, float maxDelta);
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
bool Approximately(float a, float b);
// Zero of either sign counts as positive and gives 1, so the result is never 0. NaN fails the
// comparison and gives -1.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
// Rounds towards negative infinity, so -1.5 gives -2, where a plain cast would cut it to -1.
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
inline int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
}  // namespace Mathf

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 Zero() { return {0, 0}; }
  static constexpr Vector2 One() { return {1, 1}; }
  static constexpr Vector2 Up() { return {0, 1}; }
  static constexpr Vector2 Down() { return {0, -1}; }
  static constexpr Vector2 Left() { return {-1, 0}; }
  static constexpr Vector2 Right() { return {1, 0}; }

  float Magnitude() const { return std::sqrt(x * x + y * y); }
  // Saves the square root when lengths are only compared, but the other side must be squared too:
  // (3, 4) gives 25, to be held against 5 * 5.
  float SqrMagnitude() const { return x * x + y * y; }
  Vector2 Normalized() const;
  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta);

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vector2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  // Exact comparison of each component with no tolerance, so results of arithmetic can differ from
  // the expected value in the last bit. A vector holding a NaN is not equal to itself.
  constexpr bool operator==(const Vector2&) const = default;
  // Index 0 is x and every other index is y. The reference points into this vector and lasts no
  // longer than it does.
  float& operator[](int i) { return i == 0 ? x : y; }
  float operator[](int i) const { return i == 0 ? x : y; }
};
// The member operator covers only vector * scalar; this free function allows the scalar on the
// left.
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Left implicit, so a Vector2 can be passed wherever a Vector3 is taken, with z = 0. The way
  // back is explicit because it drops z.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
  constexpr explicit operator Vector2() const { return {x, y}; }

  static constexpr Vector3 Zero() { return {0, 0, 0}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
  static constexpr Vector3 Up() { return {0, 1, 0}; }
  static constexpr Vector3 Down() { return {0, -1, 0}; }
  static constexpr Vector3 Left() { return {-1, 0, 0}; }
  static constexpr Vector3 Right() { return {1, 0, 0}; }
  static constexpr Vector3 Forward() { return {0, 0, 1}; }
  static constexpr Vector3 Back() { return {0, 0, -1}; }

  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  float SqrMagnitude() const { return x * x + y * y + z * z; }
  Vector3 Normalized() const;
  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Perpendicular to both inputs, with the order setting the sign: Right x Up gives (0, 0, 1),
  // which is Forward, and Up x Right gives Back. Parallel inputs or a zero vector give zero.
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // Multiplies component by component. It is a named function because operator* here takes a
  // scalar only.
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta);

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vector3& operator-=(Vector3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const Vector3&) const = default;
  // Index 0 is x, 1 is y, and anything else, negative numbers included, is z.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // Implicit from Vector3, with w = 0 unless given. A Vector2 does not convert implicitly to
  // Vector4, as that would chain two user-defined conversions.
  constexpr Vector4(Vector3 v, float w_ = 0) : x(v.x), y(v.y), z(v.z), w(w_) {}

  static constexpr Vector4 Zero() { return {0, 0, 0, 0}; }
  static constexpr Vector4 One() { return {1, 1, 1, 1}; }
  float Magnitude() const { return std::sqrt(x * x + y * y + z * z + w * w); }
  static Vector4 Lerp(Vector4 a, Vector4 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  }
  constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
  constexpr bool operator==(const Vector4&) const = default;
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
};

// Rotation as a unit quaternion (x, y, z, w). Euler angles are in degrees and applied in the order
// z, then x, then y, about fixed axes.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  // Stores the components as given without normalizing, so the caller must supply unit length for
  // the result to be a rotation.
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
  static Quaternion AngleAxis(float deg, Vector3 axis);
  // Euler angles in degrees, each in 0..360.
  Vector3 EulerAngles() const;
  Quaternion Normalized() const;
  // Negating the vector part gives the inverse only at unit length, as nothing divides by the
  // squared length. For (0, 0, 0, 2) the result is the same value, and their product has w = 4
  // instead of 1.
  static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  // For unit quaternions this is the cosine of half the angle between them, up to sign: q and -q
  // are the same rotation, yet their dot product is -1.
  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Angle in degrees between two rotations.
  static float Angle(Quaternion a, Quaternion b);
  static Quaternion Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);

  // The Hamilton product, where order matters: (1, 0, 0, 0) * (0, 1, 0, 0) has z = 1, and swapped
  // it has z = -1. Under the usual q v q^-1 rule, a * b turns by b first and then by a. The result
  // is not renormalized, so rounding drift builds up over long chains of products.
  Quaternion operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vector3 operator*(Vector3 v) const;
  // Compares components, not rotations: q and -q are unequal here although they turn a vector the
  // same way.
  constexpr bool operator==(const Quaternion&) const = default;
};

struct Color {
  // The default is transparent black, alpha included, whereas the constructor taking three
  // channels sets alpha to 1.
  float r = 0, g = 0, b = 0, a = 0;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  // Not pure yellow: green is 235/255 and blue is 4/255.
  static constexpr Color Yellow() { return {1, 0.921568632f, 0.0156862754f, 1}; }
  static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  // From 8-bit channels (each divided by 255).
  static constexpr Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  static Color Lerp(Color a, Color b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Color LerpUnclamped(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
  // Channels are not limited to 0..1 by the arithmetic, and alpha takes part like the others:
  // White() + White() has alpha 2, and scaling by 0.5 halves the opacity too.
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  // Channel-wise tint: White() leaves a colour unchanged and Clear() turns it into all zeros.
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
  constexpr bool operator==(const Color&) const = default;
  float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
  float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
};

struct Rect {
  // Stored as a corner and a size, so changing x or y moves the whole rectangle, and XMax and YMax
  // follow because they are computed.
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  constexpr float XMin() const { return x; }
  constexpr float YMin() const { return y; }
  constexpr float XMax() const { return x + width; }
  constexpr float YMax() const { return y + height; }
  constexpr Vector2 Center() const { return {x + width / 2, y + height / 2}; }
  // The minimum edges belong to the rectangle and the maximum edges do not, so rectangles laid
  // side by side do not both claim a shared edge. Rect(0, 0, 10, 10) contains (0, 0) but not (10,
  // 5). A zero or negative width or height contains no point.
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  constexpr bool operator==(const Rect&) const = default;
};

// Integer offsets from the four edges of a rectangle. A reference type in use: the GUI styles and
// layout groups hold one and share it.
struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  // The total taken from the width by both sides: left 4 and right 6 give 10.
  constexpr int Horizontal() const { return left + right; }
  constexpr int Vertical() const { return top + bottom; }
  constexpr bool operator==(const RectOffset&) const = default;
};

std::ostream& operator<<(std::ostream& os, Vector2 v);
std::ostream& operator<<(std::ostream& os, Vector3 v);
std::ostream& operator<<(std::ostream& os, Vector4 v);
std::ostream& operator<<(std::ostream& os, Quaternion q);
std::ostream& operator<<(std::ostream& os, Color c);
std::ostream& operator<<(std::ostream& os, Rect r);
std::string ToString(Vector2 v);
std::string ToString(Vector3 v);
std::string ToString(Vector4 v);
std::string ToString(Quaternion q);
std::string ToString(Color c);

}  // namespace Host
