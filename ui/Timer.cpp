/*
 * Drives a bar and a label from one routine, Tick, that advances a progress value from 0 to 1 and
 * passes it to Show each frame. The progress lives inside the routine, while `rate` is shared with
 * PauseTimer and ResumeTimer, which act by changing it. Stopping therefore discards the progress,
 * and pausing keeps it. Reaching 1 raises onEnd a frame after the end was shown.
 */
#include "ui/Timer.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Debugger.h"
#include "host/core/NumberText.h"
#include "host/scene/Time.h"
#include "host/scene/World.h"

namespace VantorEngine {

std::string Timer::SecondsText(float seconds) {
  // The bound keeps the cast within what a long long holds; beyond it the conversion would be
  // undefined. 7.0 gives "7", while 7.5, infinity and NaN take the general path below.
  if (std::isfinite(seconds) && seconds == std::trunc(seconds) && std::fabs(seconds) < 1e15f)
    return std::to_string(static_cast<long long>(seconds));
  char buffer[32];
  auto r = Host::NumberText::ToChars(buffer, buffer + sizeof buffer, seconds);
  return std::string(buffer, r.ptr);
}

Timer& Timer::NewTimer(Host::Ref<Host::Image> progress, float maxValue, Host::Ref<Host::Label> label,
                       std::function<void()> callback, bool reverse) {
  Host::World& world = Host::World::Current();
  Timer* timer = nullptr;
  {
    // The values are there before the creation moment, which shows the start from them.
    Host::World::CreationBatch batch(world);
    Host::SceneObject& o = world.CreateSceneObject("Timer");
    timer = &o.AddComponent<Timer>();
    timer->maxValue = maxValue;
    timer->progressBar = progress;
    timer->label = label;
    timer->onEnd.Clear();
    // An empty callback is not added, so onEnd holds no entry that could not be called.
    if (callback) timer->onEnd.Add(std::move(callback));
    timer->reverse = reverse;
  }
  return *timer;
}

Timer& Timer::NewTimer(Host::Ref<Host::Image> progress, float maxValue, bool reverse) {
  return NewTimer(progress, maxValue, nullptr, nullptr, reverse);
}

Timer& Timer::NewTimer(Host::Ref<Host::Image> progress, float maxValue, Host::Ref<Host::Label> label, bool reverse) {
  return NewTimer(progress, maxValue, label, nullptr, reverse);
}

void Timer::OnCreated() {
  if (Host::Label* l = label.Get()) l->SetText(reverse ? SecondsText(maxValue) : "0");
  if (Host::Image* bar = progressBar.Get()) {
    if (bar->Type() != Host::ImageType::Filled) bar->SetType(Host::ImageType::Filled);
    bar->SetFillAmount(reverse ? 1.0f : 0.0f);
  } else {
    Debugger::LogError("The timer's progress bar is not set: only its label shows the time", &GetSceneObject());
  }
  if (startOnAwake) {
    // Subscribed only on this path: a timer started by hand does not restart itself, whatever
    // autoRestart says.
    if (autoRestart) onEnd.Add(*this, &Timer::RestartTimer);
    StartTimer();
  }
}

bool Timer::HasLength() const { return std::isfinite(maxValue) && maxValue > 0; }

void Timer::Show(float t) {
  const float from = reverse ? 1.0f : 0.0f, to = reverse ? 0.0f : 1.0f;
  const float clamped = t < 0 ? 0.0f : (t > 1 ? 1.0f : t);
  const float fill = from + (to - from) * clamped;
  // With maxValue 10 and t 0.25, counting up gives fill 0.25 and 2 seconds; counting down gives
  // fill 0.75 and 7 seconds, cut from 7.5.
  remainingTime = HasLength() ? std::trunc(fill * maxValue) : 0.0f;
  Host::Image* bar = progressBar.Get();
  if (bar) bar->SetFillAmount(fill);
  if (bar && changeColor && t >= 0.75f) bar->SetColor(Host::Color(1, 0, 0, 1));
  if (Host::Label* l = label.Get()) {
    // The percentage follows progress, not fill, so it rises in both directions: t 0.25 reads
    // "25%" counting down as well.
    if (type == TimerType::ProgressBar) l->SetText(std::to_string(static_cast<long long>(std::trunc(clamped * 100))) + "%");
    else l->SetText(SecondsText(remainingTime));
  }
}

Host::Routine Timer::Tick() {
  if (changeColor)
    if (Host::Image* bar = progressBar.Get()) bar->SetColor(Host::Color(0, 1, 0, 1));
  // Local to the routine, so each StartTimer begins at zero.
  float t = 0;
  if (!HasLength()) {
    if (!mLengthReported) {
      mLengthReported = true;
      Debugger::LogError("A timer needs a positive length: this one ends at once", &GetSceneObject());
    }
    rate = 0;
    t = 1;
    Show(t);
    // Keeps the order of a normal run: the end is on screen for a frame before onEnd is raised.
    co_await Host::NextFrame();
  } else {
    rate = 1 / maxValue;
  }
  for (;;) {
    if (t >= 1) {
      onEnd.Invoke();
      co_return;
    }
    // For a length of 10 the rate is 0.1, so a frame of 0.5 s adds 0.05. A rate of 0 leaves t
    // where it is while the routine goes on.
    t += rate * Host::Time::DeltaTime();
    Show(t);
    co_await Host::NextFrame();
  }
}

void Timer::StartTimer() { StartRoutine(Tick()); }

void Timer::StopTimer() { StopAllRoutines(); }

void Timer::RestartTimer() {
  // StartTimer only adds a routine, so the old one must go first or two would drive the same bar.
  StopAllRoutines();
  ResetTimer();
  StartTimer();
}

void Timer::PauseTimer() { rate = 0; }

// Recomputed from maxValue, with the check that avoids dividing by zero.
void Timer::ResumeTimer() { rate = HasLength() ? 1 / maxValue : 0; }

void Timer::ResetTimer() {
  // Resets the display only. A Tick still running keeps its own progress and writes over this at
  // its next step.
  if (Host::Image* bar = progressBar.Get()) bar->SetFillAmount(reverse ? 1.0f : 0.0f);
  remainingTime = reverse ? maxValue : 0;
  if (Host::Label* l = label.Get()) l->SetText(reverse ? SecondsText(maxValue) : "0");
}

void Timer::ResetTimer(float value) {
  // A running Tick keeps its old rate; the new length sets the speed at the next StartTimer or
  // ResumeTimer.
  maxValue = value;
  ResetTimer();
}

}  // namespace VantorEngine
