#pragma once
// The game's scene content, authored in code: the object templates the resource registry names
// ("WoodA", "WoodB", "WoodC", "BigWood", "bomb", "TextEffect", "WoodTemplate") and the game scene
// "Game" with its camera, backdrop, model, controller, view, blade, HUD and panels.
//
//   SkarvikContent::RegisterTemplates();
//   SkarvikContent::RegisterScenes(world);
//   world.LoadScene(SkarvikContent::GameScene);

#include "host/scene/World.h"

namespace SkarvikContent {

inline constexpr const char* GameScene = "Game";
// Items fly on this layer; the blade's point query looks only there.
inline constexpr int ItemLayer = 8;

// The UI is laid out on a canvas whose short side is this many units at any screen shape, with
// this margin from the screen's edges (a thirtieth of the short side).
inline constexpr float UiShortSide = 720;
inline constexpr float UiMargin = 24;

// The world rectangle the camera always shows: where the throws take the items (every template's
// sprite, whole, from when it has risen into view until it falls back to the launch line). Its
// bottom edge, the view's, lies above the launch line by the tallest item's half height, so every
// item starts just out of view below it and flies in. Needs the content (the sprites' sizes).
Host::Rect PlayfieldArea();

void RegisterTemplates();
void RemoveTemplates();
void RegisterScenes(Host::World& world);
// Builds the game scene into the world (what loading "Game" does).
void BuildGameScene(Host::World& world);

}  // namespace SkarvikContent
