// Skarvik: the log-cutting game. For now the app starts the host and the engine object, shows the
// engine's banner and quits cleanly.

#include <cstdio>

#include "engine/core/Vantor.h"
#include "host/Application.h"
#include "host/Runner.h"
#include "host/World.h"

int main(int argc, char** argv) {
  return Host::Runner::Run(argc, argv, [](Host::World& world) {
    world.RegisterScene("Game", [](Host::World&) {});
    world.LoadScene("Game");
    VantorEngine::Vantor* engine = VantorEngine::Vantor::Instance();
    std::printf("%s\n", engine->GetSceneObject().Name().c_str());
    std::fflush(stdout);
    Host::Application::Quit();
  });
}
