// The localized components: texts and sprites that follow the language, sounds by key, the
// language buttons, keys as texts, and the generated R3.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LocalizationFixture.h"
#include "audio/SoundManager.h"
#include "host/presentation/Graphic.h"
#include "host/presentation/RectTransform.h"
#include "host/presentation/Renderer.h"
#include "host/presentation/WorldText.h"
#include "host/ui/Button.h"
#include "localization/LocalizedComponents.h"
#include "localization/R3.h"
#include "host/resources/Resources.h"
#include "resources/ResourceFiles.h"

using namespace VantorEngine::Localization;
using Host::LogLevel;
using TestSupport::Texts;

namespace {

// Drives the components that put localized content on labels, images, renderers, audio and
// buttons. A test registers a template, adds components and runs a frame with Step, in which they
// register and take their first content. After that a language switch reaches them inside the
// ChangeLanguage call, so the checks follow it without another frame. The device is en-US unless a
// test says otherwise, so content starts in English. The list of localized strings is class-wide
// and outlives a world, which is why several tests check its size.
class Components : public TestSupport::LocalizationTest {
 protected:
  Host::SceneObject& Ui(const std::string& name) {
    // UI objects are built around a RectTransform; the world objects in these tests use the
    // overload without one.
    return World().CreateSceneObject(name, std::make_unique<Host::RectTransform>());
  }
  // A UI label showing `key`, registered at the next frame.
  Host::Label& LabelFor(const std::string& key, LocalizedString** component = nullptr) {
    Host::SceneObject& o = Ui("Label " + key);
    auto& label = o.AddComponent<Host::Label>();
    // A text no language holds, so a test can tell a label that has not been reached yet from a
    // translated one.
    label.SetText("authored");
    auto& s = o.AddComponent<LocalizedString>();
    s.key = key;
    // Handed out only on request, for tests that destroy the localized string but keep its label.
    if (component) *component = &s;
    return label;
  }
};

TEST_F(Components, ALabelShowsItsKeyAndFollowsTheLanguage) {
  Template(Three());
  Host::Label& play = LabelFor("play");
  auto& worldObject = World().CreateSceneObject("World text");
  auto& text = worldObject.AddComponent<Host::WorldText>();
  auto& s = worldObject.AddComponent<LocalizedString>();
  // The type decides which sibling component is looked for; left alone, it is the UI label.
  s.type = TextComponentType::WorldText;
  s.key = "play";
  // Adding the component changes nothing by itself; the key is looked up in the first frame.
  EXPECT_EQ(play.Text(), "authored");
  Step();
  EXPECT_EQ(play.Text(), "Play");
  EXPECT_EQ(text.Text(), "Play");
  ASSERT_TRUE(TeskLocalization::ChangeLanguage(Language::French));
  EXPECT_EQ(play.Text(), "Jouer");
  EXPECT_EQ(text.Text(), "Jouer");
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
}

TEST_F(Components, ALabelCreatedAfterTheSwitchShowsTheLanguageAtOnce) {
  Template(Three());
  // This call also starts the manager. The label does not exist yet and so misses the change
  // event, which means it has to read the language in use when it registers.
  ASSERT_TRUE(TeskLocalization::ChangeLanguage(Language::German));
  Host::Label& play = LabelFor("play");
  Step();
  EXPECT_EQ(play.Text(), "Spielen");
}

TEST_F(Components, AKeyTheNewLanguageLacksEmptiesTheLabel) {
  Template({Lang(Language::English, {{"only", "English only"}}), Lang(Language::French, {})});
  Host::Label& label = LabelFor("only");
  Step();
  EXPECT_EQ(label.Text(), "English only");
  ASSERT_TRUE(TeskLocalization::ChangeLanguage(Language::French));
  // A missing key clears the label instead of leaving the previous language's text on screen.
  EXPECT_EQ(label.Text(), "");
}

TEST_F(Components, WithoutItsComponentALocalizedStringLogsAndNeverChanges) {
  Template(Three());
  Host::SceneObject& o = Ui("Bare");
  // The image gives the object a graphic that is not a label, so the lookup must go by the exact
  // kind of component.
  o.AddComponent<Host::Image>();
  o.AddComponent<LocalizedString>().key = "play";
  auto& w = Ui("No world text").AddComponent<LocalizedString>();
  w.type = TextComponentType::WorldText;
  // Compared with its earlier size, not with zero, because the list is shared by the whole class.
  const std::size_t before = LocalizedString::LocalizedStrings().size();
  Step();
  EXPECT_EQ(Logged(LogLevel::Error, "no UI text label attached"), 1);
  EXPECT_EQ(Logged(LogLevel::Error, "no world text attached"), 1);
  EXPECT_EQ(LocalizedString::LocalizedStrings().size(), before);
  ASSERT_TRUE(TeskLocalization::ChangeLanguage(Language::French));
  // Still the two errors from the first frame: components that failed to register are not tried
  // again on a switch.
  EXPECT_EQ(mLog.Count(LogLevel::Error), 2);
}

TEST_F(Components, ADestroyedComponentIsDroppedAndNeverReached) {
  Template(Three());
  LocalizedString* gone = nullptr;
  Host::Label& kept = LabelFor("play", &gone);
  Host::Label& other = LabelFor("play");
  Step();
  ASSERT_EQ(kept.Text(), "Play");
  // The localized string goes; its label stays and must keep its text.
  World().Destroy(*gone);
  // No frame has run since Destroy, so the switch has to skip a component that is already marked
  // as gone.
  ASSERT_TRUE(TeskLocalization::ChangeLanguage(Language::French));
  EXPECT_EQ(kept.Text(), "Play");
  EXPECT_EQ(other.Text(), "Jouer");
  // The frame lets the destruction finish; the second switch then covers the case where the object
  // no longer exists.
  Step();
  ASSERT_TRUE(TeskLocalization::ChangeLanguage(Language::German));
  EXPECT_EQ(kept.Text(), "Play");
  EXPECT_EQ(other.Text(), "Spielen");
  EXPECT_EQ(LocalizedString::LocalizedStrings().size(), 1u);
}

TEST_F(Components, TheListsDropTheComponentsOfAnEndedWorld) {
  Template(Three());
  for (int i = 0; i < 3; ++i) LabelFor("play");
  Step();
  EXPECT_EQ(LocalizedString::LocalizedStrings().size(), 3u);
  // The world ends with its three components still registered. It is reset before the new one is
  // made, so the two never exist together.
  mWorld.reset();
  mWorld = std::make_unique<Host::World>();
  Host::Label& label = LabelFor("play");
  Step();
  ASSERT_TRUE(TeskLocalization::ChangeLanguage(Language::French));
  EXPECT_EQ(label.Text(), "Jouer");
  // Only the new label remains; the three entries of the ended world are gone after the switch.
  EXPECT_EQ(LocalizedString::LocalizedStrings().size(), 1u);
}

TEST_F(Components, SpritesFollowTheLanguageOnImagesAndRenderers) {
  TestSupport::ResourceFiles files(AppDataDir());
  // The pictures differ in width, 4 against 8, so the width alone tells which language's sprite is
  // shown.
  files.Png("Sprites/en.png", 4, 4);
  files.Png("Sprites/fr.png", 8, 8);
  LocalizedLanguage english = Lang(Language::English, {});
  english.SetSprite("logo", Host::Resources::Load<Host::Sprite>("Sprites/en"));
  LocalizedLanguage french = Lang(Language::French, {});
  french.SetSprite("logo", Host::Resources::Load<Host::Sprite>("Sprites/fr"));
  Template({english, french, Lang(Language::German, {})});

  Host::SceneObject& ui = Ui("Logo");
  auto& image = ui.AddComponent<Host::Image>();
  ui.AddComponent<LocalizedSprite>().key = "logo";
  Host::SceneObject& world = World().CreateSceneObject("Sign");
  auto& renderer = world.AddComponent<Host::SpriteRenderer>();
  auto& s = world.AddComponent<LocalizedSprite>();
  s.type = SpriteComponentType::SpriteRenderer;
  s.key = "logo";
  Step();
  // Stops the test here if no sprite was set, since the next lines dereference it.
  ASSERT_TRUE(image.GetSprite());
  EXPECT_EQ(image.GetSprite()->GetRect().width, 4);
  EXPECT_EQ(renderer.GetSprite()->GetRect().width, 4);
  ASSERT_TRUE(TeskLocalization::ChangeLanguage(Language::French));
  EXPECT_EQ(image.GetSprite()->GetRect().width, 8);
  EXPECT_EQ(renderer.GetSprite()->GetRect().width, 8);
  // German is registered but has no "logo", so both sprites are cleared, just as a missing key
  // empties a label.
  ASSERT_TRUE(TeskLocalization::ChangeLanguage(Language::German));
  EXPECT_FALSE(image.GetSprite());
  EXPECT_FALSE(renderer.GetSprite());

  auto& bare = Ui("No image").AddComponent<LocalizedSprite>();
  bare.type = SpriteComponentType::SpriteRenderer;
  Step();
  EXPECT_EQ(Logged(LogLevel::Error, "no sprite renderer attached"), 1);
}

TEST_F(Components, LocalizedAudioPlaysTheLanguagesClipOrSaysWhyNot) {
  TestSupport::ResourceFiles files(AppDataDir());
  files.Wav("Audio/hello.wav", 0.1);
  LocalizedLanguage english = Lang(Language::English, {});
  auto hello = Host::Resources::Load<Host::AudioClip>("Audio/hello");
  english.SetAudio("hello", hello);
  Template({english});
  auto& audio = World().CreateSceneObject("Voice").AddComponent<LocalizedAudio>();
  // No key has been set yet. Play works on demand, so no frame is needed before it.
  audio.Play();
  EXPECT_EQ(Logged(LogLevel::Error, "This audio key is null"), 1);
  audio.key = "nothing";
  audio.Play();
  EXPECT_EQ(Logged(LogLevel::Error, "There is not localized audio with the  keynothing"), 1);
  // A failed lookup leaves the source without a clip.
  EXPECT_EQ(audio.clip, nullptr);
  audio.key = "hello";
  audio.Play();
  // Compares pointers: the source holds the very clip the language was given.
  EXPECT_EQ(audio.clip, hello);
  // The two errors come from the unset and the unknown key; the successful Play adds none.
  EXPECT_EQ(mLog.Count(LogLevel::Error), 2);
  EXPECT_EQ(R3::audios::a(), nullptr);  // the project's own key, with no clip in this language
}

TEST_F(Components, AFlagSwitchesTheLanguageAndMayLoadTheNextScene) {
  // "Next" is the scene to load and 1 its delay in seconds; only the Thai flag below asks for it.
  Template(Three(), "Next", 1);
  World().RegisterScene("Next", [](Host::World&) {});
  Host::Label& play = LabelFor("play");
  Host::SceneObject& frenchObject = Ui("French");
  auto& french = frenchObject.AddComponent<Host::Button>();
  frenchObject.AddComponent<Flag>().language = Language::French;
  Host::SceneObject& thaiObject = Ui("Thai");
  auto& thai = thaiObject.AddComponent<Host::Button>();
  auto& thaiFlag = thaiObject.AddComponent<Flag>();
  thaiFlag.language = Language::Thai;
  thaiFlag.loadNextLevel = true;
  Step();
  french.Click();
  EXPECT_EQ(play.Text(), "Jouer");
  // A language the manager lacks: the content stays, the next scene still comes.
  thai.Click();
  EXPECT_EQ(play.Text(), "Jouer");
  // Just past the one-second delay.
  Run(1.1f);
  EXPECT_EQ(World().ActiveSceneName(), "Next");
  EXPECT_EQ(TeskLocalization::CurrentLanguage(), Language::French);
}

TEST_F(Components, AClickReachesNoDestroyedFlag) {
  Template(Three());
  Host::Label& play = LabelFor("play");
  Host::SceneObject& o = Ui("German");
  auto& button = o.AddComponent<Host::Button>();
  auto& flag = o.AddComponent<Flag>();
  flag.language = Language::German;
  Step();
  // The button outlives its flag. It is clicked once before a frame has passed and once after, so
  // its click handler must not reach the flag in either state.
  World().Destroy(flag);
  button.Click();
  EXPECT_EQ(play.Text(), "Play");
  Step();
  button.Click();
  EXPECT_EQ(play.Text(), "Play");
  EXPECT_EQ(TeskLocalization::CurrentLanguage(), Language::English);
}

TEST_F(Components, AKeyIsUsableAsTextAndFormatsItsValues) {
  Template(Three());
  TeskString play("play");
  TeskString score("score");
  EXPECT_EQ(static_cast<std::string>(play), "Play");
  EXPECT_EQ(score.Format(12), "Score 12");
  EXPECT_EQ(static_cast<std::string>(TeskString("absent")), "");
  // The conversion to std::string turns an absent key into an empty text; Value keeps the
  // difference visible.
  EXPECT_EQ(TeskString("absent").Value(), std::nullopt);
  ASSERT_TRUE(TeskLocalization::ChangeLanguage(Language::French));
  // The same object now gives the French text, so it holds the key and looks the text up at each
  // use.
  EXPECT_EQ(score.Format(12), "Score : 12");
  // R3's properties are the manager's lookups of the project's keys.
  EXPECT_EQ(R3::strings::play(), "Jouer");
  EXPECT_EQ(R3::strings::title(), std::nullopt);
  EXPECT_EQ(std::string(R3::audios::Names), "a");
  EXPECT_EQ(std::string(R3::sprites::Names), "");
}

}  // namespace
