#pragma once
// Behaviours that put the localization manager's content on screen or through the speakers, and a
// key usable as text in code:
//   LocalizedString  a UI label's or world text's text, following language changes;
//   LocalizedSprite  a UI image's or sprite renderer's sprite, following language changes;
//   LocalizedAudio   plays the current language's clip for its key;
//   Flag             a language-choice button;
//   TeskString       a key that converts to its text.
// Every live LocalizedString and LocalizedSprite is listed by handle (a destroyed one reads as
// empty and is dropped), and the manager refreshes them all when the language changes.

#include <optional>
#include <string>
#include <vector>

#include "host/audio/Audio.h"
#include "host/objects/Object.h"
#include "host/presentation/Graphic.h"
#include "host/presentation/Renderer.h"
#include "host/presentation/WorldText.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Button.h"
#include "localization/TeskLocalization.h"

namespace VantorEngine::Localization {

enum class TextComponentType : int { Text = 0, WorldText = 1 };
enum class SpriteComponentType : int { Image = 0, SpriteRenderer = 1 };

class LocalizedString : public Host::Behaviour {
 public:
  TextComponentType type = TextComponentType::Text;
  std::string key;
  Host::Ref<Host::Label> label;
  Host::Ref<Host::WorldText> worldText;

  // Shows the text of `key` in the language in use (empty when the language lacks it).
  void _OnLanguageChanged();
  // Refreshes every registered one, in registration order.
  static void OnLanguageChanged();
  // The registered ones (destroyed ones read empty until the next refresh drops them).
  static std::vector<Host::Ref<LocalizedString>>& LocalizedStrings();

 protected:
  void OnFirstFrame() override;
};

class LocalizedSprite : public Host::Behaviour {
 public:
  SpriteComponentType type = SpriteComponentType::Image;
  std::string key;
  Host::Ref<Host::Image> image;
  Host::Ref<Host::SpriteRenderer> spriteRenderer;

  void _OnLanguageChanged();
  static void OnLanguageChanged();
  static std::vector<Host::Ref<LocalizedSprite>>& LocalizedSprites();

 protected:
  void OnFirstFrame() override;
};

class LocalizedAudio : public Host::Behaviour {
 public:
  std::string key;
  std::shared_ptr<Host::AudioClip> clip;  // the clip last looked up

  // Plays the current language's clip for `key` as a sound effect.
  void Play();
};

class Flag : public Host::Behaviour {
 public:
  Language language = Language::English;
  bool loadNextLevel = false;

 protected:
  void OnFirstFrame() override;

 private:
  void OnClicked();
};

struct TeskString {
  std::string key;

  TeskString() = default;
  explicit TeskString(std::string k) : key(std::move(k)) {}

  // The text in the language in use, or nothing.
  std::optional<std::string> Value() const { return TeskLocalization::GetValueOf(key); }
  // As text: empty when there is none.
  operator std::string() const { return Value().value_or(std::string()); }
  template <class... A>
  std::optional<std::string> Format(const A&... args) const {
    return TeskLocalization::GetFormatedValueOf(key, args...);
  }
};

}  // namespace VantorEngine::Localization
