// Skarvik: the log-cutting game. Opens the game scene in a window where there is a display (mouse
// and touch swipe, Escape is the back key, losing the focus pauses) and headless elsewhere.
//
// Besides the host's options (--backend, --frames, --seed, ...; see --help) the game takes:
//   --bot               a player that plays by itself
//   --bot-skill=S       how well it plays, a decimal from 0 to 1 (default 0.9)
//   --bot-games=N       games it plays before the app quits, 1 to 1000000 (default: one in a
//                       headless run, no limit in a window)
// A headless run without --frames, --replay or --bot lets the bot play one game, prints the score
// and quits, so it always ends. An unknown option or a bad value is an error (exit code 2); a
// content folder that is missing or incomplete stops the start (exit code 1); a headless bot run
// whose game cannot progress ends with an error (exit code 1) instead of running for ever.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/ContentCheck.h"
#include "content/scene/GameContent.h"
#include "engine/core/Vantor.h"
#include "game/Bot.h"
#include "game/Controller.h"
#include "game/Model.h"
#include "host/ads/AdNetwork.h"
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include "host/backends/web/WebBackend.h"
#else
#include "host/backends/desktop/DesktopBackend.h"
#include "host/backends/offscreen/OffscreenBackend.h"
#endif
#include "host/runner/Runner.h"
#include "host/scene/Time.h"
#include "host/scene/World.h"
#include "host/system/Application.h"
#include "host/system/Log.h"

namespace {

constexpr int kMaxBotGames = 1'000'000;

const char* kGameHelp =
    "  --bot                      a player that plays by itself\n"
    "  --bot-skill=S              how well it plays, 0 to 1 (default 0.9)\n"
    "  --bot-games=N              games it plays, then quits: 1 to 1000000 (default: 1 headless)\n"
    "  --language=TAG             the device's language, e.g. fr (or VANTOR_LANGUAGE); a chosen flag wins\n";

// The game's own options, read from what the host's parser left over (its RunOptions::extra); the
// rest of what the game needs (backend, frames, replay, seed) is in the host's options.
struct GameOptions {
  bool help = false;
  bool bot = false;
  float skill = 0.9f;
  int games = 0;  // 0: not given
  bool headless = false;
  std::uint32_t seed = 1;
  std::vector<std::string> errors;
};

// The value of "--key=value", or nothing when `arg` is another option.
bool ValueOf(std::string_view arg, std::string_view key, std::string_view& value) {
  if (arg.substr(0, key.size()) != key || arg.size() <= key.size() || arg[key.size()] != '=') return false;
  value = arg.substr(key.size() + 1);
  return true;
}

bool ParseSkill(std::string_view text, float& out) {
  std::string s(text);
  if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v) || v < 0 || v > 1) return false;
  out = static_cast<float>(v);
  return true;
}

