#pragma once
// A list of tweens played one after another: the sequence starts the first, waits until it has
// terminated, starts the next, and so on. The whole list can repeat, in reverse on every other pass
// with LoopType::Reverse, with a start delay and an interval between passes (scaled seconds). The
// tweens keep their own routines; the sequence only starts and watches them from its own routine on
// the engine object, so Vantor::Clear stops it.
//
//   auto sequence = std::make_shared<Sequence>(std::vector<std::shared_ptr<Interpolable>>{a, b});
//   sequence->SetRepeat(2, LoopType::Reverse).OnFinish(done);
//   sequence->Start();
//
// Like a tween, a sequence is shared: its routine keeps it alive while it plays.

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "host/routines/Routine.h"
#include "tween/CallbackList.h"
#include "tween/Interpolation.h"

namespace VantorEngine::Interpolations {

class Sequence : public std::enable_shared_from_this<Sequence> {
 public:
  using Callback = std::function<void(Sequence&)>;
  using Callbacks = CallbackList<Sequence>;

  Sequence() = default;
  explicit Sequence(const std::vector<std::shared_ptr<Interpolable>>& tweens);
  Sequence(std::initializer_list<std::shared_ptr<Interpolable>> tweens);

  // Appends at once. A missing tween is refused with a logged error.
  void Add(std::shared_ptr<Interpolable> tween);
  // Schedules the tween for removal: it leaves the list when the sequence next moves on to the
  // following tween.
  void Remove(std::shared_ptr<Interpolable> tween);
  // The index operations throw std::out_of_range outside 0 .. Count() - 1 and then change nothing.
  void Remove(int index);
  const std::shared_ptr<Interpolable>& GetAt(int index) const;
  // Replaces the tween at `index`; a missing tween schedules the one there for removal instead.
  void SetAt(int index, std::shared_ptr<Interpolable> tween);
  // Inserts before `index` (so appending through Insert is refused).
  void Insert(int index, std::shared_ptr<Interpolable> tween);
  int Count() const { return static_cast<int>(interpolations.size()); }

  Sequence& SetRepeat(int count, LoopType loopType);
  Sequence& SetRepeatInterval(float interval);
  Sequence& SetStartDelay(float delay);
  Sequence& OnStart(Callback action);
  Sequence& OnUpdate(Callback action);
  Sequence& OnComplete(Callback action);
  Sequence& OnFinish(Callback action);

  // Reorder the list in place.
  Sequence& Reverse();
  Sequence& Shuffle();
  // The first tween moves to the end; an empty sequence throws std::out_of_range.
  Sequence& Shift();

  // Ends the sequence at its next step; the tween being played goes on.
  void Terminate() { terminated = true; }
  // Runs MakeRoutine on the engine object.
  void Start();
  // The sequence's routine, not started; it keeps the sequence alive. Empty (with a logged error)
  // when no std::shared_ptr owns the sequence.
  Host::Routine MakeRoutine();

  Callbacks& StartCallback() { return mStartCallback; }
  Callbacks& UpdateCallback() { return mUpdateCallback; }
  Callbacks& CompleteCallback() { return mCompleteCallback; }
  Callbacks& FinishCallback() { return mFinishCallback; }

 private:
  static Host::Routine Run(std::shared_ptr<Sequence> sequence);
  void CheckIndex(int index, const char* operation) const;
  void ApplyRemovals();

  std::vector<std::shared_ptr<Interpolable>> interpolations;
  std::vector<std::shared_ptr<Interpolable>> toRemoves;
  float startDelay = 0;
  int repeatCount = 1;
  float repeatInterval = 0;
  LoopType loopType = LoopType::Restart;
  int current = 0;
  bool terminated = false;
  Callbacks mStartCallback;
  Callbacks mUpdateCallback;
  Callbacks mCompleteCallback;
  Callbacks mFinishCallback;
};

}  // namespace VantorEngine::Interpolations
