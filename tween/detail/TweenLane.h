#pragma once
// Where started tweens are stepped from frame to frame.
//
// A started tween is still a routine on the engine object: it waits for its start delay and its
// repeat intervals in the host's real-time queue, and stopping the engine object's routines
// (Vantor::Clear, deactivating or destroying the engine object, the end of the world) stops it.
// While a play runs, though, the routine is parked nowhere: its driver state sits in a slot of the
// lane, and one routine on the engine object (the pump) steps every playing slot in one loop, in
// the order the tweens were started, each time the next-frame routines resume. That spares a
// coroutine resume, a scheduler record and a queue entry per tween per frame, and the frame's time
// is read once for all of them. Slots that follow one another with the same value kind are stepped
// by one loop of that kind (a run), so a frame makes no call through a pointer per tween.
//
// The slot belongs to the tween's routine: the routine's frame holds a TweenSeat, whose destruction
// (however the routine ends) releases the slot. A routine stopped while the pump is in the middle of
// its step finishes that step first, as a stopped routine does, and only then lets go of its tween.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/routines/Routine.h"

namespace VantorEngine::Interpolations::detail {

// The parts of the clock a step reads; constant within a frame.
struct TweenClock {
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  std::uint32_t frame = 0;
  static TweenClock Now();
};

// What a driver waits for after a step: the next frame, real seconds, or nothing (it has ended).
enum class TweenWaitKind : std::uint8_t { Frame, RealTime, End };
struct TweenWait {
  TweenWaitKind kind;
  float seconds = 0;
};

// Where a driver resumes: the loop's head (which waits for `wait` real seconds), after that wait,
// after the one-frame wait of an endless tween whose play took no time, or inside a play.
enum class TweenPhase : std::uint8_t { Top, AfterWait, AfterFrame, Playing };

struct TweenSlot;
struct TweenSlotEnds;
class TweenLane;
// One step of one driver.
using TweenAdvance = TweenWait (*)(TweenSlot&, TweenSlotEnds&, const TweenClock&);
// Steps the playing slots of chunk `chunk` from `j` up to `n` while they are of the kind of slot
// `j` (slots out of the lane are passed over); returns where it stopped.
using TweenRun = std::uint32_t (*)(TweenLane&, std::uint32_t chunk, std::uint32_t j, std::uint32_t n,
                                   const TweenClock&);
// What the lane knows of a value kind.
struct TweenKind {
  TweenAdvance advance;
  TweenRun run;
};

// One driver's state, in two parts. This one is what a frame of a running play reads; it is kept
// to 16 bytes, because stepping many tweens is bound by the memory it touches.
struct TweenSlot {
  void* tween = nullptr;     // the Interpolation<T> the slot's stepper steps; null once the slot is free
  float timer = 0;           // elapsed seconds of the current play
  std::uint8_t stepper = 0;  // TweenLane's entry for the tween's value kind
  bool inLane = false;       // stepped by the pump every frame
  bool orphaned = false;     // its routine was stopped during its step
  TweenPhase phase = TweenPhase::Top;
};
static_assert(sizeof(void*) != 8 || sizeof(TweenSlot) == 16);

// The rest, read at the ends of plays and waits.
struct TweenSlotEnds {
  float wait = 0;  // real seconds to wait at the loop's head
  int loopCount = 0;
  std::uint32_t passStart = 0;    // frame in which the current play began
  bool started = false;           // the start callback has run
  std::uint32_t* seat = nullptr;  // the owning routine's copy of this slot's index
  Host::Routine::Handle routine;  // the owning routine, while it is parked in the lane
};

class TweenLane {
 public:
  static TweenLane& Get();

  // A new slot at the end of the lane, in the loop's head with `delay` to wait.
  std::uint32_t Add(void* tween, const TweenKind& kind, float delay, std::uint32_t* seat);
  TweenSlot& At(std::uint32_t i) { return mChunks[i >> kChunkBits]->hot[i & kChunkMask]; }
  TweenSlotEnds& Ends(std::uint32_t i) { return mChunks[i >> kChunkBits]->ends[i & kChunkMask]; }
  // The routine parks in the lane: from the next frame on, the pump steps it.
  void Enter(std::uint32_t i, Host::Routine::Handle routine);
  // The owning routine is gone (`ended`: it ended by itself); `owner` keeps the tween alive until
  // the step in progress is over.
  void Release(std::uint32_t i, std::shared_ptr<void>& owner, bool ended) noexcept;

  std::uint32_t LiveCount() const { return mLive; }

