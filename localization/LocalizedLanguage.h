#pragma once
// One language's content: its flag picture and its texts, audio clips and sprites by key.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "localization/Language.h"
#include "resources/KeyValue.h"

namespace VantorEngine::Localization {

class LocalizedLanguage {
 public:
  using StringKV = ResourceManagement::StringKV;
  using AudioClipKV = ResourceManagement::AudioClipKV;
  using SpriteKV = ResourceManagement::SpriteKV;

  LocalizedLanguage() = default;
  explicit LocalizedLanguage(std::vector<StringKV> strings) : _strings(std::move(strings)) {}

  Language GetLanguage() const { return language; }
  // Sets the language and loads its flag, the packaged texture "flags/<name>_flag" (the path lower
  // cased: "flags/english_flag"); the flag is empty when there is none.
  void SetLanguage(Language value);
  Host::Ref<Host::Texture2D> flag() const { return _flag; }

  const std::vector<StringKV>& Strings() const { return _strings; }
  void SetStrings(std::vector<StringKV> strings) { _strings = std::move(strings); }
  const std::vector<AudioClipKV>& Audios() const { return _audios; }
  void SetAudios(std::vector<AudioClipKV> audios) { _audios = std::move(audios); }
  const std::vector<SpriteKV>& Sprites() const { return _sprites; }
  void SetSprites(std::vector<SpriteKV> sprites) { _sprites = std::move(sprites); }

  // The first entry with exactly that key gets the value; without one, an entry is appended.
  void SetString(std::string_view key, std::string value);
  void SetAudio(std::string_view key, std::shared_ptr<Host::AudioClip> value);
  void SetSprite(std::string_view key, Host::Ref<Host::Sprite> value);
  // The value of the first entry with exactly that key, or nothing.
  std::optional<std::string> GetString(std::string_view key) const;
  std::shared_ptr<Host::AudioClip> GetAudio(std::string_view key) const;
  Host::Ref<Host::Sprite> GetSprite(std::string_view key) const;

  std::string ToString() const { return Localization::ToString(language); }

  bool foldout = false;  // authoring display state only

 private:
  Host::Ref<Host::Texture2D> _flag;
  Language language = Language::English;
  std::vector<StringKV> _strings;
  std::vector<AudioClipKV> _audios;
  std::vector<SpriteKV> _sprites;
};

}  // namespace VantorEngine::Localization
