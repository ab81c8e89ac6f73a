#pragma once
// The GPU side of the renderer: OpenGL ES 2 calls only (so WebGL 1 can run them too). It needs a
// current GL context, made by whoever owns the device (the desktop window, the offscreen capture);
// it keeps its own copies of the textures it was asked to draw with, refreshed when they change and
// dropped when they are destroyed. No GL header leaks from here.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Host {

class DrawList;

class RenderDevice {
 public:
  RenderDevice();
  ~RenderDevice();  // the context must still be current
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  // Compiles the shader and makes the buffers; false (with a logged error) when GL refuses.
  bool Initialize();
  // Where frames go: a framebuffer object (0: the context's own) of this size in pixels.
  void SetTarget(unsigned framebuffer, int width, int height);
  int Width() const;
  int Height() const;

  // Draws the list; returns the number of draw calls made.
  int Draw(const DrawList& list);
  // The target's pixels, 8-bit RGBA, rows from the top down.
  bool ReadPixels(std::vector<std::uint8_t>& rgba);
  void Finish();
  std::string Description() const;
  int TextureCount() const;
  // The context is gone (a browser lost it): forgets every GL object without a GL call, so the
  // device draws nothing more and can be destroyed without its context. A device made for the
  // restored context uploads every texture again from the copies the textures keep.
  void ForgetContext();

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace Host
