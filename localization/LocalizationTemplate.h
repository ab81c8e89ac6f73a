#pragma once
// The text form of the packaged template "TeskLocalizationTemplate" (TeskLocalizationTemplate.xml in
// the application data directory): the manager's settings, its key catalogues, and each language's
// content. The build also writes the accessor class R3 from the catalogues.
//
//   <TeskLocalizationTemplate nextScene="Game" loadSceneDelay="3">
//     <StringKey name="play"/>                       the catalogues, in order
//     <AudioKey name="a"/>
//     <SpriteKey name="logo"/>
//     <Language name="English">                      a member name of Language
//       <String name="play" value="Play"/>
//       <AudioClip name="a" path="Audio/Hello"/>     packaged resources by name
//       <Sprite name="logo" path="Sprites/logo"/>
//     </Language>
//   </TeskLocalizationTemplate>
//
// A key twice in one catalogue, a language twice, or an entry twice in one language is a fault, as
// is any other element or attribute.

#include <string>
#include <string_view>
#include <vector>

#include "localization/Language.h"

namespace VantorEngine::Localization {

struct TemplateKey {
  std::string name;
  int line = 0;  // in the text, for messages
};

struct TemplateEntry {
  std::string key;
  std::string value;  // the text, or the packaged resource's name
};

struct TemplateLanguage {
  Language language = Language::English;
  std::vector<TemplateEntry> strings, audios, sprites;
};

struct LocalizationTemplateText {
  std::string nextScene;
  int loadSceneDelay = 3;
  std::vector<TemplateKey> stringKeys, audioKeys, spriteKeys;
  std::vector<TemplateLanguage> languages;
};

// Throws std::runtime_error naming the line and the fault.
LocalizationTemplateText ReadLocalizationTemplate(std::string_view text);

}  // namespace VantorEngine::Localization
