#pragma once
// Drawing a world without a window: an EGL context (Mesa's surfaceless platform, so no display
// server or GPU is needed; llvmpipe renders on the CPU) with an offscreen surface the size of the
// picture. While a capture exists the world's renderer draws into it every frame, exactly as it
// draws into a window; Capture() reads what a player would see, GUI pass included, and the picture
// can be written as a PNG file. Keep one capture at a time per thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Math.h"

namespace Host {

class World;
class RenderDevice;

struct CapturedImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows from the top down
  // The pixel at screen coordinates (origin bottom left, as input and cameras count).
  Color At(int x, int y) const;
  bool SavePng(const std::string& path) const;
  bool Empty() const { return rgba.empty(); }
  // Whether a picture could be written to `path`: its folder exists and can be written, and the
  // path is not a folder. Asked before a run, so a picture that cannot be kept fails at once
  // instead of after a whole game; `why` says what is wrong.
  static bool CanWrite(const std::string& path, std::string& why);
};

class OffscreenCapture {
 public:
  // Nothing, with a logged error, when no EGL display or context can be had.
  static std::unique_ptr<OffscreenCapture> Create(World& world, int width, int height);
  ~OffscreenCapture();
  OffscreenCapture(const OffscreenCapture&) = delete;
  OffscreenCapture& operator=(const OffscreenCapture&) = delete;

  // The picture of the world's last frame; a world that has not been drawn since its last frame
  // is drawn now.
  CapturedImage Capture(World& world);
  bool SavePng(World& world, const std::string& path);
  // The picture currently on the surface, without drawing anything.
  CapturedImage Read();

  void MakeCurrent();
  RenderDevice& Device() { return *mDevice; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

 private:
  OffscreenCapture() = default;
  struct Egl;
  std::unique_ptr<Egl> mEgl;
  std::shared_ptr<RenderDevice> mDevice;
  int mWidth = 0, mHeight = 0;
};

}  // namespace Host
