/*
 * Checks how a run is built from command line arguments, driven frame by frame and brought to an
 * end. The option tests call the parser alone; the others go through the RunnerRun fixture, whose
 * setup callbacks place a Player in the new world that notes in mSeen the frames in which it saw
 * input. After a run the tests compare those notes, the files written, the log and the exit code:
 * 0 for a good run, 1 when a recording or picture could not be delivered, 2 when the run could not
 * start. The later tests step a RunSession by hand or use a backend that runs its frames after Run
 * has returned, and expect the same results.
 */
#include "host/runner/Runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/backends/headless/HeadlessBackend.h"
#include "host/backends/offscreen/OffscreenBackend.h"
#include "host/input/InputScript.h"
#include "host/presentation/Presentation.h"
#include "host/render/ImageCodec.h"
#include "host/render/OffscreenCapture.h"
#include "host/system/Application.h"
#include "host/system/Files.h"
#include "host/system/Log.h"
#include "support/HeadlessWorld.h"

using namespace Host;

// --- options --------------------------------------------------------------------------------------

TEST(RunnerOptions, ParseKnownOptionsAndHandTheRestToTheApp) {
  struct Case {
    std::vector<std::string> args;
    RunOptions want;
  };
  // Starts from the default options, so a case names just the fields its arguments change and
  // every other field is checked to be untouched.
  auto with = [](auto change) {
    RunOptions o;
    change(o);
    return o;
  };
  const std::vector<Case> cases = {
      {{}, RunOptions{}},
      {{"--backend=desktop", "--frames=300", "--frame-ms=10", "--seed=4294967295"}, with([](RunOptions& o) {
         o.backend = "desktop";
         o.maxFrames = 300;
         // The argument is in milliseconds and the option in seconds: 10 / 1000 = 0.01.
         o.frameSeconds = 0.01f;
         // The largest seed accepted, 2^32 - 1; one more is among the bad values below.
         o.seed = 4294967295LL;
       })},
      {{"--replay=in.txt", "--record=out.txt", "--screenshot=shot.png", "--screenshot-frame=7", "--frames=7"},
       with([](RunOptions& o) {
         o.replayPath = "in.txt";
         o.recordPath = "out.txt";
         o.screenshotPath = "shot.png";
         // A picture of frame 7 in a run of 7 frames is allowed, since the limit itself is still
         // run.
         o.screenshotFrame = 7;
         o.maxFrames = 7;
       })},
      {{"--bot", "--frames=2", "--level=3", "-x", "--replayed=x"}, with([](RunOptions& o) {
         o.maxFrames = 2;
         // Option names are matched whole, not by their beginning: --replayed=x is not taken for
         // --replay. What the runner does not know keeps its order, and --frames=2 is not passed
         // on.
         o.extra = {"--bot", "--level=3", "-x", "--replayed=x"};
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    RunOptions o = Runner::ParseOptions(c.args);
    EXPECT_EQ(o.backend, c.want.backend);
    EXPECT_EQ(o.maxFrames, c.want.maxFrames);
    EXPECT_FLOAT_EQ(o.frameSeconds, c.want.frameSeconds);
    EXPECT_EQ(o.seed, c.want.seed);
    EXPECT_EQ(o.replayPath, c.want.replayPath);
    EXPECT_EQ(o.recordPath, c.want.recordPath);
    EXPECT_EQ(o.screenshotPath, c.want.screenshotPath);
    EXPECT_EQ(o.screenshotFrame, c.want.screenshotFrame);
    EXPECT_EQ(o.extra, c.want.extra);
    EXPECT_TRUE(o.errors.empty()) << testing::PrintToString(o.errors);
  }
}

TEST(RunnerOptions, BadValuesAreErrors) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--frames=ten"}, "Bad argument --frames=ten: --frames takes a whole number of frames"},
      {{"--frames=12abc"}, "Bad argument --frames=12abc"},
      {{"--frames=-1"}, "Bad argument --frames=-1"},
      {{"--frames="}, "Bad argument --frames=:"},
      {{"--frames"}, "Bad argument --frames:"},
      {{"--frame-ms=0"}, "Bad argument --frame-ms=0: --frame-ms takes a frame length"},
      {{"--frame-ms=nan"}, "Bad argument --frame-ms=nan"},
      {{"--frame-ms=inf"}, "Bad argument --frame-ms=inf"},
      {{"--seed=-5"}, "Bad argument --seed=-5"},
      {{"--seed=4294967296"}, "Bad argument --seed=4294967296"},
      {{"--backend="}, "Bad argument --backend=: --backend takes a backend name"},
      {{"--replay"}, "Bad argument --replay: --replay takes an input script file"},
      {{"--record="}, "Bad argument --record=:"},
      {{"--screenshot"}, "Bad argument --screenshot:"},
      {{"--screenshot=a.png", "--screenshot-frame=0"}, "Bad argument --screenshot-frame=0"},
      {{"--screenshot-frame=3"}, "--screenshot-frame needs --screenshot=FILE.png"},
      {{"--screenshot=a.png", "--screenshot-frame=11", "--frames=10"},
       "--screenshot-frame=11 comes after the last frame (--frames=10)"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    RunOptions o = Runner::ParseOptions(args);
    // One bad argument gives exactly one error. This has to be an ASSERT because errors[0] is read
    // next.
    ASSERT_EQ(o.errors.size(), 1u) << testing::PrintToString(o.errors);
    // The table holds just the start of each message, so a case can stop after the argument where
    // the rest is the same as in another case.
    EXPECT_EQ(o.errors[0].substr(0, message.size()), message);
    // A known option with a bad value is the runner's to report and is not handed to the app as
    // well.
    EXPECT_TRUE(o.extra.empty());
  }
  RunOptions defaults;
  defaults.backend = "desktop";
  defaults.maxFrames = 9;
  RunOptions o = Runner::ParseOptions({"--frames=ten"}, defaults);
  EXPECT_EQ(o.maxFrames, 9);  // a bad value leaves what was there
  EXPECT_EQ(o.backend, "desktop");
}

// --- runs -----------------------------------------------------------------------------------------

namespace {

// Notes what the game reads each frame and quits on the back key, as a game's menu would.
class Player : public Behaviour {
 public:
  // Kept outside the behaviour, because the world and its objects are gone by the time Run returns
  // and the test reads this.
  struct Notes {
    std::vector<std::int64_t> presses, touches, backs;
    std::int64_t lastFrame = 0;
    int width = 0;
  };
  // The setup has to set this before the first frame; OnFrame uses it without a check.
  Notes* log = nullptr;
  bool quitOnBack = true;

 protected:
  void OnFrame() override {
    std::int64_t f = Time::FrameCount();
    // Overwritten in every frame, so after the run it holds the last frame the game took part in.
    log->lastFrame = f;
    log->width = Screen::Width();
    if (Input::GetMouseButtonDown(0)) log->presses.push_back(f);
    // The count is checked before touch 0 is asked for. Testing for Began notes a touch once, not
    // in every frame it is held.
    if (Input::TouchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began) log->touches.push_back(f);
    if (Input::BackKeyDown()) {
      log->backs.push_back(f);
      if (quitOnBack) Application::Quit();
    }
  }
};

// The camera's background tells the frame: red is a tenth of the frame number.
class FrameColour : public Behaviour {
 protected:
  void OnFrame() override {
    // Needs a Camera on the same object. Frame 3 gives red 0.3, and frame 10 reaches 1.0, so
    // pictures can tell frames apart up to the tenth.
    GetSceneObject().GetComponent<Camera>()->SetBackgroundColor(
        Color(0.1f * static_cast<float>(Time::FrameCount()), 0.5f, 0.25f, 1));
  }
};

class RunnerRun : public ::testing::Test {
 protected:
  // Several tests provoke errors on purpose; they stay off the console and are still seen by mLog.
  void SetUp() override { Host::Log::SetConsoleEnabled(false); }
  void TearDown() override { Host::Log::SetConsoleEnabled(true); }

  int Run(std::vector<std::string> args, const Runner::Setup& setup) {
    // The first entry stands where the program name goes. Both data folders are put in the
    // temporary folder, so a test run leaves the user's own data alone.
    std::vector<std::string> all = {"skarvik", "--persistent-data-dir=" + mDir.Path() + "/persistent",
                                    "--app-data-dir=" + mDir.Path() + "/app"};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers refer into the strings of the list above, so they are taken after its last
    // insert; growing the list later could leave them dangling.
    std::vector<const char*> argv;
    for (auto& a : all) argv.push_back(a.c_str());
    return Runner::Run(static_cast<int>(argv.size()), argv.data(), setup);
  }
  Runner::Setup WithPlayer(bool quitOnBack = true) {
    // The callback captures the fixture, so the notes land in mSeen, and it must not be called
    // after the test is over.
    return [this, quitOnBack](World& world) {
      auto& p = world.CreateSceneObject("Player").AddComponent<Player>();
      p.log = &mSeen;
      p.quitOnBack = quitOnBack;
    };
  }
  Runner::Setup WithCamera(bool quitOnBack = true) {
    return [this, quitOnBack](World& world) {
      // Places the player as well, so a run with a camera still notes its frames and quits on the
      // back key.
      WithPlayer(quitOnBack)(world);
      auto& o = world.CreateSceneObject("Main Camera");
      o.SetTag("MainCamera");
      o.GetTransform().SetPosition({0, 0, -10});
      o.AddComponent<Camera>();
      o.AddComponent<FrameColour>();
    };
  }
  std::string File(const std::string& name, const std::string& text) {
    std::string path = mDir.Path() + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is returned. Binary mode keeps the line ends as written.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Builds the path without creating anything, for outputs and for files that have to be missing.
  std::string Path(const std::string& name) const { return mDir.Path() + "/" + name; }
  // The red of a PNG's middle pixel, as a frame number.
  int FrameInPicture(const std::string& path, int& width, int& height) {
    // A missing file gives -1 and one that does not decode gives -2, neither of which is a frame
    // number. Width and height are left as they were in both cases.
    auto bytes = Files::ReadBytes(path);
    if (!bytes) return -1;
    ImageCodec::DecodedImage img;
    if (!ImageCodec::Decode(bytes->data(), bytes->size(), img)) return -2;
    width = img.width;
    height = img.height;
    // Four bytes per pixel, red first: at 320 by 200 this is (100 * 320 + 160) * 4 = 128640. The
    // cast widens the product before it can overflow an int.
    std::size_t middle = (static_cast<std::size_t>(img.height / 2) * img.width + img.width / 2) * 4;
    // Undoes the colour rule of FrameColour: frame 3 is stored as 76 or 77, and 76 / 255 * 10 =
    // 2.98 rounds to 3. Neighbouring frames lie 25.5 levels apart, so small rounding errors do not
    // matter.
    return static_cast<int>(std::lround(img.rgba[middle] / 255.0 * 10));
  }

  TestSupport::TempDir mDir;
  Host::LogCapture mLog;
  // Runs add to this and do not clear it, so a test that compares two runs resets it in between.
  Player::Notes mSeen;
};

// Six events, each with the frame it belongs to. The press of frame 20 lies behind the back key of
// frame 8, which shows whether the run really stopped when the game quit.
const char* kScript = R"(# a press, a tap, then back
screen 640 480
3 down 100 200
4 up 100 200
6 touch-down 2 10 10
7 touch-up 2 10 10
8 back
20 down 5 5
)";

}  // namespace

TEST_F(RunnerRun, ReplayedInputReachesTheGameAndEndsIt) {
  // No frame limit: the replayed back key makes the game quit.
  EXPECT_EQ(Run({"--replay=" + File("in.txt", kScript)}, WithPlayer()), 0);
  EXPECT_EQ(mSeen.presses, std::vector<std::int64_t>{3});
  EXPECT_EQ(mSeen.touches, std::vector<std::int64_t>{6});
  EXPECT_EQ(mSeen.backs, std::vector<std::int64_t>{8});
  EXPECT_EQ(mSeen.lastFrame, 8);
  EXPECT_EQ(mSeen.width, 640);  // the script's screen
  // The press of frame 20 was still waiting when the game quit in frame 8.
  EXPECT_TRUE(mLog.Contains(LogLevel::Info, "before the input script did"));
}

TEST_F(RunnerRun, ARecordingIsWrittenWhenTheGameQuitsAndReplaysTheSame) {
  std::string in = File("in.txt", kScript);
  std::string out = Path("out.txt");
  EXPECT_EQ(Run({"--replay=" + in, "--record=" + out}, WithPlayer()), 0);
  InputScript recorded = InputScript::Load(out);
  InputScript want = InputScript::Parse(kScript);
  EXPECT_EQ(recorded.ScreenWidth(), 640);
  EXPECT_EQ(recorded.ScreenHeight(), 480);
  // Everything the run read; the press of frame 20 came after the game had quit.
  std::vector<InputScriptEvent> read(want.Events().begin(), want.Events().end() - 1);
  EXPECT_EQ(recorded.Events(), read);
  EXPECT_TRUE(mLog.Contains(LogLevel::Info, "Input recorded to " + out + " (5 events)"));

  Player::Notes first = mSeen;
  mSeen = {};
  // The limit of 30 is a backstop: the recorded back key should end this run in frame 8 as it did
  // the first.
  EXPECT_EQ(Run({"--replay=" + out, "--frames=30"}, WithPlayer()), 0);
  EXPECT_EQ(mSeen.presses, first.presses);
  EXPECT_EQ(mSeen.touches, first.touches);
  EXPECT_EQ(mSeen.backs, first.backs);
  EXPECT_EQ(mSeen.lastFrame, 8);
}

TEST_F(RunnerRun, ARecordingOfAnExceptionalEndIsStillWritten) {
  class FailsInFrame3 : public Behaviour {
   protected:
    void OnFrame() override {
      if (Time::FrameCount() == 2) World::Current().GetInput().PointerMoved({4, 4});  // read in frame 3
      if (Time::FrameCount() == 3) {
        World::Current().GetInput().PointerMoved({5, 5});  // never read
        throw std::runtime_error("the game failed");
      }
    }
  };
  std::string out = Path("out.txt");
  // The exception passes through Run to the caller, so there is no exit code to check; the
  // recording has to be on disk by then.
  EXPECT_THROW(Run({"--record=" + out, "--frames=5"},
                   [](World& world) {
                     // Sent before the first frame, so the game reads it in frame 1.
                     world.GetInput().BackKey();
                     world.CreateSceneObject("Fails").AddComponent<FailsInFrame3>();
                   }),
               std::runtime_error);
  InputScript recorded = InputScript::Load(out);
  EXPECT_EQ(recorded.Events().size(), 2u);  // the back key of frame 1 and the move of frame 3
  EXPECT_EQ(recorded.LastFrame(), 3);
  // The frame that threw counts as one the run had.
  EXPECT_EQ(recorded.RunFrames(), 3);
}

TEST_F(RunnerRun, ARecordingEndsWithTheRunAndHoldsItsSeed) {
  // A game that quits in frame 6 after moving the pointer: that move was never read.
  class QuitsInFrame6 : public Behaviour {
   protected:
    void OnFrame() override {
      // The x value changes with the frame, so each call is a real move. What is sent during one
      // frame is read in the next: the moves of frames 1 to 5 are recorded for frames 2 to 6.
      World::Current().GetInput().PointerMoved({static_cast<float>(Time::FrameCount()), 1});
      if (Time::FrameCount() == 6) Application::Quit();
    }
  };
  std::string out = Path("out.txt");
  auto setup = [](World& world) { world.CreateSceneObject("Quits").AddComponent<QuitsInFrame6>(); };
  EXPECT_EQ(Run({"--record=" + out, "--seed=77"}, setup), 0);
  InputScript recorded = InputScript::Load(out);
  EXPECT_EQ(recorded.Seed(), 77u);
  EXPECT_EQ(recorded.RunFrames(), 6);
  EXPECT_EQ(recorded.LastFrame(), 6);  // the move of frame 5, read in frame 6, is the last
  mLog.Clear();
  // This game does not quit and there is no frame limit, so the run has to end by itself where the
  // recording does.
  EXPECT_EQ(Run({"--replay=" + out}, [](World&) {}), 0);
  EXPECT_FALSE(mLog.Contains(LogLevel::Info, "before the input script did"));
  // Another seed would make the recorded input meet a different game, so the conflict stops the
  // run with code 2.
  EXPECT_EQ(Run({"--replay=" + out, "--seed=78"}, [](World&) {}), 2);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "was recorded with --seed=77; --seed=78 would play another game"));
}

