#pragma once
// 4x4 matrices for the presentation layer: object-to-world transforms, camera views and
// projections. Column-major storage, column vectors (p' = M * p), as OpenGL expects.

#include "host/core/Math.h"
#include "host/scene/SceneObjectFwd.h"

namespace Host {

struct Matrix4x4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[column * 4 + row]

  static Matrix4x4 Identity() { return {}; }
  static Matrix4x4 Translate(Vector3 t);
  static Matrix4x4 Rotate(Quaternion q);
  static Matrix4x4 Scale(Vector3 s);
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  // OpenGL-style projections: the view looks down -z, depth maps to -1..1.
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);

  float Get(int row, int column) const { return m[column * 4 + row]; }
  void Set(int row, int column, float v) { m[column * 4 + row] = v; }
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector4 operator*(Vector4 v) const;
  // Full transform with the perspective divide.
  Vector3 MultiplyPoint(Vector3 p) const;
  // Affine transform (ignores the projective row).
  Vector3 MultiplyPoint3x4(Vector3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  Vector3 MultiplyVector(Vector3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }
  // The inverse; the identity (with ok = false) for a singular matrix.
  Matrix4x4 Inverse(bool* ok = nullptr) const;
};

// The transform's local-to-world matrix through its whole hierarchy.
Matrix4x4 LocalToWorldMatrix(const Transform& transform);

}  // namespace Host
