/*
 * Checks how a Sequence plays a list of tweens: order, repeats, delays, termination and edits to
 * the list, before and during play. The fixture's tweens touch no scene object; their callbacks
 * append to one shared event log, and the sequence's own callbacks write to the same log, so a
 * single comparison covers the order of both. Tests build a sequence, start it and then step fixed
 * frames, since nothing plays until a frame runs. A sequence has to be owned by a std::shared_ptr
 * before it is started.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Vantor.h"
#include "host/scene/Time.h"
#include "support/HeadlessWorld.h"
#include "tween/Sequence.h"

using namespace VantorEngine::Interpolations;
using VantorEngine::To;
using VantorEngine::Vantor;

namespace {

// An eighth of a second is exact in binary, so sums of frames carry no rounding error and a delay
// of 0.5 s ends on exactly the fourth frame. The default tween of 0.25 s takes two frames.
constexpr float kFrame = 0.125f;

// Callbacks made here hold a plain pointer to the fixture, so no tween or sequence may still be
// stepped once the test object is gone.
class SequenceTest : public TestSupport::HeadlessWorldTest {
 protected:
  // A tween that logs "name+" when it starts and "name-" when it terminates, and keeps its last value.
  std::shared_ptr<Interpolation<float>> Named(const std::string& name, float from = 0, float to = 1,
                                              float duration = 0.25f) {
    auto t = To(from, to, duration, [this, name](float v) {
      last[name] = v;
      written[name].push_back(v);
    });
    t->OnStart([this, name](Interpolable&) { events.push_back(name + "+"); }).OnTerminate([this, name](Interpolable&) {
      events.push_back(name + "-");
    });
    return t;
  }
  // Wires the sequence's stages into the same log as the tweens. Updates are only counted, since
  // logging them would put an entry between the others on every playing frame. Tests that care
  // about the tweens alone construct the Sequence directly.
  std::shared_ptr<Sequence> Make(std::initializer_list<std::shared_ptr<Interpolable>> tweens) {
    auto s = std::make_shared<Sequence>(tweens);
    s->OnStart([this](Sequence&) { events.push_back("start"); })
        .OnComplete([this](Sequence&) { events.push_back("complete"); })
        .OnFinish([this](Sequence&) { events.push_back("finish"); })
        .OnUpdate([this](Sequence&) { ++updates; });
    return s;
  }
  void Frames(int n) { Step(n, kFrame); }

  // Tests compare this list as a whole, so an extra, missing or misplaced call fails them.
  std::vector<std::string> events;
  std::map<std::string, float> last;
  // Keeps each value in the order written, so a test can check the direction of play and not just
  // where it ended.
  std::map<std::string, std::vector<float>> written;
  int updates = 0;
};

using Events = std::vector<std::string>;

}  // namespace

TEST_F(SequenceTest, PlaysItsTweensOneAfterAnother) {
  auto a = Named("A"), b = Named("B"), c = Named("C");
  auto s = Make({a, b, c});
  s->Start();
  EXPECT_TRUE(events.empty());  // the start delay, even of 0 s, lasts until the next frame
  Frames(1);
  EXPECT_EQ(events, (Events{"start", "A+"}));
  // Far more frames than the three tweens need, so anything fired after the finish would show up
  // too.
  Frames(30);
  EXPECT_EQ(events, (Events{"start", "A+", "A-", "B+", "B-", "C+", "C-", "complete", "finish"}));
  EXPECT_EQ(last["A"], 1.0f);
  EXPECT_EQ(last["C"], 1.0f);
  // Three tweens of two frames each.
  EXPECT_GE(updates, 6);  // at the end of every frame in which a tween plays
}

// The second pass runs the list from the back and each tween from its end to its start, while the
// log still shows a normal start and end for each.
TEST_F(SequenceTest, ReversePassesPlayBackwards) {
  auto a = Named("A", 0, 1), b = Named("B", 10, 20);
  auto s = Make({a, b});
  s->SetRepeat(2, LoopType::Reverse);
  s->Start();
  Frames(40);
  EXPECT_EQ(events,
            (Events{"start", "A+", "A-", "B+", "B-", "complete", "B+", "B-", "A+", "A-", "complete", "finish"}));
  // Each tween went up to its end value in the first pass and back to its start in the second.
  for (auto [name, top] : {std::pair<std::string, float>{"A", 1.0f}, {"B", 20.0f}}) {
    SCOPED_TRACE(name);
    const std::vector<float>& v = written[name];
    // The first write of the top value splits the record in two. The match is exact, so it also
    // requires the tween to write its end value without rounding.
    auto peak = std::find(v.begin(), v.end(), top);
    ASSERT_NE(peak, v.end());
    // The range goes one past the peak so that the step up to it is checked as well.
    EXPECT_TRUE(std::is_sorted(v.begin(), peak + 1));
    EXPECT_TRUE(std::is_sorted(peak, v.end(), std::greater<float>()));
    EXPECT_EQ(v.back(), name == "A" ? 0.0f : 10.0f);
  }
  // Two passes reversed everything twice.
  EXPECT_EQ(s->GetAt(0), a);
  EXPECT_EQ(a->startValue(), 0.0f);
}

TEST_F(SequenceTest, AnEmptySequenceStillReportsEachStage) {
  auto s = Make({});
  s->Start();
  Frames(4);
  EXPECT_EQ(events, (Events{"start", "complete", "finish"}));
  // Updates belong to frames in which a tween plays, and here there are none.
  EXPECT_EQ(updates, 0);
}

TEST_F(SequenceTest, RemovalTakesEffectWhenTheSequenceMovesOn) {
  // For example, removing A while it plays: the index moves on to 1, then A goes and the list is
  // B, C, so index 1 is now C and B never plays. Removing B at that moment also leaves C at index
  // 1, but there nothing is passed over.
  struct Case {
    int removed;
    const char* whilePlaying;
    Events played;
  };
  // Removals are applied after the index has advanced: removing the tween being played (or one
  // before it) shifts the list under the index, so the tween that followed is passed over.
  const Case cases[] = {
      {1, "A", {"A+", "A-", "C+", "C-"}},
      {0, "A", {"A+", "A-", "C+", "C-"}},
      {0, "B", {"A+", "A-", "B+", "B-"}},
      {2, "B", {"A+", "A-", "B+", "B-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "remove " << c.removed << " while " << c.whilePlaying << " plays");
    // The log belongs to the fixture and would otherwise carry over from the previous case.
    events.clear();
    auto s = std::make_shared<Sequence>(std::vector<std::shared_ptr<Interpolable>>{Named("A"), Named("B"), Named("C")});
    std::shared_ptr<Interpolable> removed = s->GetAt(c.removed);
    s->Start();
    while (events.empty() || events.back() != std::string(c.whilePlaying) + "+") Frames(1);
    s->Remove(removed);
    EXPECT_EQ(s->Count(), 3);  // only scheduled
    Frames(20);
    EXPECT_EQ(events, c.played);
    EXPECT_EQ(s->Count(), 2);
  }
}

TEST_F(SequenceTest, SetAtWithoutATweenSchedulesRemoval) {
  auto a = Named("A"), b = Named("B"), c = Named("C");
  auto s = std::make_shared<Sequence>(std::vector<std::shared_ptr<Interpolable>>{a, b, c});
  // A null tween marks the place for removal instead of emptying it, so the count stays at 3 until
  // the sequence is played.
  s->SetAt(2, nullptr);
  EXPECT_EQ(s->Count(), 3);
  // A real tween takes the place at once: X plays where B was.
  s->SetAt(1, Named("X"));
  s->Start();
  Frames(20);
  EXPECT_EQ(events, (Events{"A+", "A-", "X+", "X-"}));
}

TEST_F(SequenceTest, IndexErrorsChangeNothing) {
  auto a = Named("A"), b = Named("B");
  auto s = std::make_shared<Sequence>(std::vector<std::shared_ptr<Interpolable>>{a, b});
  auto x = Named("X");
  // One index below the range, one equal to the count and one well beyond it.
  for (int index : {-1, 2, 5}) {
    SCOPED_TRACE(index);
    EXPECT_THROW((void)s->GetAt(index), std::out_of_range);
    EXPECT_THROW(s->SetAt(index, x), std::out_of_range);
    EXPECT_THROW(s->Remove(index), std::out_of_range);
    EXPECT_THROW(s->Insert(index, x), std::out_of_range);  // 2 is the count: appending is refused too
  }
  EXPECT_EQ(s->Count(), 2);
  EXPECT_EQ(s->GetAt(0), a);
  EXPECT_EQ(s->GetAt(1), b);
  // Nothing was scheduled for removal either.
  s->Start();
  Frames(20);
  // Both tweens play, so the refused Remove calls left nothing behind that would take effect
  // later.
  EXPECT_EQ(events, (Events{"A+", "A-", "B+", "B-"}));

  s->Insert(1, x);
  EXPECT_EQ(s->Count(), 3);
  EXPECT_EQ(s->GetAt(1), x);
  EXPECT_EQ(s->GetAt(2), b);
}

TEST_F(SequenceTest, MissingTweensAreRefused) {
  Sequence s;
  // A null tween is reported in the log and left out, unlike a bad index, which throws.
  s.Add(nullptr);
  EXPECT_EQ(s.Count(), 0);
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "missing tween"));
  s.Add(Named("A"));
  s.Insert(0, nullptr);
  EXPECT_EQ(s.Count(), 1);
}

TEST_F(SequenceTest, TerminateEndsThePassButNotTheTweenBeingPlayed) {
  auto a = Named("A", 0, 1, 1.0f), b = Named("B");
  auto s = Make({a, b});
  // Passes and an interval are set to show what Terminate cuts short: the two remaining passes are
  // dropped, but the interval of four frames is still waited out before the finish.
  s->SetRepeat(3, LoopType::Restart).SetRepeatInterval(0.5f);
  s->Start();
  Frames(2);
  s->Terminate();
  Frames(1);
  EXPECT_EQ(events, (Events{"start", "A+", "complete"}));
  Frames(3);
  EXPECT_EQ(events, (Events{"start", "A+", "complete"}));  // waiting the interval
  Frames(2);
  EXPECT_EQ(events, (Events{"start", "A+", "complete", "finish"}));
  // A runs for eight frames on its own once started, so its end is logged after the sequence has
  // already finished.
  Frames(10);
  EXPECT_EQ(last["A"], 1.0f);  // A played on to its end
  EXPECT_EQ(events.back(), "A-");

  // Nothing clears the flag: started again, it starts and finishes without playing.
  events.clear();
  s->Start();
  Frames(4);
  // There is no "complete" here, because no pass was played. A sequence that ended by itself can
  // be played again in full, as the next test shows.
  EXPECT_EQ(events, (Events{"start", "finish"}));
}

TEST_F(SequenceTest, AFinishedSequencePlaysAgainFromTheBeginning) {
  auto a = Named("A"), b = Named("B");
  auto s = Make({a, b});
  s->Start();
  Frames(20);
  ASSERT_EQ(events.back(), "finish");
  events.clear();
  s->Start();
  Frames(20);
  EXPECT_EQ(events, (Events{"start", "A+", "A-", "B+", "B-", "complete", "finish"}));
}

TEST_F(SequenceTest, DelayAndIntervalAreScaledSeconds) {
  auto a = Named("A");
  auto s = Make({a});
  // In frames: four of delay, two of play, then eight of interval.
  s->SetStartDelay(0.5f).SetRepeat(2, LoopType::Restart).SetRepeatInterval(1);
  Host::Time::SetTimeScale(0);
  s->Start();
  // Ten frames are 1.25 s of unscaled time, more than the delay, so a delay that ignored the time
  // scale would be over by now.
  Frames(10);
  EXPECT_TRUE(events.empty());
  Host::Time::SetTimeScale(1);
  // 0.375 s of the 0.5 s delay; the next frame completes it.
  Frames(3);
  EXPECT_TRUE(events.empty());
  Frames(1);
  EXPECT_EQ(events, (Events{"start", "A+"}));
  Frames(4);
  EXPECT_EQ(events, (Events{"start", "A+", "A-", "complete"}));
  Host::Time::SetTimeScale(0);
  // The same check for the interval: 20 frames would be 2.5 s unscaled against the 1 s wait.
  Frames(20);
  EXPECT_EQ(events, (Events{"start", "A+", "A-", "complete"}));
  Host::Time::SetTimeScale(1);
  Frames(30);
  EXPECT_EQ(events, (Events{"start", "A+", "A-", "complete", "A+", "A-", "complete", "finish"}));
}

TEST_F(SequenceTest, AnEndlessSequenceRepeatsUntilTerminated) {
  auto s = Make({Named("A")});
  // Any negative count should mean endless, so a value other than the usual -1 is used.
  s->SetRepeat(-4, LoopType::Restart);
  s->Start();
  Frames(40);
  EXPECT_GE(std::count(events.begin(), events.end(), "complete"), 5);
  EXPECT_EQ(std::count(events.begin(), events.end(), "finish"), 0);
  s->Terminate();
  Frames(10);
  EXPECT_EQ(events.back(), "finish");
}

TEST_F(SequenceTest, AnEndlessTweenHoldsTheSequence) {
  auto endless = Named("E");
  endless->SetRepeat(-1, LoopType::Reverse);
  auto s = Make({endless, Named("B")});
  s->Start();
  Frames(40);
  EXPECT_EQ(events, (Events{"start", "E+"}));
  // Ending the tween itself is what lets the sequence go on to B. The log is expected to hold "E-"
  // twice after this call, whereas a tween that runs out logs its end once.
  endless->Terminate();
  Frames(10);
  EXPECT_EQ(events, (Events{"start", "E+", "E-", "E-", "B+", "B-", "complete", "finish"}));
}

TEST_F(SequenceTest, VantorClearStopsTheSequence) {
  auto s = Make({Named("A"), Named("B")});
  s->Start();
  Frames(2);
  // Clear drops the running work without a closing callback: neither "A-" nor "finish" follows, in
  // contrast to Terminate.
  Vantor::Clear();
  Frames(20);
  EXPECT_EQ(events, (Events{"start", "A+"}));
}

TEST_F(SequenceTest, Reordering) {
  auto a = Named("A"), b = Named("B"), c = Named("C");
  auto s = std::make_shared<Sequence>(std::vector<std::shared_ptr<Interpolable>>{a, b, c});
  // Identifies tweens by pointer and spells the current order as letters; anything that is neither
  // a nor b counts as C.
  auto order = [&] {
    std::string out;
    for (int i = 0; i < s->Count(); ++i) out += s->GetAt(i) == a ? 'A' : s->GetAt(i) == b ? 'B' : 'C';
    return out;
  };
  // Moves the first tween to the back: ABC becomes BCA, which Reverse then turns into ACB.
  s->Shift();
  EXPECT_EQ(order(), "BCA");
  s->Reverse();
  EXPECT_EQ(order(), "ACB");

  std::vector<std::string> seen;
  for (int i = 0; i < 30; ++i) {
    s->Shuffle();
    std::string o = order();
    // Sorting the letters shows that a shuffle neither lost nor duplicated a tween.
    std::string sorted = o;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "ABC");
    if (std::find(seen.begin(), seen.end(), o) == seen.end()) seen.push_back(o);
  }
  // Three tweens have 3 * 2 * 1 = 6 possible orders.
  EXPECT_EQ(seen.size(), 6u);  // every order comes up

  Sequence empty;
  EXPECT_THROW(empty.Shift(), std::out_of_range);
  Sequence one({a});
  one.Shift();
  EXPECT_EQ(one.GetAt(0), a);
}

TEST_F(SequenceTest, MakeRoutineDoesNotStartIt) {
  auto s = Make({Named("A")});
  Host::Routine routine = s->MakeRoutine();
  Frames(4);
  EXPECT_TRUE(events.empty());
  // The routine is moved into the runner, which owns it from here on; only now does the sequence
  // begin.
  Vantor::RunRoutine(std::move(routine));
  Frames(6);
  EXPECT_EQ(events, (Events{"start", "A+", "A-", "complete", "finish"}));

  // This one lives on the stack with no std::shared_ptr owning it, so Start reports an error in
  // the log instead of playing it.
  Sequence unshared;
  unshared.Start();
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "std::shared_ptr"));
}