  // ---- for the runs ----
  static constexpr std::uint32_t kChunkBits = 10;
  static constexpr std::uint32_t kNone = 0xffffffffu;
  static constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
  static constexpr std::uint32_t kAhead = 32;
  TweenSlot* HotOf(std::uint32_t chunk) { return mChunks[chunk]->hot; }
  TweenSlotEnds* EndsOf(std::uint32_t chunk) { return mChunks[chunk]->ends; }
  // The slot a run is stepping (a routine stopped from inside its own step is let go after it).
  void SetBusy(std::uint32_t i) { mBusy = i; }
  // Tweens live apart from their slots; fetching a few slots ahead hides most of the wait. Always
  // inlined: a function made only of prefetches has no visible effect, and GCC drops calls to it.
  // `Bytes` is the size of the tween object.
  template <std::size_t Bytes>
  [[gnu::always_inline]] static void FetchAhead(const TweenSlot* hot, std::uint32_t j) {
    // A chunk's slots all exist (those past the count hold a null or stale pointer, and fetching
    // from either is harmless: a prefetch never faults), so only the chunk's end is checked.
    if (j + kAhead >= kChunkSize) return;
    const auto at = reinterpret_cast<std::uintptr_t>(hot[j + kAhead].tween) & ~std::uintptr_t{63};
    // Every line the object covers (a constant count, so the loop is unrolled).
    constexpr std::size_t kLines = (Bytes + 63) / 64 + (Bytes % 64 != 0 ? 1 : 0);
    for (std::size_t k = 0; k < kLines; ++k) __builtin_prefetch(reinterpret_cast<const void*>(at + k * 64));
  }
  // After a step that did not simply wait for the next frame, or whose routine was stopped in it.
  void AfterStep(std::uint32_t i, TweenWait w);

 private:
  static constexpr std::uint32_t kChunkMask = (1u << kChunkBits) - 1;
  static constexpr std::size_t kMaxKinds = 16;  // one per value kind

  static Host::Routine Pump(std::uint32_t id);
  void EnsurePump();
  void Process();
  void Free(std::uint32_t i);
  void Compact();
  std::uint8_t KindOf(const TweenKind& kind);

  // Slots live in fixed chunks, so a slot does not move while a step (and whatever its callbacks
  // start) runs; holes left by ended routines are squeezed out after the pump's loop.
  struct Chunk {
    TweenSlot hot[1u << kChunkBits];
    TweenSlotEnds ends[1u << kChunkBits];
  };
  std::vector<std::unique_ptr<Chunk>> mChunks;
  std::uint32_t mCount = 0;  // slots in use or holes, in start order
  // Slots from mTailStart on were added in frame mTailFrame: the pump leaves them for the next frame.
  std::uint32_t mTailStart = 0;
  std::uint32_t mTailFrame = 0;
  // A fixed table: a callback may start a tween of a new kind while the pump walks the lane.
  TweenKind mKinds[kMaxKinds] = {};
  std::size_t mKindCount = 0;
  std::uint32_t mLive = 0;
  std::uint32_t mHoles = 0;
  std::uint32_t mBusy = kNone;  // the slot the pump is stepping
  std::uint32_t mPump = 0;      // id of the running pump, 0 for none
  std::uint32_t mPumpIds = 0;
  bool mProcessing = false;
  bool mEnding = false;                  // the pump is ending a routine itself
  bool mStoppedWhileProcessing = false;  // a routine was stopped from a callback during the loop
  std::shared_ptr<void> mKeepAlive;      // the tween of a routine stopped during its own step
};

// The owning routine's hold on its slot (a local of the routine, so it goes with the routine).
class TweenSeat {
 public:
  TweenSeat(std::shared_ptr<void> owner, const TweenKind& kind, float delay)
      : mOwner(std::move(owner)), mIndex(TweenLane::Get().Add(mOwner.get(), kind, delay, &mIndex)) {}
  ~TweenSeat() { TweenLane::Get().Release(mIndex, mOwner, mEnded); }
  TweenSeat(const TweenSeat&) = delete;
  TweenSeat& operator=(const TweenSeat&) = delete;

  TweenSlot& Slot() const { return TweenLane::Get().At(mIndex); }
  TweenSlotEnds& Ends() const { return TweenLane::Get().Ends(mIndex); }
  std::uint32_t Index() const { return mIndex; }
  // Called by the routine just before it returns.
  void Ended() { mEnded = true; }

 private:
  std::shared_ptr<void> mOwner;
  std::uint32_t mIndex;
  bool mEnded = false;
};

// co_await: parks the routine in the lane.
struct TweenLaneWait {
  const TweenSeat* seat;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Host::Routine::Handle h) const {
    TweenLane::Get().Enter(seat->Index(), h);
    return true;
  }
  void await_resume() const noexcept {}
};

}  // namespace VantorEngine::Interpolations::detail
