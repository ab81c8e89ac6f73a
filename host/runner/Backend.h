#pragma once
// A backend connects the world to a machine: it feeds input, supplies the clock and shows frames.
// One is chosen at start-up, like a driver; the same game runs headless or in a window.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Host {

class World;
struct CapturedImage;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual std::string Name() const = 0;
  // Prepares the machine side (window, audio device); false when it cannot.
  virtual bool Open(World& world) = 0;
  // Feeds pending events into the world's input; false when the user asked to close.
  virtual bool PumpEvents(World& world) = 0;
  // Length of the coming frame and the real time since start-up at its start.
  virtual void FrameTime(float& unscaledDelta, double& realtimeSinceStartup) = 0;
  // Shows the frame just computed.
  virtual void Present(World& world) { (void)world; }
  virtual void Close() {}
  // False once the backend was asked to keep something when it closes (a picture of the last frame)
  // and could not; the run then ends with code 1.
  virtual bool KeptWhatWasAsked() const { return true; }
  // A backend that shows frames keeps a copy of each one it presents while asked (for pictures of
  // the run); KeptFrame is the last copy, nothing where the backend shows none.
  virtual void SetKeepFrames(bool on) { (void)on; }
  virtual const CapturedImage* KeptFrame() const { return nullptr; }

  // Drives the run's frames: calls `frame` once per frame until it returns false (the run is
  // over), then `done` once. This default runs them one after another and returns when the run
  // has ended. A backend whose frames come from elsewhere (the browser's animation frames) keeps
  // both callbacks, returns at once and calls them as its frames come; it lets both go before it
  // calls `done` (moved out, not destroyed while running): the callbacks own the run, and ending the
  // run may destroy the backend, so nothing of the backend is touched after `done` returns.
  virtual void DriveFrames(std::function<bool()> frame, std::function<void()> done) {
    while (frame()) {}
    done();
  }
};

using BackendFactory = std::function<std::unique_ptr<Backend>()>;

}  // namespace Host
