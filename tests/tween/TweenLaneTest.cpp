// How started tweens are stepped together: once a frame each, in start order, at the point of the
// frame where the next-frame routines resume, and stopped with the engine object's routines however
// those stop, even from inside a tween's own callback.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Vantor.h"
#include "host/routines/Routine.h"
#include "host/scene/Time.h"
#include "support/HeadlessWorld.h"
#include "tween/Interpolation.h"

using namespace VantorEngine::Interpolations;
using VantorEngine::To;
using VantorEngine::Vantor;

namespace {

constexpr float kFrame = 0.125f;

class TweenLaneTest : public TestSupport::HeadlessWorldTest {
 protected:
  void Frames(int n) { Step(n, kFrame); }

  // A started tween that logs "<name>" at each step.
  std::shared_ptr<Interpolation<float>> Logged(const std::string& name, float duration = 1) {
    auto t = To(0.0f, 1.0f, duration, [this, name](float) { log.push_back(name); });
    t->Start();
    return t;
  }

  std::vector<std::string> log;
};

// A behaviour that logs in its frame call and starts whatever it was given there.
struct FrameProbe : Host::Behaviour {
  std::vector<std::string>* log = nullptr;
  std::function<void()> onFrame;
  void OnFrame() override {
    log->push_back("frame");
    if (onFrame) std::exchange(onFrame, nullptr)();
  }
};

Host::Routine EveryFrame(std::vector<std::string>* log, std::string name) {
  for (;;) {
    co_await Host::NextFrame();
    log->push_back(name);
  }
}

}  // namespace

TEST_F(TweenLaneTest, EveryTweenStepsOnceAFrameInStartOrder) {
  std::vector<std::shared_ptr<Interpolation<float>>> tweens;
  for (int i = 0; i < 5; ++i) tweens.push_back(Logged(std::to_string(i)));
  EXPECT_EQ(log, (std::vector<std::string>{"0", "1", "2", "3", "4"}));  // the steps inside Start
  log.clear();
  Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"0", "1", "2", "3", "4", "0", "1", "2", "3", "4"}));
}

TEST_F(TweenLaneTest, TweensStepAfterTheFrameCallsWithTheNextFrameRoutines) {
  auto& probe = World().CreateSceneObject("probe").AddComponent<FrameProbe>();
  probe.log = &log;
  Frames(1);
  auto tween = Logged("tween");
  log.clear();
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"frame", "tween"}));
}

TEST_F(TweenLaneTest, ATweenStartedDuringAFrameFirstStepsInsideStartAndThenInTheNextFrame) {
  auto& probe = World().CreateSceneObject("probe").AddComponent<FrameProbe>();
  probe.log = &log;
  auto first = Logged("first");
  std::shared_ptr<Interpolation<float>> second;
  probe.onFrame = [&] { second = Logged("second"); };
  log.clear();
  Frames(1);
  // "second" steps inside Start (in the frame call), not again in the same frame.
  EXPECT_EQ(log, (std::vector<std::string>{"frame", "second", "first"}));
  log.clear();
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"frame", "first", "second"}));

  // One started from another tween's update callback waits for the next frame too.
  std::shared_ptr<Interpolation<float>> third;
  first->OnUpdate([&](Interpolable&) {
    if (!third) third = Logged("third");
  });
  log.clear();
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"frame", "first", "third", "second"}));
  log.clear();
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"frame", "first", "second", "third"}));
}

TEST_F(TweenLaneTest, OtherRoutinesKeepTheirPlaceAroundTheTweens) {
  Vantor::RunRoutine(EveryFrame(&log, "before"));
  auto tween = Logged("tween");
  Vantor::RunRoutine(EveryFrame(&log, "after"));
  log.clear();
  Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"before", "tween", "after", "before", "tween", "after"}));
}

TEST_F(TweenLaneTest, TweensThatEndOrWaitLeaveTheOthersSteppingAsTheirOwnRoutinesWould) {
  // Plays of different lengths, some repeated after intervals or delayed: the lane gets holes,
  // squeezes them out and takes tweens back after their waits. Each tween is compared with a twin
  // driven by a routine of its own on another behaviour, frame by frame.
  struct Owner : Host::Behaviour {};
  Owner& owner = World().CreateSceneObject("owner").AddComponent<Owner>();
  constexpr int kCount = 60;
  std::vector<std::vector<std::string>> lane(kCount), own(kCount);
  std::vector<std::shared_ptr<Interpolation<float>>> laneTweens, ownTweens;
  int frame = 0;
  auto make = [&](int i, std::vector<std::vector<std::string>>& out) {
    auto t = To(0.0f, 1.0f, 0.125f * static_cast<float>(1 + i % 7),
                [&out, &frame, i](float v) { out[i].push_back(std::to_string(frame) + ":" + std::to_string(v)); });
    if (i % 3 == 0) t->SetRepeat(3, LoopType::Reverse).SetRepeatInterval(0.25f);
    if (i % 5 == 1) t->SetStartDelay(0.375f);
    t->OnComplete([&out, &frame, i](Interpolable&) { out[i].push_back(std::to_string(frame) + ":complete"); });
    return t;
  };
  for (int i = 0; i < kCount; ++i) {
    laneTweens.push_back(make(i, lane));
    ownTweens.push_back(make(i, own));
    laneTweens.back()->Start();
    owner.StartRoutine(VantorEngine::MakeInterpolationRoutine(ownTweens.back()));
  }
  for (frame = 1; frame <= 60; ++frame) Frames(1);
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lane[i], own[i]);
    EXPECT_FALSE(lane[i].empty());
    EXPECT_TRUE(laneTweens[i]->IsTerminated());
  }
}

