#pragma once
// The headless backend: no window and no sound card. Its clock is virtual (every frame lasts the
// frame length the caller chose), and its input comes from a script, so runs are repeatable frame
// for frame.

#include <functional>

#include "host/input/Input.h"
#include "host/runner/Backend.h"

namespace Host {

class HeadlessBackend : public Backend {
 public:
  // Called before each frame with the input state to feed and the number of the coming frame.
  using Script = std::function<void(InputState&, std::int64_t frame)>;

  explicit HeadlessBackend(float frameSeconds = 1.0f / 60.0f, int width = 1280, int height = 720)
      : mFrameSeconds(frameSeconds), mWidth(width), mHeight(height) {}

  std::string Name() const override { return "headless"; }
  bool Open(World& world) override;
  bool PumpEvents(World& world) override;
  void FrameTime(float& unscaledDelta, double& realtimeSinceStartup) override;

  void SetScript(Script script) { mScript = std::move(script); }
  void SetFrameSeconds(float s) { mFrameSeconds = s; }
  float FrameSeconds() const { return mFrameSeconds; }

 private:
  float mFrameSeconds;
  int mWidth, mHeight;
  double mClock = 0;
  std::int64_t mFrame = 0;
  Script mScript;
};

}  // namespace Host
