#pragma once
// A scene chosen in the editor, named for run time: the scene loader and the localization manager
// load scenes by this name.

#include <string>

namespace VantorEngine {

struct Scene {
  std::string sceneAsset;  // the scene picked in the editor; no role at run time
  std::string sceneName;

  const std::string& SceneName() const { return sceneName; }
  operator const std::string&() const { return sceneName; }
};

}  // namespace VantorEngine
