/*
 * Copies a DrawList into one vertex and one index buffer, then replays its passes and batches as
 * GL draw calls. Textures are uploaded on demand: Bind compares the version of the GPU copy with
 * that of the Texture2D and refreshes it when they differ, while Sweep now and then deletes copies
 * whose objects are gone. All state sits in Impl. Its `ready` flag is set once Initialize has the
 * shader and buffers and cleared by ForgetContext; without it, drawing, reading back and
 * destruction make no GL calls.
 */
#include "host/render/RenderDevice.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>
#include <unordered_map>

#include "host/presentation/Texture2D.h"
#include "host/render/DrawList.h"
#include "host/system/Log.h"

namespace Host {

namespace {

// There is no model matrix: vertices arrive already placed, and one view-projection matrix serves
// a whole pass.
const char* kVertexShader = R"(
attribute vec3 aPosition;
attribute vec2 aUv;
attribute vec4 aColor;
uniform mat4 uViewProjection;
varying vec2 vUv;
varying vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Repeating is done here with fract because the textures are clamped: a u of 2.25 samples at 0.25,
// and -0.25 at 0.75. High precision, where the GPU has it, keeps the fraction accurate for large
// coordinates.
const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D uTexture;
uniform float uRepeat;
varying vec2 vUv;
varying vec4 vColor;
void main() {
  vec2 uv = uRepeat > 0.5 ? fract(vUv) : vUv;
  gl_FragColor = texture2D(uTexture, uv) * vColor;
}
)";

// Returns 0, which is never a shader name, and puts the compiler's log in `error` on failure; the
// failed shader is deleted here.
GLuint Compile(GLenum type, const char* source, std::string& error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
    error = log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Generation in the upper half, index in the lower: generation 2, index 5 gives
// 0x0000000200000005. Ids that share an index but not a generation therefore never share a GPU
// texture.
std::uint64_t Key(ObjectId id) { return (static_cast<std::uint64_t>(id.generation) << 32) | id.index; }

}  // namespace

struct RenderDevice::Impl {
  struct GpuTexture {
    GLuint name = 0;
    ObjectId id;
    // The Texture2D version the GPU copy holds; 0 means nothing has been uploaded yet.
    std::uint32_t version = 0;
    int width = 0, height = 0;
    FilterMode filter = FilterMode::Bilinear;
  };
  bool ready = false;
  GLuint program = 0, vbo = 0, ibo = 0;
  GLint aPosition = -1, aUv = -1, aColor = -1, uViewProjection = -1, uTexture = -1, uRepeat = -1;
  GLuint framebuffer = 0;
  int width = 1, height = 1;
  std::unordered_map<std::uint64_t, GpuTexture> textures;
  // Counts calls to Draw, not frames of the world.
  std::int64_t frames = 0;

