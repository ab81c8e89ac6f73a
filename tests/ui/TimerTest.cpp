#include <string>
#include <vector>

#include "engine/core/Vantor.h"
#include "host/scene/Time.h"
#include "ui/Timer.h"
#include "ui/WidgetFixture.h"

using VantorEngine::Timer;
using VantorEngine::TimerType;
using VantorEngine::Vantor;

namespace {

class TimerTest : public TestSupport::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    bar = &MakeImage("Bar", Root(), {0, -200}, {600, 40}, Host::Color::White());
    text = &MakeLabel("Seconds", Root(), {0, -140});
    Step(1, 0.01f);
  }
  Timer& Make(float length, bool reverse) {
    return Timer::NewTimer(Host::Ref<Host::Image>(*bar), length, Host::Ref<Host::Label>(*text), [this] { ++ends; },
                           reverse);
  }
  bool Red() const { return bar->GetColor() == Host::Color(1, 0, 0, 1); }
  bool Green() const { return bar->GetColor() == Host::Color(0, 1, 0, 1); }

  Host::Image* bar = nullptr;
  Host::Label* text = nullptr;
  int ends = 0;
};

struct LabelCase {
  bool reverse;
  double at;  // seconds after the start
  const char* text;
  bool red;
  int ends;
};

// A 10-second timer: the label, the colour and the end at 0 (its creation), 7.5 and 10 seconds, up
// and down. Seconds are the whole part of what is shown, so counting down 9.5 s left shows "9".
TEST_F(TimerTest, LabelsColourAndEndOverTenSeconds) {
  const std::vector<LabelCase> table = {
      {false, 0.5, "0", false, 0}, {false, 7.4, "7", false, 0}, {false, 7.5, "7", true, 0},
      {false, 9.9, "9", true, 0},  {false, 10.05, "10", true, 1}, {true, 0.5, "9", false, 0},
      {true, 7.4, "2", false, 0},  {true, 7.5, "2", true, 0},   {true, 9.9, "0", true, 0},
      {true, 10.05, "0", true, 1},
  };
  for (const LabelCase& c : table) {
    ends = 0;
    Timer& t = Make(10, c.reverse);
    EXPECT_EQ(text->Text(), c.reverse ? "10" : "0") << "at creation";
    EXPECT_FLOAT_EQ(bar->FillAmount(), c.reverse ? 1.0f : 0.0f);
    t.StartTimer();
    Advance(c.at);
    EXPECT_EQ(text->Text(), c.text) << c.reverse << " at " << c.at;
    EXPECT_EQ(Red(), c.red) << c.reverse << " at " << c.at;
    EXPECT_EQ(ends, c.ends) << c.reverse << " at " << c.at;
    EXPECT_NEAR(bar->FillAmount(), c.reverse ? 1 - c.at / 10 : c.at / 10, 0.011) << c.reverse << " at " << c.at;
    World().Destroy(t.GetSceneObject());
  }
}

TEST_F(TimerTest, StartsGreenAndEndsOnceOneFrameAfterTheEnd) {
  Timer& t = Make(1, false);
  t.StartTimer();
  EXPECT_TRUE(Green());
  Advance(1.0);
  EXPECT_FLOAT_EQ(bar->FillAmount(), 1);
  EXPECT_EQ(ends, 0);  // the step that reached the end; onEnd comes in the next frame
  Step(1, 0.01f);
  EXPECT_EQ(ends, 1);
  Advance(1);
  EXPECT_EQ(ends, 1);
}

TEST_F(TimerTest, PercentageShowsSeventyFivePercentAtThreeQuarters) {
  Timer& t = Make(4, false);
  t.SetType(TimerType::ProgressBar);
  EXPECT_EQ(t.Type(), TimerType::ProgressBar);
  t.StartTimer();
  // Frame by frame up to the one that reaches three quarters.
  std::string before;
  while (bar->FillAmount() < 0.75f) {
    before = text->Text();
    Step(1, 0.01f);
  }
  EXPECT_EQ(before, "74%");
  EXPECT_EQ(text->Text(), "75%");
}

TEST_F(TimerTest, PauseFreezesAndResumeGoesOnFromThere) {
  Timer& t = Make(10, false);
  t.StartTimer();
  Advance(3);
  t.PauseTimer();
  const float fill = bar->FillAmount();
  const std::string shown = text->Text();
  Advance(5);
  EXPECT_FLOAT_EQ(bar->FillAmount(), fill);
  EXPECT_EQ(text->Text(), shown);
  EXPECT_EQ(t.rate, 0);
  t.ResumeTimer();
  EXPECT_FLOAT_EQ(t.rate, 0.1f);
  Advance(7.05);
  EXPECT_EQ(ends, 1);
}

TEST_F(TimerTest, ScaledTimeZeroHoldsTheTimer) {
  Timer& t = Make(2, false);
  t.StartTimer();
  Advance(1);
  Host::Time::SetTimeScale(0);
  const float fill = bar->FillAmount();
  Advance(5);
  EXPECT_FLOAT_EQ(bar->FillAmount(), fill);
  Host::Time::SetTimeScale(1);
  Advance(1.05);
  EXPECT_EQ(ends, 1);
}

