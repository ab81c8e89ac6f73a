#include "ui/TweenEnd.h"

#include <utility>

#include "engine/core/Vantor.h"

namespace VantorEngine {

Host::Routine TweenEnd::WatchRoutine(std::weak_ptr<State> state, float seconds) {
  if (seconds < 0) {
    // Until the ending has run or been dropped; it wakes rarely, so it costs nothing per frame.
    for (;;) {
      std::shared_ptr<State> s = state.lock();
      if (!s || !s->ending) co_return;
      s.reset();
      co_await Host::WaitForSecondsRealtime(0.5f);
    }
  }
  co_await Host::WaitForSeconds(seconds);
  // The work ended by itself: nothing is left to do.
  if (std::shared_ptr<State> s = state.lock()) s->ending = nullptr;
}

void TweenEnd::RunEnding(const std::shared_ptr<State>& state) {
  if (!state || !state->ending) return;
  // Taken out first: the ending may start this widget's next tween.
  Ending ending = std::move(state->ending);
  state->ending = nullptr;
  ending();
}

void TweenEnd::Drop() {
  if (!mState) return;
  mState->ending = nullptr;
  mState.reset();
}

void TweenEnd::Arm(Ending ending, float seconds) {
  mState = std::make_shared<State>();
  mState->ending = std::move(ending);
  mState->watch = Vantor::RunRoutine(WatchRoutine(mState, seconds));
}

void TweenEnd::Start(const Interpolations::InterpolablePtr& tween, Ending ending) {
  Stop();
  if (!tween) {
    if (ending) ending();
    return;
  }
  Arm(std::move(ending), -1);
  mState->tween = tween;
  std::weak_ptr<State> weak = mState;
  // Completed, or terminated (its bound object destroyed, or stopped by its owner): the ending
  // runs, once; a dropped one is gone already.
  auto end = [weak](Interpolations::Interpolable&) { RunEnding(weak.lock()); };
  tween->OnComplete(end);
  tween->OnTerminate(end);
  tween->Start();
}

void TweenEnd::Watch(float seconds, Ending ending) {
  Stop();
  if (!(seconds > 0)) return;
  Arm(std::move(ending), seconds);
}

void TweenEnd::Stop() {
  if (!mState) return;
  std::shared_ptr<State> state = std::move(mState);
  mState.reset();
  state->ending = nullptr;
  if (auto tween = state->tween.lock()) tween->Terminate();
}

void TweenEnd::Finish() {
  if (!mState) return;
  std::shared_ptr<State> state = std::move(mState);
  mState.reset();
  Ending ending = std::move(state->ending);
  state->ending = nullptr;
  if (auto tween = state->tween.lock()) tween->Terminate();
  if (ending) ending();
}

void TweenEnd::Settle() {
  if (!Pending() || mState->watch.IsRunning()) return;
  std::shared_ptr<State> state = std::move(mState);
  mState.reset();
  RunEnding(state);
}

}  // namespace VantorEngine
