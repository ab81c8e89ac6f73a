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

// The world frame the camera shows: the launch line y = 0 near the bottom, y = -1 at the bottom
// edge, room above for the highest throw (about 1.9 units).
inline constexpr float CameraY = 0.6f;
inline constexpr float CameraHalfHeight = 1.6f;

void RegisterTemplates();
void RemoveTemplates();
void RegisterScenes(Host::World& world);
// Builds the game scene into the world (what loading "Game" does).
void BuildGameScene(Host::World& world);

}  // namespace SkarvikContent
