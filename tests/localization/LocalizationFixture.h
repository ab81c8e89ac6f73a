#pragma once
// A headless world with the localization manager's packaged template registered from the test's
// languages, the device's language set, and the class-wide state of localization reset.

#include <string>
#include <utility>
#include <vector>

#include "host/scene/Template.h"
#include "host/system/Application.h"
#include "host/system/Settings.h"
#include "localization/Config.h"
#include "localization/TeskLocalization.h"
#include "support/HeadlessWorld.h"

namespace TestSupport {

using Texts = std::vector<std::pair<std::string, std::string>>;

class LocalizationTest : public HeadlessWorldTest {
 protected:
  using Language = VantorEngine::Localization::Language;
  using LocalizedLanguage = VantorEngine::Localization::LocalizedLanguage;
  using TeskLocalization = VantorEngine::Localization::TeskLocalization;

  void SetUp() override {
    HeadlessWorldTest::SetUp();
    Device("en-US");
  }
  void TearDown() override {
    Host::ObjectTemplates::Remove(TeskLocalization::TemplateName);
    HeadlessWorldTest::TearDown();
    Config::Reset();
  }

  // The device's language, as the language setting gives it.
  void Device(const std::string& tag) {
    Host::ApplicationSettings s;
    s.persistentDataPath = PersistentDir();
    s.dataPath = AppDataDir();
    s.isEditor = Editor();
    s.language = tag;
    Host::Application::Configure(s);
    Config::Reset();
  }

  static LocalizedLanguage Lang(Language language, const Texts& texts) {
    LocalizedLanguage l;
    l.SetLanguage(language);
    for (auto& [key, text] : texts) l.SetString(key, text);
    return l;
  }
  // English, French and German texts for "play" and "score".
  static std::vector<LocalizedLanguage> Three() {
    return {Lang(Language::English, {{"play", "Play"}, {"score", "Score {0}"}}),
            Lang(Language::French, {{"play", "Jouer"}, {"score", "Score : {0}"}}),
            Lang(Language::German, {{"play", "Spielen"}, {"score", "Punkte {0}"}})};
  }
  // Registers the packaged template with these languages; `configure` adds to the manager.
  void Template(std::vector<LocalizedLanguage> languages, std::string nextScene = "",
                int delay = 3) {
    Host::ObjectTemplates::Register(TeskLocalization::TemplateName,
                                    [languages, nextScene, delay](Host::SceneObject& root) {
                                      auto& m = root.AddComponent<TeskLocalization>();
                                      for (const LocalizedLanguage& l : languages) m.AddLanguage(l);
                                      m.nextScene = VantorEngine::Scene(nextScene);
                                      m.loadSceneDelay = delay;
                                    });
  }
  int Managers() const { return static_cast<int>(mWorld->FindObjectsOfType<TeskLocalization>(true).size()); }
  // What the settings file on disk holds under `key` (empty when nothing).
  std::string OnDisk(const char* key) const {
    return Host::SettingsStore::LoadFile(Host::Settings::FilePath()).GetString(key);
  }
  int Logged(Host::LogLevel level, std::string_view text) const {
    int n = 0;
    for (const Host::LogEntry& e : mLog.Entries()) n += e.level == level && e.message.find(text) != std::string::npos;
    return n;
  }
};

}  // namespace TestSupport
