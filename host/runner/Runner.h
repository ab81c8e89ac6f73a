#pragma once
// Runs an application: reads the settings, picks the backend, creates the world, lets the app set
// up its scenes, then runs frames until the app quits, the backend closes or a frame limit is hit.
//
// Arguments (besides those of Host::Application):
//   --backend=NAME           a registered backend ("headless" is always there)
//   --frames=N               stop after N frames (0: run until quit)
//   --frame-ms=MS            frame length of the headless backend (default 16.667)
//   --seed=N                 seed of the random generator (default: from the clock; 0 in headless runs)
//   --replay=FILE            feed the input script FILE (see host/input/InputScript.h) during the run; in a
//                            window live input works too, and positions are scaled from the script's
//                            screen to the window's. A file that does not parse ends the run with
//                            code 2 before the backend opens.
//   --record=FILE            record the run's input (live and replayed) and write it as an input
//                            script when the run ends, however it ends
//   --screenshot=FILE.png    write a picture of the world after a frame
//   --screenshot-frame=N     which frame (counting from 1; default: the last one run, which is
//                            frame N of --frames=N). Headless runs draw the picture offscreen
//                            (EGL); a window copies the frame it shows, and without a frame number
//                            it copies every frame, since any may be the last.
//   --help, -h               sets RunOptions::help; Run prints HelpText() and returns 0 at once
//
// Recordings hold the run's seed and length: a replay takes the seed from its script (a different
// --seed is refused with code 2, since it would play another game), and a headless replay without
// --frames ends with the script (its recorded length, else the frame of its last event).
//
// Arguments the host does not know are handed to the app in RunOptions::extra, in order and
// without a warning: the app takes its own and refuses the rest. A known option with a bad value
// ("--frames=ten") ends the run with code 2. The exit code is 1 when the backend cannot start, or
// when a recording or picture that was asked for cannot be written: a folder that cannot take the
// picture is found before the run starts, a failed write after the run.
//
// A run is also a RunSession, resumable one frame at a time: Start (options, backend, setup), Step
// (one frame) and End (picture, recording, quit moment, closing the backend, exit code). Run hands
// the steps to the backend's DriveFrames: natively the frames run one after another inside Run; a
// backend driven by the browser's animation frames returns at once, and the session lives on the
// heap until its last frame. Run then returns 0 with InProgress() true, and whatever the setup
// captured must outlive the caller's return.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/runner/Backend.h"

namespace Host {

class World;

struct RunOptions {
  std::string backend = "headless";
  long long maxFrames = 0;
  float frameSeconds = 1.0f / 60.0f;
  long long seed = -1;              // -1: not given
  std::string replayPath;           // empty: no replay
  std::string recordPath;           // empty: no recording
  std::string screenshotPath;       // empty: no screenshot
  long long screenshotFrame = 0;    // 0: the last frame run
  bool help = false;                // --help or -h
  std::vector<std::string> extra;   // arguments neither the host nor Application knows
  std::vector<std::string> errors;  // known options with bad values, one message each
};

// One run, frame by frame. Start, then Step until it returns false, then End; a session destroyed
// without End (an exception escaped a frame) still writes the recording asked for.
class RunSession {
 public:
  using Setup = std::function<void(World&)>;
  RunSession(int argc, const char* const* argv, Setup setup, RunOptions defaults = {});
  ~RunSession();
  RunSession(const RunSession&) = delete;
  RunSession& operator=(const RunSession&) = delete;

  // Reads the options, opens the backend and runs the app's setup. False when the run ends before
  // its first frame (--help, a bad option, a backend that cannot start): ExitCode says how.
  bool Start();
  // Runs one frame; false, without running one, once the run is over (the app quit, the backend
  // closed or the frame limit was reached).
  bool Step();
  // Ends the run once (later calls only return the code): the picture, the recording, the quit
  // moment, the backend's Close. Returns the exit code.
  int End();

  bool Started() const;
  bool Ended() const;
  int ExitCode() const;
  long long FramesRun() const;
  // The world while the session runs (null before Start and after End); the backend from Start
  // until the session is destroyed (closed after End).
  World* GetWorld() const;
  Backend* GetBackend() const;

 private:
  struct State;
  std::unique_ptr<State> mState;
};

class Runner {
 public:
  using Setup = std::function<void(World&)>;

  static void RegisterBackend(const std::string& name, BackendFactory factory);
  static std::vector<std::string> BackendNames();
  static RunOptions ParseOptions(const std::vector<std::string>& args, RunOptions defaults = {});
  // The options of the host and of Host::Application, one line each, for --help.
  static std::string HelpText();
  // The options of the run in progress (or the last one): the app's setup reads its own arguments
  // from extra here.
  static const RunOptions& Options();

  // The whole run; returns the process exit code (0 while the frames are still being driven by the
  // backend, see InProgress).
  static int Run(int argc, const char* const* argv, const Setup& setup, RunOptions defaults = {});
  // True while a run started by Run has not ended: after Run has returned, when the backend drives
  // the frames itself (the browser).
  static bool InProgress();
  // Runs frames on an existing world and backend; returns the number of frames run.
  static long long Loop(World& world, Backend& backend, long long maxFrames);
};

}  // namespace Host
