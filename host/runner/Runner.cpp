/*
 * Runs a game from its command line to its exit code. Runner::Run makes a RunSession, whose Start
 * parses the options, opens the backend, creates the world and calls the setup; the backend then
 * drives Step once per frame and End once after the last. Input replay, input recording and the
 * screenshot hook into these three stages. The backend's callbacks share ownership of the session,
 * so a run can go on after Run has returned. The exit code is 2 for unusable arguments or scripts
 * and 1 for a backend, picture or recording that failed.
 */
#include "host/runner/Runner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>

#include "host/backends/headless/HeadlessBackend.h"
#include "host/core/NumberText.h"
#include "host/core/Random.h"
#include "host/input/InputScript.h"
#include "host/render/OffscreenCapture.h"
#include "host/render/RenderDevice.h"
#include "host/render/SceneRenderer.h"
#include "host/scene/World.h"
#include "host/system/Application.h"
#include "host/system/Log.h"

namespace Host {
namespace {
// Built on first use, so a backend that registers during static initialization finds the map
// ready.
std::map<std::string, BackendFactory>& Factories() {
  static std::map<std::string, BackendFactory> f;
  return f;
}
RunOptions& CurrentOptions() {
  static RunOptions o;
  return o;
}

template <class Int>
bool ParseWhole(std::string_view text, Int lo, Int hi, Int& out) {
  Int v{};
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars stops at the first character it cannot use, so the end pointer is checked too:
  // "12x" parses as 12 but is refused. On failure out keeps its former value.
  if (r.ec != std::errc{} || r.ptr != text.data() + text.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool ParseDecimal(std::string_view text, double lo, double hi, double& out) {
  double v = 0;
  auto r = Host::NumberText::FromChars(text.data(), text.data() + text.size(), v);
  // Unlike in ParseWhole, the lower bound itself is refused: with lo = 0, a value of 0 fails while
  // 0.5 passes.
  if (r.ec != std::errc{} || r.ptr != text.data() + text.size() || !std::isfinite(v) || v <= lo || v > hi) return false;
  out = v;
  return true;
}

using FrameHook = std::function<void(std::int64_t frame)>;

// The frame loop; `before` runs once the backend has fed its events for the coming frame,
// `after` once that frame has been presented.
long long RunFrames(World& world, Backend& backend, long long maxFrames, const FrameHook& before,
                    const FrameHook& after) {
  long long frames = 0;
  while (!Application::IsQuitRequested() && (maxFrames <= 0 || frames < maxFrames)) {
    // Leaves before the frame is computed, so a frame in which the user closes is not counted.
    if (!backend.PumpEvents(world)) break;
    std::int64_t frame = world.GetTime().frameCount + 1;
    if (before) before(frame);
    float dt;
    double now;
    backend.FrameTime(dt, now);
    world.Frame(dt, now);
    backend.Present(world);
    ++frames;
    if (after) after(frame);
  }
  return frames;
}

// The picture asked for with --screenshot, taken in whatever way the backend allows: a window
// keeps a copy of the frame it presents; a backend that already draws offscreen is read back in
// its own context; a headless world is drawn into an offscreen capture made for the picture.
class Screenshot {
 public:
  explicit Screenshot(const RunOptions& o) : mPath(o.screenshotPath), mFrame(o.screenshotFrame) {}
  bool Wanted() const { return !mPath.empty(); }
  bool Failed() const { return mFailed; }

  void BeforeFrame(Backend& backend, std::int64_t frame) {
    // Without a frame number any frame may be the last, so the window keeps every one.
    backend.SetKeepFrames(mFrame == 0 || frame == mFrame);
  }
  // Has to come after Present, so that the copy a window keeps is the one of this frame.
  void AfterFrame(World& world, Backend& backend, std::int64_t frame) {
    if (mFrame != 0 && frame == mFrame) Take(world, backend);
  }
  // Takes the picture of the last frame when no number was given. If a numbered frame was never
  // reached, or no frame ran at all, it reports the failure instead.
  void AtEnd(World& world, Backend& backend) {
    if (mTaken) return;
    std::int64_t last = world.GetTime().frameCount;
    if (mFrame == 0 && last > 0) return Take(world, backend);
    mFailed = true;
    if (mFrame == 0) Log::Error("No screenshot: no frame was run");
    else
      Log::Error("No screenshot: the run ended after frame " + std::to_string(last) + ", before frame " +
                 std::to_string(mFrame));
  }

 private:
  void Take(World& world, Backend& backend) {
    // Set before the attempt, so AtEnd does not try again after a failure; mFailed carries the
    // result.
    mTaken = true;
    std::int64_t frame = world.GetTime().frameCount;
    int w = world.GetInput().ScreenWidth(), h = world.GetInput().ScreenHeight();
    CapturedImage image;
    if (const CapturedImage* kept = backend.KeptFrame()) {
      image = *kept;
    } else if (SceneRenderer* renderer = world.FindService<SceneRenderer>(); renderer && renderer->HasDevice()) {
      // Another capture would take the renderer away from the backend's own; read its surface.
      RenderDevice reader;
      if (reader.Initialize()) {
        reader.SetTarget(0, w, h);
        if (reader.ReadPixels(image.rgba)) {
          image.width = w;
          image.height = h;
        }
      }
    } else {
      std::unique_ptr<OffscreenCapture> capture = OffscreenCapture::Create(world, w, h);
      if (capture) image = capture->Capture(world);
    }
    // The branches above report nothing to this method, so an empty image is its one sign that
    // they got no picture.
    if (image.Empty()) {
      mFailed = true;
      Log::Error("No screenshot of frame " + std::to_string(frame) +
                 ": the picture could not be drawn or read (see above)");
      return;
    }
    if (!image.SavePng(mPath)) {
      mFailed = true;
      return;
    }
    Log::Info("Screenshot of frame " + std::to_string(frame) + " written to " + mPath);
  }

  std::string mPath;
  std::int64_t mFrame;
  bool mTaken = false;
  bool mFailed = false;
};

// Writes the recording once, when the run ends however it ends (an exception from the app too).
class RecordingWriter {
 public:
  RecordingWriter(InputRecorder* recorder, std::string path) : mRecorder(recorder), mPath(std::move(path)) {}
  ~RecordingWriter() { Write(); }
  RecordingWriter(const RecordingWriter&) = delete;
  RecordingWriter& operator=(const RecordingWriter&) = delete;
  // False when a recording was asked for and could not be written.
  bool Write() {
    // Without a recorder this is true, as nothing was asked for. Later calls return the first
    // result, so the destructor does not save again after End has.
    if (!mRecorder || mDone) return mOk;
    mDone = true;
    mRecorder->EndRun();
    std::string error;
    mOk = mRecorder->Save(mPath, &error);
    if (mOk)
      Log::Info("Input recorded to " + mPath + " (" + std::to_string(mRecorder->Script().Events().size()) + " events)");
    else Log::Error("The input recording cannot be written to " + mPath + ": " + error);
    return mOk;
  }

 private:
  InputRecorder* mRecorder;
  std::string mPath;
  bool mDone = false;
  bool mOk = true;
};

}  // namespace

void Runner::RegisterBackend(const std::string& name, BackendFactory factory) {
  // A second registration under the same name replaces the first.
  Factories()[name] = std::move(factory);
}

std::vector<std::string> Runner::BackendNames() {
  // Headless is built in and needs no factory; one registered under that name is left out here,
  // and Prepare does not look it up.
  std::vector<std::string> names{"headless"};
  for (auto& [n, f] : Factories())
    if (n != "headless") names.push_back(n);
  return names;
}

const RunOptions& Runner::Options() { return CurrentOptions(); }

RunOptions Runner::ParseOptions(const std::vector<std::string>& args, RunOptions o) {
  for (const std::string& a : args) {
    std::string_view arg = a;
    // Splits at the first equals sign, so a file path given as value may contain more of them.
    // Without one, the key is the whole argument.
    std::size_t eq = arg.find('=');
    std::string_view key = arg.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : arg.substr(eq + 1);
    auto bad = [&](const char* want) {
      o.errors.push_back("Bad argument " + a + ": " + std::string(key) + " takes " + want);
    };
    // An empty value, as in "--backend=", counts as missing and is reported like an option without
    // a value.
    bool given = eq != std::string_view::npos && !value.empty();
    if (key == "--backend") {
      if (given) o.backend = value;
      else bad("a backend name");
    } else if (key == "--frames") {
      if (!given || !ParseWhole<long long>(value, 0, 1'000'000'000'000LL, o.maxFrames))
        bad("a whole number of frames, 0 or more");
    } else if (key == "--frame-ms") {
      double ms = 0;
      // The option is in milliseconds and the field in seconds: 20 becomes 0.02. The upper limit
      // of 60,000 ms is one minute.
      if (given && ParseDecimal(value, 0, 60'000, ms)) o.frameSeconds = static_cast<float>(ms / 1000.0);
      else bad("a frame length in milliseconds, above 0");
    } else if (key == "--seed") {
      if (!given || !ParseWhole<long long>(value, 0, 4'294'967'295LL, o.seed))
        bad("a whole number from 0 to 4294967295");
    } else if (key == "--replay") {
      if (given) o.replayPath = value;
      else bad("an input script file");
    } else if (key == "--record") {
      if (given) o.recordPath = value;
      else bad("a file to write the input to");
    } else if (key == "--screenshot") {
      if (given) o.screenshotPath = value;
      else bad("a PNG file to write");
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (key == "--screenshot-frame") {
      if (!given || !ParseWhole<long long>(value, 1, 1'000'000'000'000LL, o.screenshotFrame))
        bad("a frame number, 1 or more");
    } else {
      // Not an error: unknown arguments are kept for others to read.
      o.extra.push_back(a);
    }
  }
  if (o.screenshotFrame > 0 && o.screenshotPath.empty())
    o.errors.push_back("--screenshot-frame needs --screenshot=FILE.png");
  // Applies only with a frame limit, since 0 means none. A run that ends early for another reason
  // is caught by Screenshot::AtEnd.
  if (o.screenshotFrame > 0 && o.maxFrames > 0 && o.screenshotFrame > o.maxFrames)
    o.errors.push_back("--screenshot-frame=" + std::to_string(o.screenshotFrame) +
                       " comes after the last frame (--frames=" + std::to_string(o.maxFrames) + ")");
  return o;
}

std::string Runner::HelpText() {
  std::string backends;
  for (const std::string& n : BackendNames()) backends += (backends.empty() ? "" : ", ") + n;
  return "  --backend=NAME             how the game is shown: " + backends +
         "\n"
         "  --frames=N                 stop after N frames (0: run until the game quits)\n"
         "  --frame-ms=MS              frame length of a headless run (default 16.667)\n"
         "  --seed=N                   seed of the random generator, 0 to 4294967295\n"
         "  --replay=FILE              feed an input script (recorded with --record, or written by hand)\n"
         "  --record=FILE              write the run's input as an input script when it ends\n"
         "  --screenshot=FILE.png      write a picture of the game (default: of the last frame)\n"
         "  --screenshot-frame=N       the frame the picture is of, counting from 1\n"
         "  --persistent-data-dir=PATH where saved files go (or VANTOR_PERSISTENT_DATA_DIR)\n"
         "  --app-data-dir=PATH        where the packaged content is read from (or VANTOR_APP_DATA_DIR)\n"
         "  --editor                   an authoring run (or VANTOR_EDITOR=1)\n"
         "  --help, -h                 print this and quit\n";
}

long long Runner::Loop(World& world, Backend& backend, long long maxFrames) {
  return RunFrames(world, backend, maxFrames, {}, {});
}

// All that a run holds between calls. Prepare fills the members below the options; End releases
// them but keeps the backend.
struct RunSession::State {
  std::vector<std::string> args;
  Setup setup;
  RunOptions defaults;
  bool started = false;
  bool ended = false;
  int code = 0;
  long long frames = 0;

  // Members go in reverse: the picture, then the recording (written however the run ends), the
  // world, the backend last.
  RunOptions options;
  bool headless = true;
  std::uint32_t seed = 0;
  std::unique_ptr<Backend> backend;
  std::unique_ptr<World> world;
  std::optional<InputScript> script;
  std::optional<InputScriptPlayer> player;
  std::unique_ptr<InputRecorder> recorder;
  std::optional<RecordingWriter> recording;
  std::optional<Screenshot> shot;

  // False with `code` set when the run cannot start.
  bool Prepare();
};

RunSession::RunSession(int argc, const char* const* argv, Setup setup, RunOptions defaults)
    : mState(std::make_unique<State>()) {
  // A null argument becomes an empty string, so the list keeps its length and order.
  for (int i = 0; i < argc; ++i) mState->args.emplace_back(argv[i] ? argv[i] : "");
  mState->setup = std::move(setup);
  mState->defaults = std::move(defaults);
}

RunSession::~RunSession() = default;

// Goes from cheap checks to lasting effects: options, script and picture path are tested before
// the application is configured and the backend opened. It moves defaults away, so it can run only
// once, which Start ensures.
bool RunSession::State::Prepare() {
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  ApplicationSettings settings = Application::ParseSettings(static_cast<int>(argv.size()), argv.data());
  // Gets only the arguments that ParseSettings did not use.
  options = Runner::ParseOptions(settings.unusedArguments, std::move(defaults));
  // Comes before the error check, so asking for help succeeds even next to a bad argument.
  if (options.help) {
    std::fputs(Runner::HelpText().c_str(), stdout);
    code = 0;
    return false;
  }
  CurrentOptions() = options;
  if (!options.errors.empty()) {
    for (const std::string& e : options.errors) Log::Error(e);
    code = 2;
    return false;
  }

  headless = options.backend == "headless";
  if (!options.replayPath.empty()) {
    try {
      script = InputScript::Load(options.replayPath);
    } catch (const std::exception& e) {
      Log::Error(std::string("The input script cannot be replayed: ") + e.what());
      code = 2;
      return false;
    }
    if (script->HasSeed()) {
      // A seed on the command line may repeat the script's seed but not differ from it; a negative
      // value means none was given.
      if (options.seed >= 0 && options.seed != static_cast<long long>(script->Seed())) {
        Log::Error("The input script " + options.replayPath +
                   " was recorded with --seed=" + std::to_string(script->Seed()) +
                   "; --seed=" + std::to_string(options.seed) + " would play another game with it");
        code = 2;
        return false;
      }
      options.seed = script->Seed();
    }
    // Headless, nothing else can end the replay: it ends with the script.
    if (headless && options.maxFrames == 0)
      options.maxFrames = std::max<long long>(1, script->RunFrames() > 0 ? script->RunFrames() : script->LastFrame());
  }
  if (std::string why; !options.screenshotPath.empty() && !CapturedImage::CanWrite(options.screenshotPath, why)) {
    Log::Error("The picture asked for with --screenshot cannot be written: " + why);
    code = 1;
    return false;
  }
  // Stored again because the script may have set the seed and the frame limit since the first
  // time.
  CurrentOptions() = options;
  Application::Configure(settings);
  // The request is shared by the whole process; one left from an earlier run would end this one
  // before its first frame.
  Application::ResetQuitRequest();

  if (headless) {
    backend = std::make_unique<HeadlessBackend>(options.frameSeconds);
  } else if (auto it = Factories().find(options.backend); it != Factories().end()) {
    backend = it->second();
  } else {
    Log::Error("Unknown backend \"" + options.backend + "\"");
    code = 2;
    return false;
  }
  // A headless run without a seed uses 0 and so repeats; one in a window takes its seed from the
  // clock.
  seed = options.seed >= 0 ? static_cast<std::uint32_t>(options.seed)
         : headless        ? 0u
                           : static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // Seeded before the world and the setup exist, so random values they draw depend on the seed as
  // well.
  Random::InitState(seed);

  world = std::make_unique<World>();
  if (!backend->Open(*world)) {
    Log::Error("The " + backend->Name() + " backend could not start");
    world.reset();
    backend.reset();
    code = 1;
    return false;
  }
  // Only the headless backend leaves the screen to the script; a window keeps its own size.
  if (script) {
    player.emplace(std::move(*script),
                   headless ? InputScriptPlayer::ScreenMode::Apply : InputScriptPlayer::ScreenMode::Scale);
    script.reset();
    player->Begin(world->GetInput());
  }
  if (!options.recordPath.empty()) {
    recorder = std::make_unique<InputRecorder>(*world);
    recorder->SetSeed(seed);
  }
  // Made even without a recording; the null recorder then turns Write into a success that does
  // nothing.
  recording.emplace(recorder.get(), options.recordPath);
  shot.emplace(options);
  // Runs last, so the setup finds the backend open, the generator seeded and the input script
  // begun.
  setup(*world);
  return true;
}

bool RunSession::Start() {
  State& s = *mState;
  // A repeated call prepares nothing and only tells whether the run is still going.
  if (s.started) return !s.ended;
  s.started = true;
  if (!s.Prepare()) {
    s.ended = true;
    return false;
  }
  return true;
}

// Returns false without computing a frame when the run is over, but does not end it: that is left
// to End. With a limit of 3, three calls return true and the fourth returns false.
bool RunSession::Step() {
  State& s = *mState;
  if (!s.started || s.ended) return false;
  World& world = *s.world;
  Backend& backend = *s.backend;
  if (Application::IsQuitRequested() || (s.options.maxFrames > 0 && s.frames >= s.options.maxFrames)) return false;
  if (!backend.PumpEvents(world)) return false;
  std::int64_t frame = world.GetTime().frameCount + 1;
  // Comes after PumpEvents and before world.Frame, so the scripted events are in place for the
  // frame they belong to.
  if (s.player) s.player->Feed(world.GetInput(), frame);
  if (s.shot->Wanted()) s.shot->BeforeFrame(backend, frame);
  float dt;
  double now;
  backend.FrameTime(dt, now);
  world.Frame(dt, now);
  backend.Present(world);
  ++s.frames;
  if (s.shot->Wanted()) s.shot->AfterFrame(world, backend, frame);
  return true;
}

// The picture and the recording are finished while the world and backend still stand, before the
// quit message and Close. Later calls change nothing and return the same code.
int RunSession::End() {
  State& s = *mState;
  if (s.ended || !s.started) return s.code;
  s.ended = true;
  World& world = *s.world;
  Backend& backend = *s.backend;
  if (s.shot->Wanted()) {
    s.shot->AtEnd(world, backend);
    if (s.shot->Failed()) s.code = 1;
  }
  if (s.player && !s.player->Finished())
    Log::Info("The run ended at frame " + std::to_string(world.GetTime().frameCount) +
              ", before the input script did (its last event is in frame " +
              std::to_string(s.player->Script().LastFrame()) + ")");
  if (s.recorder && !s.recording->Write()) s.code = 1;
  world.SendApplicationQuit();
  backend.Close();
  // Asked only after Close, because the backend may write what it was to keep while it closes.
  if (!backend.KeptWhatWasAsked()) s.code = 1;
  // The backend stays (closed) until the session goes: it may be the one calling this.
  s.shot.reset();
  // The writer and the recorder go before the world, since the writer points to the recorder and
  // the recorder was built on the world.
  s.recording.reset();
  s.recorder.reset();
  s.player.reset();
  s.world.reset();
  return s.code;
}

bool RunSession::Started() const { return mState->started; }
bool RunSession::Ended() const { return mState->ended; }
int RunSession::ExitCode() const { return mState->code; }
long long RunSession::FramesRun() const { return mState->frames; }
// Null before Start and again after End, while the backend stays available until the session is
// destroyed.
World* RunSession::GetWorld() const { return mState->world.get(); }
Backend* RunSession::GetBackend() const { return mState->backend.get(); }

namespace {
// The run Run started and its backend still drives (the backend's callbacks own it).
std::weak_ptr<RunSession>& ActiveSession() {
  static std::weak_ptr<RunSession> s;
  return s;
}
}  // namespace

bool Runner::InProgress() {
  std::shared_ptr<RunSession> s = ActiveSession().lock();
  return s && !s->Ended();
}

int Runner::Run(int argc, const char* const* argv, const Setup& setup, RunOptions defaults) {
  auto session = std::make_shared<RunSession>(argc, argv, setup, std::move(defaults));
  // Also the way out for --help, which stops the run with code 0.
  if (!session->Start()) return session->ExitCode();
  ActiveSession() = session;
  // The callbacks hold the session: a backend that drives the frames later keeps it alive until it
  // lets them go after the last one.
  session->GetBackend()->DriveFrames([session] { return session->Step(); }, [session] { session->End(); });
  // A backend that drives its frames later returns at once with the run unfinished, so there is no
  // code yet and 0 is returned.
  return session->Ended() ? session->ExitCode() : 0;
}

}  // namespace Host
