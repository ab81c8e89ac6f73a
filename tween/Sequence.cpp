/*
 * Edits an ordered list of tweens and plays it from one coroutine. Additions, inserts and
 * replacements change the list at once, while removals wait in a second list that the coroutine
 * works off between tweens. Start gets the coroutine from MakeRoutine and hands it to the engine
 * object. Run reads the settings from the sequence as it goes, so a new repeat count or interval
 * counts from its next use. The play position and the stop flag live in the sequence itself, so
 * two routines of one sequence would share them.
 */
#include "tween/Sequence.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/Debugger.h"
#include "engine/core/Vantor.h"
#include "host/core/Random.h"

namespace VantorEngine::Interpolations {

Sequence::Sequence(const std::vector<std::shared_ptr<Interpolable>>& tweens) {
  for (const auto& t : tweens) Add(t);
}

Sequence::Sequence(std::initializer_list<std::shared_ptr<Interpolable>> tweens) {
  for (const auto& t : tweens) Add(t);
}

void Sequence::Add(std::shared_ptr<Interpolable> tween) {
  if (!tween) {
    Debugger::LogError("Sequence::Add: a missing tween cannot be played.");
    return;
  }
  interpolations.push_back(std::move(tween));
}

// The tween is not looked up here: one that is not in the list simply matches nothing later. Until
// the removals are applied, Count still includes the tween.
void Sequence::Remove(std::shared_ptr<Interpolable> tween) { toRemoves.push_back(std::move(tween)); }

void Sequence::Remove(int index) {
  CheckIndex(index, "Remove");
  // The index is turned into a tween now, so later reordering does not change which one goes.
  // Matching is by pointer: in a list a, b, a, Remove(0) takes out both a.
  toRemoves.push_back(interpolations[static_cast<std::size_t>(index)]);
}

const std::shared_ptr<Interpolable>& Sequence::GetAt(int index) const {
  CheckIndex(index, "GetAt");
  return interpolations[static_cast<std::size_t>(index)];
}

void Sequence::SetAt(int index, std::shared_ptr<Interpolable> tween) {
  CheckIndex(index, "SetAt");
  if (!tween) {
    Remove(index);
    return;
  }
  interpolations[static_cast<std::size_t>(index)] = std::move(tween);
}

void Sequence::Insert(int index, std::shared_ptr<Interpolable> tween) {
  CheckIndex(index, "Insert");
  if (!tween) {
    Debugger::LogError("Sequence::Insert: a missing tween cannot be played.");
    return;
  }
  interpolations.insert(interpolations.begin() + index, std::move(tween));
}

void Sequence::CheckIndex(int index, const char* operation) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range(std::string("Sequence::") + operation + ": index " + std::to_string(index) +
                            " is out of range for a sequence of " + std::to_string(Count()) + " tweens");
}

Sequence& Sequence::SetRepeat(int count, LoopType type) {
  // Any negative count becomes -1, which repeats without end. A count of 0 plays no tween, yet the
  // start and finish callbacks still run.
  repeatCount = count > -1 ? count : -1;
  loopType = type;
  return *this;
}

Sequence& Sequence::SetRepeatInterval(float interval) {
  // The comparison also turns a NaN into 0, since it is then false.
  repeatInterval = interval > 0 ? interval : 0;
  return *this;
}

Sequence& Sequence::SetStartDelay(float delay) {
  startDelay = delay > 0 ? delay : 0;
  return *this;
}

Sequence& Sequence::OnStart(Callback action) {
  mStartCallback.Add(std::move(action));
  return *this;
}

Sequence& Sequence::OnUpdate(Callback action) {
  mUpdateCallback.Add(std::move(action));
  return *this;
}

Sequence& Sequence::OnComplete(Callback action) {
  mCompleteCallback.Add(std::move(action));
  return *this;
}

Sequence& Sequence::OnFinish(Callback action) {
  mFinishCallback.Add(std::move(action));
  return *this;
}

Sequence& Sequence::Reverse() {
  std::reverse(interpolations.begin(), interpolations.end());
  return *this;
}

Sequence& Sequence::Shuffle() {
  // Every position draws a partner from itself to the end (the host generator, upper bound excluded).
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    int j = Host::Random::Range(i, n);
    std::swap(interpolations[static_cast<std::size_t>(i)], interpolations[static_cast<std::size_t>(j)]);
  }
  return *this;
}

Sequence& Sequence::Shift() {
  if (interpolations.empty()) throw std::out_of_range("Sequence::Shift: the sequence is empty");
  // With a, b, c the list becomes b, c, a. The check above is needed because begin() + 1 is
  // undefined on an empty vector.
  std::rotate(interpolations.begin(), interpolations.begin() + 1, interpolations.end());
  return *this;
}

void Sequence::Start() {
  Host::Routine routine = MakeRoutine();
  if (routine.Valid()) Vantor::RunRoutine(std::move(routine));
}

Host::Routine Sequence::MakeRoutine() {
  // lock() yields null when no shared_ptr owns the sequence, where shared_from_this() would throw,
  // so that case can be logged instead.
  std::shared_ptr<Sequence> self = weak_from_this().lock();
  if (!self) {
    Debugger::LogError("Sequence: the sequence is not owned by a std::shared_ptr; create it with std::make_shared.");
    return {};
  }
  return Run(std::move(self));
}

void Sequence::ApplyRemovals() {
  if (toRemoves.empty()) return;
  auto removed = [this](const std::shared_ptr<Interpolable>& t) {
    return std::find(toRemoves.begin(), toRemoves.end(), t) != toRemoves.end();
  };
  interpolations.erase(std::remove_if(interpolations.begin(), interpolations.end(), removed), interpolations.end());
  toRemoves.clear();
}

// The pointer is taken by value so that it is stored in the coroutine frame; the reference below
// then stays valid across every suspension.
Host::Routine Sequence::Run(std::shared_ptr<Sequence> sequence) {
  Sequence& s = *sequence;
  int count = 0;
  co_await Host::WaitForSeconds(s.startDelay);
  s.mStartCallback.Invoke(s);
  for (;;) {
    // Tested before each pass: with a repeat count of 2, passes run at count 0 and 1, and the test
    // ends the routine at 2.
    if ((s.repeatCount != -1 && count >= s.repeatCount) || s.terminated) {
      s.mFinishCallback.Invoke(s);
      co_await Host::NextFrame();
      co_return;
    }
    s.current = 0;
    while (s.current < s.Count() && !s.terminated) {
      // Held here, so the tween being watched stays alive even if it leaves the list meanwhile.
      std::shared_ptr<Interpolable> tween = s.interpolations[static_cast<std::size_t>(s.current)];
      tween->Start();
      while (!tween->IsTerminated() && !s.terminated) {
        s.mUpdateCallback.Invoke(s);
        co_await Host::EndOfFrame();
      }
      s.current += 1;
      s.ApplyRemovals();
    }
    // Both the tweens and their order are flipped, so a, b is followed by reversed b, then
    // reversed a. This also happens after the last pass: one pass leaves the list flipped, two
    // restore it.
    if (s.loopType == LoopType::Reverse) {
      for (auto& t : s.interpolations) t->Reverse();
      s.Reverse();
    }
    // Runs once per pass, including a pass cut short by Terminate. The interval below is waited
    // after the last pass too, so the finish callbacks come that much later.
    s.mCompleteCallback.Invoke(s);
    count += 1;
    co_await Host::WaitForSeconds(s.repeatInterval);
  }
}

}  // namespace VantorEngine::Interpolations
