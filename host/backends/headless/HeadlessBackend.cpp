#include "host/backends/headless/HeadlessBackend.h"

#include "host/audio/Audio.h"
#include "host/movie/Movie.h"
#include "host/scene/World.h"

namespace Host {

bool HeadlessBackend::Open(World& world) {
  world.GetInput().SetScreenSize(mWidth, mHeight);
  // No sound card: playback runs on the silent device, driven by the virtual clock.
  Audio::SetDeviceKind(AudioDeviceKind::Null);
  // Nothing shows pictures: movies last their length on the virtual clock.
  MovieService::SetPlayback(MoviePlayback::Clock);
  return true;
}

bool HeadlessBackend::PumpEvents(World& world) {
  if (mScript) mScript(world.GetInput(), mFrame + 1);
  return true;
}

void HeadlessBackend::FrameTime(float& unscaledDelta, double& realtimeSinceStartup) {
  ++mFrame;
  mClock += mFrameSeconds;
  unscaledDelta = mFrameSeconds;
  realtimeSinceStartup = mClock;
}

}  // namespace Host