  GLuint Bind(ObjectId id);
  void Sweep();
};

// Leaves the texture bound to the active unit and returns its GL name, or 0 when the id no longer
// leads to a Texture2D. Draw selects unit 0 beforehand, the one the shader samples.
GLuint RenderDevice::Impl::Bind(ObjectId id) {
  auto* tex = dynamic_cast<Texture2D*>(detail::ResolveObject(id));
  if (!tex) return 0;
  GpuTexture& g = textures[Key(id)];
  if (g.name == 0) {
    glGenTextures(1, &g.name);
    g.id = id;
    g.version = 0;
  }
  glBindTexture(GL_TEXTURE_2D, g.name);
  if (g.version != tex->Version()) {
    int y0 = 0, y1 = 0;
    const auto& px = tex->Pixels();
    // Uploading just the changed rows is right only if the GPU copy has the same size and is
    // exactly at the version those rows are counted from. With DirtyBase 4 and Version 6, a copy
    // at 4 takes the rows; a copy at 3 would miss older changes and is uploaded whole.
    bool partial = g.version != 0 && g.version == tex->DirtyBase() && g.width == tex->Width() &&
                   g.height == tex->Height() && tex->DirtyRows(y0, y1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (partial) {
      // y1 is inclusive: rows 10 to 12 are 3 rows, and in a texture 64 wide they start at byte 10
      // * 64 * 4 = 2560.
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, tex->Width(), y1 - y0 + 1, GL_RGBA, GL_UNSIGNED_BYTE,
                      px.data() + static_cast<std::size_t>(y0) * tex->Width() * 4);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tex->Width(), tex->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
      g.width = tex->Width();
      g.height = tex->Height();
    }
    // No mipmaps and clamped edges: what OpenGL ES 2 and WebGL 1 allow for any texture size.
    GLint filter = tex->GetFilterMode() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Recorded after the upload, so the next Bind of an unchanged texture only binds it.
    g.version = tex->Version();
    tex->ResetDirty();
  }
  return g.name;
}

// erase already returns the next entry, so the iterator is advanced only past entries that are
// kept.
void RenderDevice::Impl::Sweep() {
  for (auto it = textures.begin(); it != textures.end();) {
    if (!detail::ResolveObject(it->second.id)) {
      glDeleteTextures(1, &it->second.name);
      it = textures.erase(it);
    } else {
      ++it;
    }
  }
}

RenderDevice::RenderDevice() : mImpl(std::make_unique<Impl>()) {}

// A device that never initialised, or whose context was forgotten, owns no GL names and must not
// touch GL.
RenderDevice::~RenderDevice() {
  if (!mImpl->ready) return;
  for (auto& [key, t] : mImpl->textures) glDeleteTextures(1, &t.name);
  glDeleteBuffers(1, &mImpl->vbo);
  glDeleteBuffers(1, &mImpl->ibo);
  glDeleteProgram(mImpl->program);
}

// Calling it again after success does nothing. Each failure path deletes the shaders or program
// made so far, leaving the device not ready.
bool RenderDevice::Initialize() {
  if (mImpl->ready) return true;
  std::string error;
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
  if (!vs || !fs) {
    Log::Error("The renderer's shader does not compile: " + error);
    if (vs) glDeleteShader(vs);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // GL only marks attached shaders for deletion; they live on until the program goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log - 1, nullptr, log);
    Log::Error(std::string("The renderer's shader does not link: ") + log);
    glDeleteProgram(p);
    return false;
  }
  Impl& d = *mImpl;
  d.program = p;
  d.aPosition = glGetAttribLocation(p, "aPosition");
  d.aUv = glGetAttribLocation(p, "aUv");
  d.aColor = glGetAttribLocation(p, "aColor");
  d.uViewProjection = glGetUniformLocation(p, "uViewProjection");
  d.uTexture = glGetUniformLocation(p, "uTexture");
  d.uRepeat = glGetUniformLocation(p, "uRepeat");
  glGenBuffers(1, &d.vbo);
  glGenBuffers(1, &d.ibo);
  d.ready = true;
  return true;
}

// Sizes below 1 become 1, so the read-back buffer is never empty.
void RenderDevice::SetTarget(unsigned framebuffer, int width, int height) {
  mImpl->framebuffer = framebuffer;
  mImpl->width = width > 0 ? width : 1;
  mImpl->height = height > 0 ? height : 1;
}

int RenderDevice::Width() const { return mImpl->width; }
int RenderDevice::Height() const { return mImpl->height; }

// Batches that are empty or whose texture is gone are skipped and not counted, so the result can
// be lower than the list's batch count.
int RenderDevice::Draw(const DrawList& list) {
  Impl& d = *mImpl;
  if (!d.ready) return 0;
  // A frame with both a scene and a GUI list calls Draw twice, so the sweep then comes every 60
  // frames.
  if (++d.frames % 120 == 0) d.Sweep();
  glBindFramebuffer(GL_FRAMEBUFFER, d.framebuffer);
  // List order alone decides what covers what, so depth testing is off.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DITHER);
  // Alpha has factors of its own: 0.5 drawn over 1 gives 0.5 + 1 * 0.5 = 1. With the colour
  // factors it would be 0.5 * 0.5 + 0.5 = 0.75, leaving holes in an opaque picture.
  glEnable(GL_BLEND);
  // Colour blends over what is there; alpha accumulates coverage, so captures come out opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(d.program);
  glUniform1i(d.uTexture, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindBuffer(GL_ARRAY_BUFFER, d.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.ibo);
  const auto& verts = list.Vertices();
  const auto& idx = list.Indices();
  // The whole list is uploaded once; the batches below only pick ranges out of it.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(DrawVertex)), verts.data(),
               GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint16_t)), idx.data(),
               GL_STREAM_DRAW);
  glEnableVertexAttribArray(static_cast<GLuint>(d.aPosition));
  glEnableVertexAttribArray(static_cast<GLuint>(d.aUv));
  glEnableVertexAttribArray(static_cast<GLuint>(d.aColor));
  int calls = 0;
  // Mirrors the blend mode GL is in, across passes too, so the mode is set only when neighbouring
  // drawn batches differ.
  bool additive = false;
  const auto& batches = list.Batches();
  for (const DrawPass& pass : list.Passes()) {
    // The position is cut to whole pixels and the size rounded to the nearest: x 10.7 becomes 10,
    // width 639.6 becomes 640.
    GLint x = static_cast<GLint>(pass.viewport.x), y = static_cast<GLint>(pass.viewport.y);
    GLsizei w = static_cast<GLsizei>(pass.viewport.width + 0.5f), h = static_cast<GLsizei>(pass.viewport.height + 0.5f);
    glViewport(x, y, w, h);
    // glClear ignores the viewport but obeys the scissor box. Without it, a camera covering half
    // the target would wipe the other half as well.
    if (pass.clear) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(x, y, w, h);
      glClearColor(pass.clear->r, pass.clear->g, pass.clear->b, pass.clear->a);
      glClear(GL_COLOR_BUFFER_BIT);
      glDisable(GL_SCISSOR_TEST);
    }
    // OpenGL ES 2 cannot transpose on upload, so the matrix has to be stored by columns.
    glUniformMatrix4fv(d.uViewProjection, 1, GL_FALSE, pass.viewProjection.m);
    for (std::uint32_t b = pass.firstBatch; b < pass.firstBatch + pass.batchCount; ++b) {
      const DrawBatch& batch = batches[b];
      if (batch.indexCount == 0) continue;
      GLuint tex = d.Bind(batch.texture);
      if (!tex) continue;  // its texture is gone
      glUniform1f(d.uRepeat, batch.repeat ? 1.0f : 0.0f);
      if (batch.additive != additive) {
        additive = batch.additive;
        // Additive colour leaves the coverage as it is.
        if (additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      }
      // 16-bit indices count from the batch's first vertex: point the attributes there.
      auto base = static_cast<std::uintptr_t>(batch.firstVertex) * sizeof(DrawVertex);
      // OpenGL ES 2 has no draw call with a base vertex. With firstVertex 70000, index 3 reads
      // vertex 70003, which a 16-bit index could not reach by itself.
      glVertexAttribPointer(static_cast<GLuint>(d.aPosition), 3, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                            reinterpret_cast<const void*>(base + offsetof(DrawVertex, x)));
      glVertexAttribPointer(static_cast<GLuint>(d.aUv), 2, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                            reinterpret_cast<const void*>(base + offsetof(DrawVertex, u)));
      // GL_TRUE scales the colour bytes, so 255 reaches the shader as 1.0.
      glVertexAttribPointer(static_cast<GLuint>(d.aColor), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DrawVertex),
                            reinterpret_cast<const void*>(base + offsetof(DrawVertex, r)));
      // The last argument is a byte offset into the bound index buffer: firstIndex 300 starts at
      // byte 600.
      glDrawElements(
          GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_SHORT,
          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(batch.firstIndex) * sizeof(std::uint16_t)));
      ++calls;
    }
  }
  // Leaves the context in the normal blend mode when the last batch drawn was additive.
  if (additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisableVertexAttribArray(static_cast<GLuint>(d.aPosition));
  glDisableVertexAttribArray(static_cast<GLuint>(d.aUv));
  glDisableVertexAttribArray(static_cast<GLuint>(d.aColor));
  if (GLenum e = glGetError(); e != GL_NO_ERROR)
    Log::Error("OpenGL reported error " + std::to_string(e) + " while drawing");
  return calls;
}

