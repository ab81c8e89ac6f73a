#pragma once
// The game scene's glue around the controller: the title panel before the first game, the pause
// button only while a game runs, the back key (pause and resume during a game, quit otherwise), a
// pause when the application loses the focus, and the card that covers the screen while the advert
// network shows an interstitial (with its countdown and a close control). Its texts with a number
// in them follow the language (GameText.h).

#include "host/objects/Object.h"
#include "host/presentation/Graphic.h"
#include "host/scene/SceneObject.h"

namespace Skarvik {

class Hud : public Host::Behaviour {
 public:
  Host::Ref<Host::SceneObject> titlePanel;
  Host::Ref<Host::SceneObject> pauseButton;
  Host::Ref<Host::SceneObject> newBest;  // on the end panel: shown when the game set the best
  Host::Ref<Host::Label> titleBest;      // on the title panel: the best so far
  Host::Ref<Host::SceneObject> advertCard;
  Host::Ref<Host::Label> advertCountdown;

  // The close control of the advert card.
  static void CloseAdvert();

  void OnGameStart();
  void OnGameEnd();
  // The title panel's best score in the language in use (nothing before the first score).
  void ShowTitleBest();
  // After a switch of language: the texts worded here, then the fonts' language and glyphs.
  void OnLanguageChanged();

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnApplicationPause(bool paused) override;
};

}  // namespace Skarvik
