#pragma once
// The framework's runtime object. Every timed thing of the framework runs as a routine on this one
// behaviour (delayed, repeated and conditional actions, delayed scene loads, slow motion, tweens), so
// Clear cancels all of them at once. It also carries the pause switch of simple pause buttons, the
// scene-change notification, small random and colour utilities, and the logging switch.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Debugger.h"
#include "engine/core/Singleton.h"
#include "host/core/Math.h"
#include "host/objects/Event.h"
#include "host/routines/Routine.h"
#include "host/ui/Button.h"

namespace VantorEngine {

class Vantor : public DesignPatterns::Singleton<Vantor> {
 public:
  using Action = std::function<void()>;
  using Predicate = std::function<bool()>;

  static constexpr const char* Version = "1.1.0";
  // Level filter of Debugger; nothing in the framework changes it.
  static LogType LoggingType;
  // Raised after a scene load requested through LoadLevelAfterDelay.
  static Host::Event<> onSceneChanged;

  // Scheduling. Each starts a routine on the engine object and returns once its first step ran.
  // Runs `action` now and then every frame while scaled time is below start + duration; then `callback`.
  static void For(float duration, Action action, Action callback = nullptr);
  // Runs `action` once after `delay` scaled seconds.
  static void After(float delay, Action action);
  // While `predicate` holds: `action`, then wait for the next physics step. Then `callback`.
  static void While(Predicate predicate, Action action, Action callback = nullptr);
  // Tests now and after every physics step; the first time it holds, runs `action`.
  static void When(Predicate predicate, Action action = nullptr);
  static Host::RoutineHandle RunRoutine(Host::Routine routine);
  // A routine (not started) that ends once `delay` real seconds have passed.
  static Host::Routine WaitFor(float delay);
  // Time scale 1 at once; after `delay` real seconds: Clear, load `level`, raise onSceneChanged. An
  // empty or unknown name is refused with an error: nothing changes and nothing is raised.
  static void LoadLevelAfterDelay(std::string level, float delay);
  // Time runs at 1/scaleFactor for about `duration` real seconds, then at 1 again.
  static void SlowMotion(float duration, int scaleFactor, Action callback = nullptr);

  // Time and pause.
  static bool IsOnPause();
  static void AddPauseListener(Host::Button& pauseBtn, Action onPauseIn, Action onPauseOut);
  static void AddPauseListener(Host::Button& pauseBtn, Host::Button& resumeBtn, Action onPauseIn, Action onPauseOut);

  // Utilities.
  static Host::Color RandomColor();
  static Host::Color RandomColor(float maxR, float maxG, float maxB, float minA);
  static int RandomNumberLessValue(int min, int max, int prohibedValue);
  static int RandomNumberLessValues(int min, int max, const std::vector<int>& prohibedValues);
  // "#RRGGBB" (the "#" optional, later characters ignored) to a colour; throws std::invalid_argument.
  static Host::Color HexToColor(std::string_view hex);
  // Runs `task` `iteration` times; the elapsed wall-clock time in whole milliseconds.
  static float TestPerformance(int iteration, const Action& task);

  // Lifecycle.
  static void StartEngine();
  static void Clear();
  // The logging switch: the stored "BRELMO_ENABLE_LOG" (default true), and only in editor runs. The
  // store is read on every call, also outside the editor, so the entry exists once it was asked.
  static bool EnableLog();
  static void SetEnableLog(bool value);

  bool IsStarted() const { return mIsStarted; }

 protected:
  void OnCreated() override;

 private:
  bool mIsStarted = false;
  bool mIsPaused = false;
};

}  // namespace VantorEngine