// `rgba` is resized only after the read has succeeded, so a failure leaves it as it was.
bool RenderDevice::ReadPixels(std::vector<std::uint8_t>& rgba) {
  Impl& d = *mImpl;
  if (!d.ready) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, d.framebuffer);
  std::size_t row = static_cast<std::size_t>(d.width) * 4;
  std::vector<std::uint8_t> up(row * static_cast<std::size_t>(d.height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, d.width, d.height, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
  if (glGetError() != GL_NO_ERROR) return false;
  rgba.resize(up.size());
  // GL delivers the bottom row first. With a height of 4, output row 0 comes from row 3 and output
  // row 3 from row 0.
  for (int y = 0; y < d.height; ++y)
    std::copy_n(up.data() + static_cast<std::size_t>(d.height - 1 - y) * row, row,
                rgba.data() + static_cast<std::size_t>(y) * row);
  return true;
}

void RenderDevice::Finish() {
  if (mImpl->ready) glFinish();
}

// glGetString gives null without a current context; the parts then read "?".
std::string RenderDevice::Description() const {
  const GLubyte* r = glGetString(GL_RENDERER);
  const GLubyte* v = glGetString(GL_VERSION);
  return std::string(r ? reinterpret_cast<const char*>(r) : "?") + " / " + (v ? reinterpret_cast<const char*>(v) : "?");
}

// Includes textures already destroyed but not yet swept.
int RenderDevice::TextureCount() const { return static_cast<int>(mImpl->textures.size()); }

void RenderDevice::ForgetContext() {
  Impl& d = *mImpl;
  // This is what turns Draw, ReadPixels, Finish and the destructor into calls that leave GL alone.
  d.ready = false;
  d.textures.clear();
  d.program = d.vbo = d.ibo = 0;
}

}  // namespace Host
