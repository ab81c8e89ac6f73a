/*
 * Builds and combines 4x4 transforms stored column by column: the element at a row and column is
 * m[column * 4 + row], and translation sits in 12 to 14. Vectors are columns, so in a product the
 * right-hand matrix acts first. The builders start from a default matrix and write only the
 * elements that differ from identity. Transform hierarchies are flattened by multiplying local
 * matrices from the root down.
 */
#include "host/presentation/Matrix4x4.h"

#include <cmath>

#include "host/scene/SceneObject.h"

namespace Host {

Matrix4x4 Matrix4x4::Translate(Vector3 t) {
  Matrix4x4 r;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

// Expects a unit quaternion; another length would distort the result. For 90 degrees about z, z
// and w are about 0.707, so m[0] is 0 and m[1] is 1: the x axis turns onto y.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
  float x = q.x, y = q.y, z = q.z, w = q.w;
  Matrix4x4 r;
  r.m[0] = 1 - 2 * (y * y + z * z);
  r.m[1] = 2 * (x * y + w * z);
  r.m[2] = 2 * (x * z - w * y);
  r.m[4] = 2 * (x * y - w * z);
  r.m[5] = 1 - 2 * (x * x + z * z);
  r.m[6] = 2 * (y * z + w * x);
  r.m[8] = 2 * (x * z + w * y);
  r.m[9] = 2 * (y * z - w * x);
  r.m[10] = 1 - 2 * (x * x + y * y);
  return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
  Matrix4x4 r;
  r.m[0] = s.x;
  r.m[5] = s.y;
  r.m[10] = s.z;
  return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
  Matrix4x4 r = Rotate(q);
  for (int i = 0; i < 3; ++i) {
    // Scaling the columns of the rotation equals multiplying by a scale matrix on the right, so a
    // point is scaled first, then rotated, then moved.
    r.m[i] *= s.x;
    r.m[4 + i] *= s.y;
    r.m[8 + i] *= s.z;
  }
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

// Maps the box to -1..1 on each axis, looking down negative z: z = -n gives -1 and z = -f gives 1.
// With l = 0 and r = 800, x = 200 becomes 0.5 - 1 = -0.5. Opposite bounds must differ, or the
// divisions are by zero.
Matrix4x4 Matrix4x4::Ortho(float l, float r, float b, float t, float n, float f) {
  Matrix4x4 o;
  o.m[0] = 2 / (r - l);
  o.m[5] = 2 / (t - b);
  o.m[10] = -2 / (f - n);
  o.m[12] = -(r + l) / (r - l);
  o.m[13] = -(t + b) / (t - b);
  o.m[14] = -(f + n) / (f - n);
  return o;
}

Matrix4x4 Matrix4x4::Perspective(float fovY, float aspect, float n, float f) {
  // The angle is the full vertical field of view in degrees; 90 gives c = 1.
  float c = 1.0f / std::tan(fovY * Mathf::Deg2Rad * 0.5f);
  Matrix4x4 p;
  p.m[0] = c / aspect;
  p.m[5] = c;
  p.m[10] = -(f + n) / (f - n);
  // Puts -z into w, so the later divide by w shrinks things with distance. The identity's 1 in
  // m[15] must be cleared for this to hold.
  p.m[11] = -1;
  p.m[14] = -2 * f * n / (f - n);
  p.m[15] = 0;
  return p;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      // Row of the left matrix times column of the right one.
      for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
      r.m[c * 4 + row] = s;
    }
  return r;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
          m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector4 r = *this * Vector4(p, 1);
  // A point in the camera plane of a perspective matrix has w = 0; it is returned undivided.
  if (r.w == 0) return {r.x, r.y, r.z};
  return {r.x / r.w, r.y / r.w, r.z / r.w};
}

// Computes the adjugate, the transposed matrix of cofactors, and divides it by the determinant. It
// handles any invertible matrix, projections included.
Matrix4x4 Matrix4x4::Inverse(bool* ok) const {
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] -
           a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] +
           a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] -
           a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] +
            a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
            a[8] * a[2] * a[5];
  // Expands along the first row, reusing the cofactors already computed.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // Only an exact zero or a non-finite determinant counts as failure; a nearly singular matrix is
  // still inverted and can give huge values. On failure the default matrix is returned, so a
  // caller must pass the flag to tell the cases apart.
  if (det == 0 || !std::isfinite(det)) {
    if (ok) *ok = false;
    return {};
  }
  if (ok) *ok = true;
  Matrix4x4 r;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
  return r;
}

Matrix4x4 LocalToWorldMatrix(const Transform& t) {
  Matrix4x4 local = Matrix4x4::TRS(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
  // Recurses up to the root on each call, with the parent on the left so that the local transform
  // applies first. A child at x = 1 under a root at x = 5 with scale 2 and no rotation lands at 5
  // + 2 * 1 = 7.
  return t.Parent() ? LocalToWorldMatrix(*t.Parent()) * local : local;
}

}  // namespace Host
