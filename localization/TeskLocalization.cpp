/*
 * Finds or builds the single manager, chooses its language and answers lookups by key. The static
 * lookups first call LoadIfNotInScene, which uses the manager in the scene or makes one with
 * FromTemplate, then sets the start language from DebugLanguage through Switch. Switch is the one
 * place that sets the language in use; it refreshes the localized components, then raises the
 * event. ChangeLanguage takes the same path but also stores the choice.
 */
#include "localization/TeskLocalization.h"

#include <algorithm>
#include <exception>

#include "engine/core/Debugger.h"
#include "engine/core/Vantor.h"
#include "host/audio/Audio.h"
#include "host/presentation/Sprite.h"
#include "host/resources/PackagedAssets.h"
#include "host/resources/Resources.h"
#include "host/scene/Template.h"
#include "host/system/Application.h"
#include "host/system/Log.h"
#include "host/system/Settings.h"
#include "localization/LocalizationTemplate.h"
#include "localization/LocalizedComponents.h"

namespace VantorEngine::Localization {

namespace {

// The manager last found, so that a lookup does not search the scene each time.
Host::Ref<TeskLocalization>& Known() {
  static Host::Ref<TeskLocalization> known;
  return known;
}

}  // namespace

// Belongs to the class and not to one manager, so subscribers stay when another manager takes
// over.
Host::Event<>& TeskLocalization::OnLanguageChanged() {
  static Host::Event<> event;
  return event;
}

// The remembered manager serves only while its object is active in the scene; otherwise the scene
// is asked again. IsMissingInScene comes before Instance(), so that callers get nullptr and can
// turn to the template.
TeskLocalization* TeskLocalization::Find() {
  if (TeskLocalization* m = Known().Get(); m && m->GetSceneObject().ActiveInHierarchy()) return m;
  if (IsMissingInScene()) return nullptr;
  TeskLocalization* m = Instance();
  Known() = m;
  return m;
}

// Gives log calls an object to point at. It reads only the remembered manager, without searching,
// and may be nullptr.
const Host::SceneObject* TeskLocalization::Context() {
  TeskLocalization* m = Known().Get();
  return m ? &m->GetSceneObject() : nullptr;
}

// Tries the object template first and the text resource second. Either way the new manager is
// picked up through Find, which also remembers it for later lookups.
TeskLocalization* TeskLocalization::FromTemplate() {
  const std::string missing =
      std::string("There is no localization object template \"") + TemplateName + "\" among the packaged resources";
  if (Host::Resources::Exists<Host::ObjectTemplate>(TemplateName)) {
    Host::Resources::Load<Host::ObjectTemplate>(TemplateName)->Instantiate();
    if (TeskLocalization* m = Find()) return m;
    Debugger::LogError(std::string("The localization object template \"") + TemplateName +
                       "\" makes no TeskLocalization");
    return nullptr;
  }
  if (!Host::Resources::Exists<Host::TextResource>(TemplateName)) {
    Debugger::LogError(missing);
    return nullptr;
  }
  Host::Ref<Host::TextResource> text = Host::Resources::Load<Host::TextResource>(TemplateName);
  if (!text) {  // the host logged why
    Debugger::LogError(missing);
    return nullptr;
  }
  LocalizationTemplateText parsed;
  try {
    // Parsing comes before any object is made, so a damaged template leaves no half-filled manager
    // in the scene.
    parsed = ReadLocalizationTemplate(text->Text());
  } catch (const std::exception& e) {
    std::string file =
        Host::Resources::Locate(Host::ResourceKind::TextResource, TemplateName).value_or(TemplateName);
    Host::Log::Error(std::string("The localization object template \"") + TemplateName + "\" (" + file +
                     ") is damaged: " + e.what());
    return nullptr;
  }
  // `parsed` is captured by reference, so the builder may run only while this function is active;
  // the Instantiate call below does that.
  Host::ObjectTemplate tpl(TemplateName, [&parsed](Host::SceneObject& root) {
    root.AddComponent<TeskLocalization>().ReadFrom(parsed);
  });
  tpl.Instantiate();
  return Find();
}

// Replaces the catalogues and languages but leaves currentLanguage alone; LoadIfNotInScene chooses
// one afterwards.
void TeskLocalization::ReadFrom(const LocalizationTemplateText& text) {
  nextScene = Scene(text.nextScene);
  loadSceneDelay = text.loadSceneDelay;
  auto names = [](const std::vector<TemplateKey>& keys) {
    std::vector<std::string> out;
    for (const TemplateKey& k : keys) out.push_back(k.name);
    return out;
  };
  _stringKeys = names(text.stringKeys);
  _audiosKeys = names(text.audioKeys);
  _spriteKeys = names(text.spriteKeys);
  _languages.clear();
  for (const TemplateLanguage& l : text.languages) {
    auto language = std::make_shared<LocalizedLanguage>();
    language->SetLanguage(l.language);
    std::vector<LocalizedLanguage::StringKV> strings;
    for (const TemplateEntry& e : l.strings) strings.emplace_back(e.key, e.value);
    std::vector<LocalizedLanguage::AudioClipKV> audios;
    // An entry without a resource name keeps its key with a null clip, and no load is tried.
    // Sprites follow the same rule.
    for (const TemplateEntry& e : l.audios)
      audios.emplace_back(e.key, e.value.empty() ? nullptr : Host::Resources::Load<Host::AudioClip>(e.value));
    std::vector<LocalizedLanguage::SpriteKV> sprites;
    for (const TemplateEntry& e : l.sprites)
      sprites.emplace_back(e.key, e.value.empty() ? Host::Ref<Host::Sprite>() : Host::Resources::Load<Host::Sprite>(e.value));
    language->SetStrings(std::move(strings));
    language->SetAudios(std::move(audios));
    language->SetSprites(std::move(sprites));
    _languages.push_back(std::move(language));
  }
}

// --- Switching ---

bool TeskLocalization::Switch(Language language, bool remember) {
  // Null entries are skipped, and if a language is listed twice the first one is used.
  auto it = std::find_if(_languages.begin(), _languages.end(),
                         [&](const std::shared_ptr<LocalizedLanguage>& l) { return l && l->GetLanguage() == language; });
  // A language the manager lacks leaves the one in use: lookups keep working.
  if (it == _languages.end()) return false;
  // Must be set before the refresh below. Each component's lookup passes through LoadIfNotInScene,
  // which would start another Switch if currentLanguage were still null. Sharing ownership also
  // keeps this table alive if SetLanguages replaces the list.
  currentLanguage = *it;
  isInitialized = true;
  // The start language is not remembered. Stored under the application key, it would rank first at
  // the next start and hide a later change of the default or device language.
  if (remember) {
    // Saved at once: the choice must hold at the next start even if this run ends abruptly.
    const std::string name = Localization::ToString(language);
    // Choosing the language that is already stored costs no write.
    if (!Host::Settings::HasKey(ApplicationLanguagePreferenceKey) ||
        Host::Settings::GetString(ApplicationLanguagePreferenceKey) != name) {
      Host::Settings::SetString(ApplicationLanguagePreferenceKey, name);
      Host::Settings::Save();
    }
  }
  LocalizedString::OnLanguageChanged();
  LocalizedSprite::OnLanguageChanged();
  OnLanguageChanged().Invoke();
  return true;
}

bool TeskLocalization::ChangeLanguage(Language language) {
  // Without a manager, the packaged one is made first: an empty one made here would hide it.
  TeskLocalization* m = Find();
  if (!m) m = FromTemplate();
  return m && m->Switch(language, true);
}

void TeskLocalization::LoadNextLevel() {
  // This too may create the manager, in which case nextScene and the delay come from the template.
  TeskLocalization* m = Find();
  if (!m) m = FromTemplate();
  if (!m) return;
  if (m->nextScene.SceneName().empty()) {
    // Loading no scene would still clear every routine of the engine object.
    Debugger::LogError("TeskLocalization has no next scene to load", &m->GetSceneObject());
    return;
  }
  Vantor::LoadLevelAfterDelay(m->nextScene, static_cast<float>(m->loadSceneDelay));
}

// A manager that already has a language returns at once, which is the usual case for lookups. One
// without a language tries the start language again at each call and reports failure only through
// the result; the template path below also logs why.
bool TeskLocalization::LoadIfNotInScene() {
  if (TeskLocalization* m = Find()) {
    if (m->currentLanguage) return true;
    return m->Switch(m->DebugLanguage(), false);
  }
  TeskLocalization* m = FromTemplate();
  if (!m) return false;
  // Checked before the switch, so that a manager without languages gets its own message and not
  // the one about an unregistered language.
  if (m->_languages.empty()) {
    Debugger::LogError("TeskLocalization is not Setup ! ", &m->GetSceneObject());
    return false;
  }
  const Language start = m->DebugLanguage();
  if (m->Switch(start, false)) return true;
  Debugger::LogError(Localization::ToString(start) + " language is not register in TeskLocalization !",
                     &m->GetSceneObject());
  return false;
}

// --- Lookups ---

std::optional<std::string> TeskLocalization::GetValueOf(std::string_view name) {
  // Find is called again because LoadIfNotInScene may just have made the manager. An absent key
  // returns nothing without a log; the error below is for having no language at all.
  if (LoadIfNotInScene())
    if (TeskLocalization* m = Find(); m && m->currentLanguage) return m->currentLanguage->GetString(name);
  Debugger::LogError("Tesk Localization is not initialized !", Context());
  return std::nullopt;
}

std::optional<std::string> TeskLocalization::GetFormatedValueOf(std::string_view key,
                                                                const std::vector<std::string>& data) {
  LoadIfNotInScene();
  std::optional<std::string> text = GetValueOf(key);
  if (!text || text->empty()) return std::nullopt;
  // FormatText throws for a malformed text and also for too few values: "Score {0}" with no values
  // is logged and comes back as "Score {0}".
  try {
    return FormatText(*text, data);
  } catch (const std::invalid_argument& e) {
    // A translation with a stray brace still shows; the translator hears of it.
    Debugger::LogError("The text of \"" + std::string(key) + "\" does not format (" + e.what() + ")", Context());
    return text;
  }
}

std::shared_ptr<Host::AudioClip> TeskLocalization::GetAudio(std::string_view name) {
  if (LoadIfNotInScene())
    if (TeskLocalization* m = Find(); m && m->currentLanguage) return m->currentLanguage->GetAudio(name);
  Debugger::LogError("TeskLocalization is not initialized !", Context());
  return nullptr;
}

Host::Ref<Host::Sprite> TeskLocalization::GetSprite(std::string_view name) {
  if (LoadIfNotInScene())
    if (TeskLocalization* m = Find(); m && m->currentLanguage) return m->currentLanguage->GetSprite(name);
  Debugger::LogError("TeskLocalization is not initialized !", Context());
  return {};
}

// Never builds the manager from the template, so it can be polled as a condition, as Register
// does.
bool TeskLocalization::IsInitialized() {
  TeskLocalization* m = Find();
  return m && m->isInitialized;
}

Language TeskLocalization::CurrentLanguage() {
  // Unlike IsInitialized, this may create the manager and set its start language.
  if (LoadIfNotInScene())
    if (TeskLocalization* m = Find(); m && m->currentLanguage) return m->currentLanguage->GetLanguage();
  return Language::English;
}

// --- The manager's content ---

Language TeskLocalization::DebugLanguage() {
  // The user's own choice is read before the default. A stored language is returned without asking
  // HasLanguage, so the Switch that follows can still fail.
  for (const char* key : {ApplicationLanguagePreferenceKey, DefaultLanguagePreferenceKey}) {
    if (!Host::Settings::HasKey(key)) continue;
    const std::string text = Host::Settings::GetString(key);
    if (std::optional<Language> stored = TryParseLanguage(text)) {
      debugLanguage = *stored;
      return debugLanguage;
    }
    // The settings file can be edited by hand: a text that is no language counts as none.
    if (std::find(mReportedStoredTexts.begin(), mReportedStoredTexts.end(), std::string(key) + text) ==
        mReportedStoredTexts.end()) {
      // Key and text are remembered together, so the same bad text under the other key is reported
      // too. Without this list the warning would return at each lookup while no language is in
      // use.
      mReportedStoredTexts.push_back(std::string(key) + text);
      Debugger::LogWarning("The stored language \"" + text + "\" (" + key + ") is no language; it is passed over",
                           &GetSceneObject());
    }
  }
  // The device's order decides among the languages the manager has: with French then German on the
  // device, and only English and German here, the result is German.
  for (const std::string& tag : Host::Application::SystemLanguages()) {
    std::optional<Language> device = LanguageOfTag(tag);
    if (device && HasLanguage(*device)) {
      debugLanguage = *device;
      return debugLanguage;
    }
  }
  // The last resort is not checked against the manager's languages either; Switch returns false if
  // English is absent.
  debugLanguage = Language::English;
  return debugLanguage;
}

std::map<std::string, std::vector<std::string>> TeskLocalization::AllKeys() const {
  return {{"strings", _stringKeys}, {"audios", _audiosKeys}, {"sprites", _spriteKeys}};
}

// Does not look for an existing entry of that language; a second one would stay hidden behind the
// first in Switch. Load checks before it appends.
void TeskLocalization::AddLanguage(LocalizedLanguage model) {
  _languages.push_back(std::make_shared<LocalizedLanguage>(std::move(model)));
}

void TeskLocalization::Load(const LocalizedLanguage& model) {
  bool found = false;
  for (auto& l : _languages)
    if (l && l->GetLanguage() == model.GetLanguage()) {
      // Only the texts are replaced; clips, sprites and flag stay. If this is the language in use,
      // lookups see the new texts at once, but components show them only after their next refresh.
      l->SetStrings(model.Strings());
      found = true;
    }
  if (!found) AddLanguage(model);
}

bool TeskLocalization::HasLanguage(Language language) const {
  return std::any_of(_languages.begin(), _languages.end(),
                     [&](const std::shared_ptr<LocalizedLanguage>& l) { return l && l->GetLanguage() == language; });
}

// Works on the shared tables, so the language in use is trimmed as well. With the string catalogue
// holding just "play", entries "play" and "quit" are reduced to "play"; an empty catalogue empties
// its table.
void TeskLocalization::Validate() {
  auto keep = [](const auto& list, const std::vector<std::string>& keys) {
    std::decay_t<decltype(list)> out;
    for (const auto& e : list)
      if (std::find(keys.begin(), keys.end(), e.key()) != keys.end()) out.push_back(e);
    return out;
  };
  for (auto& l : _languages) {
    if (!l) continue;
    l->SetStrings(keep(l->Strings(), _stringKeys));
    l->SetAudios(keep(l->Audios(), _audiosKeys));
    l->SetSprites(keep(l->Sprites(), _spriteKeys));
  }
}

}  // namespace VantorEngine::Localization
