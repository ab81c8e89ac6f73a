#pragma once
// The game's use of the app shell: the splash that plays the intro movie and then loads the game,
// "swipe to start" on the title through the framework's InputManager, and the rate-us prompt after
// a few games. The back key's meanings (quit from the panels, pause in a game) are the Hud's.

#include <string>

#include "host/core/Math.h"
#include "host/scene/SceneObject.h"
#include "ui/RateUsManager.h"
#include "ui/SceneLoader.h"
#include "ui/VideoPlayer.h"

namespace Skarvik {

// On the splash scene: once its movie has ended (or was skipped, missing or broken) the loader
// loads the game. The back key asks twice before it quits, as on the title.
class Splash : public Host::Behaviour {
 public:
  Host::Ref<VantorEngine::VideoPlayer> player;
  Host::Ref<VantorEngine::SceneLoader> loader;

  bool Loading() const { return mLoading; }

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  bool mLoading = false;
  int mFrames = 0;
};

// On the game scene: a swipe in any direction while the title is up starts the game. Touches come
// through InputManager in swipe mode; a mouse drag as long as the shortest swipe does the same,
// because a desktop window makes no touches from the mouse and its player would find the title's
// "swipe to start" dead otherwise.
class SwipeStart : public Host::Behaviour {
 public:
  Host::Ref<Host::SceneObject> titlePanel;

  // Starts the game when the title is up and no game runs; what each swipe event calls.
  void OnSwipe();

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrame() override;

 private:
  bool mDragging = false;
  Host::Vector3 mDragStart;
};

// On the game scene: at each game's end a fresh rate-us popup is built on the canvas. Its
// RateUsManager counts the game in the settings store and fades in at the threshold; a player's
// answer is kept there too. The store address is a setting.
class RatePrompt : public Host::Behaviour {
 public:
  // Settings store key (text) of the address "Yes" opens, and its default.
  static constexpr const char* StoreUrlKey = "rateus.storeUrl";
  static constexpr const char* DefaultStoreUrl = "https://play.google.com/store/apps/details?id=net.skarvik.game";
  // Games played before the prompt shows.
  static constexpr int GamesBeforePrompt = 3;

  // Builds the popup under `parent` (the content's look) and returns its manager's object.
  using Builder = Host::SceneObject& (*)(Host::Transform& parent);
  Builder build = nullptr;
  Host::Ref<Host::Transform> parent;

  static std::string StoreUrl();
  // The popup of the last game's end (empty before the first).
  Host::Ref<VantorEngine::RateUsManager> Current() const { return mCurrent; }

  void OnGameEnd();

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Host::Ref<VantorEngine::RateUsManager> mCurrent;
};

}  // namespace Skarvik
