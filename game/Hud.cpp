#include "game/Hud.h"

#include "ads/AdsManager.h"
#include "game/Controller.h"
#include "game/GameText.h"
#include "game/Model.h"
#include "host/ads/AdNetwork.h"
#include "host/input/Input.h"
#include "host/system/Application.h"
#include "localization/TeskLocalization.h"
#include "ui/BackButtonManager.h"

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
  VantorEngine::Localization::TeskLocalization::OnLanguageChanged().Add(*this, &Hud::OnLanguageChanged);
}

void Hud::OnDisabled() {
  Controller::UnRegisterEvent(GameEvent::Start, *this, &Hud::OnGameStart);
  Controller::UnRegisterEvent(GameEvent::End, *this, &Hud::OnGameEnd);
  VantorEngine::Localization::TeskLocalization::OnLanguageChanged().Remove(*this, &Hud::OnLanguageChanged);
}

void Hud::OnGameStart() {
  Show(titlePanel, false);
  Show(pauseButton, true);
}

void Hud::OnFirstFrame() {
  // The start language was no switch: the fonts learn it here.
  VantorEngine::Localization::TeskLocalization::LoadIfNotInScene();
  ShowTitleBest();
  UseLanguageInTexts();
}

void Hud::OnLanguageChanged() {
  ShowTitleBest();
  UseLanguageInTexts();
}

void Hud::ShowTitleBest() {
  Model* m = CurrentModel();
  if (Host::Label* label = titleBest.Get(); label && m)
    label->SetText(m->bestScore() > 0 ? GameText("best", m->bestScore()) : std::string());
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
      label->SetText(left < 0 ? GameText("advert") : GameText("advert_seconds", left));
    }
  }
  if (Host::SceneObject* card = advertCard.Get(); card && card->ActiveSelf() != showing) card->SetActive(showing);
  Model* m = CurrentModel();
  InstallBackAction(showing ? BackMeaning::CloseAdvert
                            : m && (m->isPlaying || m->isPaused) ? BackMeaning::Pause : BackMeaning::Quit);
}

void Hud::InstallBackAction(BackMeaning meaning) {
  if (meaning == mBack) return;
  mBack = meaning;
  using VantorEngine::BackButtonManager;
  switch (meaning) {
    case BackMeaning::CloseAdvert: BackButtonManager::SetAction(&Hud::CloseAdvert); break;
    case BackMeaning::Pause:
      BackButtonManager::SetAction([] {
        if (Controller* c = Controller::Instance()) c->OnPause();
      });
      break;
    // A fresh window: the presses that paused the game never count toward quitting.
    case BackMeaning::Quit: BackButtonManager::SetActionExit(""); break;
    case BackMeaning::None: break;
  }
}

void Hud::OnApplicationPause(bool paused) {
  Controller* c = Controller::Instance();
  Model* m = CurrentModel();
  // Losing the focus pauses a running game; coming back leaves it paused until the player resumes.
  if (paused && c && m && m->isPlaying && !m->isPaused) c->OnPause();
}

}  // namespace Skarvik
