// The animator: its play operations, Validate, Initialize, SetAsOther and the start types.
#include <gtest/gtest.h>

#include <memory>

#include "animation/Animation.h"
#include "host/presentation/Presentation.h"
#include "support/HeadlessWorld.h"

namespace {

using namespace VantorEngine;

// These tests build an animator on a UI panel, call one of its play operations and then ask its
// In, Out and Loop sequences which of them run. Animator() does the shared set-up, and the last
// test skips it to get an animator that has no sequences. Time moves on through Run and Step, so
// positions in time can be worked out from the delays and durations that Configure sets.
class AnimatorTest : public TestSupport::HeadlessWorldTest {
 protected:
  // A panel whose In scales 0 -> 1 in 0.5 s, Out 1 -> 0 after a 0.5 s delay, Loop rotates for ever.
  TeskAnimator& Animator(StartType start = StartType::None) {
    // The batch lives until the function returns, so the component, its start mode and its
    // sequence settings are all in place before it ends.
    Host::World::CreationBatch batch(World());
    Host::SceneObject& o = World().CreateSceneObject("Panel", std::make_unique<Host::RectTransform>());
    auto& a = o.AddComponent<TeskAnimator>();
    // Creates the sequences that Configure reaches through In(), Out() and Loop(), so it has to
    // come first.
    a.Initialize();
    a.SetStartMode(start);
    Configure(a);
    return a;
  }
  // In fills 0 to 0.5 s and Out, through its delay, 0.5 to 1 s, so both can be started together
  // and still follow each other.
  static void Configure(TeskAnimator& a) {
    a.In()->AddAnimation(TeskAnimationType::Scale);
    a.In()->Scale().SetStartValue(Host::Vector3(0, 0, 0));
    a.In()->Scale().SetEndValue(Host::Vector3(1, 1, 1));
    a.In()->Scale().SetDuration(0.5f);
    a.Out()->AddAnimation(TeskAnimationType::Scale);
    a.Out()->Scale().SetStartValue(Host::Vector3(1, 1, 1));
    a.Out()->Scale().SetEndValue(Host::Vector3(0, 0, 0));
    a.Out()->Scale().SetDelay(0.5f);
    a.Out()->Scale().SetDuration(0.5f);
    a.Loop()->AddAnimation(TeskAnimationType::Rotation);
    a.Loop()->Rotation().SetEndValue(Host::Vector3(0, 0, 90));
    a.Loop()->Rotation().SetRepeat(-1);
  }
};

TEST_F(AnimatorTest, InitializeCreatesSequencesForItsOwnObjectOnce) {
  TeskAnimator& a = Animator();
  EXPECT_EQ(a.In()->sequenceType(), TeskSequenceType::In);
  EXPECT_EQ(a.Out()->sequenceType(), TeskSequenceType::Out);
  EXPECT_EQ(a.Loop()->sequenceType(), TeskSequenceType::Loop);
  EXPECT_EQ(a.Loop()->transform(), Host::Ref<Host::Transform>(a.GetTransform()));
  TeskSequence* in = a.In();
  a.Initialize();  // In and its target present: kept
  EXPECT_EQ(a.In(), in);
  // Three and not six: the second Initialize added nothing to the list.
  EXPECT_EQ(a.Sequences().Length(), 3);
  EXPECT_EQ(a.Sequences()[1], a.Out());
}

TEST_F(AnimatorTest, EachPlayStopsTheOthersFirst) {
  TeskAnimator& a = Animator();
  a.DoLoopAnimation();
  EXPECT_TRUE(a.IsLoop());
  a.DoInAnimation();
  EXPECT_FALSE(a.IsLoop());
  EXPECT_TRUE(a.In()->IsPlaying());
  EXPECT_TRUE(a.IsPlaying());
  // The combined play is the exception to one sequence at a time: it leaves In and Loop running
  // side by side.
  a.DoInLoopAnimation();
  EXPECT_TRUE(a.In()->IsPlaying());
  EXPECT_TRUE(a.IsLoop());
  a.StopAll();
  EXPECT_FALSE(a.IsPlaying());
  // Played with the animator's hide flag and disable-on-pause off.
  EXPECT_TRUE(a.In()->Scale().DisableOnHide());
  EXPECT_FALSE(a.In()->Scale().DisableOnPause());
}

TEST_F(AnimatorTest, InOutStartsBothAtOnceAndDelaysOrderThem) {
  TeskAnimator& a = Animator();
  a.DoInOutAnimation();
  EXPECT_TRUE(a.In()->IsPlaying());
  // Out counts as playing while its delay still runs, unlike a single record, which reports false
  // during its delay.
  EXPECT_TRUE(a.Out()->IsPlaying());
  Host::Transform& t = a.GetTransform();
  // At 0.5 s In has just ended and Out is about to begin, so the scale is near 1; the tolerance
  // covers a frame more or less.
  Run(0.5f, 0.01f);
  EXPECT_NEAR(t.LocalScale().x, 1, 0.05f);
  // 1.1 s in total, past the end of Out at 0.5 + 0.5 = 1 s.
  Run(0.6f, 0.01f);
  EXPECT_NEAR(t.LocalScale().x, 0, 0.05f);
  EXPECT_FALSE(a.GetSceneObject().ActiveSelf());  // the Out end step hides the panel
}

// Validate acts on the play lists of earlier starts: records keep their repeat on the first play.
TEST_F(AnimatorTest, ValidateActsFromTheSecondPlay) {
  TeskAnimator& a = Animator();
  a.In()->Scale().SetRepeat(3);
  a.Loop()->Rotation().SetRepeat(-1);
  a.DoInAnimation();
  EXPECT_EQ(a.In()->Scale().Repeat(), 3);
  // In is on the list from the first play by now, so starting Loop brings its repeat from 3 down
  // to 1.
  a.DoLoopAnimation();
  EXPECT_EQ(a.In()->Scale().Repeat(), 1);
  // Loop has been played once before this call, so a reset of its endless repeat would show here.
  a.DoLoopAnimation();
  EXPECT_EQ(a.Loop()->Rotation().Repeat(), -1);  // Loop is never validated
}

// The sequences that must be running one frame after the start for a given start type.
struct StartCase {
  StartType type;
  bool in, out, loop;
};

TEST_F(AnimatorTest, StartTypePlaysBeforeTheFirstFrame) {
  const StartCase cases[] = {
      {StartType::None, false, false, false},
      {StartType::PlayInOnStart, true, false, false},
      {StartType::PlayOutOnStart, false, true, false},
      {StartType::PlayLoopOnStart, false, false, true},
      {StartType::PlayInAndOutOnStart, true, true, false},
      {StartType::PlayInAndLoopOnStart, true, false, true},
  };
  for (const auto& c : cases) {
    // Each case gets a new panel, while those of earlier cases stay in the world; the checks
    // therefore read only this animator.
    TeskAnimator& a = Animator(c.type);
    EXPECT_FALSE(a.IsPlaying());
    // One very short frame is enough to trigger the start mode, and 0.001 s is far too short for a
    // sequence of 0.5 s to end.
    Step(1, 0.001f);
    EXPECT_EQ(a.In()->IsPlaying(), c.in) << static_cast<int>(c.type);
    EXPECT_EQ(a.Out()->IsPlaying(), c.out) << static_cast<int>(c.type);
    EXPECT_EQ(a.Loop()->IsPlaying(), c.loop) << static_cast<int>(c.type);
  }
}

TEST_F(AnimatorTest, SetAsOtherCopiesSettingsAndSequences) {
  TeskAnimator& source = Animator(StartType::PlayOutOnStart);
  source.SetDisableOnHide(false);
  source.SetDisableOnPause(false);
  source.In()->Scale().SetDelay(0.25f);
  TeskAnimator& a = Animator();
  a.SetAsOther();  // no Copy: nothing
  EXPECT_EQ(a.StartMode(), StartType::None);
  a.SetCopy(source);
  a.SetAsOther();
  EXPECT_EQ(a.StartMode(), StartType::PlayOutOnStart);
  EXPECT_FALSE(a.DisableOnHide());
  EXPECT_FALSE(a.DisableOnPause());
  EXPECT_EQ(a.In()->Scale().Delay(), 0.25f);
  // The settings come from the source, but the sequence still targets its own panel; otherwise it
  // would animate the source's object.
  EXPECT_EQ(a.In()->transform(), Host::Ref<Host::Transform>(a.GetTransform()));
  World().Destroy(source.GetSceneObject());
  a.SetAsOther();  // the copied animator is gone: nothing
  EXPECT_EQ(a.In()->Scale().Delay(), 0.25f);
}

TEST_F(AnimatorTest, MissingSequencesAreReportedNotFollowed) {
  Host::SceneObject& o = World().CreateSceneObject("Bare");
  auto& a = o.AddComponent<TeskAnimator>();
  // Cleared after the component was added, so the count below covers just the three calls that
  // follow.
  mLog.Clear();
  a.DoInOutAnimation();
  a.StopAll();
  a.Validate();
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 2);
  EXPECT_FALSE(a.IsPlaying());
}

}  // namespace