TEST_F(RunnerRun, AScriptThatDoesNotParseEndsTheRunBeforeItStarts) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {File("bad.txt", "1 back\n2 wave\n"), "bad.txt: line 2: unknown event \"wave\""},
      {Path("missing.txt"), "missing.txt: cannot be opened"},
  };
  for (const auto& [path, message] : cases) {
    bool setUp = false;
    EXPECT_EQ(Run({"--replay=" + path}, [&](World&) { setUp = true; }), 2);
    EXPECT_FALSE(setUp);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "The input script cannot be replayed: ")) << path;
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, message)) << path;
  }
}

TEST_F(RunnerRun, ABadOptionEndsTheRunBeforeItStarts) {
  bool setUp = false;
  EXPECT_EQ(Run({"--frames=ten"}, [&](World&) { setUp = true; }), 2);
  EXPECT_FALSE(setUp);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "Bad argument --frames=ten"));
}

TEST_F(RunnerRun, TheAppSeesTheOptionsAndTheArgumentsItOwns) {
  RunOptions seen;
  // The options are read inside the setup, while the run they belong to is in progress.
  EXPECT_EQ(Run({"--bot", "--frames=3", "--editor", "--bot-speed=2"}, [&](World&) { seen = Runner::Options(); }), 0);
  EXPECT_EQ(seen.maxFrames, 3);
  EXPECT_EQ(seen.extra, (std::vector<std::string>{"--bot", "--bot-speed=2"}));  // --editor is Application's
  EXPECT_EQ(mLog.Count(LogLevel::Warning), 0);
}

