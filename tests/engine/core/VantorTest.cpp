/*
 * Drives the engine object and its static helpers frame by frame: timed and conditional routines,
 * level loading, pause, slow motion, colour parsing, random numbers and the logging switch. Run
 * and Step move time forward, and the routines started on the engine object advance with them.
 * Time scale links many of the tests, since scaled waits stop at 0 while real-time waits go on.
 * The logging tests use a fixture of their own that swaps in a preference store and restores the
 * previous one afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <thread>

#include "engine/core/PreferenceSeam.h"
#include "engine/core/Vantor.h"
#include "host/scene/Time.h"
#include "support/HeadlessWorld.h"

using namespace Host;
using VantorEngine::Vantor;

class VantorEngineObject : public TestSupport::HeadlessWorldTest {
 protected:
  void SetUp() override {
    // The world has to exist before the engine can place its object in it.
    HeadlessWorldTest::SetUp();
    Vantor::StartEngine();
  }
};

TEST_F(VantorEngineObject, StartsWithItsBannerOnceAndKeepsOneClearSubscription) {
  Vantor* v = Vantor::Instance();
  EXPECT_EQ(v->GetSceneObject().Name(), "<---[Vantor Engine] version 1.1.0---> (Singleton)");
  EXPECT_TRUE(v->IsStarted());
  EXPECT_EQ(Vantor::onSceneChanged.Count(), 1);
  // The new name serves as a probe: a second start that repeated the setup would write the banner
  // again.
  v->GetSceneObject().SetName("renamed");
  Vantor::StartEngine();
  EXPECT_EQ(v->GetSceneObject().Name(), "renamed");
  EXPECT_EQ(Vantor::onSceneChanged.Count(), 1);
  EXPECT_TRUE(World().IsKeptAlive(v->GetSceneObject()));
}

TEST_F(VantorEngineObject, ForRunsItsFirstStepInsideTheCall) {
  int actions = 0, callbacks = 0;
  // A duration of 0 is over before the first step, so the action never runs, yet the callback
  // still does, inside the call.
  Vantor::For(
      0, [&] { ++actions; }, [&] { ++callbacks; });
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(callbacks, 1);

  Vantor::For(
      0.1f, [&] { ++actions; }, [&] { ++callbacks; });
  EXPECT_EQ(actions, 1);
  Run(0.2f, 0.02f);
  EXPECT_EQ(callbacks, 2);
  // 0.1 s in frames of 0.02 s makes five steps; a sixth is accepted because the summed frame times
  // may fall just short of 0.1.
  EXPECT_GE(actions, 5);
  EXPECT_LE(actions, 6);
  int before = actions;
  Run(0.2f, 0.02f);
  EXPECT_EQ(actions, before);             // ended
  Vantor::For(0.1f, [&] { ++actions; });  // no callback is fine
  Run(0.2f, 0.02f);
}

TEST_F(VantorEngineObject, WhenAndWhileTestAfterEveryPhysicsStep) {
  int ran = 0;
  Vantor::When([] { return true; }, [&] { ++ran; });
  EXPECT_EQ(ran, 1);  // already true: inside the call

  bool open = false;
  Vantor::When([&] { return open; }, [&] { ++ran; });
  // Five frames with the condition false: the wait stays alive without running its action.
  Step(5, 0.02f);
  EXPECT_EQ(ran, 1);
  open = true;
  Step(1, 0.02f);
  EXPECT_EQ(ran, 2);
  Vantor::When([] { return true; });  // no action

  int loops = 0, done = 0;
  // The predicate holds at the start, so the first loop runs inside the call and leaves two for
  // the physics steps.
  Vantor::While([&] { return loops < 3; }, [&] { ++loops; }, [&] { ++done; });
  EXPECT_EQ(loops, 1);
  // 0.04 s holds two steps of 0.02 s, taking loops from 1 to 3. The end is noticed only at the
  // next test, so done is still 0 here.
  Step(1, 0.04f);  // two physics steps
  EXPECT_EQ(loops, 3);
  EXPECT_EQ(done, 0);
  Step(1, 0.02f);  // the third finds the predicate false
  EXPECT_EQ(loops, 3);
  EXPECT_EQ(done, 1);
}

TEST_F(VantorEngineObject, AfterFreezesAtTimeScaleZeroButRealTimeWaitsRunOn) {
  bool after = false, waited = false;
  Vantor::After(0.5f, [&] { after = true; });
  // The flag is passed as a parameter because the lambda is a temporary that is gone after this
  // statement, while a coroutine keeps its parameters in its own frame. A capture would be read
  // through the dead lambda once the wait resumes.
  Vantor::RunRoutine([](bool& w) -> Routine {
    co_await Vantor::WaitFor(0.5f);
    w = true;
  }(waited));
  Time::SetTimeScale(0);
  EXPECT_TRUE(Vantor::IsOnPause());
  Run(1);
  EXPECT_FALSE(after);
  EXPECT_TRUE(waited);
  Time::SetTimeScale(1);
  EXPECT_FALSE(Vantor::IsOnPause());
  // None of the 0.5 s passed at scale 0, so the whole wait is still due and 0.6 s covers it.
  Run(0.6f);
  EXPECT_TRUE(after);
}

TEST_F(VantorEngineObject, LoadLevelAfterDelayRunsInRealTimeClearsAndNotifies) {
  World().RegisterScene("Level2", [](Host::World& w) { w.CreateSceneObject("level2-root"); });
  World().CreateSceneObject("level1-root");
  int notified = 0;
  // The event is static and outlives the test, while the callback refers to a local counter; the
  // token is needed to take it off again at the end.
  auto token = Vantor::onSceneChanged.Add([&] { ++notified; });
  bool pending = false;
  // A wait far longer than the load delay, so it is still running when the level changes and must
  // be cleared.
  Vantor::After(10, [&] { pending = true; });
  Time::SetTimeScale(0);
  Vantor::LoadLevelAfterDelay("Level2", 0.5f);
  // Asking for a load lifts the pause by setting the scale back to 1.
  EXPECT_EQ(Time::TimeScale(), 1);
  Time::SetTimeScale(0);  // even a paused game loads on time
  // At 0.4 s the delay of 0.5 s is not over and the old level still stands; the next 0.2 s pass
  // it.
  Run(0.4f);
  EXPECT_NE(World().Find("level1-root"), nullptr);
  Run(0.2f);
  EXPECT_EQ(World().Find("level1-root"), nullptr);
  EXPECT_NE(World().Find("level2-root"), nullptr);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(World().GetScheduler().RunningCount(), 0);  // the pending After was cleared
  Time::SetTimeScale(1);
  // Runs past the 10 s of the cleared wait to show that it does not fire late.
  Run(11);
  EXPECT_FALSE(pending);
  // The engine object survives the change of level and counts as started in the new one.
  EXPECT_TRUE(Vantor::Instance()->IsStarted());
  Vantor::onSceneChanged.Remove(token);
}

TEST_F(VantorEngineObject, LoadLevelAfterDelayRefusesAnEmptyOrUnknownSceneAndRaisesNothing) {
  World().RegisterScene("Level2", [](Host::World& w) { w.CreateSceneObject("level2-root"); });
  World().CreateSceneObject("level1-root");
  int notified = 0;
  auto token = Vantor::onSceneChanged.Add([&] { ++notified; });
  bool pending = false;
  Vantor::After(1, [&] { pending = true; });
  Time::SetTimeScale(0.5f);
  // The last name differs from the registered one only in its first letter, so scene names are
  // matched by case.
  for (const char* name : {"", "Level3", "level2"}) {
    // Emptied for each name, so an error logged for an earlier one cannot satisfy the check.
    mLog.Clear();
    Vantor::LoadLevelAfterDelay(name, 0.1f);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "nothing is loaded")) << name;
  }
  EXPECT_EQ(Time::TimeScale(), 0.5f);  // untouched: nothing is going to happen
  // One real second is well past the 0.1 s delay, but at scale 0.5 it is only half a second for
  // the pending wait, which therefore fires in the later Run.
  Run(1);
  EXPECT_NE(World().Find("level1-root"), nullptr);
  EXPECT_EQ(notified, 0);  // pools and toasts stay
  Time::SetTimeScale(1);
  Run(2);
  EXPECT_TRUE(pending);  // nothing was cleared
  Vantor::onSceneChanged.Remove(token);
}

TEST_F(VantorEngineObject, SlowMotionRunsAtAFifthForOneRealSecond) {
  // A divisor of zero or less is refused outright: the scale stays and no routine starts.
  for (int bad : {0, -3}) {
    Vantor::SlowMotion(1, bad);
    EXPECT_EQ(Time::TimeScale(), 1);
    EXPECT_EQ(World().GetScheduler().RunningCount(), 0);
  }
  int called = 0;
  Vantor::SlowMotion(1, 5, [&] { ++called; });
  // The scale is 1 / 5 = 0.2, and the physics step shrinks with it: 0.02 * 0.2 = 0.004.
  EXPECT_FLOAT_EQ(Time::TimeScale(), 0.2f);
  EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.004f);
  Run(0.9f);
  EXPECT_FLOAT_EQ(Time::TimeScale(), 0.2f);
  Time::SetTimeScale(0.7f);  // overwritten on the next frame
  Step();
  EXPECT_FLOAT_EQ(Time::TimeScale(), 0.2f);
  // The 0.9 s, one frame and this 0.2 s add up to more than the one real second, so both values
  // are back to normal and the callback has run once.
  Run(0.2f);
  EXPECT_EQ(Time::TimeScale(), 1);
  EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);
  EXPECT_EQ(called, 1);
}

TEST_F(VantorEngineObject, ClearStopsEverythingOnTheEngineObject) {
  int ran = 0;
  Vantor::After(0.1f, [&] { ++ran; });
  Vantor::For(5, [&] { ++ran; });
  Vantor::When([] { return false; }, [&] { ++ran; });
  // For has already run its first action inside the call, so the counter is reset to catch only
  // what happens after Clear.
  ran = 0;
  Vantor::Clear();
  Run(1);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(World().GetScheduler().RunningCount(), 0);
}

TEST_F(VantorEngineObject, PauseButtons) {
  auto& pauseObj = World().CreateSceneObject("pause");
  auto& pause = pauseObj.AddComponent<Button>();
  int in = 0, out = 0;
  Vantor::AddPauseListener(
      pause, [&] { ++in; }, [&] { ++out; });
  // A single button toggles: the first click pauses and calls the first callback, the second
  // resumes and calls the other.
  pause.Click();
  EXPECT_TRUE(Vantor::IsOnPause());
  EXPECT_EQ(Time::TimeScale(), 0);
  EXPECT_EQ(in, 1);
  pause.Click();
  EXPECT_FALSE(Vantor::IsOnPause());
  EXPECT_EQ(Time::TimeScale(), 1);
  EXPECT_EQ(out, 1);

  auto& p2 = World().CreateSceneObject("pause2").AddComponent<Button>();
  auto& resume = World().CreateSceneObject("resume").AddComponent<Button>();
  // With two buttons the pause button hides itself while paused, and the resume button shows it
  // again.
  Vantor::AddPauseListener(
      p2, resume, [&] { ++in; }, [&] { ++out; });
  p2.Click();
  EXPECT_TRUE(Vantor::IsOnPause());
  EXPECT_FALSE(p2.GetSceneObject().ActiveSelf());
  resume.Click();
  EXPECT_FALSE(Vantor::IsOnPause());
  EXPECT_TRUE(p2.GetSceneObject().ActiveSelf());
  EXPECT_EQ(in, 2);
  EXPECT_EQ(out, 2);
  // A destroyed pause button leaves the resume button harmless.
  World().Destroy(p2.GetSceneObject());
  // The resume callback still runs although there is no pause button left to show.
  resume.Click();
  EXPECT_EQ(out, 3);
}

TEST_F(VantorEngineObject, HexToColor) {
  struct Case {
    const char* text;
    Color expected;
  } good[] = {
      {"#FF8000", Color(1, 128 / 255.0f, 0, 1)},
      {"FF8000", Color(1, 128 / 255.0f, 0, 1)},
      {"##ff80#00", Color(1, 128 / 255.0f, 0, 1)},
      {"FF800000", Color(1, 128 / 255.0f, 0, 1)},  // a trailing alpha pair has no effect
      {" F0A0B", Color(15 / 255.0f, 10 / 255.0f, 11 / 255.0f, 1)},
  };
  // Every # is dropped wherever it stands, so "##ff80#00" reads as ff8000, and 80 in hex is 128.
  // The rest is read in pairs: " F", "0A" and "0B" give 15, 10 and 11, so a space at the start of
  // a pair is accepted.
  for (auto& c : good) EXPECT_EQ(Vantor::HexToColor(c.text), c.expected) << c.text;
  // These are too short, empty, or contain something other than a hex digit; a sign or a comma is
  // refused even when the length is six.
  for (const char* bad : {"FF80", "", "#GG0000", "12,345", "-10000"})
    EXPECT_THROW(Vantor::HexToColor(bad), std::invalid_argument) << bad;
}

TEST_F(VantorEngineObject, RandomNumbersLeaveOutProhibitedValues) {
  // Here 0 means that no number was drawn. Equal bounds give it even with nothing prohibited,
  // whereas RandomNumberLessValue below returns the single value 5 when only 4 is prohibited.
  EXPECT_EQ(Vantor::RandomNumberLessValues(3, 3, {}), 0);
  EXPECT_EQ(Vantor::RandomNumberLessValues(1, 3, {1, 2, 3}), 0);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "The prohibed values list contains all number in the given range."));
  mLog.Clear();
  EXPECT_EQ(Vantor::RandomNumberLessValues(5, 1, {}), 0);
  EXPECT_EQ(mLog.Count(LogLevel::Error), 1);
  bool sawLow = false, sawHigh = false;
  // Only 1 and 4 remain once 2 and 3 are out, and 99 lies outside the range. If both are equally
  // likely, the chance that 200 draws miss one of them is 2 to the power of -199.
  for (int i = 0; i < 200; ++i) {
    int v = Vantor::RandomNumberLessValues(1, 4, {2, 3, 99});
    ASSERT_TRUE(v == 1 || v == 4) << v;
    sawLow |= v == 1;
    sawHigh |= v == 4;  // the upper bound is included
    ASSERT_EQ(Vantor::RandomNumberLessValue(1, 2, 1), 2);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(Vantor::RandomNumberLessValue(5, 5, 5), 0);
  EXPECT_EQ(Vantor::RandomNumberLessValue(5, 5, 4), 5);
  EXPECT_EQ(Vantor::RandomNumberLessValue(6, 2, 6), 0);  // would never end
  // The first three arguments are upper limits for red, green and blue; the last is a lower limit
  // for alpha.
  Color c = Vantor::RandomColor(0.5f, 0.25f, 0.1f, 0.9f);
  EXPECT_LE(c.r, 0.5f);
  EXPECT_LE(c.g, 0.25f);
  EXPECT_LE(c.b, 0.1f);
  EXPECT_GE(c.a, 0.9f);
  EXPECT_EQ(Vantor::RandomColor().a, 1);
}

// The probe measures the wall clock: a task that sleeps 10 ms, run twice, measures at least 20 whole
// milliseconds (a sleep never ends early on the steady clock). No upper bound: machines are shared.
TEST_F(VantorEngineObject, TestPerformanceMeasuresTheTaskInWholeMilliseconds) {
  int n = 0;
  float ms = Vantor::TestPerformance(2, [&] {
    ++n;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  EXPECT_EQ(n, 2);
  EXPECT_GE(ms, 20);
  EXPECT_EQ(ms, static_cast<float>(static_cast<int>(ms)));

  Vantor::TestPerformance(0, [&] { ++n; });
  EXPECT_EQ(n, 2);  // no iteration, no run
}

// The logging switch: stored value, editor runs only, and the level filter before it.
// Like the preference store, a read of an absent key creates it with the default.
class FakeSwitchStore : public VantorEngine::IBoolPreferences {
 public:
  std::map<std::string, bool, std::less<>> values;
  int reads = 0;
  bool GetBool(std::string_view key, bool d) override {
    ++reads;
    // An existing entry keeps its value; the default is stored only when the key is absent.
    return values.try_emplace(std::string(key), d).first->second;
  }
  void SetBool(std::string_view key, bool v) override { values[std::string(key)] = v; }
};

class LoggingSwitch : public TestSupport::HeadlessWorldTest {
 protected:
  void SetUp() override {
    HeadlessWorldTest::SetUp();
    // Remembered before the swap, so that TearDown can put it back.
    mPrevious = VantorEngine::GetBoolPreferences();
    VantorEngine::SetBoolPreferences(&store);
  }
  void TearDown() override {
    // The store is a member of this fixture and dies with it, so it must not stay installed.
    // LoggingType is static and would carry over into later tests as well.
    VantorEngine::SetBoolPreferences(mPrevious);
    Vantor::LoggingType = VantorEngine::LogType::Default;
    HeadlessWorldTest::TearDown();
  }
  FakeSwitchStore store;
  VantorEngine::IBoolPreferences* mPrevious = nullptr;
};

TEST_F(LoggingSwitch, LevelsAreFilteredThenTheStoredSwitchDecides) {
  using VantorEngine::Debugger;
  using VantorEngine::LogType;
  struct Case {
    LogType type;
    bool info, warning, error;
  } cases[] = {
      {LogType::Default, true, true, true},
      {LogType::ErrorsOnly, true, false, true},
      {LogType::Verbose, false, true, true},
  };
  for (auto& c : cases) {
    mLog.Clear();
    Vantor::LoggingType = c.type;
    Debugger::Log("i");
    Debugger::LogWarning("w");
    Debugger::LogError(42);
    EXPECT_EQ(mLog.Count(LogLevel::Info) == 1, c.info);
    EXPECT_EQ(mLog.Count(LogLevel::Warning) == 1, c.warning);
    EXPECT_EQ(mLog.Count(LogLevel::Error) == 1, c.error);
  }
  // The log is cleared for every row, so this reads the last one and shows that a number is logged
  // as its text.
  EXPECT_TRUE(mLog.Contains("42"));
  Vantor::LoggingType = LogType::Default;
  // The switch is written to the store and silences even errors, which no level filters out.
  Vantor::SetEnableLog(false);
  EXPECT_FALSE(store.values.at("BRELMO_ENABLE_LOG"));
  mLog.Clear();
  Debugger::LogError("hidden");
  EXPECT_EQ(mLog.Entries().size(), 0u);
  Vantor::SetEnableLog(true);
  auto& ctx = World().CreateSceneObject("the context");
  Debugger::LogWarning("shown", &ctx);
  ASSERT_EQ(mLog.Entries().size(), 1u);
  EXPECT_EQ(mLog.Entries()[0].context, "the context");
}

TEST_F(LoggingSwitch, NothingIsLoggedOutsideTheEditor) {
  Host::Application::SetEditor(false);
  // A stored true is not enough: logging needs both the switch and the editor.
  store.values["BRELMO_ENABLE_LOG"] = true;
  EXPECT_FALSE(Vantor::EnableLog());
  VantorEngine::Debugger::LogError("device");
  EXPECT_EQ(mLog.Entries().size(), 0u);
  Host::Application::SetEditor(true);
  EXPECT_TRUE(Vantor::EnableLog());
}

// The stored switch is read first, and only then is the editor asked: outside the editor the read
// still happens, so the entry is created with its default even though nothing is logged.
TEST_F(LoggingSwitch, TheStoredSwitchIsReadBeforeTheEditorIsAsked) {
  Host::Application::SetEditor(false);
  EXPECT_FALSE(Vantor::EnableLog());
  EXPECT_EQ(store.reads, 1);
  ASSERT_EQ(store.values.count("BRELMO_ENABLE_LOG"), 1u);
  EXPECT_TRUE(store.values.at("BRELMO_ENABLE_LOG"));

  VantorEngine::Debugger::LogError("device");
  // The debugger consults the same switch for its message, which adds a second read.
  EXPECT_EQ(store.reads, 2);
  EXPECT_EQ(mLog.Entries().size(), 0u);

  Host::Application::SetEditor(true);
  store.values["BRELMO_ENABLE_LOG"] = false;
  // Inside the editor the stored false decides, and the third read shows that the value is fetched
  // anew instead of being remembered.
  EXPECT_FALSE(Vantor::EnableLog());
  EXPECT_EQ(store.reads, 3);
}
