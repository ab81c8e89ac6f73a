// The project's localization data: the CSV table of the game's labels and the manager's template,
// read as the game reads them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "LocalizationFixture.h"
#include "localization/Config.h"
#include "localization/LocalizationTemplate.h"
#include "resources/ResourceFiles.h"

using Host::LogLevel;
using namespace VantorEngine::Localization;

namespace {

// Reads a file of the source tree in binary, so line ends and UTF-8 bytes arrive unchanged. A file
// that cannot be opened gives an empty text, which the checks on keys then catch.
std::string Source(const std::string& relative) {
  std::ifstream in(std::string(VANTOR_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Puts the project's own two data files where the game looks for them, so the tests read the real
// content through the ordinary lookup.
class ShippedLabels : public TestSupport::LocalizationTest {
 protected:
  void SetUp() override {
    // The base class goes first, before its data folder is written to.
    LocalizationTest::SetUp();
    TestSupport::ResourceFiles files(AppDataDir());
    files.Text("localize.csv", Source("content/localize.csv"));
    files.Text("TeskLocalizationTemplate.xml", Source("content/TeskLocalizationTemplate.xml"));
  }
};

// The labels the game shows.
const char* kKeys[] = {"title",  "hint",   "play",   "score",  "best",           "game_over",   "play_again",
                       "new_best", "paused", "resume", "advert", "advert_seconds", "advert_note", "hit"};

TEST_F(ShippedLabels, TheTableHasEveryLabelInEnglishAndChineseWithoutAWarning) {
  for (const char* device : {"en-US", "zh-CN"}) {
    Device(device);
    mWorld.reset();
    mWorld = std::make_unique<Host::World>();
    for (const char* key : kKeys) {
      const std::string text = Config::GetLocalize(key);
      // A key that is not found comes back as itself, so a text equal to its key means the label
      // is absent for this locale.
      EXPECT_NE(text, key) << key << " in " << Config::Locale();
      EXPECT_FALSE(text.empty()) << key;
    }
  }
  // Every listed key was found above, so an equal count also rules out keys that are not on the
  // list.
  EXPECT_EQ(Config::LocalizeMap().size(), std::size(kKeys));
  // The loop ended on zh-CN, so the lookup is still Chinese here.
  EXPECT_EQ(Config::GetLocalize("play"), "开始");
  EXPECT_EQ(mLog.Count(LogLevel::Warning) + mLog.Count(LogLevel::Error), 0);
}

TEST_F(ShippedLabels, TheManagersTemplateHoldsTheSameKeysAndTexts) {
  LocalizationTemplateText t = ReadLocalizationTemplate(Source("content/TeskLocalizationTemplate.xml"));
  // The loop below indexes kKeys by position, so the sizes must agree before it runs. The template
  // has to list the keys in the same order too.
  ASSERT_EQ(t.stringKeys.size(), std::size(kKeys));
  for (std::size_t i = 0; i < t.stringKeys.size(); ++i) EXPECT_EQ(t.stringKeys[i].name, kKeys[i]);
  for (auto [language, locale] : {std::pair{Language::English, "en"}, std::pair{Language::Chinese, "cn"}}) {
    ASSERT_TRUE(TeskLocalization::ChangeLanguage(language));
    for (const char* key : kKeys)
      EXPECT_EQ(TeskLocalization::GetValueOf(key), Config::LocalizeMap().at(key).at(locale)) << key << " " << locale;
  }
  // Chinese was the last language chosen in the loop, and the 5 is set into the text's
  // placeholder.
  EXPECT_EQ(TeskLocalization::GetFormatedValueOf("advert_seconds", 5), "广告 - 5 秒");
  EXPECT_EQ(mLog.Count(LogLevel::Warning) + mLog.Count(LogLevel::Error), 0);
}

}  // namespace