TEST_F(RunnerRun, ARecordingThatCannotBeWrittenGivesCode1AfterTheRun) {
  // The missing folders are not created. The game still plays its three frames, and the failure
  // shows in the code afterwards.
  EXPECT_EQ(Run({"--record=" + Path("no/such/folder/out.txt"), "--frames=3"}, WithPlayer()), 1);
  EXPECT_EQ(mSeen.lastFrame, 3);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "The input recording cannot be written to"));
}

// Screenshots need EGL with Mesa, as the render tests do.
TEST_F(RunnerRun, AScreenshotShowsTheFrameItNames) {
  std::string shot = Path("shot.png");
  // A script with a screen line and no events: it sets the picture size and leaves the end of the
  // run to --frames.
  std::string in = File("in.txt", "screen 320 200\n");
  EXPECT_EQ(Run({"--replay=" + in, "--frames=5", "--screenshot=" + shot, "--screenshot-frame=3"}, WithCamera()), 0)
      << "offscreen rendering needs EGL with Mesa (libegl1-mesa-dev, libgl1-mesa-dri)";
  int w = 0, h = 0;
  EXPECT_EQ(FrameInPicture(shot, w, h), 3);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  // Taking the picture of frame 3 does not end the run.
  EXPECT_EQ(mSeen.lastFrame, 5);
  EXPECT_TRUE(mLog.Contains(LogLevel::Info, "Screenshot of frame 3 written to " + shot));
}

