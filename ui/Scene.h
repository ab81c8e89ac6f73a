#pragma once
// A scene named for loading: the scene chosen in the editor (no role at run time) and its name,
// which is what loading uses (the scene loader, the localization manager). A Scene converts to
// text as its name.

#include <string>
#include <utility>

namespace VantorEngine {

struct Scene {
  std::string sceneAsset;  // the editor's reference to the scene; nothing at run time reads it
  std::string sceneName;

  Scene() = default;
  explicit Scene(std::string name) : sceneName(std::move(name)) {}
  Scene(std::string asset, std::string name) : sceneAsset(std::move(asset)), sceneName(std::move(name)) {}

  const std::string& SceneName() const { return sceneName; }
  operator const std::string&() const { return sceneName; }
};

}  // namespace VantorEngine
