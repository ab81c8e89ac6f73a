// The game in every language it ships: each label's text fits its box (measured with the label's
// own font, size and box, as the host lays it out), every label shown comes from the localization,
// the flags on the title panel switch the language live and the choice holds at the next start, and
// a picture of the title and end panels per language (tests/game/artefacts/languages).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "game/GameText.h"
#include "game/Hud.h"
#include "host/presentation/Graphic.h"
#include "host/presentation/RectTransform.h"
#include "host/presentation/TextLayout.h"
#include "host/presentation/Asset.h"
#include "host/render/OffscreenCapture.h"
#include "host/render/SceneRenderer.h"
#include "host/system/Settings.h"
#include "localization/TeskLocalization.h"
#include "persistence/R2.h"

namespace {

using GameTest::GameScene;
using Skarvik::Controller;
using Skarvik::GameText;
using Skarvik::ShippedLanguages;
using VantorEngine::Localization::Language;
using VantorEngine::Localization::TeskLocalization;
using VantorEngine::Localization::ToString;

// Every label that shows a text of the localization, under the canvas, with the number it shows at
// its longest (a long game's score; the advert's countdown); -1: no number.
struct LabelCase {
  const char* path;
  const char* key;
  int number;
};
const LabelCase kLabels[] = {
    {"TitlePanel/Title/Text", "title", -1},
    {"TitlePanel/Hint/Text", "hint", -1},
    {"TitlePanel/StartButton/Caption", "play", -1},
    {"TitlePanel/TitleBest/Text", "best", 99999},
    {"Best", "best", 99999},
    {"EndPanel/Board/Title/Text", "game_over", -1},
    {"EndPanel/Board/EndScore/Text", "score", 99999},
    {"EndPanel/Board/EndBest/Text", "best", 99999},
    {"EndPanel/Board/PlayAgainButton/Caption", "play_again", -1},
    {"EndPanel/Board/NewBest/Text", "new_best", -1},
    {"PausePanel/Board/Title/Text", "paused", -1},
    {"PausePanel/Board/ResumeButton/Caption", "resume", -1},
    {"AdvertCard/Text/Text", "advert", -1},
    {"AdvertCard/Text/Text", "advert_seconds", 30},
    {"AdvertCard/Note/Text", "advert_note", -1},
};
// Shown in the world, not in a box: the big log's hits.
const char* kWorldTexts[] = {"hit"};

// Chinese and Japanese lines may break between any two characters; the others only at spaces.
bool BreaksAnywhere(Language l) { return l == Language::Chinese || l == Language::Japanese; }

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + " ") {
    if (c == ' ' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

// Why `text` does not fit the label's box, or nothing: wrapped at the box's width as the label draws
// it, its lines must be no taller than the box, and no word may have been broken across two lines.
std::string Overflow(Host::Label& label, const std::string& text, bool breaksAnywhere) {
  label.SetText(text);
  const Host::Rect box = label.GetRect();
  std::ostringstream why;
  const float height = label.PreferredHeight();
  if (height > box.height + 0.01f) why << "is " << height << " high in a box " << box.height << " high; ";
  if (label.HorizontalOverflow() == Host::HorizontalWrapMode::Overflow && label.PreferredWidth() > box.width + 0.01f)
    why << "is " << label.PreferredWidth() << " wide in a box " << box.width << " wide; ";
  if (!breaksAnywhere)
    for (const std::string& word : Words(text)) {
      float w = Host::MeasureText(*label.ResolvedFont(), word, label.FontSize(), label.GetFontStyle()).x;
      if (w > box.width + 0.01f) why << "\"" << word << "\" is " << w << " wide in a box " << box.width << " wide; ";
    }
  return why.str();
}

class LocalizedLabels : public GameScene {
 protected:
  Host::Transform& Canvas() { return World().Find("Canvas")->GetTransform(); }
  Host::Label& LabelAt(const char* path) {
    Host::Transform* t = Canvas().Find(path);
    if (!t) throw std::runtime_error(std::string("no ") + path + " under the canvas");
    Host::Label* label = t->GetSceneObject().GetComponent<Host::Label>();
    if (!label) throw std::runtime_error(std::string("no label on ") + path);
    return *label;
  }
  Host::RectTransform& RectAt(const char* path) {
    Host::Transform* t = Canvas().Find(path);
    if (!t) throw std::runtime_error(std::string("no ") + path + " under the canvas");
    return dynamic_cast<Host::RectTransform&>(*t);
  }

  // A press and release over the middle of a control, a frame apart, as a finger gives them.
  void Tap(const char* path) {
    Host::Vector3 c[4];
    RectAt(path).GetWorldCorners(c);
    Press({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
    Step(1);
    Release();
    Step(2);
  }

  // The shown labels whose text is not the localization's in the language in use: each text with
  // letters in it must be one of that language's texts (with the number it shows).
  std::vector<std::string> ForeignLabels() {
    std::vector<std::string> keys = TeskLocalization::Instance()->StringKeys();
    std::vector<std::string> foreign;
    for (Host::Label* label : World().FindObjectsOfType<Host::Label>()) {
      const std::string& t = label->Text();
      if (!label->GetSceneObject().ActiveInHierarchy() || t.empty()) continue;
      bool letters = false;
      std::string digits;
      for (unsigned char c : t) {
        if (c >= 0x80 || std::isalpha(c)) letters = true;
        if (std::isdigit(c)) digits += static_cast<char>(c);
      }
      // The pause and close controls' marks, the score.
      if (!letters || t == "II" || t == "X") continue;
      bool found = false;
      for (const std::string& key : keys)
        found = found || GameText(key) == t || (!digits.empty() && GameText(key, std::stoi(digits)) == t);
      if (!found) foreign.push_back(label->GetSceneObject().Name() + " under " +
                                    label->GetTransform().Parent()->GetSceneObject().Name() + ": \"" + t + "\"");
    }
    return foreign;
  }
};

TEST_F(LocalizedLabels, EveryTextFitsItsLabelInEveryShippedLanguage) {
  for (Language language : ShippedLanguages) {
    ASSERT_TRUE(TeskLocalization::ChangeLanguage(language)) << ToString(language) << " is not in the template";
    for (const LabelCase& c : kLabels) {
      const std::string text = c.number < 0 ? GameText(c.key) : GameText(c.key, c.number);
      EXPECT_FALSE(text.empty()) << c.key << " in " << ToString(language);
      Host::Label& label = LabelAt(c.path);
      EXPECT_EQ(Overflow(label, text, BreaksAnywhere(language)), "")
          << c.key << " in " << ToString(language) << ": \"" << text << "\" on " << c.path;
      EXPECT_EQ(label.Layout(1).missingGlyphs, 0) << "boxes in " << c.key << " in " << ToString(language);
    }
    for (const char* key : kWorldTexts) EXPECT_FALSE(GameText(key).empty()) << key << " in " << ToString(language);
  }
  // Every text of the template is checked here: a new key needs its label above.
  std::set<std::string> checked(std::begin(kWorldTexts), std::end(kWorldTexts));
  for (const LabelCase& c : kLabels) checked.insert(c.key);
  const std::vector<std::string>& keys = TeskLocalization::Instance()->StringKeys();
  EXPECT_EQ(checked, std::set<std::string>(keys.begin(), keys.end()));
}

// The check itself: a text too long for its box, a word too wide for it and a line too many fail.
TEST_F(LocalizedLabels, TheFitCheckFailsWhereATextOverflows) {
  Host::Label& play = LabelAt("TitlePanel/StartButton/Caption");
  EXPECT_EQ(Overflow(play, "Play", false), "");
  EXPECT_NE(Overflow(play, "Play the game of logs and bombs now", false), "") << "three lines in a button";
  EXPECT_NE(Overflow(play, "Unterhaltungsspielen", false), "") << "a word broken across two lines";
  EXPECT_EQ(Overflow(play, "もう一度遊ぶ", true), "");
  EXPECT_NE(Overflow(play, "もう一度遊ぶ遊ぶ遊ぶ", true), "") << "wrapped between characters to a second line";
  Host::Label& hint = LabelAt("TitlePanel/Hint/Text");
  EXPECT_NE(Overflow(hint, "One line.\nTwo lines.\nThree lines.", false), "");
}

TEST_F(LocalizedLabels, EveryLabelShownIsInTheLanguageInUse) {
  VantorEngine::Serialization::R2::integers::BestScore.SetValue(12);
  // An interstitial may show from 15 real seconds after start-up, once one has loaded.
  mAds->Advance(2.0);
  Run(16);
  for (Language language : {Language::Russian, Language::Hindi}) {
    ASSERT_TRUE(TeskLocalization::ChangeLanguage(language));
    Step(1);
    EXPECT_EQ(LabelAt("TitlePanel/TitleBest/Text").Text(), GameText("best", 12)) << "followed the switch";
    EXPECT_EQ(ForeignLabels(), std::vector<std::string>()) << "the title panel in " << ToString(language);
  }
  Ctl().OnStart();
  Step(1);
  Ctl().OnPause();
  Run(1);
  EXPECT_TRUE(RectAt("PausePanel").GetSceneObject().ActiveSelf());
  EXPECT_EQ(ForeignLabels(), std::vector<std::string>()) << "the pause panel";
  Ctl().OnPause();
  Run(1);
  Controller::EndGame();
  mAds->WaitIdle();
  ASSERT_TRUE(mAds->IsShowing());
  Run(1);
  EXPECT_TRUE(RectAt("AdvertCard").GetSceneObject().ActiveSelf());
  EXPECT_EQ(LabelAt("AdvertCard/Text/Text").Text().find("विज्ञापन - "), 0u) << "the countdown";
  EXPECT_EQ(ForeignLabels(), std::vector<std::string>()) << "the advert card";
  World().GetInput().BackKey();
  Step(1);
  mAds->WaitIdle();
  Run(1);
  EXPECT_TRUE(RectAt("EndPanel").GetSceneObject().ActiveSelf());
  EXPECT_EQ(LabelAt("EndPanel/Board/EndScore/Text").Text(), GameText("score", 0));
  EXPECT_EQ(ForeignLabels(), std::vector<std::string>()) << "the end panel";
}

class LanguageChoice : public LocalizedLabels {
 protected:
  // A new run of the app on the same persistent folder: a fresh world, the settings read again.
  void Restart() {
    mWorld.reset();
    Host::Settings::Reload();
    VantorEngine::Serialization::VP::Reload();
    mWorld = std::make_unique<Host::World>();
    SkarvikContent::RegisterScenes(World());
    World().LoadScene(SkarvikContent::GameScene);
    Step(2);
  }
  // Where the chosen-language marker stands: the flag it is behind.
  std::string MarkedFlag() {
    Host::RectTransform& marker = RectAt("TitlePanel/Languages/Chosen");
    if (!marker.GetSceneObject().ActiveSelf()) return "none";
    for (Language l : ShippedLanguages) {
      std::string path = "TitlePanel/Languages/Flag" + ToString(l);
      Host::Vector2 d = RectAt(path.c_str()).AnchoredPosition() - marker.AnchoredPosition();
      if (d.x * d.x + d.y * d.y < 0.01f) return ToString(l);
    }
    return "between flags";
  }
  std::string FontLanguage() { return Host::AssetLibrary::Of(World()).DefaultFont()->Language(); }
};

TEST_F(LanguageChoice, EveryShippedLanguageHasAFlagSpriteOnTheTitlePanel) {
  for (Language l : ShippedLanguages) {
    std::string path = "TitlePanel/Languages/Flag" + ToString(l);
    auto* image = RectAt(path.c_str()).GetSceneObject().GetComponent<Host::Image>();
    ASSERT_NE(image, nullptr) << path;
    Host::Sprite* sprite = image->GetSprite().Get();
    ASSERT_NE(sprite, nullptr) << "the flag of " << ToString(l);
    EXPECT_GT(sprite->Size().x, sprite->Size().y) << "a flag is wider than high";
  }
  // The flags stand in one row inside the panel's width, apart from each other.
  const float half = RectAt("TitlePanel/Languages").SizeDelta().x / 2;
  float right = -half;
  for (Language l : ShippedLanguages) {
    std::string path = "TitlePanel/Languages/Flag" + ToString(l);
    Host::RectTransform& flag = RectAt(path.c_str());
    float left = flag.AnchoredPosition().x - flag.SizeDelta().x / 2;
    EXPECT_GT(left, right) << path << " overlaps the flag before it or the row's edge";
    right = left + flag.SizeDelta().x;
  }
  EXPECT_LE(right, half);
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 0);
}

TEST_F(LanguageChoice, AFlagSwitchesTheLabelsAtOnceAndTheChoiceHoldsAtTheNextStart) {
  EXPECT_EQ(TeskLocalization::CurrentLanguage(), Language::English) << "the device's language";
  EXPECT_EQ(LabelAt("TitlePanel/StartButton/Caption").Text(), "Play");
  EXPECT_EQ(MarkedFlag(), "English");

  EXPECT_EQ(FontLanguage(), "en");
  Tap("TitlePanel/Languages/FlagFrench");
  EXPECT_EQ(TeskLocalization::CurrentLanguage(), Language::French);
  EXPECT_EQ(LabelAt("TitlePanel/StartButton/Caption").Text(), "Jouer");
  EXPECT_EQ(LabelAt("TitlePanel/Hint/Text").Text().substr(0, 12), "Glisse pour ");
  EXPECT_EQ(MarkedFlag(), "French");
  EXPECT_FALSE(Ctl().model.Get()->isPlaying) << "a flag is no start";

  Restart();
  EXPECT_EQ(TeskLocalization::CurrentLanguage(), Language::French) << "the choice outlives the run";
  EXPECT_EQ(LabelAt("TitlePanel/StartButton/Caption").Text(), "Jouer");
  EXPECT_EQ(MarkedFlag(), "French");

  Tap("TitlePanel/Languages/FlagJapanese");
  EXPECT_EQ(LabelAt("TitlePanel/StartButton/Caption").Text(), "プレイ");
  EXPECT_EQ(FontLanguage(), "ja") << "Han characters in their Japanese forms";
  Restart();
  EXPECT_EQ(TeskLocalization::CurrentLanguage(), Language::Japanese);
  EXPECT_EQ(MarkedFlag(), "Japanese");
  EXPECT_EQ(FontLanguage(), "ja") << "the start language too";
}

// Pictures of the title panel and the end panel in each language, to look at (and for the README),
// with no character drawn as a box (the renderer counts them).
TEST_F(LocalizedLabels, PicturesOfTheTitleAndEndPanelsInEveryLanguage) {
  auto Rendered = [&] { return Host::SceneRenderer::Of(World()).Stats().counts; };
  constexpr int W = 1280, H = 720;
  World().GetInput().SetScreenSize(W, H);
  Step(1);
  auto capture = Host::OffscreenCapture::Create(World(), W, H);
  if (!capture) GTEST_SKIP() << "no EGL display or context here: no pictures";
  const std::string dir = std::string(VANTOR_TEST_ARTEFACTS_DIR) + "/languages";
  std::filesystem::create_directories(dir);
  VantorEngine::Serialization::R2::integers::BestScore.SetValue(128);
  for (Language language : ShippedLanguages) {
    World().LoadScene(SkarvikContent::GameScene);
    Step(1);
    ASSERT_TRUE(TeskLocalization::ChangeLanguage(language));
    Step(2);
    std::string name = ToString(language);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(capture->SavePng(World(), dir + "/" + name + "-title.png")) << name;
    EXPECT_EQ(Rendered().missingGlyphs, 0) << "boxes on the title panel in " << name;
    EXPECT_GE(Rendered().labels, 5) << name;
    Ctl().OnStart();
    Step(1);
    Game().score = 150;  // beyond the best: the end panel shows its "New best!" too
    Controller::EndGame();
    Run(1.5f);
    EXPECT_TRUE(capture->SavePng(World(), dir + "/" + name + "-end.png")) << name;
    EXPECT_EQ(Rendered().missingGlyphs, 0) << "boxes on the end panel in " << name;
  }
}

}  // namespace
