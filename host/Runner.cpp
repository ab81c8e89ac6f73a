/*
 * Turns the command line into a configured run: application settings are parsed first, the
 * arguments left over become run options, and those choose the backend and the random seed. Only
 * then is the world created, the backend opened on it and the app's setup called, after which Loop
 * drives frames. Backends other than the built-in headless one come from a process-wide table of
 * factories that must be filled before Run.
 */
#include "host/Runner.h"

#include <chrono>
#include <map>

#include "host/Application.h"
#include "host/Log.h"
#include "host/Random.h"
#include "host/World.h"
#include "host/backends/headless/HeadlessBackend.h"

namespace Host {
namespace {
// A function-local static is built on first use, so backends can be registered during static
// initialization, whatever the order of the source files.
std::map<std::string, BackendFactory>& Factories() {
  static std::map<std::string, BackendFactory> f;
  return f;
}
bool ParseNumber(const std::string& a, const std::string& key, double& out) {
  // The "=" is part of the match, so "--frames=5" does not pass for "--frame-ms" and a bare
  // "--frames" is not a match.
  if (a.rfind(key + "=", 0) != 0) return false;
  try {
    out = std::stod(a.substr(key.size() + 1));
  } catch (...) {
    Log::Error("Bad value in argument " + a);
    return false;
  }
  return true;
}
}  // namespace

// Registering a name again replaces its earlier factory.
void Runner::RegisterBackend(const std::string& name, BackendFactory factory) { Factories()[name] = std::move(factory); }

std::vector<std::string> Runner::BackendNames() {
  std::vector<std::string> names{"headless"};
  for (auto& [n, f] : Factories())
    if (n != "headless") names.push_back(n);
  return names;
}

RunOptions Runner::ParseOptions(const std::vector<std::string>& args, RunOptions o) {
  // Arguments are applied in order, so a repeated option takes its last valid value. A value that
  // is rejected leaves the option as it was; "--frame-ms=20" gives 0.02 seconds, while 0 is
  // refused.
  for (auto& a : args) {
    double v;
    if (a.rfind("--backend=", 0) == 0) o.backend = a.substr(10);
    else if (ParseNumber(a, "--frames", v)) o.maxFrames = static_cast<long long>(v);
    else if (ParseNumber(a, "--frame-ms", v) && v > 0) o.frameSeconds = static_cast<float>(v / 1000.0);
    else if (ParseNumber(a, "--seed", v)) o.seed = static_cast<long long>(v);
    else Log::Warning("Unknown argument " + a);
  }
  return o;
}

long long Runner::Loop(World& world, Backend& backend, long long maxFrames) {
  long long frames = 0;
  while (!Application::IsQuitRequested() && (maxFrames <= 0 || frames < maxFrames)) {
    // A backend that reports its end here stops the loop before another frame is run or counted.
    if (!backend.PumpEvents(world)) break;
    float dt;
    double now;
    backend.FrameTime(dt, now);
    world.Frame(dt, now);
    backend.Present(world);
    ++frames;
  }
  return frames;
}

int Runner::Run(int argc, const char* const* argv, const Setup& setup, RunOptions defaults) {
  ApplicationSettings settings = Application::ParseSettings(argc, argv);
  RunOptions options = ParseOptions(settings.unusedArguments, defaults);
  Application::Configure(settings);
  // Clears a quit requested in an earlier run in this process, which would otherwise end Loop
  // before its first frame.
  Application::ResetQuitRequest();

  std::unique_ptr<Backend> backend;
  if (options.backend == "headless") {
    backend = std::make_unique<HeadlessBackend>(options.frameSeconds);
  } else if (auto it = Factories().find(options.backend); it != Factories().end()) {
    backend = it->second();
  } else {
    Log::Error("Unknown backend \"" + options.backend + "\"");
    return 2;
  }
  // Seeded before setup runs, so random draws made while the scenes are built repeat as well. A
  // negative seed means none was given.
  if (options.seed >= 0) Random::InitState(static_cast<std::uint32_t>(options.seed));
  else if (options.backend == "headless") Random::InitState(0);
  else Random::InitState(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));

  int code = 0;
  {
    // The world lives in an inner scope so that it is destroyed while the backend object still
    // exists.
    World world;
    if (!backend->Open(world)) {
      Log::Error("The " + backend->Name() + " backend could not start");
      return 1;
    }
    setup(world);
    Loop(world, *backend, options.maxFrames);
    world.SendApplicationQuit();
    backend->Close();
  }
  return code;
}

}  // namespace Host
