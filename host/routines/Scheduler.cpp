/*
 * Steps coroutine routines on behalf of their owners and calls owners' operations by name after a
 * delay. Start takes over a coroutine frame, links its record into the owner's list and runs its
 * first step at once. Park files the routine's index and generation in a frame list, a timer heap
 * or the waiter map; the frame phases later go through these, skip entries whose generation no
 * longer matches and step the rest. Finish releases the record, destroys the frame and resumes the
 * routines that awaited it. BeginFrame has to come before ResumeNextFrame, because it picks the
 * routines due in the frame.
 */
#include "host/routines/Scheduler.h"

#include <algorithm>
#include <array>
#include <memory>

#include "host/scene/SceneObject.h"
#include "host/scene/Time.h"
#include "host/system/Log.h"

namespace Host {

// ---- coroutine frame pool ----

namespace detail {
namespace {
// Frames are carved from 64 KiB slabs in 16-byte size classes: frames of routines started one after
// another sit next to each other in memory, which keeps stepping many of them cache friendly.
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 64;  // frames up to 1 KiB are pooled
constexpr std::size_t kSlabBytes = 64 * 1024;
struct FramePool {
  struct SizeClass {
    std::vector<void*> free;
    // Start of the next uncarved frame; it has a meaning only while left is above 0.
    char* next = nullptr;
    std::size_t left = 0;  // frames still uncarved in the current slab
  };
  std::array<SizeClass, kClasses> classes;
  std::vector<std::unique_ptr<char[]>> slabs;
};
FramePool& Pool() {
  // One pool per thread needs no lock, but the slabs go with the thread that carved them, so a
  // pooled frame must not outlive that thread.
  thread_local FramePool pool;
  return pool;
}
}  // namespace

void* AllocateFrame(std::size_t size) {
  // Rounds up to whole granules: a 100-byte frame gives (100 + 15) / 16 = 7, so it takes 112 bytes
  // from the class at index 6.
  std::size_t cls = (size + kGranule - 1) / kGranule;
  // Size 0 and sizes above 1024 bytes go to the global heap. FreeFrame repeats this calculation to
  // find where a frame came from, so it needs the same size and the two must change together.
  if (cls == 0 || cls > kClasses) return ::operator new(size);
  FramePool& pool = Pool();
  auto& c = pool.classes[cls - 1];
  if (!c.free.empty()) {
    void* p = c.free.back();
    c.free.pop_back();
    return p;
  }
  std::size_t bytes = cls * kGranule;
  if (c.left == 0) {
    pool.slabs.push_back(std::make_unique<char[]>(kSlabBytes));
    c.next = pool.slabs.back().get();
    // Whole frames only: at 48 bytes each, 65536 / 48 gives 1365 frames and the last 16 bytes of
    // the slab stay unused.
    c.left = kSlabBytes / bytes;
  }
  void* p = c.next;
  c.next += bytes;
  --c.left;
  return p;
}

void FreeFrame(void* p, std::size_t size) noexcept {
  std::size_t cls = (size + kGranule - 1) / kGranule;
  if (cls == 0 || cls > kClasses) {
    ::operator delete(p);
    return;
  }
  auto& list = Pool().classes[cls - 1].free;
  // The function is noexcept, so an exception from push_back that left it would end the program.
  try {
    list.push_back(p);
  } catch (...) {
    // Out of memory for the free list: the frame stays in its slab, unused until exit.
  }
}

namespace {
thread_local std::exception_ptr tRoutineException;
}
void StoreRoutineException(std::exception_ptr e) noexcept { tRoutineException = std::move(e); }

// Uses the scheduler installed for the running step, so a routine can park only from inside its
// own step.
bool Park(Routine::Handle h, WaitKind kind, double value, RoutineHandle other) {
  return tCurrentScheduler->Park(h.promise().record, kind, value, other);
}
}  // namespace detail

// A false result lets the awaiting routine go on without suspending. This happens when the inner
// routine already ended in its first step, or when the owner can no longer be resolved.
bool Routine::NestedAwaiter::await_suspend(Handle awaiting) {
  return detail::tCurrentScheduler->StartNested(awaiting.promise().record, *routine);
}

namespace {
// Separate from tCurrentScheduler, which is switched for the length of a step: steps leave this
// one alone, so a handle can be asked about its routine between them too.
thread_local Scheduler* tThreadScheduler = nullptr;
}  // namespace

Scheduler* Scheduler::OfThread() { return tThreadScheduler; }
void Scheduler::SetOfThread(Scheduler* scheduler) { tThreadScheduler = scheduler; }

bool RoutineHandle::IsRunning() const {
  Scheduler* scheduler = Scheduler::OfThread();
  return scheduler && scheduler->IsRunning(*this);
}

// ---- timer heap ----

namespace {
// The standard heap functions keep the greatest element in front, so comparing by "later" puts the
// earliest entry there. Equal due times go by sequence: of two entries due at 2.0 with sequences 7
// and 8, 7 comes out first.
bool Later(const auto& a, const auto& b) { return a.due > b.due || (a.due == b.due && a.sequence > b.sequence); }
}  // namespace

void Scheduler::TimerHeap::Push(const TimerEntry& e) {
  entries.push_back(e);
  std::push_heap(entries.begin(), entries.end(), [](const TimerEntry& a, const TimerEntry& b) { return Later(a, b); });
}

Scheduler::TimerEntry Scheduler::TimerHeap::Pop() {
  // Needs a heap that is not empty; the callers test that before they look at the front entry.
  std::pop_heap(entries.begin(), entries.end(), [](const TimerEntry& a, const TimerEntry& b) { return Later(a, b); });
  TimerEntry e = entries.back();
  entries.pop_back();
  return e;
}

// ---- scheduler ----

Scheduler::Scheduler(const TimeState& time) : mTime(time) {
  mRecords.reserve(64);
  mCold.reserve(64);
  mCold.emplace_back();
  mRecords.emplace_back();  // record 0 is never used, so a zero handle is never running
}

Scheduler::~Scheduler() { DestroyAll(); }

// A reused record keeps its raised generation, so handles to its former routine stay invalid.
// mRecords and mCold share indices and grow together here, which can move both: hold no reference
// into them across this call.
std::uint32_t Scheduler::Allocate() {
  std::uint32_t i;
  if (!mFree.empty()) {
    i = mFree.back();
    mFree.pop_back();
  } else {
    i = static_cast<std::uint32_t>(mRecords.size());
    mRecords.emplace_back();
    mCold.emplace_back();
  }
  Record& r = mRecords[i];
  r.inUse = true;
  r.running = false;
  r.stopRequested = false;
  mCold[i].waitingOn = {};
  ++mLive;
  return i;
}

bool Scheduler::IsRunning(RoutineHandle h) const {
  if (h.index == 0 || h.index >= mRecords.size()) return false;
  const Record& r = mRecords[h.index];
  // If the handle is {5, 1} and that routine ends, record 5 moves on to generation 2, so the
  // handle does not match even after the record is taken again.
  return r.inUse && r.generation == h.generation;
}

RoutineHandle Scheduler::Start(Routine routine, Behaviour& owner) {
  if (!routine.Valid()) {
    Log::Error("An empty routine cannot be started", owner.Name());
    return {};
  }
  std::uint32_t i = Allocate();
  Record& r = mRecords[i];
  // From here on the record owns the frame, and Finish or DestroyAll destroys it.
  r.handle = routine.Release();
  auto& promise = r.handle.promise();
  promise.record = i;
  promise.generation = r.generation;
  Cold& cold = mCold[i];
  cold.owner = owner.Id();
  // Link at the head of the owner's list.
  cold.prev = -1;
  cold.next = owner.mFirstRoutine;
  if (owner.mFirstRoutine >= 0)
    mCold[static_cast<std::uint32_t>(owner.mFirstRoutine)].prev = static_cast<std::int32_t>(i);
  owner.mFirstRoutine = static_cast<std::int32_t>(i);
  // Made before the first step, which can grow mRecords and leave r dangling. If the routine ends
  // within that step, the caller gets a handle that is no longer running.
  RoutineHandle handle{i, r.generation};
  Resume(i);
  return handle;
}

// The former scheduler and queue are put back because steps nest: a routine that starts another
// one gets here again in the middle of its own step.
void Scheduler::Resume(std::uint32_t i) {
  Scheduler* previousScheduler = detail::tCurrentScheduler;
  std::vector<ParkedRoutine>* previousQueue = detail::tNextFrameQueue;
  detail::tCurrentScheduler = this;
  detail::tNextFrameQueue = &mNextFrame;
  Step(i);
  detail::tCurrentScheduler = previousScheduler;
  detail::tNextFrameQueue = previousQueue;
}

// One step of routine i; the caller has made this scheduler the current one.
inline void Scheduler::Step(std::uint32_t i) {
  RoutineHandle previous = mCurrent;
  Record& before = mRecords[i];
  mCurrent = {i, before.generation};
  // While this is set, Stop and StopAll only leave a mark, since the frame that is executing
  // cannot be destroyed.
  before.running = true;
  Routine::Handle h = before.handle;
  // Cleared so that the value read after the step tells what this step did, not what the routine
  // waited for before it.
  h.promise().wait = WaitKind::None;
  h.resume();
  mCurrent = previous;
  Record& r = mRecords[i];  // the vector may have grown during the step
  r.running = false;
  if (h.promise().wait == WaitKind::Faulted || r.stopRequested || h.done()) [[unlikely]]
    AfterLastStep(i, h);
}

// Comes after a fault, a stop request or a normal end; only a fault is logged. In each case Finish
// resumes the waiters, so a routine that awaits a faulted one goes on.
void Scheduler::AfterLastStep(std::uint32_t i, Routine::Handle h) {
  if (h.promise().wait == WaitKind::Faulted) {
    std::exception_ptr e = std::exchange(detail::tRoutineException, nullptr);
    try {
      if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      Log::Error(std::string("A routine ended with an exception: ") + ex.what());
    } catch (...) {
      Log::Error("A routine ended with an exception");
    }
  }
  Finish(i);
}

void Scheduler::Unlink(std::uint32_t i) {
  Cold& c = mCold[i];
  // The first routine in the list has no prev, so the owner's head index has to move on instead.
  if (c.prev >= 0) mCold[static_cast<std::uint32_t>(c.prev)].next = c.next;
  else if (auto* owner = static_cast<Behaviour*>(detail::ResolveObject(c.owner));
           owner && owner->mFirstRoutine == static_cast<std::int32_t>(i))
    owner->mFirstRoutine = c.next;
  else {
    // The owner's identity is already gone (it is being destroyed): nothing points at us but neighbours.
  }
  if (c.next >= 0) mCold[static_cast<std::uint32_t>(c.next)].prev = c.prev;
  c.prev = c.next = -1;
}

// Clears the record and its links before it destroys the frame or resumes waiters. Both can call
// back into the scheduler, which by then treats the old handle as ended and may hand out the
// record again.
void Scheduler::Finish(std::uint32_t i) {
  Record& r = mRecords[i];
  if (!r.inUse) return;
  RoutineHandle self{i, r.generation};
  std::vector<RoutineHandle> waiters;
  if (r.hasWaiters) {
    auto it = mWaiters.find(i);
    if (it != mWaiters.end()) {
      waiters.swap(it->second);
      mWaiters.erase(it);
    }
    r.hasWaiters = false;
  }
  Routine::Handle h = r.handle;
  r.handle = {};
  Unlink(i);
  r.inUse = false;
  // Skips 0 when the counter wraps: 4294967295 + 1 gives 0, which becomes 1.
  if (++r.generation == 0) r.generation = 1;
  mFree.push_back(i);
  --mLive;
  if (h) h.destroy();  // may run destructors of the routine's locals
  for (RoutineHandle w : waiters) {
    if (!IsRunning(w)) continue;
    // Looked up again for each waiter, because resuming the one before may have grown mRecords.
    Record& wr = mRecords[w.index];
    // The waiter must still wait for this very routine; self carries the old generation, so a new
    // routine in the same record does not count.
    if (wr.running || wr.stopRequested || wr.handle.promise().wait != WaitKind::Routine ||
        !(mCold[w.index].waitingOn == self))
      continue;
    Resume(w.index);
  }
}

void Scheduler::Stop(RoutineHandle handle) {
  if (!IsRunning(handle)) return;
  Record& r = mRecords[handle.index];
  if (r.running) {
    r.stopRequested = true;  // finishes when the current step ends
    return;
  }
  Finish(handle.index);
}

void Scheduler::StopAll(Behaviour& owner) {
  if (owner.mFirstRoutine < 0) return;
  // Copied first, because Finish unlinks the records and would break a walk along the list.
  std::vector<std::uint32_t> list;
  for (std::int32_t i = owner.mFirstRoutine; i >= 0; i = mCold[static_cast<std::uint32_t>(i)].next)
    list.push_back(static_cast<std::uint32_t>(i));
  // Mark first so that none of them is resumed as a waiter of another while they go.
  for (auto i : list) mRecords[i].stopRequested = true;
  for (auto i : list)
    if (mRecords[i].inUse && !mRecords[i].running) Finish(i);
}

// Returns true when the routine has to stay suspended and false when it can go on at once, as when
// the routine it awaits has already ended.
bool Scheduler::Park(std::uint32_t index, WaitKind kind, double value, RoutineHandle other) {
  Record& r = mRecords[index];
  std::uint32_t gen = r.generation;
  WaitKind& wait = r.handle.promise().wait;
  wait = kind;
  switch (kind) {
    case WaitKind::NextFrame: mNextFrame.push_back({index, gen}); break;
    case WaitKind::EndOfFrame: mEndOfFrame.push_back({index, gen}); break;
    case WaitKind::AfterPhysics: mAfterPhysics.push_back({index, gen}); break;
    // Due times are absolute: a wait of 2.5 s parked at time 10.0 is due at 12.5. The real-time
    // wait does the same on the unscaled clock.
    case WaitKind::ScaledTime: mScaled.Push({mTime.time + value, ++mSequence, mTime.frameCount, index, gen}); break;
    case WaitKind::RealTime:
      mReal.Push({mTime.realtimeSinceStartup + value, ++mSequence, mTime.frameCount, index, gen});
      break;
    case WaitKind::Routine:
      if (!IsRunning(other)) {
        wait = WaitKind::None;
        return false;
      }
      mCold[index].waitingOn = other;
      // Spares Finish the map lookup for routines that nobody awaits.
      mRecords[other.index].hasWaiters = true;
      mWaiters[other.index].push_back({index, gen});
      break;
    case WaitKind::None:
    case WaitKind::Faulted: wait = WaitKind::None; return false;
  }
  return true;
}

bool Scheduler::StartNested(std::uint32_t awaiting, Routine& routine) {
  Behaviour* owner = static_cast<Behaviour*>(detail::ResolveObject(mCold[awaiting].owner));
  if (!owner) return false;
  // The inner routine gets the same owner, so StopAll on that owner ends both. Its first step runs
  // here, before the outer routine is parked.
  RoutineHandle inner = Start(std::move(routine), *owner);
  return Park(awaiting, WaitKind::Routine, 0, inner);
}

void Scheduler::ResumeList(std::vector<Ref>& list, std::vector<Ref>& scratch, WaitKind kind) {
  if (list.empty()) return;
  // Routines that park again while the list runs go to the fresh list, for the next round.
  scratch.swap(list);
  Scheduler* previousScheduler = detail::tCurrentScheduler;
  std::vector<ParkedRoutine>* previousQueue = detail::tNextFrameQueue;
  detail::tCurrentScheduler = this;
  detail::tNextFrameQueue = &mNextFrame;
  for (const Ref& ref : scratch) {
    // Tested right before each step, because a step earlier in this loop may have stopped or ended
    // this routine.
    if (!Matches(ref)) continue;
    Record& r = mRecords[ref.index];
    if (r.running || r.stopRequested || r.handle.promise().wait != kind) continue;
    Step(ref.index);
  }
  detail::tCurrentScheduler = previousScheduler;
  detail::tNextFrameQueue = previousQueue;
  scratch.clear();
}

void Scheduler::ResumeAfterPhysics() { ResumeList(mAfterPhysics, mAfterPhysicsScratch, WaitKind::AfterPhysics); }
// Expects the scratch list to be empty, as ResumeNextFrame leaves it; entries still in it would be
// swapped back into mNextFrame.
void Scheduler::BeginFrame() {
  // What waited for "the next frame" before this frame began is due in it; routines that park during
  // this frame (in its first-frame or frame calls too) wait for the following one.
  mNextFrameScratch.swap(mNextFrame);
}

void Scheduler::ResumeNextFrame() {
  if (mNextFrameScratch.empty()) return;
  Scheduler* previousScheduler = detail::tCurrentScheduler;
  std::vector<ParkedRoutine>* previousQueue = detail::tNextFrameQueue;
  detail::tCurrentScheduler = this;
  detail::tNextFrameQueue = &mNextFrame;
  for (const Ref& ref : mNextFrameScratch) {
    if (!Matches(ref)) continue;
    Record& r = mRecords[ref.index];
    if (r.running || r.stopRequested || r.handle.promise().wait != WaitKind::NextFrame) continue;
    Step(ref.index);
  }
  detail::tCurrentScheduler = previousScheduler;
  detail::tNextFrameQueue = previousQueue;
  mNextFrameScratch.clear();
}
void Scheduler::ResumeEndOfFrame() { ResumeList(mEndOfFrame, mEndOfFrameScratch, WaitKind::EndOfFrame); }

void Scheduler::ResumeHeap(TimerHeap& heap, double now, WaitKind kind) {
  while (!heap.entries.empty()) {
    const TimerEntry& top = heap.entries.front();
    if (top.due > now) break;
    // A wait parked in this very frame resumes in a later one, even a wait of 0 s.
    if (top.frame == mTime.frameCount) break;
    // A copy, as popping reorders the entries and the resumed routine may push new ones; top must
    // not be used after this.
    TimerEntry e = heap.Pop();
    if (!Matches({e.index, e.generation})) {
      if (heap.stale > 0) --heap.stale;
      continue;
    }
    Record& r = mRecords[e.index];
    if (r.running || r.stopRequested || r.handle.promise().wait != kind) continue;
    Resume(e.index);
  }
}

void Scheduler::PruneHeap(TimerHeap& heap) {
  // Stopped routines leave entries behind; rebuild when they outnumber the live ones.
  std::size_t live = 0;
  for (auto& e : heap.entries) live += Matches({e.index, e.generation});
  // With 3000 entries, 1000 live ones lead to a rebuild (3000 is not below 2000), while 1600 do
  // not (3000 is below 3200).
  if (heap.entries.size() < 1024 || heap.entries.size() < 2 * live) return;
  heap.entries.erase(std::remove_if(heap.entries.begin(), heap.entries.end(),
                                    [&](const TimerEntry& e) {
                                      return !Matches({e.index, e.generation});
                                    }),
                     heap.entries.end());
  // Removing entries from the middle breaks the heap order, which Push and Pop rely on.
  std::make_heap(heap.entries.begin(), heap.entries.end(),
                 [](const TimerEntry& a, const TimerEntry& b) { return Later(a, b); });
}

void Scheduler::ResumeTimers() {
  ResumeHeap(mScaled, mTime.time, WaitKind::ScaledTime);
  ResumeHeap(mReal, mTime.realtimeSinceStartup, WaitKind::RealTime);
  // Cheap check first: only scan when the heaps are much larger than the live routine count.
  if (mScaled.entries.size() > 1024 && mScaled.entries.size() > 2 * static_cast<std::size_t>(mLive)) PruneHeap(mScaled);
  if (mReal.entries.size() > 1024 && mReal.entries.size() > 2 * static_cast<std::size_t>(mLive)) PruneHeap(mReal);
}

// ---- timed calls ----

void Scheduler::AddTimedCall(Behaviour& owner, std::string_view operation, float delay, float rate) {
  std::uint32_t i;
  if (!mFreeCalls.empty()) {
    i = mFreeCalls.back();
    mFreeCalls.pop_back();
  } else {
    i = static_cast<std::uint32_t>(mCalls.size());
    mCalls.emplace_back();
  }
  TimedCall& c = mCalls[i];
  c.owner = owner.Id();
  c.operation.assign(operation);
  // A negative delay counts as 0. Even then the call waits for a later frame, because its entry
  // carries the current frame number.
  c.due = mTime.time + std::max(0.0f, delay);
  c.rate = rate;
  c.inUse = true;
  mCallHeap.Push({c.due, ++mSequence, mTime.frameCount, i, c.generation});
}

// Leaves the heap entries where they are: the raised generation makes RunTimedCalls drop them when
// they come up. With all set, the operation name is ignored.
void Scheduler::CancelTimedCalls(const Behaviour& owner, std::string_view operation, bool all) {
  ObjectId id = owner.Id();
  for (std::uint32_t i = 0; i < mCalls.size(); ++i) {
    TimedCall& c = mCalls[i];
    if (!c.inUse || !(c.owner == id) || (!all && c.operation != operation)) continue;
    c.inUse = false;
    if (++c.generation == 0) c.generation = 1;
    mFreeCalls.push_back(i);
  }
}

bool Scheduler::HasTimedCall(const Behaviour& owner, std::string_view operation, bool any) const {
  ObjectId id = owner.Id();
  for (auto& c : mCalls)
    if (c.inUse && c.owner == id && (any || c.operation == operation)) return true;
  return false;
}

void Scheduler::RunTimedCalls() {
  while (!mCallHeap.entries.empty()) {
    const TimerEntry& top = mCallHeap.entries.front();
    if (top.due > mTime.time || top.frame == mTime.frameCount) break;
    TimerEntry e = mCallHeap.Pop();
    TimedCall& c = mCalls[e.index];
    if (!c.inUse || c.generation != e.generation) continue;
    auto* owner = static_cast<Behaviour*>(detail::ResolveObject(c.owner));
    if (!owner) {
      c.inUse = false;
      if (++c.generation == 0) c.generation = 1;
      mFreeCalls.push_back(e.index);
      continue;
    }
    // Copied because the called operation can add timed calls, which may grow mCalls or reuse this
    // slot.
    std::string op = c.operation;
    if (c.rate > 0) {
      // Counts from the former due time, not from now, so late frames add no drift: a call due at
      // 2.0 with rate 0.5 that runs at 2.1 is next due at 2.5. Pushing it before the call lets the
      // operation cancel its own repetition.
      c.due += c.rate;
      mCallHeap.Push({c.due, ++mSequence, mTime.frameCount, e.index, c.generation});
    } else {
      c.inUse = false;
      if (++c.generation == 0) c.generation = 1;
      mFreeCalls.push_back(e.index);
    }
    owner->CallOperation(op);  // may cancel or add timed calls
  }
}

void Scheduler::DestroyAll() {
  for (std::uint32_t i = 1; i < mRecords.size(); ++i) {
    Record& r = mRecords[i];
    if (!r.inUse) continue;
    Routine::Handle h = r.handle;
    r.handle = {};
    r.inUse = false;
    r.hasWaiters = false;
    if (++r.generation == 0) r.generation = 1;
    mFree.push_back(i);
    --mLive;
    // Unlike Finish, this resumes no waiters; their frames are destroyed by the same loop.
    if (h) h.destroy();
  }
  mWaiters.clear();
  mNextFrame.clear();
  mNextFrameScratch.clear();
  mEndOfFrame.clear();
  mAfterPhysics.clear();
  mScaled.entries.clear();
  mReal.entries.clear();
  // The free list and the call heap hold indices into mCalls, so all three are emptied together.
  mCalls.clear();
  mFreeCalls.clear();
  mCallHeap.entries.clear();
}

}  // namespace Host
