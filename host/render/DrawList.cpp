/*
 * Collects a frame's geometry in shared vertex and index arrays, which batches and passes divide
 * by start and count. Clear empties the list, BeginPass opens a view, and quads and fans reserve
 * their room through Add, which extends the last batch or opens a new one. Geometry stays in the
 * order it was added.
 */
#include "host/render/DrawList.h"

namespace Host {

void DrawList::Clear() {
  mPasses.clear();
  mBatches.clear();
  mVertices.clear();
  mIndices.clear();
  mAdditive = false;
}

// The new pass has no batches yet, so the next Add starts one even when the texture is unchanged.
void DrawList::BeginPass(const Matrix4x4& vp, Rect viewport, std::optional<Color> clear) {
  DrawPass p;
  p.viewProjection = vp;
  p.viewport = viewport;
  p.clear = clear;
  p.firstBatch = static_cast<std::uint32_t>(mBatches.size());
  mPasses.push_back(p);
}

// The returned pointers hold only until the next Add, whose resizing may move the arrays. One call
// may ask for at most MaxBatchVertices vertices.
DrawVertex* DrawList::Add(ObjectId texture, bool repeat, DrawLayer layer, int vertices, int indices,
                          std::uint16_t*& index, std::uint16_t& base) {
  if (mPasses.empty()) BeginPass(Matrix4x4::Identity(), Rect(0, 0, 1, 1));
  DrawPass& pass = mPasses.back();
  DrawBatch* b = pass.batchCount > 0 ? &mBatches.back() : nullptr;
  // A batch of 65533 vertices cannot take another quad, as 65537 would pass the limit.
  if (!b || !(b->texture == texture) || b->repeat != repeat || b->additive != mAdditive ||
      b->vertexCount + static_cast<std::uint32_t>(vertices) > MaxBatchVertices) {
    DrawBatch nb;
    nb.texture = texture;
    nb.repeat = repeat;
    nb.additive = mAdditive;
    nb.layer = layer;
    nb.firstVertex = static_cast<std::uint32_t>(mVertices.size());
    nb.firstIndex = static_cast<std::uint32_t>(mIndices.size());
    mBatches.push_back(nb);
    ++pass.batchCount;
    b = &mBatches.back();
  }
  // Indices count within the batch: after two quads the base is 8, and the next quad's indices are
  // 8, 9, 10, 10, 11, 8.
  base = static_cast<std::uint16_t>(b->vertexCount);
  b->vertexCount += static_cast<std::uint32_t>(vertices);
  b->indexCount += static_cast<std::uint32_t>(indices);
  std::size_t v0 = mVertices.size(), i0 = mIndices.size();
  mVertices.resize(v0 + static_cast<std::size_t>(vertices));
  mIndices.resize(i0 + static_cast<std::size_t>(indices));
  index = mIndices.data() + i0;
  return mVertices.data() + v0;
}

void DrawList::AddQuad(ObjectId texture, bool repeat, DrawLayer layer, const DrawVertex (&v)[4]) {
  std::uint16_t* idx;
  std::uint16_t base;
  DrawVertex* out = Add(texture, repeat, layer, 4, 6, idx, base);
  for (int i = 0; i < 4; ++i) out[i] = v[i];
  const std::uint16_t pattern[6] = {0, 1, 2, 2, 3, 0};
  for (int i = 0; i < 6; ++i) idx[i] = static_cast<std::uint16_t>(base + pattern[i]);
}

void DrawList::AddFan(ObjectId texture, bool repeat, DrawLayer layer, const DrawVertex* v, int count) {
  if (count < 3) return;
  std::uint16_t* idx;
  std::uint16_t base;
  DrawVertex* out = Add(texture, repeat, layer, count, (count - 2) * 3, idx, base);
  for (int i = 0; i < count; ++i) out[i] = v[i];
  // Five vertices give three triangles: 0 1 2, 0 2 3 and 0 3 4.
  for (int i = 0; i < count - 2; ++i) {
    idx[i * 3 + 0] = base;
    idx[i * 3 + 1] = static_cast<std::uint16_t>(base + i + 1);
    idx[i * 3 + 2] = static_cast<std::uint16_t>(base + i + 2);
  }
}

// Batches split only by blending or by the vertex limit are not counted.
int DrawList::TextureChanges() const {
  int n = 0;
  for (std::size_t i = 0; i < mBatches.size(); ++i)
    if (i == 0 || !(mBatches[i].texture == mBatches[i - 1].texture) || mBatches[i].repeat != mBatches[i - 1].repeat)
      ++n;
  return n;
}

}  // namespace Host
