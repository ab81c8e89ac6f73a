#pragma once
// Loads a chosen scene after a delay in real seconds, from a splash screen for example: on its own
// before the first frame when loadOnStart is set, or when Load is called.

#include "host/scene/SceneObject.h"
#include "ui/Scene.h"

namespace VantorEngine {

class SceneLoader : public Host::Behaviour {
 public:
  Scene scene;
  float delay = 0;  // real seconds
  bool loadOnStart = false;

  // Settings edited: a negative delay becomes 0.
  void OnValidate();
  // Starts the delayed load (Vantor::LoadLevelAfterDelay); a scene without a name, or one no scene
  // of the world is registered under, is refused with an error and nothing happens.
  void Load();

 protected:
  void OnFirstFrame() override;
};

}  // namespace VantorEngine
