/*
 * Gives typed, compile-time names for what the registry holds. A call such as
 * R::audioclip::Music() passes its section's Kind and the registered name to TeskResource::Find
 * and returns the answer as the section's Type. R keeps no results itself, so every call asks Find
 * again. Layers and tags work differently: they are plain constants and never reach the registry.
 */
#pragma once
// The accessor class of the resource registry: one section per kind, each with the registered names
// joined by commas (`Names`) and one read-only property per name, a lookup by kind and exact name:
//
//   std::shared_ptr<const Host::ObjectTemplate> wood = R::objecttemplate::WoodA();
//   Host::Ref<Host::Sprite> heart = R::sprite::LifeEmpty();
//
// A property whose resource is not found reads as empty. The class is written by hand for now; its
// shape is the one the source generator writes from the registry.

#include <memory>

#include "resources/TeskResource.h"

namespace VantorEngine::ResourceManagement {

// Everything here is static, so no R object is needed. The compiler does not tie Names to the
// properties: a name added to one and not to the other still builds, so change both together.
class R {
 public:
  // Type is the same shared pointer that AudioClipKV holds as its value. Type and Kind belong
  // together: the first says what the caller receives, the second which kind is searched.
  struct audioclip {
    using Type = std::shared_ptr<Host::AudioClip>;
    static constexpr Res Kind = Res::AudioClip;
    // The compiler joins the adjacent literals into one text. The comma that ends the first
    // literal is therefore needed; without it WoodCutEffect03 and WoodCutEffect04 would run
    // together as one name.
    static constexpr const char* Names =
        "BladeEffect,Explosion,Music,WoodCutEffect01,WoodCutEffect02,WoodCutEffect03,"
        "WoodCutEffect04";
    static Type BladeEffect() { return TeskResource::Find<Type>(Kind, "BladeEffect"); }
    static Type Explosion() { return TeskResource::Find<Type>(Kind, "Explosion"); }
    static Type Music() { return TeskResource::Find<Type>(Kind, "Music"); }
    static Type WoodCutEffect01() { return TeskResource::Find<Type>(Kind, "WoodCutEffect01"); }
    static Type WoodCutEffect02() { return TeskResource::Find<Type>(Kind, "WoodCutEffect02"); }
    static Type WoodCutEffect03() { return TeskResource::Find<Type>(Kind, "WoodCutEffect03"); }
    static Type WoodCutEffect04() { return TeskResource::Find<Type>(Kind, "WoodCutEffect04"); }
  };
  // Callers get the template itself, as a pointer to const, so they cannot change it through this
  // pointer. ObjectTemplateKV stores a Host::TemplateRef instead, which is turned into the
  // template registered under its name when the object is asked for.
  struct objecttemplate {
    using Type = std::shared_ptr<const Host::ObjectTemplate>;
    static constexpr Res Kind = Res::ObjectTemplate;
    static constexpr const char* Names = "BigWood,bomb,TextEffect,WoodA,WoodB,WoodC,WoodTemplate";
    static Type BigWood() { return TeskResource::Find<Type>(Kind, "BigWood"); }
    // The registered name starts with a small letter while the property starts with a capital. The
    // lookup is by exact name, so the text must stay "bomb".
    static Type Bomb() { return TeskResource::Find<Type>(Kind, "bomb"); }
    static Type TextEffect() { return TeskResource::Find<Type>(Kind, "TextEffect"); }
    static Type WoodA() { return TeskResource::Find<Type>(Kind, "WoodA"); }
    static Type WoodB() { return TeskResource::Find<Type>(Kind, "WoodB"); }
    static Type WoodC() { return TeskResource::Find<Type>(Kind, "WoodC"); }
    static Type WoodTemplate() { return TeskResource::Find<Type>(Kind, "WoodTemplate"); }
  };
  // A property is the registered name with its first letter made a capital and the rest kept:
  // lifeEmpty becomes LifeEmpty, woodB_part_0 becomes WoodB_part_0, and UI_STAR_NORMAL stays as it
  // is. The text given to Find keeps the registered spelling.
  struct sprite {
    using Type = Host::Ref<Host::Sprite>;
    static constexpr Res Kind = Res::Sprite;
    static constexpr const char* Names =
        "background,bomb,lifeEmpty,lifeFilled,UI_STAR_NORMAL,wood01,wood02,wood03,wood04,wood05,"
        "wood06,wood07,woodA,woodB,woodB_part_0,woodB_part_1,woodC,woodC_part_0,woodC_part_1,"
        "woodBtn";
    static Type Background() { return TeskResource::Find<Type>(Kind, "background"); }
    // The object templates have a "bomb" too. Kind keeps the two apart, so one name can serve in
    // several sections.
    static Type Bomb() { return TeskResource::Find<Type>(Kind, "bomb"); }
    static Type LifeEmpty() { return TeskResource::Find<Type>(Kind, "lifeEmpty"); }
    static Type LifeFilled() { return TeskResource::Find<Type>(Kind, "lifeFilled"); }
    static Type UI_STAR_NORMAL() { return TeskResource::Find<Type>(Kind, "UI_STAR_NORMAL"); }
    static Type Wood01() { return TeskResource::Find<Type>(Kind, "wood01"); }
    static Type Wood02() { return TeskResource::Find<Type>(Kind, "wood02"); }
    static Type Wood03() { return TeskResource::Find<Type>(Kind, "wood03"); }
    static Type Wood04() { return TeskResource::Find<Type>(Kind, "wood04"); }
    static Type Wood05() { return TeskResource::Find<Type>(Kind, "wood05"); }
    static Type Wood06() { return TeskResource::Find<Type>(Kind, "wood06"); }
    static Type Wood07() { return TeskResource::Find<Type>(Kind, "wood07"); }
    // The sprite is "woodA" and the object template "WoodA", yet both properties are called WoodA.
    // The section chosen decides both the kind and the spelling that is looked up.
    static Type WoodA() { return TeskResource::Find<Type>(Kind, "woodA"); }
    static Type WoodB() { return TeskResource::Find<Type>(Kind, "woodB"); }
    static Type WoodB_part_0() { return TeskResource::Find<Type>(Kind, "woodB_part_0"); }
    static Type WoodB_part_1() { return TeskResource::Find<Type>(Kind, "woodB_part_1"); }
    static Type WoodC() { return TeskResource::Find<Type>(Kind, "woodC"); }
    static Type WoodC_part_0() { return TeskResource::Find<Type>(Kind, "woodC_part_0"); }
    static Type WoodC_part_1() { return TeskResource::Find<Type>(Kind, "woodC_part_1"); }
    static Type WoodBtn() { return TeskResource::Find<Type>(Kind, "woodBtn"); }
  };
  // The constant is a mask, not a layer number: layer 8 gives 1 << 8 = 256. Masks can be combined
  // with |, but code that expects a layer number needs 8 instead.
  struct layers {
    static constexpr const char* Names = "GameItem";
    // The mask of the layer of that name (layer 8).
    static constexpr int GameItem = 256;
  };
  // Each constant holds its own name as text. They are C strings, so == between two of them
  // compares addresses; compare them as std::string_view or std::string.
  struct tags {
    static constexpr const char* Names = "Untagged,Respawn,Finish,EditorOnly,MainCamera,Player,GameController";
    static constexpr const char* Untagged = "Untagged";
    static constexpr const char* Respawn = "Respawn";
    static constexpr const char* Finish = "Finish";
    static constexpr const char* EditorOnly = "EditorOnly";
    static constexpr const char* MainCamera = "MainCamera";
    static constexpr const char* Player = "Player";
    static constexpr const char* GameController = "GameController";
  };
  // From here on the sections have Names alone, with no Type or Kind, so code written over all
  // sections cannot count on those two members.
  struct animationclip {
    static constexpr const char* Names = "";
  };
  struct font {
    static constexpr const char* Names = "";
  };
  struct uiskin {
    static constexpr const char* Names = "";
  };
  struct material {
    static constexpr const char* Names = "";
  };
  struct mesh {
    static constexpr const char* Names = "";
  };
  struct physicsmaterial3d {
    static constexpr const char* Names = "";
  };
  struct physics2dmaterial {
    static constexpr const char* Names = "";
  };
  struct shader {
    static constexpr const char* Names = "";
  };
  struct textresource {
    static constexpr const char* Names = "";
  };
  struct texture2d {
    static constexpr const char* Names = "";
  };
  struct strings {
    static constexpr const char* Names = "";
  };
  // C++ keywords such as int and bool cannot name a struct; int32 and boolean are ordinary
  // identifiers.
  struct int32 {
    static constexpr const char* Names = "";
  };
  struct boolean {
    static constexpr const char* Names = "";
  };
  struct color {
    static constexpr const char* Names = "";
  };
  struct xmldocument {
    static constexpr const char* Names = "";
  };
};

}  // namespace VantorEngine::ResourceManagement
