#include "game/Hud.h"

#include "game/Controller.h"
#include "game/Model.h"
#include "host/Application.h"
#include "host/Input.h"

namespace Skarvik {

namespace {
void Show(const Host::Ref<Host::SceneObject>& o, bool shown) {
  if (Host::SceneObject* s = o.Get()) s->SetActive(shown);
}
Model* CurrentModel() {
  Controller* c = Controller::Instance();
  return c ? c->model.Get() : nullptr;
}
}  // namespace

void Hud::OnEnabled() {
  Controller::RegisterEvent(GameEvent::Start, *this, &Hud::OnGameStart);
  Controller::RegisterEvent(GameEvent::End, *this, &Hud::OnGameEnd);
}

void Hud::OnDisabled() {
  Controller::UnRegisterEvent(GameEvent::Start, *this, &Hud::OnGameStart);
  Controller::UnRegisterEvent(GameEvent::End, *this, &Hud::OnGameEnd);
}

void Hud::OnGameStart() {
  Show(titlePanel, false);
  Show(pauseButton, true);
}

void Hud::OnGameEnd() { Show(pauseButton, false); }

void Hud::OnFrame() {
  if (!Host::Input::BackKeyDown()) return;
  Controller* c = Controller::Instance();
  Model* m = CurrentModel();
  bool inGame = m && (m->isPlaying || m->isPaused);
  if (c && inGame) c->OnPause();
  else Host::Application::Quit();
}

void Hud::OnApplicationPause(bool paused) {
  Controller* c = Controller::Instance();
  Model* m = CurrentModel();
  // Losing the focus pauses a running game; coming back leaves it paused until the player resumes.
  if (paused && c && m && m->isPlaying && !m->isPaused) c->OnPause();
}

}  // namespace Skarvik
