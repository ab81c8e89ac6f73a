#pragma once
// A countdown timer on screen: fills (or, counting down, empties) a filled UI image over
// `maxValue` seconds of scaled time, optionally writes the seconds or the percentage into a label,
// turns the image from green to red in its last quarter and raises `onEnd` one frame after the
// step that reached the end. It runs on its own behaviour, so Vantor::Clear does not stop it.
//
//   Timer& t = Timer::NewTimer(bar, 10, label, [] { CloseTheCard(); }, true);
//   t.StartTimer();
//
// Seconds are written as whole numbers ("10", "7"), a length that is not whole as its shortest
// text ("7.5"). A length that is not a positive number ends at once: the first step shows the
// end, and onEnd is raised in the next frame (logged once).

#include <cstdint>
#include <functional>
#include <string>

#include "host/objects/Event.h"
#include "host/presentation/Graphic.h"
#include "host/routines/Routine.h"
#include "host/scene/SceneObject.h"

namespace VantorEngine {

enum class TimerType : std::int32_t { Timer = 0, ProgressBar = 1 };

class Timer : public Host::Behaviour {
 public:
  // Set in the editor or by NewTimer.
  TimerType type = TimerType::Timer;  // what the label shows: seconds, or a percentage
  Host::Ref<Host::Image> progressBar;  // required
  Host::Ref<Host::Label> label;        // optional
  float maxValue = 0;                  // seconds
  bool reverse = false;                // count down
  bool startOnAwake = false;
  bool changeColor = true;
  bool autoRestart = false;  // with startOnAwake: restart at every end
  // State.
  float remainingTime = 0;  // whole seconds: elapsed counting up, left counting down
  float rate = 0;           // progress per second; 0 while paused
  Host::Event<> onEnd;

  float RemainingTime() const { return remainingTime; }
  TimerType Type() const { return type; }
  void SetType(TimerType value) { type = value; }

  // A new scene object "Timer" with a timer whose creation already sees these values (so its bar
  // and label show the start); not started. The timer is the caller's for the call.
  static Timer& NewTimer(Host::Ref<Host::Image> progress, float maxValue, bool reverse);
  static Timer& NewTimer(Host::Ref<Host::Image> progress, float maxValue, Host::Ref<Host::Label> label, bool reverse);
  static Timer& NewTimer(Host::Ref<Host::Image> progress, float maxValue, Host::Ref<Host::Label> label,
                         std::function<void()> callback, bool reverse);

  void StartTimer();
  // Stops every routine of this behaviour: the timer freezes as it is.
  void StopTimer();
  void RestartTimer();
  void PauseTimer();
  void ResumeTimer();
  void ResetTimer();
  void ResetTimer(float value);

  // Seconds as the label shows them.
  static std::string SecondsText(float seconds);

 protected:
  void OnCreated() override;

 private:
  Host::Routine Tick();
  bool HasLength() const;
  // Fill, seconds, colour and label at normalised time t.
  void Show(float t);

  bool mLengthReported = false;
};

}  // namespace VantorEngine
