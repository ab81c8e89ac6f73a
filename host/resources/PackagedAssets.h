#pragma once
// Asset kinds the host ships as packaged files besides images, fonts, materials and sounds:
// text resources, shaders, meshes, animation clips and physics materials. Like every asset they are
// owned by the world's asset library and referred to by handle (Ref<T>).

#include <string>
#include <string_view>
#include <vector>

#include "host/core/AnimationCurve.h"
#include "host/core/Math.h"
#include "host/presentation/Asset.h"

namespace Host {

// The bytes of a packaged text or data file (".txt", ".xml", ".csv", ".json", ".bytes", ...).
class TextResource : public Asset {
 public:
  TextResource(std::string name, std::string data) : Asset(std::move(name)), mData(std::move(data)) {}
  // The content as text (UTF-8 as stored; nothing is converted).
  const std::string& Text() const { return mData; }
  std::string_view Bytes() const { return mData; }

 private:
  std::string mData;
};

// A shader's source, by name. Materials name their shader by text; the renderer knows the built-in
// ones, and packaged shaders carry their source for it.
class Shader : public Asset {
 public:
  Shader(std::string name, std::string source) : Asset(std::move(name)), mSource(std::move(source)) {}
  const std::string& Source() const { return mSource; }

 private:
  std::string mSource;
};

// Triangles over vertices with optional texture coordinates and normals (one per vertex when set).
class Mesh : public Asset {
 public:
  explicit Mesh(std::string name = "Mesh") : Asset(std::move(name)) {}

  const std::vector<Vector3>& Vertices() const { return mVertices; }
  const std::vector<Vector2>& Uv() const { return mUv; }
  const std::vector<Vector3>& Normals() const { return mNormals; }
  // Three vertex indices per triangle.
  const std::vector<int>& Triangles() const { return mTriangles; }
  int VertexCount() const { return static_cast<int>(mVertices.size()); }
  int TriangleCount() const { return static_cast<int>(mTriangles.size() / 3); }

  // Replaces the geometry. Throws std::invalid_argument when uv or normals are set but not one per
  // vertex, the index count is not a multiple of 3, or an index is outside the vertices.
  void Set(std::vector<Vector3> vertices, std::vector<int> triangles, std::vector<Vector2> uv = {},
           std::vector<Vector3> normals = {});
  // The smallest box around the vertices: centre and size (zero for an empty mesh).
  Vector3 BoundsCenter() const;
  Vector3 BoundsSize() const;

  // Reads Wavefront OBJ text: "v", "vt", "vn" and "f" lines (polygons are split into a fan of
  // triangles; negative indices count from the end); other lines are ignored. Throws
  // std::invalid_argument naming the line of a fault.
  static void ParseObj(std::string_view text, Mesh& into);

 private:
  std::vector<Vector3> mVertices;
  std::vector<Vector2> mUv;
  std::vector<Vector3> mNormals;
  std::vector<int> mTriangles;
};

// Keyframed curves on properties of the transforms under an object. Property names:
// "localPosition.x|y|z", "localScale.x|y|z" and "localEulerAngles.x|y|z"; a binding's path names
// the transform below the root ("" is the root itself, "Arm/Hand" a descendant).
class AnimationClip : public Asset {
 public:
  struct Binding {
    std::string path;
    std::string property;
    AnimationCurve curve;
  };

  explicit AnimationClip(std::string name = "AnimationClip") : Asset(std::move(name)) {}

  // Seconds: the time of the last key over every curve.
  float Length() const;
  bool Loop() const { return mLoop; }
  void SetLoop(bool loop) { mLoop = loop; }
  float FrameRate() const { return mFrameRate; }
  void SetFrameRate(float fps) { mFrameRate = fps > 0 ? fps : mFrameRate; }

  // Adds or replaces the curve of (path, property). Throws std::invalid_argument for a property
  // name this clip cannot drive.
  void SetCurve(std::string path, std::string property, AnimationCurve curve);
  const std::vector<Binding>& Curves() const { return mCurves; }
  static bool IsAnimatableProperty(std::string_view property);

  // Sets every bound property under `root` to its value at `time` (wrapped into the clip when it
  // loops). Paths that name no transform are passed over.
  void SampleAnimation(SceneObject& root, float time) const;

 private:
  std::vector<Binding> mCurves;
  bool mLoop = false;
  float mFrameRate = 60;
};

// Surface values for the 3D rigid bodies' contacts.
class PhysicsMaterial3D : public Asset {
 public:
  explicit PhysicsMaterial3D(std::string name = "PhysicsMaterial3D") : Asset(std::move(name)) {}
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0;
};

// Surface values for 2D colliders.
class Physics2DMaterial : public Asset {
 public:
  explicit Physics2DMaterial(std::string name = "Physics2DMaterial") : Asset(std::move(name)) {}
  float friction = 0.4f;
  float bounciness = 0;
};

}  // namespace Host