TEST_F(RunnerRun, AScreenshotWithoutAFrameIsOfTheLastFrame) {
  struct Case {
    std::vector<std::string> args;
    int frame;
  };
  // Up to the frame limit, or to the frame the game quits in (the back key of frame 8).
  const std::vector<Case> cases = {
      {{"--frames=5"}, 5},
      {{"--replay=" + File("in.txt", kScript)}, 8},
  };
  for (const Case& c : cases) {
    // A file of its own for each case, so a picture left by the first cannot pass for the second.
    std::string shot = Path("last" + std::to_string(c.frame) + ".png");
    std::vector<std::string> args = c.args;
    args.push_back("--screenshot=" + shot);
    EXPECT_EQ(Run(args, WithCamera()), 0);
    int w = 0, h = 0;
    EXPECT_EQ(FrameInPicture(shot, w, h), c.frame);
  }
}

TEST_F(RunnerRun, AScreenshotOfAFrameNeverRunGivesCode1) {
  std::string shot = Path("shot.png");
  // The back key quits the game in frame 8, one frame before the picture is due.
  EXPECT_EQ(Run({"--replay=" + File("in.txt", kScript), "--screenshot=" + shot, "--screenshot-frame=9"}, WithCamera()),
            1);
  EXPECT_EQ(mSeen.lastFrame, 8);
  EXPECT_FALSE(Files::Exists(shot));
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "No screenshot: the run ended after frame 8, before frame 9"));
}