TEST_F(TweenLaneTest, ClearFromAnUpdateCallbackStopsEveryTweenAndTheTweenSurvivesItsStep) {
  std::vector<std::weak_ptr<Interpolation<float>>> weak;
  int otherSteps = 0;
  bool sawItselfAlive = false;
  {
    auto clearing = To(0.0f, 1.0f, 10.0f, [](float) {});
    clearing->OnUpdate([&](Interpolable& t) {
      if (Host::Time::FrameCount() < 2) return;
      Vantor::Clear();
      // The routine that held the tween is gone; the tween itself lives until this step ends.
      sawItselfAlive = !t.IsTerminated() && t.IsPlaying();
    });
    auto other = To(0.0f, 1.0f, 10.0f, [&](float) { ++otherSteps; });
    clearing->Start();
    other->Start();
    weak = {clearing, other};
  }
  Frames(1);
  EXPECT_EQ(otherSteps, 2);
  Frames(1);  // frame 2: cleared while stepping the first tween; the second is not stepped
  EXPECT_TRUE(sawItselfAlive);
  EXPECT_EQ(otherSteps, 2);
  EXPECT_TRUE(weak[0].expired());
  EXPECT_TRUE(weak[1].expired());
  Frames(3);
  EXPECT_EQ(otherSteps, 2);
}

TEST_F(TweenLaneTest, ATweenStartedAfterClearInsideACallbackKeepsRunning) {
  std::vector<float> written;
  std::shared_ptr<Interpolation<float>> next;
  auto first = To(0.0f, 1.0f, 0.25f, [](float) {});
  first->OnComplete([&](Interpolable&) {
    Vantor::Clear();
    next = To(0.0f, 1.0f, 0.5f, [&](float v) { written.push_back(v); });
    next->Start();
  });
  first->Start();
  Frames(3);  // completes in the third frame, inside the lane's loop
  ASSERT_TRUE(next);
  EXPECT_EQ(written, (std::vector<float>{0.25f}));  // its first step, inside Start
  Frames(5);
  EXPECT_EQ(written, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  EXPECT_TRUE(next->IsTerminated());
}

TEST_F(TweenLaneTest, DeactivatingOrDestroyingTheEngineObjectStopsTheTweens) {
  int steps = 0;
  auto tween = To(0.0f, 1.0f, 10.0f, [&](float) { ++steps; });
  tween->Start();
  Frames(1);
  EXPECT_EQ(steps, 2);
  Host::SceneObject& engine = Vantor::Instance()->GetSceneObject();
  engine.SetActive(false);
  Frames(2);
  EXPECT_EQ(steps, 2);
  engine.SetActive(true);
  tween->Start();
  Frames(1);
  EXPECT_EQ(steps, 4);
  Host::Destroy(engine);
  Frames(2);
  EXPECT_EQ(steps, 4);
  EXPECT_FALSE(tween->IsTerminated());
}

TEST_F(TweenLaneTest, AWorldEndingWithRunningAndWaitingTweensReleasesThem) {
  std::weak_ptr<Interpolation<float>> running, waiting;
  {
    auto a = To(0.0f, 1.0f, 10.0f, [](float) {});
    auto b = To(0.0f, 1.0f, 10.0f, [](float) {});
    b->SetStartDelay(5);
    a->Start();
    b->Start();
    running = a;
    waiting = b;
  }
  Frames(2);
  EXPECT_FALSE(running.expired());
  EXPECT_FALSE(waiting.expired());
  mWorld.reset();
  EXPECT_TRUE(running.expired());
  EXPECT_TRUE(waiting.expired());
  mWorld = std::make_unique<Host::World>();
  // The next world starts from an empty lane.
  int steps = 0;
  auto c = To(0.0f, 1.0f, 1.0f, [&](float) { ++steps; });
  c->Start();
  Frames(2);
  EXPECT_EQ(steps, 3);
}

TEST_F(TweenLaneTest, TheDrivingRoutineRunsOnAnyBehaviour) {
  struct Owner : Host::Behaviour {};
  Owner& owner = World().CreateSceneObject("owner").AddComponent<Owner>();
  std::vector<float> written;
  auto tween = To(0.0f, 1.0f, 0.5f, [&](float v) { written.push_back(v); });
  owner.StartRoutine(VantorEngine::MakeInterpolationRoutine(tween));
  Frames(1);
  Vantor::Clear();  // not the engine object's routine
  Frames(1);
  EXPECT_EQ(written, (std::vector<float>{0.0f, 0.25f, 0.5f}));
  owner.StopAllRoutines();
  Frames(3);
  EXPECT_EQ(written.size(), 3u);
  EXPECT_FALSE(tween->IsTerminated());
}