bool ParseCount(std::string_view text, int lo, int hi, int& out) {
  if (text.empty() || text.size() > 9) return false;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

GameOptions ParseGameOptions(const Host::RunOptions& host) {
  GameOptions o;
  o.help = host.help;
  o.errors = host.errors;
  o.headless = host.backend == "headless" || host.backend == "offscreen";
  if (host.seed >= 0) o.seed = static_cast<std::uint32_t>(host.seed);
  for (const std::string& a : host.extra) {
    std::string_view value;
    if (a == "--bot") {
      o.bot = true;
    } else if (ValueOf(a, "--bot-skill", value) || a == "--bot-skill") {
      if (!ParseSkill(value, o.skill))
        o.errors.push_back("Bad argument " + a + ": --bot-skill takes a decimal from 0 to 1");
    } else if (ValueOf(a, "--bot-games", value) || a == "--bot-games") {
      if (!ParseCount(value, 1, kMaxBotGames, o.games))
        o.errors.push_back("Bad argument " + a + ": --bot-games takes a whole number from 1 to 1000000");
    } else {
      o.errors.push_back("Unknown argument " + a + " (--help lists the options)");
    }
  }
  if (o.headless && host.maxFrames <= 0 && !o.bot && host.replayPath.empty()) o.bot = true;
  // Headless, nothing else ends a bot's run: one game unless a count says otherwise.
  if (o.headless && o.bot && o.games == 0 && host.maxFrames <= 0) o.games = 1;
  return o;
}

// A headless run keeps the advert network on the game's virtual clock, so a seeded run shows the
// same adverts at the same frames.
class AdvertClock : public Host::Behaviour {
 public:
  Host::AdNetwork* network = nullptr;

 protected:
  void OnFrame() override {
    if (network) network->Advance(Host::Time::UnscaledDeltaTime());
  }
};

// Ends a headless bot run whose games stopped moving: no score change for ten long games' worth of
// frames (a long game is about 6,000), or no game over for a hundred. Something is broken then, and
// a run that would go on for ever ends with an error instead.
class ProgressWatch : public Host::Behaviour {
 public:
  static constexpr std::int64_t kScoreFrames = 60'000;
  static constexpr std::int64_t kGameFrames = 600'000;
  static inline std::int64_t lastGameEnd = 0;
  static inline bool stuck = false;

 protected:
  void OnFrame() override {
    std::int64_t frame = Host::Time::FrameCount();
    if (Skarvik::Controller* c = Skarvik::Controller::Instance())
      if (Skarvik::Model* m = c->model.Get(); m && m->score != mScore) {
        mScore = m->score;
        mScoreChanged = frame;
      }
    std::int64_t sinceScore = frame - std::max(mScoreChanged, lastGameEnd);
    std::int64_t sinceEnd = frame - lastGameEnd;
    if (stuck || (sinceScore < kScoreFrames && sinceEnd < kGameFrames)) return;
    stuck = true;
    Host::Log::Error("The game made no progress for " + std::to_string(std::min(sinceScore, sinceEnd)) +
                     " frames (frame " + std::to_string(frame) + "): the bot's run ends here");
    Host::Application::Quit();
  }

 private:
  int mScore = -1;
  std::int64_t mScoreChanged = 0;
};

// Every finished game is reported on the console.
void PrintScore() {
  ProgressWatch::lastGameEnd = Host::Time::FrameCount();
  if (Skarvik::Controller* c = Skarvik::Controller::Instance())
    if (Skarvik::Model* m = c->model.Get()) {
      std::printf("game over at frame %d: score %d, best %d\n", static_cast<int>(Host::Time::FrameCount()), m->score,
                  m->bestScore());
      std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
  Host::RunOptions defaults;
#ifdef __EMSCRIPTEN__
  Host::Runner::RegisterBackend("web", Host::MakeWebBackend);
  defaults.backend = "web";
#else
  Host::Runner::RegisterBackend("desktop", Host::MakeDesktopBackend);
  Host::Runner::RegisterBackend("offscreen", Host::MakeOffscreenBackend);
  bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (display) defaults.backend = "desktop";
#endif
  Host::ApplicationSettings settings = Host::Application::ParseSettings(argc, argv);
  Host::RunOptions host = Host::Runner::ParseOptions(settings.unusedArguments, defaults);
  GameOptions game = ParseGameOptions(host);

  // Nothing is started and nothing written before the options and the content are known good.
  if (game.help) {
    std::printf("Usage: %s [options]\n\nSkarvik, the log-cutting game. Options:\n%s%s", argc > 0 ? argv[0] : "skarvik",
                Host::Runner::HelpText().c_str(), kGameHelp);
    return 0;
  }
  if (!game.errors.empty()) {
    for (const std::string& e : game.errors) Host::Log::Error(e);
    return 2;
  }
  std::string contentFolder = settings.dataPath.empty() ? Host::Application::DefaultDataPath() : settings.dataPath;
  if (std::string problem; !SkarvikApp::CheckContent(contentFolder, problem)) {
    Host::Log::Error(problem);
    return 1;
  }

  // The advert network lives as long as the run; its thread is joined before the app ends.
  Host::AdNetworkConfig adverts;
  adverts.clock = game.headless ? Host::AdClock::Manual : Host::AdClock::Wall;
  Host::AdNetwork network(adverts);

  int status = Host::Runner::Run(
      argc, argv,
      [&game, &network](Host::World& world) {
        SkarvikContent::RegisterTemplates();
        SkarvikContent::RegisterScenes(world);
        world.LoadScene(SkarvikContent::GameScene);
        std::printf("%s\n", VantorEngine::Vantor::Instance()->GetSceneObject().Name().c_str());
        std::fflush(stdout);
        Skarvik::Controller::RegisterEvent(Skarvik::GameEvent::End, &PrintScore);
        if (game.headless) {
          auto& clock = world.CreateSceneObject("AdvertClock").AddComponent<AdvertClock>();
          clock.network = &network;
          world.DontDestroyOnLoad(clock.GetSceneObject());
        }
        if (game.bot) {
          auto& bot = world.CreateSceneObject("Bot").AddComponent<Skarvik::Bot>();
          bot.skill = game.skill;
          bot.maxGames = game.games;
          bot.seed = game.seed;
          world.DontDestroyOnLoad(bot.GetSceneObject());
          if (game.headless) {
            auto& watch = world.CreateSceneObject("ProgressWatch").AddComponent<ProgressWatch>();
            world.DontDestroyOnLoad(watch.GetSceneObject());
          }
        }
      },
      defaults);
#ifdef __EMSCRIPTEN__
  // The browser's animation frames run the game from here on: main's locals (the network, the
  // options the setup holds) stay, since the runtime lives on without unwinding this frame.
  if (Host::Runner::InProgress()) emscripten_exit_with_live_runtime();
#endif
  network.Shutdown();
  if (ProgressWatch::stuck && status == 0) status = 1;
  return status;
}