TEST_F(RunnerRun, AScreenshotLeavesTheOffscreenBackendItsOwnPicture) {
  Runner::RegisterBackend("offscreen", MakeOffscreenBackend);
  std::string atExit = Path("exit.png");
  std::string shot = Path("shot.png");
  ::setenv("VANTOR_CAPTURE", atExit.c_str(), 1);
  ::setenv("VANTOR_CAPTURE_SIZE", "160x90", 1);
  // The two variables belong to the whole process, so they are removed right after this run,
  // before another could read them.
  int code = Run({"--backend=offscreen", "--frames=5", "--screenshot=" + shot, "--screenshot-frame=2"}, WithCamera());
  ::unsetenv("VANTOR_CAPTURE");
  ::unsetenv("VANTOR_CAPTURE_SIZE");
  EXPECT_EQ(code, 0);
  int w = 0, h = 0;
  EXPECT_EQ(FrameInPicture(shot, w, h), 2);
  // No script sets a screen here, so the size is the one from the variable, 160x90.
  EXPECT_EQ(w, 160);
  EXPECT_EQ(FrameInPicture(atExit, w, h), 5);  // the backend still drew every frame
}

// --- sessions and backends that drive their own frames --------------------------------------------

namespace {

// Notes the quit moment, as a game saving on quit would.
class QuitListener : public Behaviour {
 public:
  // The counter lives in the test, since this object is destroyed with the world; it has to be set
  // before the run ends.
  int* quits = nullptr;

