#pragma once
// The desktop backend: an SDL2 window with an OpenGL ES 2 context, drawn by the scene renderer.
// Mouse and multi-touch feed the input (positions in drawable pixels, origin bottom left), Escape
// (and a device's back key) is the back key, losing focus or being minimised sends the application
// pause moment and regaining focus the resume; closing the window (or Ctrl+C) ends the run cleanly.
// No SDL or GL header leaks from here.

#include <memory>
#include <string>

#include "host/render/OffscreenCapture.h"
#include "host/runner/Backend.h"

namespace Host {

struct DesktopOptions {
  int width = 1280;
  int height = 720;
  std::string title;  // empty: the product name
  bool vsync = true;
  // Without vertical sync the loop waits to keep to this rate (0: no limit).
  int maxFramesPerSecond = 60;
};

class DesktopBackend : public Backend {
 public:
  explicit DesktopBackend(DesktopOptions options = {});
  ~DesktopBackend() override;

  std::string Name() const override { return "desktop"; }
  bool Open(World& world) override;
  bool PumpEvents(World& world) override;
  void FrameTime(float& unscaledDelta, double& realtimeSinceStartup) override;
  void Present(World& world) override;
  void Close() override;

  // Keeps a copy of each frame as it is presented (for tests and screenshots).
  void SetKeepFrames(bool on) override { mKeepFrames = on; }
  const CapturedImage* KeptFrame() const override { return &mLastFrame; }
  const CapturedImage& LastFrame() const { return mLastFrame; }
  bool Paused() const { return mPaused; }

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
  DesktopOptions mOptions;
  bool mKeepFrames = false;
  bool mPaused = false;
  CapturedImage mLastFrame;
};

// A desktop backend with the default window, for Runner::RegisterBackend("desktop", ...).
std::unique_ptr<Backend> MakeDesktopBackend();

}  // namespace Host
