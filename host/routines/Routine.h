#pragma once
// Frame-stepped routines: C++20 coroutines run by the world's scheduler on a behaviour.
//
//   Host::Routine Blink(Host::SceneObject& o) {
//     for (;;) { o.SetActive(!o.ActiveSelf()); co_await Host::WaitForSeconds(0.5f); }
//   }
//   behaviour.StartRoutine(Blink(obj));
//
// A Routine is lazy: nothing runs until it is started. Starting runs its first step synchronously,
// inside the call, up to its first wait. The waits are:
//   co_await NextFrame()                   resume in the next frame, after the behaviours' frame calls
//   co_await WaitForSeconds(s)             s seconds of scaled game time (frozen at time scale 0)
//   co_await WaitForSecondsRealtime(s)     s seconds of real time
//   co_await EndOfFrame()                  at the end of this frame, after rendering and the GUI pass
//   co_await AfterPhysicsStep()            after the next fixed-rate physics step
//   co_await handle                        until the started routine `handle` ends
//   co_await SomeRoutine()                 starts it on the same behaviour and waits until it ends
// A routine waiting for time sits in a timer queue and costs nothing per frame. Stopping a routine
// destroys its frame; a routine that stops itself (or its behaviour) finishes the step in progress.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>
#include "host/routines/Coroutine.h"

namespace Host {

class Behaviour;
class Scheduler;

// Weak handle to a started routine: reads as not running once it ended or was stopped.
struct RoutineHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }
  constexpr bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind : std::uint8_t {
  None,
  NextFrame,
  ScaledTime,
  RealTime,
  EndOfFrame,
  AfterPhysics,
  Routine,
  Faulted
};

// A routine parked in a scheduler queue: its record and the generation it had when it parked.
struct ParkedRoutine {
  std::uint32_t index, generation;
};

namespace detail {
// The scheduler whose routine is running on this thread, and its next-frame queue; set by the
// scheduler around each step, so the frames themselves stay small.
inline thread_local Scheduler* tCurrentScheduler = nullptr;
inline thread_local std::vector<ParkedRoutine>* tNextFrameQueue = nullptr;
// Keeps the exception that ended a routine's step until the scheduler reports it.
void StoreRoutineException(std::exception_ptr e) noexcept;
// Coroutine frames come from a pool of size classes, so a steady stream of short routines allocates
// nothing once the pool is warm.
void* AllocateFrame(std::size_t size);
void FreeFrame(void* p, std::size_t size) noexcept;
}  // namespace detail

class Routine {
 public:
  struct promise_type {
    std::uint32_t record = 0;  // the scheduler's record of this routine while it is started
    std::uint32_t generation = 0;
    WaitKind wait = WaitKind::None;  // what it is parked on

    Routine get_return_object() { return Routine(Coro::coroutine_handle<promise_type>::from_promise(*this)); }
    Coro::suspend_always initial_suspend() noexcept { return {}; }
    Coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept {
      detail::StoreRoutineException(std::current_exception());
      wait = WaitKind::Faulted;
    }

    static void* operator new(std::size_t size) { return detail::AllocateFrame(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::FreeFrame(p, size); }
  };
  using Handle = Coro::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : mHandle(std::exchange(o.mHandle, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      mHandle = std::exchange(o.mHandle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(mHandle); }
  // Hands the coroutine to the scheduler.
  Handle Release() { return std::exchange(mHandle, {}); }

  // Awaiting an unstarted routine starts it on the awaiting routine's behaviour and waits for it.
  struct NestedAwaiter {
    Routine* routine;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle awaiting);
    void await_resume() const noexcept {}
  };
  NestedAwaiter operator co_await() && { return NestedAwaiter{this}; }

 private:
  explicit Routine(Handle h) : mHandle(h) {}
  void Reset() {
    if (mHandle) mHandle.destroy();
    mHandle = {};
  }
  Handle mHandle;
};

namespace detail {
// Parks the routine that owns `h` on a wait; returns false when the wait is already over and the
// routine should continue at once.
bool Park(Routine::Handle h, WaitKind kind, double value, RoutineHandle other = {});
}  // namespace detail

template <WaitKind K>
struct BasicWait {
  double value = 0;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Routine::Handle h) const { return detail::Park(h, K, value); }
  void await_resume() const noexcept {}
};

// The most common wait, parked without a call into the scheduler.
struct NextFrameWait {
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::NextFrame;
    detail::tNextFrameQueue->push_back({p.record, p.generation});
    return true;
  }
  void await_resume() const noexcept {}
};

inline NextFrameWait NextFrame() { return {}; }
inline BasicWait<WaitKind::ScaledTime> WaitForSeconds(float seconds) { return {seconds}; }
inline BasicWait<WaitKind::RealTime> WaitForSecondsRealtime(float seconds) { return {seconds}; }
inline BasicWait<WaitKind::EndOfFrame> EndOfFrame() { return {}; }
inline BasicWait<WaitKind::AfterPhysics> AfterPhysicsStep() { return {}; }

struct RoutineAwaiter {
  RoutineHandle other;
  bool await_ready() const noexcept { return !other.IsRunning(); }
  bool await_suspend(Routine::Handle h) const { return detail::Park(h, WaitKind::Routine, 0, other); }
  void await_resume() const noexcept {}
};
inline RoutineAwaiter operator co_await(RoutineHandle h) { return RoutineAwaiter{h}; }

}  // namespace Host
