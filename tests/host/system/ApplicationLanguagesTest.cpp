// The device's languages: read from the locale environment on the desktop, replaced by the
// application's language setting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "host/system/Application.h"
#include "support/HeadlessWorld.h"

namespace {

std::map<std::string, std::string>& FakeEnvironment() {
  static std::map<std::string, std::string> env;
  return env;
}
// A plain function with getenv's shape, null for an unset name. The pointer leads into the map's
// string, so it holds only until that entry changes.
const char* Fake(const char* name) {
  auto it = FakeEnvironment().find(name);
  return it == FakeEnvironment().end() ? nullptr : it->second.c_str();
}

struct EnvironmentCase {
  std::map<std::string, std::string> env;
  std::vector<std::string> languages;
};

// The rows fix the rules: LC_ALL beats LC_MESSAGES, which beats LANG; encoding and modifier are
// cut and the underscore becomes a hyphen, so de_AT.UTF-8@euro reads de-AT. In the list, en_GB
// from LANG is already present and is not added again, and the gap in pt_BR::de is skipped.
TEST(ApplicationLanguages, FromTheEnvironmentInOrderOfPrecedence) {
  const EnvironmentCase cases[] = {
      {{}, {}},
      {{{"LANG", "fr_FR.UTF-8"}}, {"fr-FR"}},
      {{{"LANG", "de_AT.UTF-8@euro"}}, {"de-AT"}},
      {{{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "es_ES.UTF-8"}}, {"es-ES"}},
      {{{"LANG", "fr_FR"}, {"LC_MESSAGES", "es_ES"}, {"LC_ALL", "it_IT"}}, {"it-IT"}},
      {{{"LANG", ""}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, {"ja-JP"}},
      // LANGUAGE lists the choices first; the locale comes last, once.
      {{{"LANGUAGE", "zh_CN:en_GB:en"}, {"LANG", "en_GB.UTF-8"}}, {"zh-CN", "en-GB", "en"}},
      {{{"LANGUAGE", "pt_BR::de"}}, {"pt-BR", "de"}},
      // The "C" locale asks for no translation, whatever LANGUAGE says.
      {{{"LANG", "C"}}, {}},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "fr"}}, {}},
      {{{"LC_ALL", "POSIX"}, {"LANG", "fr_FR"}}, {}},
  };
  for (const EnvironmentCase& c : cases) {
    // Replaces the whole map, so no variable leaks in from the row before.
    FakeEnvironment() = c.env;
    std::string shown;
    // Builds a label from the row's variables, since the loop alone would not tell which one
    // failed.
    for (auto& [k, v] : c.env) shown += k + "=" + v + " ";
    EXPECT_EQ(Host::Application::LanguagesFromEnvironment(&Fake), c.languages) << shown;
  }
  FakeEnvironment().clear();
}

TEST(ApplicationLanguages, TheLanguageSettingStandsForTheDevice) {
  const char* argv[] = {"skarvik", "--language=th_TH.UTF-8", "--editor"};
  TestSupport::TempDir data;
  Host::ApplicationSettings s = Host::Application::ParseSettings(3, argv);
  // Both folders are pointed into the temporary one before Configure is given the settings.
  s.persistentDataPath = data.Path() + "/persistent";
  s.dataPath = data.Path() + "/app";
  // Parsing keeps the setting as typed; the th-TH form appears only in SystemLanguages.
  EXPECT_EQ(s.language, "th_TH.UTF-8");
  // Holds only if --editor is recognised as well as the language option.
  EXPECT_TRUE(s.unusedArguments.empty());
  Host::Application::Configure(s);
  EXPECT_EQ(Host::Application::SystemLanguages(), std::vector<std::string>{"th-TH"});
  // With the setting cleared, a second Configure must drop th-TH and go back to the environment.
  s.language.clear();
  Host::Application::Configure(s);
  EXPECT_EQ(Host::Application::SystemLanguages(),
            Host::Application::LanguagesFromEnvironment([](const char* name) -> const char* {
              // Reads the real environment rather than the fake one, so the expectation follows
              // whatever locale the test machine has.
              return std::getenv(name);
            }));
}

}  // namespace