 protected:
  void OnApplicationQuit() override { ++*quits; }
};

// Drives the frames later, as the browser's animation frames do: DriveFrames keeps the callbacks
// and returns; the test calls Tick for each animation frame.
class LaterBackend : public HeadlessBackend {
 public:
  // Held by the test and not by the backend, because the destructor still writes to it and the
  // test reads it afterwards.
  struct Notes {
    int closes = 0;
    int drives = 0;
    bool destroyed = false;
  };
  explicit LaterBackend(Notes* notes) : mNotes(notes) {}
  ~LaterBackend() override { mNotes->destroyed = true; }
  std::string Name() const override { return "later"; }
  void Close() override { ++mNotes->closes; }
  // Takes over both callbacks and returns without running a frame. The first returns true while
  // the run goes on; the second is to be called once, after the first has returned false.
  void DriveFrames(std::function<bool()> frame, std::function<void()> done) override {
    ++mNotes->drives;
    mFrame = std::move(frame);
    mDone = std::move(done);
  }
  // One animation frame; false once the run is over. Nothing of this object is touched after the
  // run's end, which may destroy it.
  static bool Tick(LaterBackend* self) {
    if (self->mFrame()) return true;
    self->mFrame = nullptr;
    // Calling done may destroy this object together with its members, so the function is moved to
    // a local first; otherwise it could be destroyed while it is running. After Tick has returned
    // false the caller's pointer must not be used.
    std::function<void()> done = std::move(self->mDone);
    self->mDone = nullptr;
    done();
    return false;
  }

