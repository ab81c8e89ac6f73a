/*
 * Plays value tweens frame by frame in a headless world and checks the values they write, the
 * callbacks they run and the state they end in. The fixture supplies a recording setter and five
 * counting callbacks; a test builds a tween, sets its options, calls Start and then steps the
 * world by fixed frames. Without a start delay, Start itself runs the first step with the current
 * frame's delta, which is zero if no frame has run yet and 0.125 s after one. A play that has
 * reached its end value completes one frame later, and without an interval the next play takes its
 * first step in that same frame. Further tests exercise callback lists on their own and run one
 * eased play for each supported value type.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Vantor.h"
#include "host/scene/Time.h"
#include "support/HeadlessWorld.h"
#include "tween/Interpolation.h"

using namespace VantorEngine::Interpolations;
using Host::Color;
using Host::Quaternion;
using Host::Rect;
using Host::RectOffset;
using Host::Vector2;
using Host::Vector3;
using Host::Vector4;
using VantorEngine::To;
using VantorEngine::Vantor;

// The same ten types are listed again in SupportedTypesAtRunTime and in Kinds. A new value type
// has to go into all three lists to be covered.
static_assert(SupportedType<float> && SupportedType<int> && SupportedType<Vector2> && SupportedType<Vector3> &&
              SupportedType<Vector4> && SupportedType<Quaternion> && SupportedType<Color> && SupportedType<Rect> &&
              SupportedType<RectOffset> && SupportedType<DoubleColor>);
// The match is exact: a type that would convert to a supported one, such as double, is refused,
// and so is a const-qualified supported type.
static_assert(!SupportedType<double> && !SupportedType<std::string> && !SupportedType<const float> &&
              !SupportedType<long>);

namespace {

// A component a tween can write into.
struct Probe : Host::Component {
  // Starts outside the 0 to 1 range that the tweens here write, so an untouched probe can be told
  // from a written one.
  float value = -1;
};

constexpr float kFrame = 0.125f;  // exact in binary, so real time adds up exactly

// Shared recording state for the tweens of one test. Tweens from Make all write to the same values
// and counts, so a test that runs several of them clears both in between or lets the earlier one
// finish first.
class TweenTest : public TestSupport::HeadlessWorldTest {
 protected:
  struct Counts {
    int start = 0, update = 0, pause = 0, complete = 0, terminate = 0;
  };

  // The setter captures the fixture, so a tween holding it must not step after the test has ended.
  Setter<float> Record() {
    return [this](float v) { values.push_back(v); };
  }
  // The counting callbacks are added before the test sees the tween, so callbacks a test adds
  // later join lists that already hold one action.
  std::shared_ptr<Interpolation<float>> Make(float from = 0, float to = 10, float duration = 1) {
    auto tween = To(from, to, duration, Record());
    Count(*tween);
    return tween;
  }
  void Count(Interpolable& tween) {
    tween.OnStart([this](Interpolable&) { ++counts.start; })
        .OnUpdate([this](Interpolable&) { ++counts.update; })
        .OnPause([this](Interpolable&) { ++counts.pause; })
        .OnComplete([this](Interpolable&) { ++counts.complete; })
        .OnTerminate([this](Interpolable&) { ++counts.terminate; });
  }
  void Frames(int n) { Step(n, kFrame); }

  std::vector<float> values;
  Counts counts;
};

}  // namespace

TEST_F(TweenTest, LinearPlayEndsExactlyOnItsEndValue) {
  auto tween = Make(0, 10, 1);
  tween->Start();
  EXPECT_EQ(counts.start, 1);  // the routine's first step runs inside Start
  Step(30, 1.0f / 60);
  EXPECT_TRUE(tween->IsPlaying());
  // After 30 of 60 frames the play is half done; the tolerance of 0.02 is a little more than one
  // frame, 1/60 = 0.0167.
  EXPECT_NEAR(tween->CompletedPercent(), 0.5f, 0.02f);
  Step(60, 1.0f / 60);

  ASSERT_FALSE(values.empty());
  // 1/60 is not exact in binary, so the summed steps need not land on 1. The last write must still
  // be the end value itself, with no overshoot and no shortfall.
  EXPECT_EQ(values.back(), 10.0f);
  for (std::size_t i = 1; i < values.size(); ++i) EXPECT_GE(values[i], values[i - 1]);
  EXPECT_EQ(counts.complete, 1);
  EXPECT_EQ(counts.terminate, 1);
  // The update callback runs once for each setter call; the step that completes the play adds
  // neither.
  EXPECT_EQ(counts.update, static_cast<int>(values.size()));
  EXPECT_TRUE(tween->IsTerminated());
  EXPECT_FALSE(tween->IsPlaying());
  EXPECT_FALSE(tween->IsPaused());
}

TEST_F(TweenTest, BothArgumentOrdersMakeTheSameTween) {
  // The setter may come last or right after the start value. Both forms give an idle tween that
  // does nothing until Start.
  auto a = To(1.0f, 5.0f, 2.0f, [](float) {});
  auto b = To(
      1.0f, [](float) {}, 5.0f, 2.0f);
  for (auto& t : {a, b}) {
    EXPECT_EQ(t->startValue(), 1.0f);
    EXPECT_EQ(t->endValue(), 5.0f);
    EXPECT_EQ(t->Duration(), 2.0f);
    EXPECT_EQ(t->Type(), std::type_index(typeid(float)));
    EXPECT_FALSE(t->IsPlaying() || t->IsPaused() || t->IsTerminated());
  }
}

TEST_F(TweenTest, DefaultsAfterConstruction) {
  auto t = To(0.0f, 1.0f, 1.0f, [](float) {});
  EXPECT_EQ(t->easeType(), EaseType::Linear);
  EXPECT_EQ(t->loopType(), LoopType::Restart);
  EXPECT_EQ(t->repeatCount(), 1);
  EXPECT_EQ(t->repeatInterval(), 0.0f);
  EXPECT_EQ(t->startDelay(), 0.0f);
  EXPECT_EQ(t->TimeScale(), 1.0f);
  EXPECT_TRUE(t->IsDisableOnPause());
  EXPECT_TRUE(t->IsDisableOnHide());
  EXPECT_EQ(t->rotationMode(), RotationMode::Fast);
  EXPECT_EQ(t->SceneObject(), nullptr);
  EXPECT_FALSE(t->customEase().has_value());
  EXPECT_TRUE(t->StartCallback().Empty() && t->UpdateCallback().Empty() && t->TerminateCallback().Empty());
}

TEST_F(TweenTest, RepeatCountsAndLoopTypes) {
  struct Case {
    int repeat;
    LoopType loop;
    int plays;
    float last;        // the setter's last value (NaN: never called)
    float start, end;  // afterwards
  };
  const float never = std::nanf("");
  // Reverse swaps start and end after each play, the last one included: two plays end on 0 with
  // the values back at 0 and 10, three end on 10 with them left at 10 and 0. A repeat of 0 never
  // calls the setter, yet the start and terminate callbacks still run once.
  const Case cases[] = {
      {0, LoopType::Restart, 0, never, 0, 10}, {1, LoopType::Restart, 1, 10, 0, 10},
      {3, LoopType::Restart, 3, 10, 0, 10},    {2, LoopType::Reverse, 2, 0, 0, 10},
      {3, LoopType::Reverse, 3, 10, 10, 0},    {1, LoopType::Reverse, 1, 10, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "repeat " << c.repeat << " loop " << static_cast<int>(c.loop));
    values.clear();
    counts = {};
    auto tween = Make(0, 10, 0.5f);
    tween->SetRepeat(c.repeat, c.loop).Start();
    // 30 frames are 3.75 s, more than the longest case of three 0.5 s plays, so the tween is over
    // before the next case clears the shared records.
    Frames(30);
    EXPECT_EQ(counts.start, 1);
    EXPECT_EQ(counts.complete, c.plays);
    EXPECT_EQ(counts.terminate, 1);
    EXPECT_TRUE(tween->IsTerminated());
    // NaN is unequal even to itself, so the marker has to be tested with isnan and not with a
    // comparison.
    if (std::isnan(c.last)) {
      EXPECT_TRUE(values.empty());
    } else {
      ASSERT_FALSE(values.empty());
      EXPECT_EQ(values.back(), c.last);
    }
    EXPECT_EQ(tween->startValue(), c.start);
    EXPECT_EQ(tween->endValue(), c.end);
  }
}

TEST_F(TweenTest, ReversePlaysPingPong) {
  auto tween = Make(0, 10, 0.5f);
  // The values are swapped before the complete callback runs.
  std::vector<float> startsSeenOnComplete;
  tween->OnComplete([&](Interpolable&) { startsSeenOnComplete.push_back(tween->startValue()); });
  tween->SetRepeat(2, LoopType::Reverse).Start();
  Frames(4);  // first play: 0 -> 10
  EXPECT_EQ(values.back(), 10.0f);
  // The first of these frames completes play one and already takes play two to 7.5; the second
  // brings it to 5.
  Frames(2);  // halfway back
  EXPECT_EQ(values.back(), 5.0f);
  Frames(10);
  EXPECT_EQ(values.back(), 0.0f);
  EXPECT_EQ(startsSeenOnComplete, (std::vector<float>{10, 0}));
}

TEST_F(TweenTest, EndlessRepeatPlaysUntilTerminated) {
  auto tween = Make(0, 10, 0.25f);
  tween->SetRepeat(-5, LoopType::Restart);
  // A negative count of any size is stored as -1, the endless repeat.
  EXPECT_EQ(tween->repeatCount(), -1);
  tween->Start();
  Frames(40);
  // 40 frames are 5 s, room for 20 plays of 0.25 s; the bound of 15 leaves slack for the frames in
  // which plays begin and end.
  EXPECT_GE(counts.complete, 15);
  EXPECT_EQ(counts.terminate, 0);
  EXPECT_FALSE(tween->IsTerminated());

  // Terminated from outside: its callback runs now and once more at the routine's next step.
  tween->Terminate();
  EXPECT_EQ(counts.terminate, 1);
  std::size_t written = values.size();
  int completes = counts.complete;
  Frames(5);
  // The second call comes from the routine as it ends. That last step writes no value and counts
  // no completion.
  EXPECT_EQ(counts.terminate, 2);
  EXPECT_EQ(values.size(), written);
  EXPECT_EQ(counts.complete, completes);
}

TEST_F(TweenTest, TerminatedDuringTheStartDelayStillRunsItsStartCallback) {
  auto tween = Make(0, 10, 1);
  tween->SetStartDelay(0.5f).Start();
  EXPECT_EQ(counts.start, 0);
  Frames(1);
  tween->Terminate();
  EXPECT_EQ(counts.terminate, 1);
  // The routine still waits out the 0.5 s delay. It then runs the start callback and, finding the
  // tween terminated, the terminate callback a second time, before a value is written.
  Frames(6);
  EXPECT_EQ(counts.start, 1);
  EXPECT_EQ(counts.terminate, 2);
  EXPECT_TRUE(values.empty());
}

TEST_F(TweenTest, StartDelayAndRepeatIntervalAreRealSeconds) {
  Host::Time::SetTimeScale(0);  // the game is paused
  std::vector<float> stepTimes;
  auto tween = To(0.0f, 10.0f, 0.25f, [&](float) { stepTimes.push_back(Host::Time::RealtimeSinceStartup()); });
  Count(*tween);
  // SetDisableOnPause(false) is what lets the plays advance at global time scale 0. The delay and
  // the interval run on real time.
  tween->SetStartDelay(0.5f).SetRepeat(2, LoopType::Restart).SetRepeatInterval(0.5f).SetDisableOnPause(false).Start();
  Frames(3);
  EXPECT_EQ(counts.start, 0);
  Frames(1);  // 0.5 s
  EXPECT_EQ(counts.start, 1);
  Frames(12);
  // The first play steps in the frame in which the delay ended and in the next; it completes a
  // frame later, and the second play starts 0.5 real seconds after that.
  EXPECT_EQ(stepTimes, (std::vector<float>{0.5f, 0.625f, 1.25f, 1.375f}));
  EXPECT_EQ(counts.complete, 2);
  // The 16 frames end at 2.0 s. The second play completes at 1.5 s and the last 0.5 s interval is
  // waited out too, so terminate runs just in the final frame.
  EXPECT_EQ(counts.terminate, 1);
}

TEST_F(TweenTest, CompleteRunsAfterEveryPlayAndTerminateAfterTheLastInterval) {
  std::vector<std::string> events;
  auto tween = To(0.0f, 1.0f, 0.25f, [](float) {});
  tween->SetRepeat(2, LoopType::Restart)
      .SetRepeatInterval(0.5f)
      .OnComplete(
          [&](Interpolable&) { events.push_back("complete@" + std::to_string(Host::Time::RealtimeSinceStartup())); })
      .OnTerminate(
          [&](Interpolable&) { events.push_back("terminate@" + std::to_string(Host::Time::RealtimeSinceStartup())); });
  Frames(1);
  tween->Start();
  Frames(20);
  // Start at 0.125 s takes a step at once, the play reaches 1 at 0.25 s and completes at 0.375 s.
  // The interval lasts until 0.875 s, the second play completes at 1.125 s, and one more interval
  // passes before terminate at 1.625 s.
  EXPECT_EQ(events, (std::vector<std::string>{"complete@0.375000", "complete@1.125000", "terminate@1.625000"}));
}

TEST_F(TweenTest, TweenTimeScale) {
  auto fast = Make(0, 1, 1);
  fast->SetTimeScale(2);
  fast->Start();
  Frames(4);  // 0.5 s
  // No frame ran before Start, so its own step has zero length, and four frames of 0.125 s at
  // scale 2 add up to exactly 1.
  EXPECT_EQ(values.back(), 1.0f);
  Frames(1);
  EXPECT_EQ(counts.complete, 1);

  // Time scale 0 freezes the value; the update callback still runs every frame.
  values.clear();
  counts = {};
  auto frozen = Make(0, 1, 1);
  frozen->Start();
  Frames(2);
  frozen->SetTimeScale(0);
  Frames(6);
  ASSERT_EQ(values.size(), 9u);  // the step inside Start, then one a frame
  // Index 2 is the third step, the last one before the scale went to 0: 3 * 0.125 = 0.375.
  for (std::size_t i = 2; i < values.size(); ++i) EXPECT_EQ(values[i], 0.375f);
  EXPECT_EQ(counts.update, 9);
  EXPECT_TRUE(frozen->IsPlaying());
}

TEST_F(TweenTest, DisableOnPauseAgainstTheGlobalTimeScale) {
  struct Case {
    bool disableOnPause;
    float globalScale;
    float progress;  // after 0.5 real seconds of a 1 s play
  };
  // The flag makes a difference at global scale 0: set, the tween stands still; clear, it runs on
  // real time. At 0.2 both settings follow the global scale, 0.5 * 0.2 = 0.1.
  const Case cases[] = {
      {true, 0.0f, 0.0f}, {false, 0.0f, 0.5f}, {false, 0.2f, 0.1f}, {true, 0.2f, 0.1f}, {true, 1.0f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.disableOnPause << " at " << c.globalScale);
    Host::Time::SetTimeScale(c.globalScale);
    values.clear();
    counts = {};
    auto tween = Make(0, 1, 1);
    tween->SetDisableOnPause(c.disableOnPause);
    // The step inside Start uses this frame's delta, so the frame has to run under the case's
    // global scale already.
    Frames(1);
    tween->Start();
    Frames(3);  // the step inside Start and three frames: four steps of 0.125 real seconds
    EXPECT_NEAR(values.back(), c.progress, 1e-6f);
    EXPECT_EQ(counts.update, 4);
    // The 1 s play has not ended yet. Clearing it keeps it from writing into the values and counts
    // of the next case.
    Vantor::Clear();
  }
}

TEST_F(TweenTest, DisableOnHidePausesABoundTweenWhileItsObjectOrAnAncestorIsInactive) {
  struct Case {
    bool hideParent;
    bool disableOnHide;
  };
  for (const Case c : {Case{false, true}, Case{true, true}, Case{false, false}, Case{true, false}}) {
    SCOPED_TRACE(testing::Message() << "parent " << c.hideParent << " disableOnHide " << c.disableOnHide);
    values.clear();
    counts = {};
    Host::SceneObject& parent = World().CreateSceneObject("parent");
    Host::SceneObject& object = World().CreateSceneObject("object");
    object.GetTransform().SetParent(&parent.GetTransform());
    auto tween = Make(0, 1, 1);
    tween->SetSceneObject(object).SetDisableOnHide(c.disableOnHide);
    Frames(1);
    tween->Start();
    Frames(1);
    // One step of 0.125 inside Start and one in the frame after it.
    EXPECT_EQ(values.back(), 0.25f);
    (c.hideParent ? parent : object).SetActive(false);
    Frames(4);
    if (c.disableOnHide) {
      // A hidden tween skips the setter and the update callback alike, whereas a tween time scale
      // of 0 keeps calling both.
      EXPECT_EQ(values.size(), 2u);
      EXPECT_EQ(counts.update, 2);
    } else {
      EXPECT_EQ(values.back(), 0.75f);
    }
    (c.hideParent ? parent : object).SetActive(true);
    Frames(1);
    // Hidden time is not caught up: progress goes on from 0.25 to 0.375. With the flag off the
    // hidden frames counted, so it is 0.25 + 5 * 0.125 = 0.875.
    EXPECT_EQ(values.back(), c.disableOnHide ? 0.375f : 0.875f);
    Vantor::Clear();
  }
}

TEST_F(TweenTest, ABoundTweenEndsWhenItsObjectIsDestroyed) {
  Host::SceneObject& object = World().CreateSceneObject("target");
  Probe& probe = object.AddComponent<Probe>();
  auto tween = To(0.0f, 1.0f, 1.0f, BindSetter<float>(probe, [](Probe& p, float v) { p.value = v; }));
  Count(*tween);
  tween->SetSceneObject(object);
  Frames(1);
  tween->Start();
  Frames(1);
  Host::Destroy(object);
  Frames(1);  // found gone: terminated, the update callback of that step still runs
  EXPECT_TRUE(tween->IsTerminated());
  EXPECT_EQ(counts.terminate, 1);
  // One update inside Start, one in the frame before Destroy and one in the step that finds the
  // object gone.
  EXPECT_EQ(counts.update, 3);
  Frames(3);  // the routine's next step terminates it once more and ends
  EXPECT_EQ(counts.terminate, 2);
  EXPECT_EQ(counts.update, 3);
  // Losing the bound object ends the tween through terminate alone; a play that was cut short does
  // not count as complete.
  EXPECT_EQ(counts.complete, 0);
}

TEST_F(TweenTest, ATweenBoundToNoObjectEndsOnItsFirstStep) {
  auto tween = Make();
  // Binding to null is not the same as never binding. A new tween also reports a null SceneObject
  // but plays normally, while this one is terminated inside Start before its setter is called.
  tween->SetSceneObject(nullptr).Start();
  EXPECT_TRUE(tween->IsTerminated());
  EXPECT_EQ(counts.terminate, 1);
  Frames(2);
  EXPECT_EQ(counts.terminate, 2);
  EXPECT_TRUE(values.empty());
}

TEST_F(TweenTest, AnUnboundTweenWhoseTargetIsGoneWritesNothing) {
  Host::SceneObject& object = World().CreateSceneObject("target");
  Probe& probe = object.AddComponent<Probe>();
  Host::Ref<Probe> handle(probe);
  int writes = 0;
  // The tween itself is not bound to the object here. The guard lies in the setter from
  // BindSetter, which stops calling the action once the probe is gone.
  auto tween = To(0.0f, 1.0f, 1.0f, BindSetter<float>(probe, [&](Probe& p, float v) {
                    p.value = v;
                    ++writes;
                  }));
  Count(*tween);
  tween->Start();
  Frames(2);
  EXPECT_EQ(handle->value, 0.25f);
  // Start ran before any frame, so the three writes are at 0, 0.125 and 0.25.
  EXPECT_EQ(writes, 3);
  Host::Destroy(object);
  Frames(10);  // the object's memory goes at the end of the frame; the tween plays on harmlessly
  EXPECT_FALSE(handle.IsAlive());
  EXPECT_EQ(writes, 3);
  // The timeline is independent of the target: the play runs to its end and completes normally,
  // although nothing was written for the rest of it.
  EXPECT_EQ(counts.complete, 1);
  EXPECT_EQ(counts.terminate, 1);
}

TEST_F(TweenTest, PauseForFreezesForScaledSecondsAndRestoresTheTimeScale) {
  auto tween = Make(0, 1, 2);
  tween->SetTimeScale(0.5f);
  tween->Start();
  Frames(2);
  const float before = values.back();
  tween->PauseFor(1);
  EXPECT_EQ(counts.pause, 1);
  EXPECT_TRUE(tween->IsPaused());
  EXPECT_FALSE(tween->IsPlaying());
  EXPECT_EQ(tween->TimeScale(), 0.0f);
  // The eighth frame restores the scale but still leaves the value alone; the frame after it is
  // the first to move the value again.
  Frames(8);  // one scaled second
  EXPECT_EQ(values.back(), before);
  EXPECT_FALSE(tween->IsPaused());
  EXPECT_EQ(tween->TimeScale(), 0.5f);
  Frames(1);
  EXPECT_GT(values.back(), before);

  // A negative time pauses until the next frame.
  tween->PauseFor(-3);
  EXPECT_EQ(counts.pause, 2);
  Frames(1);
  EXPECT_EQ(tween->TimeScale(), 0.5f);
  EXPECT_FALSE(tween->IsPaused());
}

TEST_F(TweenTest, TogglePauseRestoresTheScaleSavedByPauseFor) {
  auto tween = Make();
  tween->SetTimeScale(2);
  tween->TogglePause();
  EXPECT_EQ(tween->TimeScale(), 0.0f);
  EXPECT_TRUE(tween->IsPaused());
  EXPECT_EQ(counts.pause, 1);
  tween->TogglePause();
  EXPECT_EQ(tween->TimeScale(), 1.0f);  // not 2: only PauseFor saves the scale
  EXPECT_FALSE(tween->IsPaused());
  // The pause callback runs on pausing and not on resuming.
  EXPECT_EQ(counts.pause, 1);

  tween->SetTimeScale(2);
  // This stores 2 as the scale to return to, and the next frame restores it even though the tween
  // was never started. Both later toggles then come back to 2 instead of the initial 1.
  tween->PauseFor(0);
  Frames(1);
  EXPECT_EQ(tween->TimeScale(), 2.0f);
  tween->TogglePause();
  tween->TogglePause();
  EXPECT_EQ(tween->TimeScale(), 2.0f);
}

TEST_F(TweenTest, CustomEaseNeedsACurve) {
  auto tween = Make(0, 10, 0.5f);
  tween->SetEase(EaseType::Custom).Start();
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "Animation Curve cannot be null for EaseType.Custom."));
  // The refused Start leaves no routine behind: the start callback never runs, no value is
  // written, and the tween is neither playing nor terminated, so it can be started later.
  Frames(8);
  EXPECT_TRUE(values.empty());
  EXPECT_EQ(counts.start, 0);
  EXPECT_FALSE(tween->IsTerminated() || tween->IsPlaying());

  // SetEase without a curve gives a straight one, which plays linearly.
  tween->SetEase(std::nullopt);
  EXPECT_EQ(tween->easeType(), EaseType::Custom);
  tween->Start();
  Frames(1);
  EXPECT_EQ(values.back(), 5.0f);

  // A curve of its own: the value follows the curve, clamped to the end value.
  values.clear();
  auto curved = Make(0, 10, 1);
  curved->SetEase(Host::AnimationCurve::Linear(0, 0, 0.5f, 2)).Start();
  EXPECT_FLOAT_EQ(values.back(), 5.0f);  // the curve is 0.5 at 0.125
  // The first tween still writes to values as well. It stands at 0.25 s of 0.5 s, reaches its end
  // within two of these frames and completes in the third, so the last value comes from curved.
  Frames(4);
  EXPECT_EQ(values.back(), 10.0f);  // the curve is 2 there
  // Choosing another ease keeps the curve.
  curved->SetEase(EaseType::QuadIn);
  EXPECT_TRUE(curved->customEase().has_value());
}

TEST_F(TweenTest, SettersClampAndOptionsDoNot) {
  auto tween = Make();
  // The single setters raise negative times to 0 and turn a negative repeat into -1. SetOptions
  // further down stores the same kinds of values as given, so its caller has to supply sensible
  // ones.
  tween->SetStartDelay(-1).SetRepeatInterval(-2).SetNewDuration(-3).SetRepeat(-7, LoopType::Reverse);
  EXPECT_EQ(tween->startDelay(), 0.0f);
  EXPECT_EQ(tween->repeatInterval(), 0.0f);
  EXPECT_EQ(tween->Duration(), 0.0f);
  EXPECT_EQ(tween->repeatCount(), -1);
  EXPECT_EQ(tween->loopType(), LoopType::Reverse);

  InterpolationOptions options;
  options.duration = -1;
  options.delay = -1;
  options.repeat = -4;
  options.repeatInterval = -0.5f;
  options.repeatType = LoopType::Restart;
  options.ease = EaseType::BackOut;
  options.curve = Host::AnimationCurve::Constant(0, 1, 0.5f);
  tween->SetOptions(options);
  EXPECT_EQ(tween->Duration(), -1.0f);
  EXPECT_EQ(tween->startDelay(), -1.0f);
  EXPECT_EQ(tween->repeatCount(), -4);
  EXPECT_EQ(tween->repeatInterval(), -0.5f);
  EXPECT_EQ(tween->loopType(), LoopType::Restart);
  EXPECT_EQ(tween->easeType(), EaseType::BackOut);
  // The curve is kept even though the ease is not Custom.
  EXPECT_EQ(tween->customEase(), options.curve);

  // The options' defaults are all zero.
  const InterpolationOptions zero;
  EXPECT_EQ(zero.Duration(), 0.0f);
  EXPECT_EQ(zero.Delay(), 0.0f);
  // This differs from a new tween, whose repeat count is 1. A repeat of 0 means no play at all, so
  // options have to set it.
  EXPECT_EQ(zero.Repeat(), 0);
  EXPECT_EQ(zero.RepeatInterval(), 0.0f);
  EXPECT_EQ(zero.RepeatType(), LoopType::Restart);
  EXPECT_EQ(zero.Ease(), EaseType::Linear);
  EXPECT_FALSE(zero.Curve().has_value());
}

TEST_F(TweenTest, UntypedStartAndEndValuesMustHaveTheTweensType) {
  auto tween = Make(1, 2, 1);
  Interpolable& untyped = *tween;
  untyped.SetNewStart(std::any(3.0f)).SetNewEnd(std::any(4.0f));
  EXPECT_EQ(tween->startValue(), 3.0f);
  EXPECT_EQ(tween->endValue(), 4.0f);

  // The std::any must hold exactly the tween's type: 5 is an int and 5.0 a double, and neither is
  // converted to float. An empty one is refused too, and a refused call leaves both values as they
  // were.
  EXPECT_THROW(untyped.SetNewStart(std::any(5)), std::invalid_argument);
  EXPECT_THROW(untyped.SetNewEnd(std::any(5.0)), std::invalid_argument);
  EXPECT_THROW(untyped.SetNewEnd(std::any(std::string("x"))), std::invalid_argument);
  EXPECT_THROW(untyped.SetNewStart(std::any()), std::invalid_argument);
  EXPECT_EQ(tween->startValue(), 3.0f);
  EXPECT_EQ(tween->endValue(), 4.0f);

  // The typed overloads take any value that converts.
  tween->SetNewStart(7).SetNewEnd(8.5f);
  EXPECT_EQ(tween->startValue(), 7.0f);
  EXPECT_EQ(tween->endValue(), 8.5f);

  auto colour = To(Color(0, 0, 0, 1), Color(1, 1, 1, 1), 1.0f, [](const Color&) {});
  Interpolable& untypedColour = *colour;
  untypedColour.SetNewEnd(std::any(Color(1, 0, 0, 1)));
  EXPECT_EQ(colour->endValue(), Color(1, 0, 0, 1));
  // DoubleColor is a value type of its own, so a Color tween does not accept it.
  EXPECT_THROW(untypedColour.SetNewStart(std::any(DoubleColor::red())), std::invalid_argument);
}

TEST_F(TweenTest, CopyToCopiesSettingsOnly) {
  auto source = Make(0, 1, 3);
  Host::SceneObject& object = World().CreateSceneObject("o");
  // Setting a curve also makes the ease Custom, and choosing ElasticIn afterwards keeps the curve.
  // Ease and curve are therefore set independently here, and both must arrive in the copy.
  source->SetRepeat(4, LoopType::Reverse)
      .SetDisableOnPause(false)
      .SetDisableOnHide(false)
      .SetStartDelay(0.5f)
      .SetRepeatInterval(0.25f)
      .SetEase(Host::AnimationCurve::Constant(0, 1, 0.3f))
      .SetEase(EaseType::ElasticIn)
      .SetRotationMode(RotationMode::Around360)
      .SetSceneObject(object);
  source->SetTimeScale(3);

  auto target = To(Vector3(1, 1, 1), Vector3(2, 2, 2), 7.0f, [](const Vector3&) {});
  // The target may have another value type because no value is copied. The call returns the
  // target, not the source, so further settings chained to it apply to the target.
  Interpolation<Vector3>& copied = source->CopyTo(*target);
  EXPECT_EQ(&copied, target.get());
  EXPECT_EQ(target->repeatCount(), 4);
  EXPECT_EQ(target->loopType(), LoopType::Reverse);
  EXPECT_FALSE(target->IsDisableOnPause());
  EXPECT_FALSE(target->IsDisableOnHide());
  EXPECT_EQ(target->startDelay(), 0.5f);
  EXPECT_EQ(target->repeatInterval(), 0.25f);
  EXPECT_EQ(target->easeType(), EaseType::ElasticIn);
  EXPECT_EQ(target->customEase(), source->customEase());
  EXPECT_EQ(target->rotationMode(), RotationMode::Around360);
  // Not copied: values, duration, time scale, binding, callbacks.
  EXPECT_EQ(target->startValue(), Vector3(1, 1, 1));
  EXPECT_EQ(target->Duration(), 7.0f);
  EXPECT_EQ(target->TimeScale(), 1.0f);
  EXPECT_EQ(target->SceneObject(), nullptr);
  EXPECT_TRUE(target->StartCallback().Empty());
}

TEST_F(TweenTest, ResetRestoresTheDefaultsButKeepsTheRotationMode) {
  auto tween = Make(0, 1, 3);
  tween->SetRepeat(4, LoopType::Reverse)
      .SetEase(EaseType::QuadIn)
      .SetStartDelay(1)
      .SetRotationMode(RotationMode::Around360);
  tween->SetSceneObject(World().CreateSceneObject("o"));
  tween->SetTimeScale(4);
  // A negative duration is kept here, while SetNewDuration raises it to 0. Reset also drops the
  // counting callbacks from Make and the scene object binding.
  tween->Reset(5, 6, -2, Record());
  EXPECT_EQ(tween->startValue(), 5.0f);
  EXPECT_EQ(tween->endValue(), 6.0f);
  EXPECT_EQ(tween->Duration(), -2.0f);  // stored as given
  EXPECT_EQ(tween->repeatCount(), 1);
  EXPECT_EQ(tween->loopType(), LoopType::Restart);
  EXPECT_EQ(tween->easeType(), EaseType::Linear);
  EXPECT_EQ(tween->startDelay(), 0.0f);
  EXPECT_EQ(tween->TimeScale(), 1.0f);
  EXPECT_EQ(tween->SceneObject(), nullptr);
  EXPECT_TRUE(tween->UpdateCallback().Empty());
  EXPECT_EQ(tween->rotationMode(), RotationMode::Around360);
}

TEST_F(TweenTest, VantorClearStopsRunningTweensWithoutCallbacks) {
  auto tween = Make(0, 1, 1);
  tween->Start();
  Frames(2);
  std::size_t written = values.size();
  Vantor::Clear();
  Frames(10);
  EXPECT_EQ(values.size(), written);
  EXPECT_EQ(counts.complete, 0);
  EXPECT_EQ(counts.terminate, 0);
  // Clearing removes the routine without updating the tween, so IsPlaying alone does not prove
  // that something still steps it.
  EXPECT_TRUE(tween->IsPlaying());  // left as it was
  EXPECT_FALSE(tween->IsTerminated());
}

TEST_F(TweenTest, ZeroDurationNeverCallsTheSetter) {
  auto tween = Make(0, 1, 0);
  tween->Start();
  Frames(2);
  EXPECT_TRUE(values.empty());
  EXPECT_EQ(counts.complete, 1);
  EXPECT_EQ(counts.terminate, 1);

  // Endless and without an interval it completes once a frame instead of looping inside one frame.
  counts = {};
  auto endless = Make(0, 1, 0);
  endless->SetRepeat(-1, LoopType::Reverse).Start();
  EXPECT_EQ(counts.complete, 1);
  Frames(5);
  // One completion inside Start and one in each of the five frames.
  EXPECT_EQ(counts.complete, 6);
  EXPECT_TRUE(values.empty());
  endless->Terminate();
}

TEST_F(TweenTest, StartingTwiceRunsTwoRoutines) {
  auto tween = Make(0, 1, 1);
  tween->Start();
  tween->Start();
  EXPECT_EQ(counts.start, 2);
  values.clear();
  Frames(1);
  // Each Start adds a routine of its own, and both step the same tween, so a single frame writes
  // two values.
  EXPECT_EQ(values.size(), 2u);
}

TEST_F(TweenTest, ATerminatedTweenCanBeStartedAgain) {
  auto tween = Make(0, 1, 0.25f);
  tween->Start();
  Frames(4);
  ASSERT_TRUE(tween->IsTerminated());
  values.clear();
  tween->Start();
  EXPECT_FALSE(tween->IsTerminated());
  Frames(4);
  EXPECT_EQ(values.back(), 1.0f);
  // The callbacks survive termination, so the counts add up over both runs.
  EXPECT_EQ(counts.start, 2);
  EXPECT_EQ(counts.complete, 2);
}

TEST_F(TweenTest, CallbacksGetTheTweenAndMayChangeTheirOwnLists) {
  auto tween = Make(0, 1, 0.25f);
  Interpolable* seen = nullptr;
  int added = 0;
  int adders = 0;
  tween->SetRepeat(3, LoopType::Restart).OnComplete([&](Interpolable& t) {
    seen = &t;
    // Added while the list runs: first called on the next completion.
    t.OnComplete([&](Interpolable&) { ++added; });
  });
  // A small callback is kept inside the list's storage: adding many while it runs must not move it
  // (and what it captured) away under it.
  tween->OnComplete([&adders](Interpolable& t) {
    for (int i = 0; i < 64; ++i) t.OnComplete([](Interpolable&) {});
    // The captured reference is read after the 64 additions, which is when a list that had moved
    // its storage would leave this callback without its capture.
    ++adders;
  });
  tween->Start();
  Frames(12);
  EXPECT_EQ(seen, tween.get());
  // Each of the three completions adds one more action, which first runs on the next completion:
  // none on the first, one on the second and two on the third.
  EXPECT_EQ(added, 0 + 1 + 2);
  EXPECT_EQ(adders, 3);

  // Resetting from a callback clears every list safely; the running call finishes first.
  int after = 0;
  auto other = Make(0, 1, 0.25f);
  other->SetRepeat(2, LoopType::Restart)
      .OnComplete([&](Interpolable&) { other->Reset(0, 1, 0.25f, Record()); })
      .OnComplete([&](Interpolable&) { ++after; });
  other->Start();
  Frames(12);
  // The second action still runs in the call that reset the tween. After that the list is empty,
  // so it cannot run again.
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(other->CompleteCallback().Empty());
}

TEST_F(TweenTest, CallbackListsCanBeReadAndReplaced) {
  auto tween = Make(0, 1, 0.25f);
  // The one action is the counter that Make added.
  EXPECT_EQ(tween->UpdateCallback().Count(), 1);
  CallbackList<Interpolable> replacement;
  int a = 0, b = 0;
  replacement.Add([&](Interpolable&) { ++a; });
  replacement.Add(nullptr);  // ignored
  replacement.Add([&](Interpolable&) { ++b; });
  tween->UpdateCallback() = replacement;
  EXPECT_EQ(tween->UpdateCallback().Count(), 2);
  tween->Start();
  Frames(4);
  EXPECT_EQ(counts.update, 0);  // the counting action was replaced
  // Three updates: the zero-length step inside Start, then 0.125 s and 0.25 s. The frame that
  // completes the play adds none.
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(replacement.Count(), 2);  // a copy was taken
}

TEST(CallbackListTest, ListsCalledInsideEachOtherDeferOnlyTheirOwnChanges) {
  CallbackList<int> outer, inner;
  std::vector<std::string> calls;
  inner.Add([&](int& depth) {
    calls.push_back("inner " + std::to_string(depth));
    // The outer list is still being called: this waits for its next call.
    outer.Add([&](int&) { calls.push_back("outer added"); });
    // So is this list itself.
    inner.Add([&](int&) { calls.push_back("inner added"); });
  });
  outer.Add([&](int& depth) {
    calls.push_back("outer " + std::to_string(depth));
    // Actions receive the argument by reference, so the nested call needs a variable of its own
    // and leaves depth unchanged.
    int nested = depth + 1;
    inner.Invoke(nested);
    // The inner call is over: what it added to its own list is there now, the outer addition not yet.
    EXPECT_EQ(inner.Count(), 2);
    EXPECT_EQ(outer.Count(), 2);
  });
  int depth = 0;
  outer.Invoke(depth);
  EXPECT_EQ(calls, (std::vector<std::string>{"outer 0", "inner 1"}));
  // The addition made from inside the nested call is in place once the outer call is over, but it
  // has not run: calls holds two entries.
  EXPECT_EQ(outer.Count(), 2);

  // A list called again from its own action: an action added inside waits for the outermost call.
  CallbackList<int> self;
  int runs = 0, added = 0;
  // The first run sees n as 0 and raises it to 1 before calling the list again, so the nested run
  // skips the branch and the recursion stops at two runs. The addition and the clearing then wait
  // for the outermost call and take effect in that order, so the added action is removed before it
  // could run.
  self.Add([&](int& n) {
    ++runs;
    if (n++ == 0) {
      self.Invoke(n);
      self.Add([&](int&) { ++added; });
      self.Clear();  // once the outermost call is over
    }
  });
  int n = 0;
  self.Invoke(n);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(added, 0);
  EXPECT_TRUE(self.Empty());
}

TEST_F(TweenTest, AnEaseOutsideTheNamedOnesEasesLinearly) {
  // 258 is 2 (QuadIn) in its lowest byte; it must not turn into that ease.
  for (int value : {-1, 42, 258, 100000}) {
    std::vector<float> linear, other;
    auto reference = To(0.0f, 8.0f, 1.0f, [&](float v) { linear.push_back(v); });
    auto tween = To(0.0f, 8.0f, 1.0f, [&](float v) { other.push_back(v); });
    tween->SetEase(static_cast<EaseType>(value));
    reference->Start();
    tween->Start();
    // Ten frames let both 1 s tweens end within this iteration. Their setters refer to vectors
    // local to the loop body, so neither may still be running when it is left.
    Frames(10);
    ASSERT_GE(linear.size(), 8u);
    EXPECT_EQ(other, linear) << "ease " << value;
    EXPECT_EQ(linear.back(), 8.0f);
  }
}

TEST_F(TweenTest, StartNeedsSharedOwnership) {
  // The tween lives on the stack with no shared_ptr owning it. Start then logs an error and runs
  // no step, so the setter is never called.
  Interpolation<float> local(0, 1, 1, Record());
  local.Start();
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "std::shared_ptr"));
  Frames(4);
  EXPECT_TRUE(values.empty());
}

TEST_F(TweenTest, SupportedTypesAtRunTime) {
  const std::vector<std::type_index> expected = {
      typeid(float),      typeid(int),   typeid(Vector2), typeid(Vector3),    typeid(Vector4),
      typeid(Quaternion), typeid(Color), typeid(Rect),    typeid(RectOffset), typeid(DoubleColor)};
  // The order counts as well, since the vectors are compared element by element.
  EXPECT_EQ(Interpolation<float>::SupportedTypes(), expected);
  EXPECT_TRUE(IsSupportedType(typeid(RectOffset)));
  EXPECT_FALSE(IsSupportedType(typeid(double)));
}

TEST_F(TweenTest, QuaternionTweensUseTheirRotationMode) {
  Quaternion last;
  auto tween =
      To(Quaternion::Euler(0, 0, 350), Quaternion::Euler(0, 0, 10), 1.0f, [&](const Quaternion& q) { last = q; });
  tween->SetRotationMode(RotationMode::Around360);
  Frames(1);
  tween->Start();
  Frames(3);  // halfway
  // Around360 goes the long way from 350 down to 10 degrees, whose midpoint is (350 + 10) / 2 =
  // 180. The short way across 0 would be at 0 here.
  EXPECT_NEAR(last.EulerAngles().z, 180.0f, 0.01f);
  Frames(8);
  EXPECT_NEAR(last.EulerAngles().z, 10.0f, 0.01f);
  EXPECT_TRUE(tween->IsTerminated());
}

TEST_F(TweenTest, RectOffsetTweensKeepTheirStartValue) {
  std::vector<RectOffset> written;
  const RectOffset from{0, 0, 0, 0}, to{8, 16, -8, 4};
  auto tween = To(from, to, 1.0f, [&](const RectOffset& r) { written.push_back(r); });
  tween->SetRepeat(2, LoopType::Reverse);
  Frames(1);
  tween->Start();
  Frames(1);
  // Two steps make a quarter of the play, so each side is a quarter of its end value: 8, 16, -8
  // and 4 give 2, 4, -2 and 1.
  EXPECT_EQ(written.back(), (RectOffset{2, 4, -2, 1}));
  Frames(2);
  EXPECT_EQ(written.back(), (RectOffset{4, 8, -4, 2}));  // measured from the start, not from the last value
  Frames(20);
  EXPECT_EQ(written.back(), from);  // the reversed play ends on the first play's start
  // Two reversed plays swap the values twice, which brings them back to the original order.
  EXPECT_EQ(tween->startValue(), from);
  EXPECT_EQ(tween->endValue(), to);
}

// ---- every value kind ----

namespace {
// Start and end values for each type. The primary template stays undefined, so a type added to
// Kinds without values here fails to compile.
template <class T>
struct KindValues;
template <>
struct KindValues<float> {
  static float From() { return -2; }
  static float To() { return 6; }
};
template <>
struct KindValues<int> {
  static int From() { return 0; }
  static int To() { return 10; }
};
template <>
struct KindValues<Vector2> {
  static Vector2 From() { return {0, 4}; }
  static Vector2 To() { return {8, -4}; }
};
template <>
struct KindValues<Vector3> {
  static Vector3 From() { return {0, 4, 1}; }
  static Vector3 To() { return {8, -4, 3}; }
};
template <>
struct KindValues<Vector4> {
  static Vector4 From() { return {0, 4, 1, 2}; }
  static Vector4 To() { return {8, -4, 3, 0}; }
};
template <>
struct KindValues<Quaternion> {
  static Quaternion From() { return Quaternion::Euler(0, 0, 0); }
  static Quaternion To() { return Quaternion::Euler(0, 90, 0); }
};
template <>
struct KindValues<Color> {
  static Color From() { return {0, 0, 0, 1}; }
  static Color To() { return {1, 0.5f, 0.25f, 0}; }
};
template <>
struct KindValues<Rect> {
  static Rect From() { return {0, 0, 10, 10}; }
  static Rect To() { return {5, -5, 20, 0}; }
};
template <>
struct KindValues<RectOffset> {
  static RectOffset From() { return {0, 0, 10, 10}; }
  static RectOffset To() { return {5, -5, 20, 0}; }
};
template <>
struct KindValues<DoubleColor> {
  static DoubleColor From() { return DoubleColor::white(); }
  static DoubleColor To() { return {Color(1, 0, 0, 1), Color(0, 0, 1, 0)}; }
};

// Typed tests need a fixture template; the type is used in the test body and not in the fixture.
template <class T>
class TweenKinds : public TestSupport::HeadlessWorldTest {};
using Kinds = ::testing::Types<float, int, Vector2, Vector3, Vector4, Quaternion, Color, Rect, RectOffset, DoubleColor>;
}  // namespace

TYPED_TEST_SUITE(TweenKinds, Kinds);

TYPED_TEST(TweenKinds, EveryKindPlaysThroughItsEasingAndEndsExactly) {
  using T = TypeParam;
  std::vector<T> written;
  const T from = KindValues<T>::From(), to = KindValues<T>::To();
  auto tween = VantorEngine::To<T>(from, to, 1.0f, [&](const T& v) { written.push_back(v); });
  tween->SetEase(EaseType::QuadOut);
  EXPECT_EQ(tween->Type(), std::type_index(typeid(T)));
  // The fixture depends on the type parameter here, so its inherited members have to be reached
  // through this. The frame gives Start's own step a full delta, and three more frames make 4 *
  // 0.125 = 0.5.
  this->Step(1, kFrame);
  tween->Start();
  this->Step(3, kFrame);
  // The expected value comes from the easing function itself, so this checks that the tween passes
  // on the right ends, progress and ease, not whether the curve is right.
  EXPECT_EQ(written.back(), (Easing::Ease<T>(EaseType::QuadOut, from, to, 0.5f, nullptr, RotationMode::Fast)));
  this->Step(8, kFrame);
  EXPECT_EQ(written.back(), (Easing::Ease<T>(EaseType::QuadOut, from, to, 1.0f, nullptr, RotationMode::Fast)));
  EXPECT_TRUE(tween->IsTerminated());
}
