/*
 * Reads and changes the clock of the thread's current world. Nothing is stored here: each call
 * goes through World::Current, which aborts if no world exists, and World::Frame is what advances
 * the values.
 */
#include "host/scene/Time.h"

#include "host/scene/World.h"
#include "host/system/Log.h"

namespace Host {
namespace {
TimeState& T() { return World::Current().GetTime(); }
}  // namespace

float Time::TimeScale() { return T().timeScale; }
void Time::SetTimeScale(float scale) {
  // Written as a negated test so that NaN, which fails every comparison, is refused too.
  if (!(scale >= 0)) {
    Log::Error("The time scale cannot be negative");
    return;
  }
  T().timeScale = scale;
}
float Time::FixedDeltaTime() { return T().fixedDeltaTime; }
// World::Frame divides by the step length to cap its steps, so 0 becomes 0.0001.
void Time::SetFixedDeltaTime(float seconds) { T().fixedDeltaTime = seconds < 0.0001f ? 0.0001f : seconds; }
float Time::DeltaTime() { return T().deltaTime; }
float Time::UnscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::GameTime() { return static_cast<float>(T().time); }
double Time::GameTimeAsDouble() { return T().time; }
float Time::UnscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::RealtimeSinceStartup() { return static_cast<float>(T().realtimeSinceStartup); }
double Time::RealtimeSinceStartupAsDouble() { return T().realtimeSinceStartup; }
float Time::FixedTime() { return static_cast<float>(T().fixedTime); }
std::int64_t Time::FrameCount() { return T().frameCount; }
float Time::MaximumDeltaTime() { return T().maximumDeltaTime; }
// Zero, negative and NaN lengths keep the current maximum.
void Time::SetMaximumDeltaTime(float seconds) { T().maximumDeltaTime = seconds > 0 ? seconds : T().maximumDeltaTime; }

}  // namespace Host
