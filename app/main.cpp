// Skarvik: the log-cutting game. For now the app starts the host and the engine object, shows the
// engine's banner and quits cleanly.

#include <cstdio>
#include <cstdlib>

#include "engine/core/Vantor.h"
#include "host/Application.h"
#include "host/Runner.h"
#include "host/World.h"
#include "host/backends/desktop/DesktopBackend.h"
#include "host/render/OffscreenCapture.h"

int main(int argc, char** argv) {
  Host::RegisterDesktopBackend();
  Host::RegisterOffscreenBackend();
  // A window where there is a display, the headless backend elsewhere; --backend= chooses.
  Host::RunOptions defaults;
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) defaults.backend = "desktop";
  return Host::Runner::Run(
      argc, argv,
      [](Host::World& world) {
        world.RegisterScene("Game", [](Host::World&) {});
        world.LoadScene("Game");
        VantorEngine::Vantor* engine = VantorEngine::Vantor::Instance();
        std::printf("%s\n", engine->GetSceneObject().Name().c_str());
        std::fflush(stdout);
        Host::Application::Quit();
      },
      defaults);
}
