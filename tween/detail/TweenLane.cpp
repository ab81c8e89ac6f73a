#include "tween/detail/TweenLane.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/core/Vantor.h"
#include "host/routines/Scheduler.h"
#include "host/scene/Time.h"

namespace VantorEngine::Interpolations::detail {

TweenClock TweenClock::Now() {
  return {Host::Time::DeltaTime(), Host::Time::UnscaledDeltaTime(),
          static_cast<std::uint32_t>(Host::Time::FrameCount())};
}

TweenLane& TweenLane::Get() {
  // Never destroyed, so a routine frame released during the process's teardown still finds it.
  alignas(TweenLane) thread_local std::byte storage[sizeof(TweenLane)];
  thread_local TweenLane* lane = std::construct_at(reinterpret_cast<TweenLane*>(storage));
  return *lane;
}

std::uint32_t TweenLane::Add(void* tween, const TweenKind& kind, float delay, std::uint32_t* seat) {
  if (mLive == 0) {
    // Nothing but holes: start again from the front.
    mCount = 0;
    mHoles = 0;
    mTailStart = 0;
  }
  const auto frame = static_cast<std::uint32_t>(Host::Time::FrameCount());
  if (frame != mTailFrame || mCount < mTailStart) {
    mTailFrame = frame;
    mTailStart = mCount;
  }
  if (mCount == static_cast<std::uint32_t>(mChunks.size()) << kChunkBits) mChunks.push_back(std::make_unique<Chunk>());
  const std::uint32_t i = mCount++;
  TweenSlot& s = At(i);
  s = TweenSlot{};
  s.tween = tween;
  s.stepper = KindOf(kind);
  TweenSlotEnds& e = Ends(i);
  e = TweenSlotEnds{};
  e.wait = delay;
  e.seat = seat;
  ++mLive;
  return i;
}

std::uint8_t TweenLane::KindOf(const TweenKind& kind) {
  for (std::size_t k = 0; k < mKindCount; ++k)
    if (mKinds[k].advance == kind.advance) return static_cast<std::uint8_t>(k);
  if (mKindCount == kMaxKinds) std::abort();  // one per value kind: never more than ten
  mKinds[mKindCount] = kind;
  return static_cast<std::uint8_t>(mKindCount++);
}

// A routine enters the lane either from its start (its slot is in the tail, which waits for the
// next frame) or after a real-time wait, which resumes after the pump in the frame order: either way
// the pump steps it first in the next frame.
void TweenLane::Enter(std::uint32_t i, Host::Routine::Handle routine) {
  Ends(i).routine = routine;
  At(i).inLane = true;
  EnsurePump();
}

void TweenLane::Release(std::uint32_t i, std::shared_ptr<void>& owner, bool ended) noexcept {
  if (mProcessing && !mEnding && !ended) mStoppedWhileProcessing = true;
  if (i == mBusy) {
    // Stopped from inside its own step: the pump finishes the step, then frees the slot.
    At(i).orphaned = true;
    mKeepAlive = std::move(owner);
    return;
  }
  Free(i);
}

void TweenLane::Free(std::uint32_t i) {
  TweenSlot& s = At(i);
  s.tween = nullptr;
  s.inLane = false;
  Ends(i).routine = {};
  --mLive;
  ++mHoles;
}

void TweenLane::EnsurePump() {
  if (mPump != 0) return;
  std::uint32_t id = ++mPumpIds;
  if (id == 0) id = ++mPumpIds;
  mPump = id;
  if (!Vantor::RunRoutine(Pump(id))) {
    if (mPump == id) mPump = 0;
  }
}

Host::Routine TweenLane::Pump(std::uint32_t id) {
  struct Seat {
    std::uint32_t id;
    ~Seat() {
      TweenLane& lane = Get();
      if (lane.mPump == id) lane.mPump = 0;
    }
  } seat{id};
  TweenLane& lane = Get();
  for (;;) {
    co_await Host::NextFrame();
    if (lane.mPump != id) co_return;  // a successor took over
    lane.Process();
    if (lane.mLive == 0) co_return;
  }
}

void TweenLane::Process() {
  const TweenClock clock = TweenClock::Now();
  mProcessing = true;
  mStoppedWhileProcessing = false;
  // Slots added in this frame, before or during the loop, first step in the next one.
  const std::uint32_t count = mTailFrame == clock.frame ? mTailStart : mCount;
  for (std::uint32_t c = 0; c << kChunkBits < count; ++c) {
    const TweenSlot* chunk = mChunks[c]->hot;
    const std::uint32_t n = std::min<std::uint32_t>(count - (c << kChunkBits), 1u << kChunkBits);
    std::uint32_t j = 0;
    while (j < n) {
      if (!chunk[j].inLane) {
        ++j;
        continue;
      }
      j = mKinds[chunk[j].stepper].run(*this, c, j, n, clock);
    }
  }
  mProcessing = false;
  if (mStoppedWhileProcessing && mLive > 0) {
    // The engine object's routines were stopped from a callback (the pump with them: it ends after
    // this step), and tweens were started afterwards: they need a pump of their own.
    mPump = 0;
    EnsurePump();
  }
  if (mHoles > 0 && mHoles * 2 >= mCount) Compact();
}

void TweenLane::AfterStep(std::uint32_t i, TweenWait w) {
  TweenSlot& s = At(i);
  if (s.orphaned) {
    Free(i);
    mKeepAlive.reset();
    return;
  }
  if (w.kind == TweenWaitKind::Frame) return;
  s.inLane = false;
  Host::Routine::Handle h = Ends(i).routine;
  if (w.kind == TweenWaitKind::RealTime) {
    Host::detail::Park(h, Host::WaitKind::RealTime, w.seconds);
  } else {
    // The play is over and so is the routine; stopping it releases the slot through its seat.
    mEnding = true;
    Host::detail::tCurrentScheduler->Stop({h.promise().record, h.promise().generation});
    mEnding = false;
  }
}

void TweenLane::Compact() {
  std::uint32_t w = 0;
  std::uint32_t tailStart = 0;
  for (std::uint32_t r = 0; r < mCount; ++r) {
    if (r == mTailStart) tailStart = w;
    TweenSlot& s = At(r);
    if (!s.tween) continue;
    if (w != r) {
      At(w) = s;
      TweenSlotEnds& to = Ends(w);
      to = Ends(r);
      *to.seat = w;
    }
    ++w;
  }
  if (mTailStart >= mCount) tailStart = w;
  mCount = w;
  mTailStart = tailStart;
  mHoles = 0;
}

}  // namespace VantorEngine::Interpolations::detail
