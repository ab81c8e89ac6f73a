/*
 * Clamps the delay and hands the scene's name to Vantor, either at the first frame or on demand.
 */
#include "ui/SceneLoader.h"

#include <algorithm>

#include "engine/core/Vantor.h"

namespace VantorEngine {

void SceneLoader::OnValidate() { delay = std::max(0.0f, delay); }

void SceneLoader::OnFirstFrame() {
  if (loadOnStart) Load();
}

void SceneLoader::Load() {
  OnValidate();
  Vantor::LoadLevelAfterDelay(scene.SceneName(), delay);
}

}  // namespace VantorEngine