 private:
  Notes* mNotes;
  std::function<bool()> mFrame;
  std::function<void()> mDone;
};

}  // namespace

TEST_F(RunnerRun, ASessionSteppedFrameByFrameRunsAsRunDoes) {
  std::string in = File("in.txt", kScript);
  std::vector<std::string> common = {"skarvik", "--persistent-data-dir=" + Path("persistent"),
                                     "--app-data-dir=" + Path("app"), "--replay=" + in};
  struct Case {
    std::vector<std::string> args;
    long long frames;  // frames the run has
    int code;
  };
  // Ended by the game (the script's back key), by the frame limit, and by a picture never taken.
  const std::vector<Case> cases = {
      {{}, 8, 0},
      {{"--frames=5"}, 5, 0},
      {{"--screenshot=" + Path("never.png"), "--screenshot-frame=12"}, 8, 1},
  };
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(testing::PrintToString(c.args));
    // Both ways of running get the same arguments except for the recording's path, so the two
    // files can be compared at the end.
    auto argsWith = [&](const std::string& record) {
      std::vector<std::string> all = common;
      all.insert(all.end(), c.args.begin(), c.args.end());
      all.push_back("--record=" + record);
      return all;
    };
    // The result points into the strings it was given, so callers keep the list in a variable that
    // outlives the pointers, as runArgs and stepArgs do.
    auto argv = [](const std::vector<std::string>& all) {
      std::vector<const char*> v;
      for (auto& a : all) v.push_back(a.c_str());
      return v;
    };
    std::string runRecord = Path("run" + std::to_string(n) + ".txt");
    std::vector<std::string> runArgs = argsWith(runRecord);
    std::vector<const char*> runArgv = argv(runArgs);
    mSeen = {};
    EXPECT_EQ(Runner::Run(static_cast<int>(runArgv.size()), runArgv.data(), WithPlayer()), c.code);
    Player::Notes byRun = mSeen;

    std::string stepRecord = Path("step" + std::to_string(n) + ".txt");
    std::vector<std::string> stepArgs = argsWith(stepRecord);
    std::vector<const char*> stepArgv = argv(stepArgs);
    mSeen = {};
    // The calls have a fixed order: Start, then Step until it returns false, then End, which gives
    // the exit code that Run would return.
    RunSession session(static_cast<int>(stepArgv.size()), stepArgv.data(), WithPlayer());
    ASSERT_TRUE(session.Start());
    ASSERT_NE(session.GetWorld(), nullptr);
    long long steps = 0;
    // Step is true for the frame in which the game quits and false on the call after it, so the
    // script's run gives 8 counted steps and the limited one 5.
    while (session.Step()) {
      ++steps;
      EXPECT_EQ(session.GetWorld()->GetTime().frameCount, steps);
      EXPECT_EQ(mSeen.lastFrame, steps);  // each step is one whole frame
    }
    EXPECT_FALSE(session.Step());  // over stays over
    EXPECT_EQ(steps, c.frames);
    EXPECT_EQ(session.FramesRun(), c.frames);
    EXPECT_EQ(session.End(), c.code);
    // A second End gives the same code again and does not end the run twice.
    EXPECT_EQ(session.End(), c.code);  // once
    EXPECT_EQ(session.GetWorld(), nullptr);
    EXPECT_EQ(mSeen.presses, byRun.presses);
    EXPECT_EQ(mSeen.touches, byRun.touches);
    EXPECT_EQ(mSeen.backs, byRun.backs);
    EXPECT_EQ(mSeen.lastFrame, byRun.lastFrame);
    // The files are compared after End, when both recordings are complete.
    EXPECT_EQ(InputScript::Load(stepRecord).Events(), InputScript::Load(runRecord).Events());
    EXPECT_EQ(InputScript::Load(stepRecord).RunFrames(), c.frames);
  }
}

