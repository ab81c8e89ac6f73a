#pragma once
// The app shell's scene content: the splash scene "Splash" (the intro movie on black, then the game
// scene) and the rate-us popup the game builds at each game's end.

#include "host/scene/SceneObject.h"
#include "host/scene/World.h"

namespace SkarvikContent {

inline constexpr const char* SplashScene = "Splash";
inline constexpr const char* IntroMovie = "Movies/intro.webm";

// Builds the splash scene into the world (what loading "Splash" does).
void BuildSplashScene(Host::World& world);
// The rate-us popup, full screen under `canvas` (a dim over everything and a board with the
// question and "Yes", "Later", "Never"), its RateUsManager set up before it is created: it counts
// one game and prompts at Skarvik::RatePrompt::GamesBeforePrompt. Returns the popup's object.
Host::SceneObject& BuildRatePopup(Host::Transform& canvas);

}  // namespace SkarvikContent
