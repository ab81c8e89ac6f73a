#pragma once
// Runs an application: reads the settings, picks the backend, creates the world, lets the app set
// up its scenes, then runs frames until the app quits, the backend closes or a frame limit is hit.
//
// Arguments (besides those of Host::Application):
//   --backend=NAME   a registered backend ("headless" is always there)
//   --frames=N       stop after N frames (0: run until quit)
//   --frame-ms=MS    frame length of the headless backend (default 16.667)
//   --seed=N         seed of the random generator (default: from the clock; 0 in headless runs)

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Backend.h"

namespace Host {

class World;

struct RunOptions {
  std::string backend = "headless";
  long long maxFrames = 0;
  float frameSeconds = 1.0f / 60.0f;
  long long seed = -1;  // -1: not given
};

class Runner {
 public:
  using Setup = std::function<void(World&)>;

  static void RegisterBackend(const std::string& name, BackendFactory factory);
  static std::vector<std::string> BackendNames();
  static RunOptions ParseOptions(const std::vector<std::string>& args, RunOptions defaults = {});

  // The whole run; returns the process exit code.
  static int Run(int argc, const char* const* argv, const Setup& setup, RunOptions defaults = {});
  // Runs frames on an existing world and backend; returns the number of frames run.
  static long long Loop(World& world, Backend& backend, long long maxFrames);
};

}  // namespace Host