TEST_F(RunnerRun, ASessionThatCannotStartEndsWithItsCode) {
  // Three reasons not to start: a bad option, a backend name that is not registered, and a script
  // that cannot be opened.
  const std::vector<std::pair<std::vector<std::string>, int>> cases = {
      {{"skarvik", "--frames=ten"}, 2},
      {{"skarvik", "--backend=nowhere"}, 2},
      {{"skarvik", "--replay=" + Path("missing.txt")}, 2},
  };
  for (const auto& [args, code] : cases) {
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    bool setUp = false;
    RunSession session(static_cast<int>(argv.size()), argv.data(), [&](World&) { setUp = true; });
    EXPECT_FALSE(session.Start());
    EXPECT_TRUE(session.Ended());
    // Step after a failed Start runs nothing and just reports that the run is over; End still
    // hands out the code.
    EXPECT_FALSE(session.Step());
    EXPECT_EQ(session.End(), code);
    EXPECT_FALSE(setUp);
  }
}

TEST_F(RunnerRun, ABackendThatDrivesFramesLaterEndsTheRunProperly) {
  // The factory stays registered after the test: what it fills lives as long.
  static LaterBackend::Notes notes;
  static LaterBackend* backend = nullptr;
  // Statics keep their values when the tests are repeated in one process, so both are reset before
  // use.
  notes = {};
  backend = nullptr;
  Runner::RegisterBackend("later", []() -> std::unique_ptr<Backend> {
    auto b = std::make_unique<LaterBackend>(&notes);
    // The run owns the backend. This plain pointer lets the test drive it and is good until the
    // last Tick.
    backend = b.get();
    return b;
  });
  // The quit listener writes here during the last Tick, long after Run has returned, so the
  // counter has to live in the test body rather than in the setup.
  int quits = 0;
  std::string out = Path("out.txt");
  int code =
      Run({"--backend=later", "--seed=9", "--record=" + out, "--replay=" + File("in.txt", kScript)}, [&](World& world) {
        WithPlayer()(world);
        world.CreateSceneObject("Quit").AddComponent<QuitListener>().quits = &quits;
      });
  // Run came back before any frame, and the run goes on.
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(Runner::InProgress());
  EXPECT_EQ(notes.drives, 1);
  EXPECT_EQ(mSeen.lastFrame, 0);
  // The recording is written when the run ends, not while it is being played.
  EXPECT_FALSE(Files::Exists(out));
  ASSERT_NE(backend, nullptr);

  // Counts the calls that ran a frame. The ninth call finds the run over, calls done and returns
  // false, so it is not counted.
  int ticks = 0;
  while (LaterBackend::Tick(backend)) ++ticks;
  // The script's back key of frame 8 made the game quit.
  EXPECT_EQ(ticks, 8);
  EXPECT_EQ(mSeen.backs, std::vector<std::int64_t>{8});
  EXPECT_FALSE(Runner::InProgress());
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(notes.closes, 1);
  EXPECT_TRUE(notes.destroyed);  // the run let go of everything once it ended
  InputScript recorded = InputScript::Load(out);
  EXPECT_EQ(recorded.Seed(), 9u);
  EXPECT_EQ(recorded.RunFrames(), 8);
  EXPECT_EQ(recorded.Events().size(), 5u);
  EXPECT_TRUE(mLog.Contains(LogLevel::Info, "Input recorded to " + out));
}

TEST_F(RunnerRun, TheDefaultDriveRunsEveryFrameBeforeRunReturns) {
  int quits = 0;
  // Names no backend, so the frames are driven inside Run itself, unlike in the test above.
  EXPECT_EQ(Run({"--frames=4"},
                [&](World& world) {
                  WithPlayer()(world);
                  world.CreateSceneObject("Quit").AddComponent<QuitListener>().quits = &quits;
                }),
            0);
  EXPECT_FALSE(Runner::InProgress());
  EXPECT_EQ(mSeen.lastFrame, 4);
  // The quit moment also comes, and just once, when the frame limit ends the run and the game has
  // not asked to quit.
  EXPECT_EQ(quits, 1);
}
