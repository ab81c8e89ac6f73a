#pragma once
// Readers of the small XML formats of packaged assets (sprites, materials, GUI skins, animation
// clips, physics materials). Each throws std::invalid_argument naming the fault; references to
// other packaged resources inside them (a material's textures, a skin's font) are loaded through
// Resources, with the same checks as any name.

#include <string>
#include <string_view>

#include "host/core/Math.h"

namespace Host {

class Material;
class GuiSkin;
class AnimationClip;
class PhysicsMaterial3D;
class Physics2DMaterial;

namespace ResourceFormats {

struct SpriteSheet {
  std::string texture;  // empty: the sprite's own name
  bool hasRect = false;
  Rect rect;
  Vector2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
};
SpriteSheet ParseSprite(std::string_view text);
void ParseMaterial(std::string_view text, Material& into);
void ParseGuiSkin(std::string_view text, GuiSkin& into);
void ParseAnimationClip(std::string_view text, AnimationClip& into);
void ParsePhysicsMaterial3D(std::string_view text, PhysicsMaterial3D& into);
void ParsePhysics2DMaterial(std::string_view text, Physics2DMaterial& into);

}  // namespace ResourceFormats
}  // namespace Host
