#pragma once
// What a widget's tween leaves behind when it ends, kept so that it happens however the tween ends.
//
// Vantor::Clear (at every game end and scene load) stops every routine of the engine object, the
// tweens among them, without running their completions. So no widget leaves what a completion
// stores to the completion alone:
//  - what the player cannot see (a stored flag, the saved preference file) is stored at once, when
//    the widget starts the tween;
//  - what the player sees (the end value, a hide at the end of a fade or a slide, the caller's
//    callback) is the tween's ending: it runs once, at the completion, when the tween is terminated,
//    or, when the engine object's routines were stopped first, at the widget's next frame or next
//    operation (Settle), whichever comes first.
//
// A TweenEnd holds one such ending. Beside the tween it runs a watch on the engine object, so
// Clear stops both; Settle finds the watch gone with the ending still pending and runs it. The
// callbacks it gives the tween reach it through a weak pointer: a TweenEnd destroyed with its widget
// leaves nothing behind, and a copy starts with nothing pending.
//
//   mFade.Start(CanvasGroupExtensions::DOFadeOut(group, 0.5f), [ref] { if (auto* t = ref.Get()) t->Closed(); });
//   void OnFrame() override { mFade.Settle(); }

#include <functional>
#include <memory>

#include "host/routines/Routine.h"
#include "tween/ComponentTweens.h"

namespace VantorEngine {

class TweenEnd {
 public:
  using Ending = std::function<void()>;

  TweenEnd() = default;
  ~TweenEnd() = default;
  TweenEnd(const TweenEnd&) {}
  TweenEnd& operator=(const TweenEnd& other) {
    if (this != &other) Drop();
    return *this;
  }
  TweenEnd(TweenEnd&&) noexcept = default;
  TweenEnd& operator=(TweenEnd&&) noexcept = default;

  // Starts `tween` (configured, not started) with `ending` as what it leaves behind. The tween this
  // TweenEnd held before is terminated first and its ending dropped (the new one takes the target
  // over). An empty tween (an operation that refused to build one) runs `ending` at once.
  void Start(const Interpolations::InterpolablePtr& tween, Ending ending);
  // For work the engine object finishes by itself after `seconds` scaled seconds (an animator's
  // sequence): `ending` runs only when the engine object's routines are stopped before then.
  void Watch(float seconds, Ending ending);
  // Terminates the tween and drops its ending.
  void Stop();
  // Runs the ending now if it is pending, and terminates the tween.
  void Finish();
  // Runs the ending of a tween that the engine object's routines stopped before it completed.
  void Settle();
  // Started, and its ending has not run or been dropped.
  bool Pending() const { return mState && mState->ending; }

 private:
  struct State {
    Ending ending;
    Host::RoutineHandle watch;
    std::weak_ptr<Interpolations::Interpolable> tween;
  };
  static Host::Routine WatchRoutine(std::weak_ptr<State> state, float seconds);
  static void RunEnding(const std::shared_ptr<State>& state);
  void Drop();
  void Arm(Ending ending, float seconds);

  std::shared_ptr<State> mState;
};

}  // namespace VantorEngine
