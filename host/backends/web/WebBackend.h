#pragma once
// The web backend: the page's canvas "#canvas" with a WebGL 1 context, drawn by the same OpenGL ES 2
// renderer as the desktop window, through emscripten's HTML5 interface (no SDL on the web). The
// canvas fills the page; its drawing buffer follows its CSS size times the device pixel ratio, and
// the input's screen size follows the buffer. Touches (several fingers, ids from 0) and the mouse
// give positions in buffer pixels from the bottom left, as the desktop does; Escape and the
// browser's back gesture (a history entry the page keeps pushing) are the back key; hiding the page
// sends the application pause moment and showing it the resume. The browser's animation frames
// drive the run (DriveFrames returns at once), timed by their timestamps. A lost WebGL context is
// drawn again on a new device once the browser restores it. Sound starts on the first touch, click
// or key (browsers keep it suspended until then) and rests while the page is hidden. After the first
// frame it presents, the page's Module.onFirstFrame() is called if it has one.
//
// Only in the web build (emscripten); the arithmetic lives in WebInput.h, built everywhere.

#include <functional>
#include <memory>
#include <string>

#include "host/render/OffscreenCapture.h"
#include "host/runner/Backend.h"

namespace Host {

class WebBackend : public Backend {
 public:
  WebBackend();
  ~WebBackend() override;

  std::string Name() const override { return "web"; }
  // False, with a logged error, in a browser without WebGL.
  bool Open(World& world) override;
  bool PumpEvents(World& world) override;
  void FrameTime(float& unscaledDelta, double& realtimeSinceStartup) override;
  void Present(World& world) override;
  void Close() override;
  void DriveFrames(std::function<bool()> frame, std::function<void()> done) override;

  void SetKeepFrames(bool on) override { mKeepFrames = on; }
  const CapturedImage* KeptFrame() const override { return mLastFrame.Empty() ? nullptr : &mLastFrame; }

  struct Impl;

 private:
  std::unique_ptr<Impl> mImpl;
  bool mKeepFrames = false;
  CapturedImage mLastFrame;
};

// The web backend, for Runner::RegisterBackend("web", ...).
std::unique_ptr<Backend> MakeWebBackend();

}  // namespace Host
