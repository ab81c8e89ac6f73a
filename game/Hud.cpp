#include "game/Hud.h"

#include "ads/AdsManager.h"
#include "game/Controller.h"
#include "game/Model.h"
#include "host/ads/AdNetwork.h"
#include "host/input/Input.h"
#include "host/system/Application.h"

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

void Hud::OnFirstFrame() {
  Model* m = CurrentModel();
  if (Host::Label* label = titleBest.Get(); label && m && m->bestScore() > 0)
    label->SetText("Best " + std::to_string(m->bestScore()));
}

void Hud::OnGameEnd() {
  Show(pauseButton, false);
  // Only a score above the best before this game is a new best; equalling it is not.
  Model* m = CurrentModel();
  Show(newBest, m && m->score > 0 && m->newBest);
}

void Hud::CloseAdvert() {
  if (VantorEngine::AdsManager::Instance()) Host::AdNetwork::Current().Close();
}

void Hud::OnFrame() {
  // Adverts exist only where the placement does; the network is asked only then.
  bool showing = VantorEngine::AdsManager::Instance() && Host::AdNetwork::Current().IsShowing();
  if (showing) {
    Host::AdScreen screen = Host::AdNetwork::Current().Screen();
    if (Host::Label* label = advertCountdown.Get()) {
      int left = screen.remaining < 0 ? -1 : static_cast<int>(screen.remaining + 0.999);
      label->SetText(left < 0 ? std::string("Advertisement") : "Advertisement - " + std::to_string(left) + " s");
    }
  }
  if (Host::SceneObject* card = advertCard.Get(); card && card->ActiveSelf() != showing) card->SetActive(showing);
  if (!Host::Input::BackKeyDown()) return;
  if (showing) {
    CloseAdvert();
    return;
  }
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
