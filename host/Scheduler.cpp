/*
 * Runs coroutine routines and delayed calls for behaviours, frame by frame. Start runs a routine
 * at once up to its first wait; Park then files it in a list, a timer heap or another routine's
 * waiter list, and the Resume methods called during the frame pick it up again. Lists and heaps
 * hold an index with a generation, not a pointer, so ending a routine only has to change its
 * record's generation and leftover entries are skipped when met. Routine code can start or stop
 * others at any step, so records are looked up again by index after it has run.
 */
#include "host/Scheduler.h"

#include <algorithm>
#include <array>

#include "host/Log.h"
#include "host/SceneObject.h"
#include "host/Time.h"
#include "host/World.h"

namespace Host {

// ---- coroutine frame pool ----

namespace detail {
namespace {
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are pooled
// Free coroutine frames by size class, where list n holds blocks of (n + 1) * 64 bytes. Blocks in
// use are not in the lists; whoever frees them puts them back.
struct FramePool {
  std::array<std::vector<void*>, kClasses> free;
  ~FramePool() {
    for (auto& list : free)
      for (void* p : list) ::operator delete(p);
  }
};
FramePool& Pool() {
  // One pool per thread needs no locking. A frame joins the pool of the thread that frees it.
  thread_local FramePool pool;
  return pool;
}
}  // namespace

void* AllocateFrame(std::size_t size) {
  // Rounds up to whole granules: 200 bytes gives class 4, a 256-byte block from list 3. 2048 bytes
  // is class 32, the last one pooled, and 2049 goes straight to operator new.
  std::size_t cls = (size + kGranule - 1) / kGranule;
  if (cls == 0 || cls > kClasses) return ::operator new(size);
  auto& list = Pool().free[cls - 1];
  if (!list.empty()) {
    void* p = list.back();
    list.pop_back();
    return p;
  }
  return ::operator new(cls * kGranule);
}

// Needs the same size that was given to AllocateFrame, since the class is worked out again from
// it; another size could file a block under a class larger than the block.
void FreeFrame(void* p, std::size_t size) noexcept {
  std::size_t cls = (size + kGranule - 1) / kGranule;
  if (cls == 0 || cls > kClasses) {
    ::operator delete(p);
    return;
  }
  auto& list = Pool().free[cls - 1];
  // Growing the list can throw, which must not leave a noexcept function, so the block is then
  // simply released.
  try {
    list.push_back(p);
  } catch (...) {
    ::operator delete(p);
  }
}

// The result goes back through await_suspend: true leaves the coroutine suspended, false lets it
// carry on at once.
bool Park(Routine::Handle h, WaitKind kind, double value, RoutineHandle other) {
  return World::Current().GetScheduler().Park(h.promise().record, kind, value, other);
}
}  // namespace detail

bool Routine::NestedAwaiter::await_suspend(Handle awaiting) {
  return World::Current().GetScheduler().StartNested(awaiting.promise().record, *routine);
}

bool RoutineHandle::IsRunning() const {
  return World::HasCurrent() && World::Current().GetScheduler().IsRunning(*this);
}

// ---- timer heap ----

namespace {
// The standard heap functions keep the greatest element in front, so comparing by "later" puts the
// earliest there. Equal due times go by sequence: of two entries due at 2.0 with sequences 5 and
// 7, the 5 comes out first.
bool Later(const auto& a, const auto& b) {
  return a.due > b.due || (a.due == b.due && a.sequence > b.sequence);
}
}  // namespace

void Scheduler::TimerHeap::Push(const TimerEntry& e) {
  entries.push_back(e);
  std::push_heap(entries.begin(), entries.end(), [](const TimerEntry& a, const TimerEntry& b) { return Later(a, b); });
}

// The heap must not be empty; callers test that first.
Scheduler::TimerEntry Scheduler::TimerHeap::Pop() {
  std::pop_heap(entries.begin(), entries.end(), [](const TimerEntry& a, const TimerEntry& b) { return Later(a, b); });
  TimerEntry e = entries.back();
  entries.pop_back();
  return e;
}

// ---- scheduler ----

Scheduler::Scheduler(const TimeState& time) : mTime(time) {
  mRecords.reserve(64);
  mRecords.emplace_back();  // record 0 is never used, so a zero handle is never running
}

Scheduler::~Scheduler() { DestroyAll(); }

// Takes a freed record or adds one. Adding can move the whole vector, so no Record reference may
// be kept across this call. The generation is left alone, because it is what tells old handles
// from new ones.
std::uint32_t Scheduler::Allocate() {
  std::uint32_t i;
  if (!mFree.empty()) {
    i = mFree.back();
    mFree.pop_back();
  } else {
    i = static_cast<std::uint32_t>(mRecords.size());
    mRecords.emplace_back();
  }
  Record& r = mRecords[i];
  r.inUse = true;
  r.running = false;
  r.stopRequested = false;
  r.wait = WaitKind::None;
  r.waitingOn = {};
  r.waiters.clear();
  ++mLive;
  return i;
}

// True from Start until Finish, also while the routine is parked. The record's own running flag is
// narrower: it is set only while a step executes.
bool Scheduler::IsRunning(RoutineHandle h) const {
  if (h.index == 0 || h.index >= mRecords.size()) return false;
  const Record& r = mRecords[h.index];
  return r.inUse && r.generation == h.generation;
}

RoutineHandle Scheduler::Start(Routine routine, Behaviour& owner) {
  if (!routine.Valid()) {
    Log::Error("An empty routine cannot be started", owner.Name());
    return {};
  }
  std::uint32_t i = Allocate();
  Record& r = mRecords[i];
  r.handle = routine.Release();
  r.handle.promise().record = i;
  r.owner = owner.Id();
  // Link at the head of the owner's list.
  r.prev = -1;
  r.next = owner.mFirstRoutine;
  if (owner.mFirstRoutine >= 0) mRecords[static_cast<std::uint32_t>(owner.mFirstRoutine)].prev = static_cast<std::int32_t>(i);
  owner.mFirstRoutine = static_cast<std::int32_t>(i);
  // Taken before the first step, which may finish the routine and free the record. The caller then
  // gets a handle that already counts as not running.
  RoutineHandle handle{i, r.generation};
  Resume(i);
  return handle;
}

void Scheduler::Resume(std::uint32_t i) {
  // Steps nest, since a routine can start another or end one that others wait for, so the outer
  // routine is put back as current afterwards.
  RoutineHandle previous = mCurrent;
  mCurrent = {i, mRecords[i].generation};
  mRecords[i].running = true;
  mRecords[i].wait = WaitKind::None;
  Routine::Handle h = mRecords[i].handle;
  h.resume();
  mCurrent = previous;
  Record& r = mRecords[i];  // the vector may have grown during the step
  r.running = false;
  // An exception ends only its own routine: it is logged here, and routines waiting for this one
  // resume as after a normal end.
  if (h.promise().exception) {
    try {
      std::rethrow_exception(h.promise().exception);
    } catch (const std::exception& e) {
      Log::Error(std::string("A routine ended with an exception: ") + e.what());
    } catch (...) {
      Log::Error("A routine ended with an exception");
    }
    h.promise().exception = nullptr;
    Finish(i);
    return;
  }
  // A stop asked for during the step takes effect here, now that the coroutine is suspended or
  // done and its frame can be destroyed.
  if (h.done() || r.stopRequested) Finish(i);
}

// Takes the record out of its owner's doubly linked list, where -1 marks either end. The first
// record has no predecessor, so the owner's head index is moved on instead.
void Scheduler::Unlink(Record& r, std::uint32_t i) {
  if (r.prev >= 0) mRecords[static_cast<std::uint32_t>(r.prev)].next = r.next;
  else if (auto* owner = static_cast<Behaviour*>(detail::ResolveObject(r.owner)); owner && owner->mFirstRoutine == static_cast<std::int32_t>(i))
    owner->mFirstRoutine = r.next;
  else {
    // The owner's identity is already gone (it is being destroyed): nothing points at us but neighbours.
  }
  if (r.next >= 0) mRecords[static_cast<std::uint32_t>(r.next)].prev = r.prev;
  r.prev = r.next = -1;
}

// Ends a routine: the record is unlinked, given a new generation and freed before the frame is
// destroyed, because destructors and resumed waiters can call back into the scheduler and must
// find it consistent.
void Scheduler::Finish(std::uint32_t i) {
  Record& r = mRecords[i];
  if (!r.inUse) return;
  RoutineHandle self{i, r.generation};
  std::vector<RoutineHandle> waiters;
  waiters.swap(r.waiters);
  Routine::Handle h = r.handle;
  r.handle = {};
  Unlink(r, i);
  r.inUse = false;
  // Generation 0 is skipped on wrap-around, so a zeroed handle cannot match a reused record.
  if (++r.generation == 0) r.generation = 1;
  mFree.push_back(i);
  --mLive;
  if (h) h.destroy();  // may run destructors of the routine's locals
  for (RoutineHandle w : waiters) {
    // An earlier waiter in this loop may have stopped this one or changed what it waits for, so
    // each is checked again just before it resumes. The comparison uses the handle from before the
    // generation changed.
    if (!IsRunning(w)) continue;
    Record& wr = mRecords[w.index];
    if (wr.running || wr.stopRequested || wr.wait != WaitKind::Routine || !(wr.waitingOn == self)) continue;
    Resume(w.index);
  }
  // Keep the waiter list's storage for the next user of this record.
  if (waiters.capacity() > 0 && mRecords[i].waiters.capacity() == 0) {
    waiters.clear();
    mRecords[i].waiters.swap(waiters);
  }
}

void Scheduler::Stop(RoutineHandle handle) {
  if (!IsRunning(handle)) return;
  Record& r = mRecords[handle.index];
  // A coroutine cannot be destroyed in the middle of its own step, so a routine that stops itself,
  // directly or through a call it makes, is only marked.
  if (r.running) {
    r.stopRequested = true;  // finishes when the current step ends
    return;
  }
  Finish(handle.index);
}

void Scheduler::StopAll(Behaviour& owner) {
  if (owner.mFirstRoutine < 0) return;
  // The indices are copied first because Finish unlinks records and would break the walk.
  std::vector<std::uint32_t> list;
  for (std::int32_t i = owner.mFirstRoutine; i >= 0; i = mRecords[static_cast<std::uint32_t>(i)].next)
    list.push_back(static_cast<std::uint32_t>(i));
  // Mark first so that none of them is resumed as a waiter of another while they go.
  for (auto i : list) mRecords[i].stopRequested = true;
  for (auto i : list)
    if (mRecords[i].inUse && !mRecords[i].running) Finish(i);
}

// Records what the routine waits for and files it for that wait. Returns false if there is nothing
// to wait for, and the routine then goes on without suspending.
bool Scheduler::Park(std::uint32_t index, WaitKind kind, double value, RoutineHandle other) {
  Record& r = mRecords[index];
  std::uint32_t gen = r.generation;
  r.wait = kind;
  switch (kind) {
    case WaitKind::NextFrame: mNextFrame.push_back({index, gen}); break;
    case WaitKind::EndOfFrame: mEndOfFrame.push_back({index, gen}); break;
    case WaitKind::AfterPhysics: mAfterPhysics.push_back({index, gen}); break;
    case WaitKind::ScaledTime:
      // Stores an absolute due time: a wait of 0.5 s parked at time 10 is due at 10.5. The frame
      // number goes along so that ResumeHeap can hold the entry back until a later frame.
      mScaled.Push({mTime.time + value, ++mSequence, mTime.frameCount, index, gen});
      break;
    case WaitKind::RealTime:
      mReal.Push({mTime.realtimeSinceStartup + value, ++mSequence, mTime.frameCount, index, gen});
      break;
    case WaitKind::Routine:
      // A routine that has already ended will wake nobody, so waiting for it must not suspend.
      if (!IsRunning(other)) {
        r.wait = WaitKind::None;
        return false;
      }
      r.waitingOn = other;
      mRecords[other.index].waiters.push_back({index, gen});
      break;
    case WaitKind::None: r.wait = WaitKind::None; return false;
  }
  return true;
}

bool Scheduler::StartNested(std::uint32_t awaiting, Routine& routine) {
  Behaviour* owner = static_cast<Behaviour*>(detail::ResolveObject(mRecords[awaiting].owner));
  if (!owner) return false;
  // The inner routine gets the same owner, so StopAll on that behaviour ends both. If it finishes
  // within its first step, Park returns false and the outer one continues at once.
  RoutineHandle inner = Start(std::move(routine), *owner);
  return Park(awaiting, WaitKind::Routine, 0, inner);
}

void Scheduler::ResumeList(std::vector<Ref>& list, std::vector<Ref>& scratch, WaitKind kind) {
  if (list.empty()) return;
  // Routines that park again while the list runs go to the fresh list, for the next round.
  scratch.swap(list);
  for (const Ref& ref : scratch) {
    if (!Matches(ref)) continue;
    Record& r = mRecords[ref.index];
    // An entry can outlive the wait it was made for, so the record must still be waiting for this
    // very kind.
    if (r.running || r.wait != kind || r.stopRequested) continue;
    Resume(ref.index);
  }
  scratch.clear();
}

void Scheduler::ResumeAfterPhysics() { ResumeList(mAfterPhysics, mAfterPhysicsScratch, WaitKind::AfterPhysics); }
void Scheduler::ResumeNextFrame() { ResumeList(mNextFrame, mNextFrameScratch, WaitKind::NextFrame); }
void Scheduler::ResumeEndOfFrame() { ResumeList(mEndOfFrame, mEndOfFrameScratch, WaitKind::EndOfFrame); }

void Scheduler::ResumeHeap(TimerHeap& heap, double now, WaitKind kind) {
  while (!heap.entries.empty()) {
    // The top is only a view into the heap and is gone after Pop, so the loop works on the copy
    // taken there.
    const TimerEntry& top = heap.entries.front();
    if (top.due > now) break;
    // A wait parked in this very frame resumes in a later one, even a wait of 0 s.
    if (top.frame == mTime.frameCount) break;
    TimerEntry e = heap.Pop();
    if (!Matches({e.index, e.generation})) {
      if (heap.stale > 0) --heap.stale;
      continue;
    }
    Record& r = mRecords[e.index];
    if (r.running || r.wait != kind || r.stopRequested) continue;
    Resume(e.index);
  }
}

// Counts the entries whose routine still exists and drops the others once they make up at least
// half of 1024 or more: 3000 entries with 1000 live are rebuilt, 1900 with 1000 live are not.
void Scheduler::PruneHeap(TimerHeap& heap) {
  // Stopped routines leave entries behind; rebuild when they outnumber the live ones.
  std::size_t live = 0;
  for (auto& e : heap.entries) live += Matches({e.index, e.generation});
  if (heap.entries.size() < 1024 || heap.entries.size() < 2 * live) return;
  heap.entries.erase(std::remove_if(heap.entries.begin(), heap.entries.end(),
                                    [&](const TimerEntry& e) { return !Matches({e.index, e.generation}); }),
                     heap.entries.end());
  // Removing entries from the middle breaks the heap order, so it is built anew.
  std::make_heap(heap.entries.begin(), heap.entries.end(), [](const TimerEntry& a, const TimerEntry& b) { return Later(a, b); });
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
  // A negative delay counts as zero. Even then the call waits for a later frame, because
  // RunTimedCalls stops at entries made in the current one.
  c.due = mTime.time + std::max(0.0f, delay);
  c.rate = rate;
  c.inUse = true;
  mCallHeap.Push({c.due, ++mSequence, mTime.frameCount, i, c.generation});
}

void Scheduler::CancelTimedCalls(const Behaviour& owner, std::string_view operation, bool all) {
  ObjectId id = owner.Id();
  for (std::uint32_t i = 0; i < mCalls.size(); ++i) {
    TimedCall& c = mCalls[i];
    if (!c.inUse || !(c.owner == id) || (!all && c.operation != operation)) continue;
    // Only the slot is released. Its heap entry stays until it is due and is then dropped, as its
    // generation no longer matches, even if the slot has a new call by then.
    c.inUse = false;
    if (++c.generation == 0) c.generation = 1;
    mFreeCalls.push_back(i);
  }
}

// A one-shot call gives up its slot before it runs, so it no longer counts inside its own
// operation; a repeating call still does.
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
    // Copied because the operation may cancel this call or add others, which can overwrite the
    // slot or move the vector.
    std::string op = c.operation;
    if (c.rate > 0) {
      // The next time is counted from the last due time and not from now, so late frames cause no
      // drift. With rate 0.5, a call due at 1.0 but run at 1.2 is next due at 1.5. The new entry
      // carries this frame's number, so a call runs at most once a frame.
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

// Destroys the routines without resuming their waiters. Each record is freed and its generation
// changed before its frame goes, so handles held by destructors or kept outside no longer match.
void Scheduler::DestroyAll() {
  for (std::uint32_t i = 1; i < mRecords.size(); ++i) {
    Record& r = mRecords[i];
    if (!r.inUse) continue;
    Routine::Handle h = r.handle;
    r.handle = {};
    r.inUse = false;
    r.waiters.clear();
    if (++r.generation == 0) r.generation = 1;
    mFree.push_back(i);
    --mLive;
    if (h) h.destroy();
  }
  mNextFrame.clear();
  mEndOfFrame.clear();
  mAfterPhysics.clear();
  mScaled.entries.clear();
  mReal.entries.clear();
  // The call slots and the call heap are cleared together, since heap entries index into the
  // slots.
  mCalls.clear();
  mFreeCalls.clear();
  mCallHeap.entries.clear();
}

}  // namespace Host
