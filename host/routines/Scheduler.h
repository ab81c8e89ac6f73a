#pragma once
// The world's routine scheduler and its timed calls. Internal to the host: game code starts
// routines through Behaviour::StartRoutine and timed calls through Behaviour::Invoke.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/objects/Object.h"
#include "host/routines/Routine.h"

namespace Host {

class Behaviour;
struct TimeState;

class Scheduler {
 public:
  explicit Scheduler(const TimeState& time);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  RoutineHandle Start(Routine routine, Behaviour& owner);
  void Stop(RoutineHandle handle);
  void StopAll(Behaviour& owner);
  bool IsRunning(RoutineHandle handle) const;
  int RunningCount() const { return mLive; }
  // The routine whose step is running right now, if any.
  RoutineHandle Current() const { return mCurrent; }
  // The scheduler of the thread's current world (nullptr without one), which a routine handle asks
  // about its routine. The world installs its own and gives the place back when it goes.
  static Scheduler* OfThread();
  static void SetOfThread(Scheduler* scheduler);

  // Frame phases, called by the world in its frame order.
  void ResumeAfterPhysics();
  void BeginFrame();
  void ResumeNextFrame();
  void ResumeTimers();
  void ResumeEndOfFrame();
  void RunTimedCalls();

  // Timed calls by operation name.
  void AddTimedCall(Behaviour& owner, std::string_view operation, float delay, float rate);
  void CancelTimedCalls(const Behaviour& owner, std::string_view operation, bool all);
  bool HasTimedCall(const Behaviour& owner, std::string_view operation, bool any) const;

  // Destroys every routine frame (world shutdown).
  void DestroyAll();

  bool Park(std::uint32_t record, WaitKind kind, double value, RoutineHandle other);
  bool StartNested(std::uint32_t awaitingRecord, Routine& routine);

 private:
  // Kept small: resuming a routine touches only its record and its frame.
  struct Record {
    Routine::Handle handle;
    std::uint32_t generation = 1;
    bool inUse = false;
    bool running = false;
    bool stopRequested = false;
    bool hasWaiters = false;
  };
  // What starting, stopping and waiting on a routine need, beside the hot record.
  struct Cold {
    ObjectId owner;
    std::int32_t prev = -1, next = -1;  // the owner's list
    RoutineHandle waitingOn;
  };
  using Ref = ParkedRoutine;
  struct TimerEntry {
    double due;
    std::uint64_t sequence;
    std::int64_t frame;  // frame in which it was parked
    std::uint32_t index, generation;
  };
  struct TimedCall {
    ObjectId owner;
    std::string operation;
    double due = 0;
    float rate = 0;
    std::uint32_t generation = 1;
    bool inUse = false;
  };
  struct TimerHeap {
    std::vector<TimerEntry> entries;
    std::size_t stale = 0;
    void Push(const TimerEntry& e);
    TimerEntry Pop();
  };

  std::uint32_t Allocate();
  void Resume(std::uint32_t index);
  void Step(std::uint32_t index);
  void AfterLastStep(std::uint32_t index, Routine::Handle h);
  void Finish(std::uint32_t index);
  void Unlink(std::uint32_t index);
  bool Matches(const Ref& ref) const {
    const Record& r = mRecords[ref.index];
    return r.inUse && r.generation == ref.generation;
  }
  void ResumeList(std::vector<Ref>& list, std::vector<Ref>& scratch, WaitKind kind);
  void ResumeHeap(TimerHeap& heap, double now, WaitKind kind);
  void PruneHeap(TimerHeap& heap);

  const TimeState& mTime;
  std::vector<Record> mRecords;
  std::vector<Cold> mCold;
  std::unordered_map<std::uint32_t, std::vector<RoutineHandle>> mWaiters;  // by awaited record
  std::vector<std::uint32_t> mFree;
  int mLive = 0;
  RoutineHandle mCurrent;
  std::vector<Ref> mNextFrame, mNextFrameScratch;  // parked this frame / due in this frame
  std::vector<Ref> mEndOfFrame, mEndOfFrameScratch;
  std::vector<Ref> mAfterPhysics, mAfterPhysicsScratch;
  TimerHeap mScaled, mReal;
  std::uint64_t mSequence = 0;

  std::vector<TimedCall> mCalls;
  std::vector<std::uint32_t> mFreeCalls;
  TimerHeap mCallHeap;
};

}  // namespace Host
