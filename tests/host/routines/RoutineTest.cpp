/*
 * Pins down when coroutines started on a behaviour run, wait, resume and end. The tests start
 * routines that write to a journal, a counter or a flag, move the headless world on with Step or
 * Run, and compare what was written so far. Because the first part of a routine runs inside
 * StartRoutine, many checks come before the first Step. What the routines write to lives in the
 * test or its fixture, outside the coroutine frames, so it can still be read after a frame is
 * gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

#include "host/system/MainThread.h"

#include "support/HeadlessWorld.h"
#include "support/Recorder.h"

using namespace Host;
using TestSupport::Journal;

namespace {

// Adds nothing to Behaviour: a routine just needs an owner that starts it, stops it and takes it
// along when destroyed.
struct Runner : Behaviour {};

// Sets a flag when the routine's frame is destroyed (its locals go with it).
struct Sentinel {
  // Points outside the coroutine frame, since the flag is read after the frame is gone.
  bool* gone;
  ~Sentinel() { *gone = true; }
};

// With "s" and 2 this writes s0, s1 and s-end, with one frame between entries; with 0 it reaches
// the end without waiting. The name is taken by value, so the frame holds its own copy across the
// waits, while the journal is a reference and must outlive the routine.
Routine Steps(Journal& j, std::string name, int count) {
  for (int i = 0; i < count; ++i) {
    j.push_back(name + std::to_string(i));
    co_await NextFrame();
  }
  j.push_back(name + "-end");
}

}  // namespace

class Routines : public TestSupport::HeadlessWorldTest {
 protected:
  Runner& MakeRunner(const std::string& name = "runner") {
    return World().CreateSceneObject(name).AddComponent<Runner>();
  }
  Journal j;
};

TEST_F(Routines, TheFirstStepRunsInsideTheStartCall) {
  auto& r = MakeRunner();
  RoutineHandle h = r.StartRoutine(Steps(j, "s", 2));
  EXPECT_EQ(j, (Journal{"s0"}));
  EXPECT_TRUE(h.IsRunning());
  Step();
  EXPECT_EQ(j, (Journal{"s0", "s1"}));
  Step();
  EXPECT_EQ(j, (Journal{"s0", "s1", "s-end"}));
  EXPECT_FALSE(h.IsRunning());
  // A routine that never waits ends inside the call.
  RoutineHandle done = r.StartRoutine(Steps(j, "z", 0));
  EXPECT_FALSE(done.IsRunning());
  EXPECT_EQ(j.back(), "z-end");
}

// The whole frame order, pinned: every moment writes to the journal.
TEST_F(Routines, FrameOrderIsFixed) {
  struct Probe : WorldService {
    Journal* j = nullptr;
    void PhysicsStep(float) override { j->push_back("physics"); }
    void Render() override { j->push_back("render"); }
  };
  // Asking for the service brings it into the world; it marks where physics and rendering fall
  // between the other entries.
  World().GetService<Probe>().j = &j;
  struct Ordered : TestSupport::Recorder {
    Ordered() {
      RegisterOperation("Timed", [this] { Note("timed"); });
    }
  };
  auto& o = World().CreateSceneObject("o");
  Ordered* rec;
  {
    // The journal is set while the batch is open, and the clear below drops whatever creation
    // wrote, so the expected list starts with the step itself.
    World::CreationBatch batch(World());
    rec = &o.AddComponent<Ordered>();
    rec->journal = &j;
  }
  j.clear();
  rec->Invoke("Timed", 0);
  // The lambda takes its data as a parameter and captures nothing. The closure is a temporary that
  // dies at the end of this statement, while the coroutine goes on in later frames, so a capture
  // read after the first wait would dangle.
  rec->StartRoutine([](Journal& j) -> Routine {
    co_await AfterPhysicsStep();
    j.push_back("after-physics");
  }(j));
  rec->StartRoutine([](Journal& j) -> Routine {
    co_await NextFrame();
    j.push_back("next-frame");
  }(j));
  rec->StartRoutine([](Journal& j) -> Routine {
    co_await WaitForSeconds(0);
    j.push_back("scaled-seconds");
  }(j));
  rec->StartRoutine([](Journal& j) -> Routine {
    co_await WaitForSecondsRealtime(0);
    j.push_back("real-seconds");
  }(j));
  rec->StartRoutine([](Journal& j) -> Routine {
    co_await EndOfFrame();
    j.push_back("end-of-frame");
  }(j));
  Step(1, 0.02f);  // exactly one physics step
  // The zero-delay call and the zero-second waits do not fire when they are set up: they come
  // after the frame call and before rendering.
  EXPECT_EQ(j, (Journal{"r:first", "physics", "after-physics", "r:frame", "r:timed", "next-frame", "scaled-seconds",
                        "real-seconds", "render", "r:gui", "end-of-frame"}));
}

TEST_F(Routines, PhysicsWaitsFollowTheFixedSteps) {
  auto& r = MakeRunner();
  int resumed = 0;
  r.StartRoutine([](int& n) -> Routine {
    for (;;) {
      co_await AfterPhysicsStep();
      ++n;
    }
  }(resumed));
  Step(1, 0.1f);  // 0.1 s holds five steps of 0.02 s
  EXPECT_EQ(resumed, 5);
  Time::SetTimeScale(0);
  Step(3, 0.1f);
  EXPECT_EQ(resumed, 5);  // no physics while time stands still
  Time::SetTimeScale(1);
  // A 0.02 s frame now holds 0.02 / 0.004 = 5 physics steps, which takes the count from 5 to 10.
  Time::SetFixedDeltaTime(0.004f);
  Step(1, 0.02f);
  EXPECT_EQ(resumed, 10);
}

TEST_F(Routines, ScaledWaitsFreezeAtTimeScaleZeroRealWaitsDoNot) {
  auto& r = MakeRunner();
  bool scaled = false, real = false;
  r.StartRoutine([](bool& f) -> Routine {
    co_await WaitForSeconds(1);
    f = true;
  }(scaled));
  r.StartRoutine([](bool& f) -> Routine {
    co_await WaitForSecondsRealtime(1);
    f = true;
  }(real));
  Time::SetTimeScale(0);
  // Two real seconds pass but no scaled time, so the scaled wait still has its whole second to go.
  Run(2);
  EXPECT_FALSE(scaled);
  EXPECT_TRUE(real);
  Time::SetTimeScale(0.5f);
  // At half speed 1.9 s adds 0.95 s of scaled time, just short of the second; the next 0.2 s
  // brings it to 1.05 s.
  Run(1.9f);
  EXPECT_FALSE(scaled);
  Run(0.2f);
  EXPECT_TRUE(scaled);
}

TEST_F(Routines, AZeroWaitResumesInTheNextFrameNotInThisOne) {
  auto& r = MakeRunner();
  int n = 0;
  r.StartRoutine([](int& n) -> Routine {
    for (;;) {
      ++n;
      co_await WaitForSeconds(0);
    }
  }(n));
  // The first pass ran inside the start call, and three frames add three more. If a zero wait
  // resumed at once, this loop would not return.
  EXPECT_EQ(n, 1);
  Step(3);
  EXPECT_EQ(n, 4);
}

TEST_F(Routines, StoppingDestroysTheFrame) {
  auto& r = MakeRunner();
  bool gone1 = false, gone2 = false, gone3 = false;
  // The test takes no step and the wait is 100 s long, so the flag can be set just by the frame's
  // destruction, not by the routine ending.
  auto forever = [](bool* gone) -> Routine {
    Sentinel s{gone};
    for (;;) co_await WaitForSeconds(100);
  };
  RoutineHandle a = r.StartRoutine(forever(&gone1));
  r.StartRoutine(forever(&gone2));
  r.StopRoutine(a);
  EXPECT_TRUE(gone1);
  EXPECT_FALSE(gone2);
  EXPECT_FALSE(a.IsRunning());
  r.StopAllRoutines();
  EXPECT_TRUE(gone2);
  // Deactivating the object stops them too, and an inactive object cannot start any.
  r.StartRoutine(forever(&gone3));
  r.GetSceneObject().SetActive(false);
  EXPECT_TRUE(gone3);
  // gone3 is already true from the deactivation, so the refused start shows in the handle and in
  // the logged error.
  EXPECT_FALSE(r.StartRoutine(forever(&gone3)).IsRunning());
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "inactive"));
}

TEST_F(Routines, DestroyingTheBehaviourStopsItsRoutines) {
  auto& r = MakeRunner();
  bool gone = false;
  int steps = 0;
  r.StartRoutine([](bool* gone, int& steps) -> Routine {
    Sentinel s{gone};
    for (;;) {
      ++steps;
      co_await NextFrame();
    }
  }(&gone, steps));
  World().Destroy(r.GetSceneObject());
  // Checked before any Step: the frame is destroyed inside the Destroy call, not at some later
  // moment. The one counted step is the one from the start call.
  EXPECT_TRUE(gone);
  Step(3);
  EXPECT_EQ(steps, 1);
}

TEST_F(Routines, ARoutineThatDestroysItsOwnObjectFinishesItsStep) {
  auto& r = MakeRunner();
  bool gone = false;
  Journal& journal = j;
  r.StartRoutine([](Runner* self, bool* gone, Journal& j) -> Routine {
    Sentinel s{gone};
    co_await NextFrame();
    Host::World::Current().Destroy(self->GetSceneObject());
    // The frame has to be alive here, although its owner was just destroyed, because the journal
    // reference is kept in it. The routine is cut off at the next wait instead.
    j.push_back("after destroy, same step");
    co_await NextFrame();
    j.push_back("never");
  }(&r, &gone, journal));
  Step(3);
  EXPECT_EQ(j, (Journal{"after destroy, same step"}));
  EXPECT_TRUE(gone);
}

TEST_F(Routines, WaitingForAnotherRoutine) {
  auto& r = MakeRunner();
  // Awaiting an unstarted routine starts it on the same behaviour.
  r.StartRoutine([](Journal& j) -> Routine {
    j.push_back("outer");
    co_await Steps(j, "inner", 2);
    j.push_back("outer-end");
  }(j));
  EXPECT_EQ(j, (Journal{"outer", "inner0"}));
  // The first step writes inner1. The second writes inner-end, and the outer routine resumes
  // within that same step.
  Step(2);
  EXPECT_EQ(j, (Journal{"outer", "inner0", "inner1", "inner-end", "outer-end"}));

  // Awaiting a handle: resumes when it ends, also when it is stopped.
  j.clear();
  RoutineHandle inner = r.StartRoutine(Steps(j, "i", 100));
  r.StartRoutine([](Journal& j, RoutineHandle h) -> Routine {
    co_await h;
    j.push_back("waiter");
  }(j, inner));
  Step();
  r.StopRoutine(inner);
  // No Step lies between the stop and this check, so the waiter resumes inside StopRoutine.
  EXPECT_EQ(j.back(), "waiter");
  // An ended routine is not waited for at all.
  r.StartRoutine([](Journal& j, RoutineHandle h) -> Routine {
    co_await h;
    j.push_back("at once");
  }(j, inner));
  EXPECT_EQ(j.back(), "at once");
}

TEST_F(Routines, AnExceptionEndsTheRoutineWithALoggedError) {
  auto& r = MakeRunner();
  RoutineHandle h = r.StartRoutine([]() -> Routine {
    // Waiting first makes the throw happen during Step rather than in StartRoutine; Step has to
    // catch it, or the test would end here.
    co_await NextFrame();
    throw std::runtime_error("boom");
  }());
  Step();
  EXPECT_FALSE(h.IsRunning());
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "boom"));
}

TEST_F(Routines, StoppedWaitsDoNotPileUp) {
  auto& r = MakeRunner();
  for (int round = 0; round < 20; ++round) {
    // Over 20 rounds this leaves 10000 waits that would be due far in the future. The short wait
    // below shows that a new one still fires on time after them.
    for (int i = 0; i < 500; ++i) r.StartRoutine([]() -> Routine { co_await WaitForSeconds(1000); }());
    r.StopAllRoutines();
    Step();
  }
  EXPECT_EQ(World().GetScheduler().RunningCount(), 0);
  bool fired = false;
  r.StartRoutine([](bool& f) -> Routine {
    co_await WaitForSeconds(0.5f);
    f = true;
  }(fired));
  Run(0.6f);
  EXPECT_TRUE(fired);
}

TEST_F(Routines, WorkFromOtherThreadsRunsOnTheMainThreadInTheNextFrame) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the web build has no second thread";
#endif
  std::vector<int> order;
  std::thread::id ranOn;
  std::thread other([&] {
    for (int i = 0; i < 3; ++i)
      Host::MainThread::Post([&order, &ranOn, i] {
        order.push_back(i);
        ranOn = std::this_thread::get_id();
      });
  });
  // Joining first lets the main thread read order and ranOn without a race. The posted tasks hold
  // references to these locals, so they have to run before the test returns.
  other.join();
  EXPECT_TRUE(order.empty());  // nothing runs on the posting thread
  Step();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(Host::MainThread::IsMainThread());
}

// A routine that waits one frame from inside a frame call resumes in the next frame, not later in
// the same one.
TEST_F(Routines, OneFrameFromInsideAFrameCallIsTheNextFrame) {
  struct Starter : Behaviour {
    std::vector<std::int64_t>* at = nullptr;
    bool started = false;
    void OnFrame() override {
      // OnFrame comes every frame, so without this guard a new routine would start each time and
      // add extra entries.
      if (started) return;
      started = true;
      StartRoutine([](std::vector<std::int64_t>& at) -> Routine {
        at.push_back(Time::FrameCount());
        co_await NextFrame();
        at.push_back(Time::FrameCount());
        co_await NextFrame();
        at.push_back(Time::FrameCount());
      }(*at));
    }
  };
  std::vector<std::int64_t> at;
  auto& s = World().CreateSceneObject("s").AddComponent<Starter>();
  s.at = &at;
  Step(4);
  // The routine starts in frame 1 and has ended by frame 3, so the fourth step adds nothing.
  EXPECT_EQ(at, (std::vector<std::int64_t>{1, 2, 3}));
}