TEST_F(TimerTest, StopFreezesResetAndRestartBeginAgain) {
  Timer& t = Make(10, true);
  t.StartTimer();
  Advance(4);
  t.StopTimer();
  EXPECT_EQ(text->Text(), "5");
  Advance(2);
  EXPECT_EQ(text->Text(), "5");
  t.ResetTimer();
  EXPECT_EQ(text->Text(), "10");
  EXPECT_FLOAT_EQ(bar->FillAmount(), 1);
  EXPECT_FLOAT_EQ(t.RemainingTime(), 10);
  t.ResetTimer(7.5f);
  EXPECT_EQ(text->Text(), "7.5");
  EXPECT_FLOAT_EQ(t.maxValue, 7.5f);
  t.RestartTimer();
  Advance(7.55);
  EXPECT_EQ(ends, 1);
}

// A timer created with startOnAwake and autoRestart starts over at every end, onEnd running first.
TEST_F(TimerTest, AutoRestartStartsOverAtEveryEnd) {
  Timer* t = nullptr;
  std::vector<float> fillAtEnd;
  {
    Host::World::CreationBatch batch(World());
    auto& o = World().CreateSceneObject("Card Timer");
    t = &o.AddComponent<Timer>();
    t->progressBar = *bar;
    t->maxValue = 1;
    t->startOnAwake = true;
    t->autoRestart = true;
    t->onEnd.Add([&] { fillAtEnd.push_back(bar->FillAmount()); });
  }
  Advance(3.1);
  ASSERT_EQ(fillAtEnd.size(), 3u);
  for (float f : fillAtEnd) EXPECT_FLOAT_EQ(f, 1);  // before each restart
  EXPECT_LT(bar->FillAmount(), 0.2f);
}

// A length of 0 (or below, or not a number) would give an endless rate: it ends at once instead.
TEST_F(TimerTest, ALengthThatIsNotPositiveEndsAtOnce) {
  for (float length : {0.0f, -3.0f, std::nanf("")}) {
    ends = 0;
    Timer& t = Make(length, false);
    t.StartTimer();
    EXPECT_FLOAT_EQ(bar->FillAmount(), 1) << length;
    Step(1, 0.01f);
    EXPECT_EQ(ends, 1) << length;
    Step(10, 0.01f);
    EXPECT_EQ(ends, 1) << length;
    World().Destroy(t.GetSceneObject());
  }
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "A timer needs a positive length"));
  // Also started while the game is paused (an endless rate times no time would never reach the end).
  ends = 0;
  Host::Time::SetTimeScale(0);
  Step(1, 0.01f);
  Timer& paused = Make(0, true);
  paused.StartTimer();
  Step(2, 0.01f);
  Host::Time::SetTimeScale(1);
  EXPECT_EQ(ends, 1);
  World().Destroy(paused.GetSceneObject());
  // With autoRestart it restarts once a frame, never inside one frame.
  Timer* t = nullptr;
  int count = 0;
  {
    Host::World::CreationBatch batch(World());
    auto& o = World().CreateSceneObject("Zero");
    t = &o.AddComponent<Timer>();
    t->progressBar = *bar;
    t->startOnAwake = true;
    t->autoRestart = true;
    t->onEnd.Add([&] { ++count; });
  }
  Step(5, 0.01f);
  EXPECT_EQ(count, 5);
}

TEST_F(TimerTest, SecondsAreWrittenAsTheirShortestText) {
  EXPECT_EQ(Timer::SecondsText(10), "10");
  EXPECT_EQ(Timer::SecondsText(0), "0");
  EXPECT_EQ(Timer::SecondsText(7.5f), "7.5");
  EXPECT_EQ(Timer::SecondsText(3600), "3600");
  // NewTimer shows the start at once, from the values it was given.
  Timer& down = Make(30, true);
  EXPECT_EQ(text->Text(), "30");
  EXPECT_FLOAT_EQ(bar->FillAmount(), 1);
  EXPECT_EQ(bar->Type(), Host::ImageType::Filled);
  EXPECT_EQ(down.GetSceneObject().Name(), "Timer");
  EXPECT_EQ(down.label.Get(), text);
}

TEST_F(TimerTest, NewTimerFormsAndAMissingBar) {
  Timer& a = Timer::NewTimer(Host::Ref<Host::Image>(*bar), 5, false);
  EXPECT_FALSE(a.label);
  EXPECT_TRUE(a.onEnd.Empty());
  Timer& b = Timer::NewTimer(Host::Ref<Host::Image>(*bar), 5, Host::Ref<Host::Label>(*text), true);
  EXPECT_EQ(b.label.Get(), text);
  EXPECT_TRUE(b.reverse);
  // Without a bar the label still counts.
  Timer& c = Timer::NewTimer(nullptr, 1, Host::Ref<Host::Label>(*text), [this] { ++ends; }, false);
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "progress bar is not set"));
  c.StartTimer();
  Advance(1.05);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(text->Text(), "1");
}

// The timer runs on its own behaviour: a game end's Vantor::Clear does not stop it.
TEST_F(TimerTest, VantorClearDoesNotStopATimer) {
  Timer& t = Make(2, true);
  t.StartTimer();
  Advance(1);
  Vantor::Clear();
  Advance(1.05);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(text->Text(), "0");
}

}  // namespace
