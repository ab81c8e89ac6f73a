#pragma once
// The game scene's glue around the controller: the title panel before the first game, the pause
// button only while a game runs, the back key (pause and resume during a game, quit otherwise) and
// a pause when the application loses the focus.

#include "host/Object.h"
#include "host/SceneObject.h"

namespace Skarvik {

class Hud : public Host::Behaviour {
 public:
  Host::Ref<Host::SceneObject> titlePanel;
  Host::Ref<Host::SceneObject> pauseButton;

  void OnGameStart();
  void OnGameEnd();

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrame() override;
  void OnApplicationPause(bool paused) override;
};

}  // namespace Skarvik
