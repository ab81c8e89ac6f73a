#pragma once
// The localization manager: for each supported language a table of texts, audio clips and sprites
// by key, the language in use, and switching language at run time, which refreshes every localized
// component (LocalizedComponents.h).
//
// A single-instance behaviour. When no manager is in the scene, the first lookup (or language
// switch) instantiates the packaged template "TeskLocalizationTemplate": the object template
// registered under that name, else the text TeskLocalizationTemplate.xml (LocalizationTemplate.h).
//
// The start language is, in this order: the language last chosen (settings key
// "___APPLICATION_LANGUAGE___"), the start language set in the settings ("___DEFAULT_LANGUAGE_PREF___"),
// the first of the device's languages that the manager has (Host::Application::SystemLanguages()),
// English. A stored text that names no language is passed over (and logged once). A switch made by
// ChangeLanguage is stored and the settings saved, so it holds at the next start.
//
//   TeskLocalization::GetValueOf("play");                  // "Play", or nothing
//   TeskLocalization::GetFormatedValueOf("score", 3);      // "Score {0}" gives "Score 3"
//   TeskLocalization::ChangeLanguage(Language::French);

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Singleton.h"
#include "host/objects/Event.h"
#include "localization/Language.h"
#include "localization/LocalizedLanguage.h"
#include "ui/Scene.h"
#include "localization/TextFormat.h"

namespace VantorEngine::Localization {

struct LocalizationTemplateText;

class TeskLocalization : public DesignPatterns::Singleton<TeskLocalization> {
 public:
  static constexpr const char* ApplicationLanguagePreferenceKey = "___APPLICATION_LANGUAGE___";
  static constexpr const char* DefaultLanguagePreferenceKey = "___DEFAULT_LANGUAGE_PREF___";
  static constexpr const char* TemplateName = "TeskLocalizationTemplate";
  // Where the editor keeps one language's string file ({0}: the language); nothing at run time reads it.
  static constexpr const char* LanguagePaths = "VantorEngine/Gen/Xml/Tesk Localization/{0}/strings.xml";

  // Raised after each successful switch, once the localized components show the new language.
  static Host::Event<>& OnLanguageChanged();

  // Set in the editor.
  Scene nextScene;
  int loadSceneDelay = 3;

  // Switches to `language`: true when the manager has it. Then the choice is stored (and the
  // settings saved), every localized text and sprite is refreshed and OnLanguageChanged is raised.
  // A language the manager lacks changes nothing: the language in use stays.
  static bool ChangeLanguage(Language language);
  // Loads nextScene after loadSceneDelay real seconds (Vantor::LoadLevelAfterDelay).
  static void LoadNextLevel();
  // Makes sure a manager with a language in use exists: true when one does (or now does).
  static bool LoadIfNotInScene();
  // The text of `name` in the language in use; nothing when the key is absent or there is no
  // manager with a language (that is logged).
  static std::optional<std::string> GetValueOf(std::string_view name);
  // That text with the values in its placeholders ({0}, {1}, ...; TextFormat.h). Nothing when the
  // text is absent or empty. A text that does not format is returned as it stands, and logged.
  static std::optional<std::string> GetFormatedValueOf(std::string_view key, const std::vector<std::string>& data);
  template <class... A>
  requires(!std::is_same_v<std::decay_t<A>, std::vector<std::string>> && ...)
  static std::optional<std::string> GetFormatedValueOf(std::string_view key, const A&... data) {
    return GetFormatedValueOf(key, std::vector<std::string>{FormatArgument(data)...});
  }
  static std::shared_ptr<Host::AudioClip> GetAudio(std::string_view name);
  static Host::Ref<Host::Sprite> GetSprite(std::string_view name);
  // Whether a language has been set (false while there is no manager).
  static bool IsInitialized();
  // The language in use; English when there is no manager with a language.
  static Language CurrentLanguage();

  // The start language (above); kept in debugLanguage.
  Language DebugLanguage();
  std::vector<std::shared_ptr<LocalizedLanguage>>& Languages() { return _languages; }
  void SetLanguages(std::vector<std::shared_ptr<LocalizedLanguage>> languages) { _languages = std::move(languages); }
  std::vector<std::string>& StringKeys() { return _stringKeys; }
  void SetStringKeys(std::vector<std::string> keys) { _stringKeys = std::move(keys); }
  std::vector<std::string>& AudioKeys() { return _audiosKeys; }
  void SetAudioKeys(std::vector<std::string> keys) { _audiosKeys = std::move(keys); }
  std::vector<std::string>& SpriteKeys() { return _spriteKeys; }
  void SetSpriteKeys(std::vector<std::string> keys) { _spriteKeys = std::move(keys); }
  int LanguageCount() const { return static_cast<int>(_languages.size()); }
  // A new table: "strings", "audios" and "sprites" to copies of the three catalogues.
  std::map<std::string, std::vector<std::string>> AllKeys() const;
  void AddLanguage(LocalizedLanguage model);
  // Every entry of the model's language takes the model's texts; without one, the model is appended.
  void Load(const LocalizedLanguage& model);
  bool HasLanguage(Language language) const;
  // In every language, keeps only the entries whose key is in the matching catalogue, in order.
  void Validate();
  // The language in use, or nullptr.
  const LocalizedLanguage* Current() const { return currentLanguage.get(); }

  // Fills a manager from the template's text form (the entries' resources are loaded by name).
  void ReadFrom(const LocalizationTemplateText& text);

 private:
  // The manager in the scene, else the one made from the packaged template; nullptr (logged) when
  // there is none.
  static TeskLocalization* Find();
  static TeskLocalization* FromTemplate();
  bool Switch(Language language, bool remember);
  static const Host::SceneObject* Context();

  std::vector<std::shared_ptr<LocalizedLanguage>> _languages;
  std::vector<std::string> _stringKeys, _audiosKeys, _spriteKeys;
  std::shared_ptr<LocalizedLanguage> currentLanguage;
  Language debugLanguage = Language::English;
  bool isInitialized = false;
  // Stored texts that named no language, reported once each.
  std::vector<std::string> mReportedStoredTexts;
};

}  // namespace VantorEngine::Localization
