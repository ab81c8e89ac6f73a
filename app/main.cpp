// Skarvik: the log-cutting game. Opens the game scene in a window where there is a display (mouse
// and touch swipe, Escape is the back key, losing the focus pauses) and headless elsewhere.
//
// Besides the host's options (--backend, --frames, --seed, ...) the game takes:
//   --bot               a player that plays by itself
//   --bot-skill=S       how well it plays, 0..1 (default 0.9)
//   --bot-games=N       games it plays before the app quits (default: no limit; 1 headless)
// A headless run without --frames, --replay or --bot lets the bot play one game, prints the score
// and quits, so it always ends.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "content/scene/GameContent.h"
#include "engine/core/Vantor.h"
#include "game/Bot.h"
#include "game/Controller.h"
#include "game/Model.h"
#include "host/Application.h"
#include "host/Log.h"
#include "host/Runner.h"
#include "host/World.h"
#include "host/ads/AdNetwork.h"
#include "host/Time.h"
#include "host/backends/desktop/DesktopBackend.h"
#include "host/render/OffscreenCapture.h"

namespace {

// The game's own options, read from what the host's parser left over (its RunOptions::extra); the
// rest of what the game needs (backend, frames, replay, seed) is in the host's options.
struct GameOptions {
  bool bot = false;
  float skill = 0.9f;
  int games = -1;  // -1: not given
  bool headless = false;
  std::uint32_t seed = 1;
};

bool TakeNumber(std::string_view arg, std::string_view key, double& out) {
  if (arg.substr(0, key.size()) != key || arg.size() <= key.size() || arg[key.size()] != '=') return false;
  std::string text(arg.substr(key.size() + 1));
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0') {
    Host::Log::Error("Bad value in argument " + std::string(arg));
    return false;
  }
  return true;
}

GameOptions ParseGameOptions(int argc, char** argv, const Host::RunOptions& defaults) {
  Host::RunOptions host =
      Host::Runner::ParseOptions(Host::Application::ParseSettings(argc, argv).unusedArguments, defaults);
  GameOptions o;
  o.headless = host.backend == "headless" || host.backend == "offscreen";
  if (host.seed >= 0) o.seed = static_cast<std::uint32_t>(host.seed);
  for (const std::string& a : host.extra) {
    double v;
    if (a == "--bot") o.bot = true;
    else if (TakeNumber(a, "--bot-skill", v)) o.skill = static_cast<float>(v < 0 ? 0 : v > 1 ? 1 : v);
    else if (TakeNumber(a, "--bot-games", v)) o.games = static_cast<int>(v);
    else if (a.rfind("--bot-skill=", 0) != 0 && a.rfind("--bot-games=", 0) != 0) Host::Log::Warning("Unknown argument " + a);
  }
  if (o.headless && host.maxFrames <= 0 && !o.bot && host.replayPath.empty()) {
    o.bot = true;
    if (o.games < 0) o.games = 1;
  }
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

// Every finished game is reported on the console.
void PrintScore() {
  if (Skarvik::Controller* c = Skarvik::Controller::Instance())
    if (Skarvik::Model* m = c->model.Get()) {
      std::printf("game over at frame %d: score %d, best %d\n", static_cast<int>(Host::Time::FrameCount()), m->score,
                  m->bestScore());
      std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
  Host::RegisterDesktopBackend();
  Host::RegisterOffscreenBackend();
  Host::RunOptions defaults;
  bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (display) defaults.backend = "desktop";
  GameOptions game = ParseGameOptions(argc, argv, defaults);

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
          bot.maxGames = game.games > 0 ? game.games : 0;
          bot.seed = game.seed;
          world.DontDestroyOnLoad(bot.GetSceneObject());
        }
      },
      defaults);
  network.Shutdown();
  return status;
}
