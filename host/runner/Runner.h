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

  // The whole run; returns the process exit code.
  static int Run(int argc, const char* const* argv, const Setup& setup, RunOptions defaults = {});
  // Runs frames on an existing world and backend; returns the number of frames run.
  static long long Loop(World& world, Backend& backend, long long maxFrames);
};

}  // namespace Host
