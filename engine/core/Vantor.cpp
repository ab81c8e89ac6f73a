/*
 * Runs timed work as coroutines on the single engine object, with pause, random, colour and
 * logging helpers beside it. The scheduling calls wrap a coroutine from the unnamed namespace and
 * start it on Instance(), so they share one fate: Clear stops them, and callbacks still pending
 * are dropped. A delayed load waits, clears, loads and then raises onSceneChanged, to which
 * StartEngine has subscribed Clear. Pausing and slow motion both set the global time scale, while
 * WaitFor goes on counting real seconds.
 */
#include "engine/core/Vantor.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

#include "engine/core/PreferenceSeam.h"
#include "host/core/Random.h"
#include "host/scene/Time.h"
#include "host/system/Application.h"
#include "host/system/Log.h"

namespace VantorEngine {

using Host::Routine;
using Host::Time;

LogType Vantor::LoggingType = LogType::Default;
Host::Event<> Vantor::onSceneChanged;

namespace {
constexpr const char* kEnableLogKey = "BRELMO_ENABLE_LOG";

// The coroutines here take their arguments by value because they outlive the call that started
// them; a reference parameter could dangle after the first suspension. With a duration of zero or
// less the loop is skipped: `action` does not run and `callback` runs at once.
Routine ForRoutine(float duration, Vantor::Action action, Vantor::Action callback) {
  const double end = Time::GameTimeAsDouble() + duration;
  while (Time::GameTimeAsDouble() < end) {
    action();
    co_await Host::NextFrame();
  }
  if (callback) callback();
}

Routine AfterRoutine(float delay, Vantor::Action action) {
  co_await Host::WaitForSeconds(delay);
  action();
}

Routine WhileRoutine(Vantor::Predicate predicate, Vantor::Action action, Vantor::Action callback) {
  while (predicate()) {
    action();
    co_await Host::AfterPhysicsStep();
  }
  if (callback) callback();
  // The callback has run by now; this wait keeps the routine alive until the next frame, so
  // whoever awaits it continues a frame later.
  co_await Host::NextFrame();
}

Routine WhenRoutine(Vantor::Predicate predicate, Vantor::Action action) {
  while (!predicate()) co_await Host::AfterPhysicsStep();
  if (action) action();
  co_await Host::NextFrame();
}

Routine WaitForRoutine(float delay) {
  // Real time, not scaled time, so the wait also ends while the time scale is 0.
  const double end = Time::RealtimeSinceStartupAsDouble() + delay;
  while (Time::RealtimeSinceStartupAsDouble() < end) co_await Host::NextFrame();
}

Routine LoadLevelRoutine(std::string level, float delay) {
  co_await Vantor::Instance()->StartRoutine(Vantor::WaitFor(delay));
  // The scene may have gone while waiting: nothing is cleared and nobody is told a scene came.
  if (!Host::World::Current().HasScene(level)) {
    Debugger::LogError("The scene \"" + level + "\" cannot be loaded: no scene of that name exists");
    co_return;
  }
  // Clear stops this routine too; it still finishes this step.
  Vantor::Clear();
  if (!Host::World::Current().LoadScene(level)) co_return;
  // Reached only after a successful load. Clear is among the subscribers, so routines started on
  // the engine object during the load are stopped too.
  if (Vantor::onSceneChanged) Vantor::onSceneChanged.Invoke();
}

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two characters as a hexadecimal byte; blanks before or after the digits are allowed.
std::uint8_t ParseHexPair(std::string_view pair, std::string_view whole) {
  while (!pair.empty() && IsBlank(pair.front())) pair.remove_prefix(1);
  while (!pair.empty() && IsBlank(pair.back())) pair.remove_suffix(1);
  int value = 0;
  if (pair.empty())
    throw std::invalid_argument("HexToColor: \"" + std::string(whole) + "\" has a channel without digits");
  for (char c : pair) {
    int d = HexDigit(c);
    if (d < 0) throw std::invalid_argument("HexToColor: \"" + std::string(whole) + "\" is not a hexadecimal colour");
    value = value * 16 + d;
  }
  return static_cast<std::uint8_t>(value);
}
}  // namespace

void Vantor::OnCreated() { StartEngine(); }

void Vantor::StartEngine() {
  // Works on the shared instance, not on the object being created, so a further call finds
  // mIsStarted set and leaves running routines and subscriptions alone.
  Vantor* self = Instance();
  if (!self || self->mIsStarted) return;
  // The event is static and outlives the engine object. Removing first keeps Clear subscribed once
  // when a new engine object starts after DestroySingleton.
  onSceneChanged.Remove(&Vantor::Clear);
  onSceneChanged.Add(&Vantor::Clear);
  Clear();
  self->GetSceneObject().SetName(std::string("<---[Vantor Engine] version ") + Version + "--->");
  self->mIsPaused = false;
  self->mIsStarted = true;
}

void Vantor::Clear() {
  // Stops every routine of the engine object: pending actions, delayed loads and tweens. Memory that
  // nothing references is already gone in C++, so there is nothing to collect.
  if (Vantor* self = Instance()) self->StopAllRoutines();
}

void Vantor::For(float duration, Action action, Action callback) {
  Instance()->StartRoutine(ForRoutine(duration, std::move(action), std::move(callback)));
}

// `action` is called unchecked: an empty std::function would throw std::bad_function_call inside
// the routine once the delay is over.
void Vantor::After(float delay, Action action) { Instance()->StartRoutine(AfterRoutine(delay, std::move(action))); }

void Vantor::While(Predicate predicate, Action action, Action callback) {
  Instance()->StartRoutine(WhileRoutine(std::move(predicate), std::move(action), std::move(callback)));
}

void Vantor::When(Predicate predicate, Action action) {
  Instance()->StartRoutine(WhenRoutine(std::move(predicate), std::move(action)));
}

Host::RoutineHandle Vantor::RunRoutine(Host::Routine routine) { return Instance()->StartRoutine(std::move(routine)); }

Host::Routine Vantor::WaitFor(float delay) { return WaitForRoutine(delay); }

void Vantor::LoadLevelAfterDelay(std::string level, float delay) {
  // A load that cannot happen must not clear the pools and toasts of the scene that stays.
  if (level.empty()) {
    Debugger::LogError("LoadLevelAfterDelay: no scene name was given; nothing is loaded");
    return;
  }
  if (!Host::World::Current().HasScene(level)) {
    Debugger::LogError("LoadLevelAfterDelay: no scene is called \"" + level + "\"; nothing is loaded");
    return;
  }
  Time::SetTimeScale(1);
  Instance()->StartRoutine(LoadLevelRoutine(std::move(level), delay));
}

void Vantor::SlowMotion(float duration, int scaleFactor, Action callback) {
  // Zero would divide by zero and a negative factor would ask for a negative time scale, so
  // neither does anything; `callback` is not called then either.
  if (scaleFactor <= 0) return;
  // For a factor of 4 this sets the time scale to 0.25 and the physics step to 0.25 * 0.02 = 0.005
  // scaled seconds, so physics still steps about every 0.02 real seconds.
  auto apply = [scaleFactor] {
    Time::SetTimeScale(1.0f / static_cast<float>(scaleFactor));
    Time::SetFixedDeltaTime(Time::TimeScale() * 0.02f);
  };
  auto restore = [callback = std::move(callback)] {
    Time::SetTimeScale(1);
    Time::SetFixedDeltaTime(0.02f);
    if (callback) callback();
  };
  // For counts scaled time, which runs slower by the factor: 2 real seconds at factor 4 are 2 / 4
  // = 0.5 scaled seconds. `apply` runs in the first step, so time is slow from the start.
  For(duration / static_cast<float>(scaleFactor), apply, restore);
}

bool Vantor::IsOnPause() { return Instance()->mIsPaused || Time::TimeScale() == 0.0f; }

void Vantor::AddPauseListener(Host::Button& pauseBtn, Action onPauseIn, Action onPauseOut) {
  pauseBtn.OnClick().Add(Host::Ref<Host::Button>(pauseBtn), [onPauseIn, onPauseOut] {
    Vantor* self = Instance();
    self->mIsPaused = !self->mIsPaused;
    if (self->mIsPaused) {
      Time::SetTimeScale(0);
      onPauseIn();
    } else {
      Time::SetTimeScale(1);
      onPauseOut();
    }
  });
}

void Vantor::AddPauseListener(Host::Button& pauseBtn, Host::Button& resumeBtn, Action onPauseIn, Action onPauseOut) {
  // Both handlers hold the pause button through a Ref, because it may be destroyed before a click
  // or by the action itself; Get then yields null and the button is left alone.
  Host::Ref<Host::Button> pause(pauseBtn);
  pauseBtn.OnClick().Add(pause, [pause, onPauseIn] {
    Instance()->mIsPaused = true;
    Time::SetTimeScale(0);
    onPauseIn();
    if (Host::Button* b = pause.Get()) b->GetSceneObject().SetActive(false);
  });
  resumeBtn.OnClick().Add(Host::Ref<Host::Button>(resumeBtn), [pause, onPauseOut] {
    Instance()->mIsPaused = false;
    Time::SetTimeScale(1);
    onPauseOut();
    if (Host::Button* b = pause.Get()) b->GetSceneObject().SetActive(true);
  });
}

Host::Color Vantor::RandomColor() {
  float r = Host::Random::Range(0.0f, 1.0f);
  float g = Host::Random::Range(0.0f, 1.0f);
  float b = Host::Random::Range(0.0f, 1.0f);
  return {r, g, b, 1};
}

Host::Color Vantor::RandomColor(float maxR, float maxG, float maxB, float minA) {
  float r = Host::Random::Range(0.0f, maxR);
  float g = Host::Random::Range(0.0f, maxG);
  float b = Host::Random::Range(0.0f, maxB);
  float a = Host::Random::Range(minA, 1.0f);
  return {r, g, b, a};
}

int Vantor::RandomNumberLessValue(int min, int max, int prohibedValue) {
  // The only value in the range is the prohibited one; without this exit the loop below would
  // never end.
  if (min == max && min == prohibedValue) return 0;
  if (min > max) {
    // Outside the contract; drawing would never end when min is the prohibited value.
    Debugger::LogError("RandomNumberLessValue: min is greater than max.");
    return 0;
  }
  int value;
  do {
    value = Host::Random::RangeInclusive(min, max);
  } while (value == prohibedValue);
  return value;
}

int Vantor::RandomNumberLessValues(int min, int max, const std::vector<int>& prohibedValues) {
  if (min == max) return 0;
  // Only distinct values inside the range may count in the size test below: for 1 to 3 with {2, 2,
  // 7} one value remains, 1 < 3, and the result is 1 or 3. Sorting serves std::unique here and the
  // binary search in the loop.
  std::vector<int> inRange;
  for (int v : prohibedValues)
    if (v >= min && v <= max) inRange.push_back(v);
  std::sort(inRange.begin(), inRange.end());
  inRange.erase(std::unique(inRange.begin(), inRange.end()), inRange.end());
  // Computed in long long, because max - min + 1 overflows int for wide ranges, such as the full
  // int range.
  long long rangeSize = static_cast<long long>(max) - min + 1;
  if (min > max || static_cast<long long>(inRange.size()) >= rangeSize) {
    Debugger::LogError("The prohibed values list contains all number in the given range.");
    return 0;
  }
  int value;
  do {
    value = Host::Random::RangeInclusive(min, max);
  } while (std::binary_search(inRange.begin(), inRange.end(), value));
  return value;
}

Host::Color Vantor::HexToColor(std::string_view hex) {
  // Each '#' is dropped, wherever it stands, before the channels are cut out: "#FF8000" becomes
  // FF, 80 and 00, that is 255, 128 and 0.
  std::string text;
  for (char c : hex)
    if (c != '#') text += c;
  if (text.size() < 6)
    throw std::invalid_argument("HexToColor: \"" + std::string(hex) + "\" is too short for a colour (RRGGBB)");
  std::uint8_t r = ParseHexPair(std::string_view(text).substr(0, 2), hex);
  std::uint8_t g = ParseHexPair(std::string_view(text).substr(2, 2), hex);
  std::uint8_t b = ParseHexPair(std::string_view(text).substr(4, 2), hex);
  return Host::Color::FromBytes(r, g, b, 255);
}

// steady_clock does not jump when the system time is set. The cast drops the fraction, so 1.9 ms
// counts as 1 and a quick task needs many iterations to show.
float Vantor::TestPerformance(int iteration, const Action& task) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < iteration; ++i) task();
  auto elapsed = std::chrono::steady_clock::now() - start;
  return static_cast<float>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// The stored switch is read first (a read of an absent key creates it with its default), then the
// editor decides: outside the editor the answer is false whatever is stored.
bool Vantor::EnableLog() {
  IBoolPreferences* store = GetBoolPreferences();
  const bool stored = store ? store->GetBool(kEnableLogKey, true) : true;
  return stored && Host::Application::IsEditor();
}

void Vantor::SetEnableLog(bool value) {
  if (IBoolPreferences* store = GetBoolPreferences()) {
    store->SetBool(kEnableLogKey, value);
    return;
  }
  Host::Log::Error("The logging switch cannot be stored: no preference store is installed");
}

}  // namespace VantorEngine
