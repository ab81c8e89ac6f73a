#pragma once
// A frame as the renderer hands it to the GPU: passes (a view, a viewport, an optional clear)
// holding batches of indexed triangles, each batch one texture and so one draw call. Adding
// geometry with the same texture as the batch before extends it; anything else starts a new batch,
// so a frame costs one draw call per texture change in drawing order. No GPU is involved here.

#include <cstdint>
#include <optional>
#include <vector>

#include "host/objects/Object.h"
#include "host/presentation/Matrix4x4.h"

namespace Host {

struct DrawVertex {
  float x, y, z;
  float u, v;
  std::uint8_t r, g, b, a;
};

// What a batch draws (of its first piece, when several kinds share a texture).
enum class DrawLayer : std::uint8_t { Background, Sprite, Line, WorldText, Canvas, Gui };

struct DrawBatch {
  ObjectId texture;
  bool repeat = false;    // texture coordinates wrap around
  bool additive = false;  // adds its colour to what is beneath instead of blending over it
  DrawLayer layer = DrawLayer::Sprite;
  std::uint32_t firstVertex = 0, vertexCount = 0;
  std::uint32_t firstIndex = 0, indexCount = 0;  // indices count from firstVertex
};

struct DrawPass {
  Matrix4x4 viewProjection;
  Rect viewport;  // pixels, origin bottom left
  std::optional<Color> clear;
  std::uint32_t firstBatch = 0, batchCount = 0;
};

class DrawList {
 public:
  static constexpr std::uint32_t MaxBatchVertices = 65535;  // 16-bit indices (OpenGL ES 2, WebGL 1)

  void Clear();
  void BeginPass(const Matrix4x4& viewProjection, Rect viewport, std::optional<Color> clear = std::nullopt);
  // Room for `vertices` vertices and `indices` indices in a batch drawn with `texture`. The indices
  // written count from `base`, the first vertex returned.
  DrawVertex* Add(ObjectId texture, bool repeat, DrawLayer layer, int vertices, int indices, std::uint16_t*& index,
                  std::uint16_t& base);
  // Whether the geometry added from now on adds its colour (a batch of its own when it differs).
  void SetAdditive(bool on) { mAdditive = on; }
  bool Additive() const { return mAdditive; }
  void AddQuad(ObjectId texture, bool repeat, DrawLayer layer, const DrawVertex (&v)[4]);
  // A convex polygon as a fan around its first vertex.
  void AddFan(ObjectId texture, bool repeat, DrawLayer layer, const DrawVertex* v, int count);

  const std::vector<DrawPass>& Passes() const { return mPasses; }
  const std::vector<DrawBatch>& Batches() const { return mBatches; }
  const std::vector<DrawVertex>& Vertices() const { return mVertices; }
  const std::vector<std::uint16_t>& Indices() const { return mIndices; }
  // Batches whose texture differs from the batch drawn before them (the first one counts).
  int TextureChanges() const;

 private:
  std::vector<DrawPass> mPasses;
  std::vector<DrawBatch> mBatches;
  std::vector<DrawVertex> mVertices;
  std::vector<std::uint16_t> mIndices;
  bool mAdditive = false;
};

}  // namespace Host
