#pragma once
// Time as the game sees it. Scaled time follows the global time scale (0 while paused); real time
// does not. In the headless backend the clock is virtual: the caller decides how long each frame is.

#include <cstdint>

namespace Host {

struct TimeState {
  double time = 0;          // scaled game time since start-up
  double unscaledTime = 0;  // unscaled frame time since start-up
  double realtimeSinceStartup = 0;
  double fixedTime = 0;  // scaled time of the last physics step
  float deltaTime = 0;   // scaled duration of this frame
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;          // physics step length
  float maximumDeltaTime = 1.0f / 3.0f;  // a longer frame counts as this long for scaled time
  double physicsAccumulator = 0;         // scaled time not yet simulated
  std::int64_t frameCount = 0;
  bool inPhysicsStep = false;
};

class Time {
 public:
  static float TimeScale();
  // Negative scales are refused with an error and leave the scale unchanged.
  static void SetTimeScale(float scale);
  static float FixedDeltaTime();
  // Values below 0.0001 s are raised to it.
  static void SetFixedDeltaTime(float seconds);
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float GameTime();  // scaled seconds since start-up
  static double GameTimeAsDouble();
  static float UnscaledTime();
  static float RealtimeSinceStartup();
  static double RealtimeSinceStartupAsDouble();
  static float FixedTime();
  static std::int64_t FrameCount();
  static float MaximumDeltaTime();
  static void SetMaximumDeltaTime(float seconds);
};

}  // namespace Host
