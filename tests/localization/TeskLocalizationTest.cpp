// The localization manager: its packaged template, the start language, switching, lookups and the
// choice kept across runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LocalizationFixture.h"
#include "engine/core/Vantor.h"
#include "host/presentation/Graphic.h"
#include "host/presentation/RectTransform.h"
#include "localization/LocalizedComponents.h"
#include "host/resources/Resources.h"
#include "resources/ResourceFiles.h"

using namespace VantorEngine::Localization;
using Host::LogLevel;
using TestSupport::Texts;

namespace {

// Follows the localization manager from its first use through switching, lookups, scene changes
// and restarts. A lookup or switch finds the manager in the scene or creates it from the packaged
// template; the manager then picks a start language from the stored choice, the default setting or
// the device. Settings outlast a world, so tests replace the world to imitate a new run, and set
// device and settings before the first lookup. The last tests work on the content itself:
// duplicate entries, loading, validation and the template's XML form.
class Manager : public TestSupport::LocalizationTest {};

TEST_F(Manager, WithNothingStoredTheFirstLookupStartsTheTemplateInEnglish) {
  Template(Three());
  // Registering a template creates nothing, and asking IsInitialized does not start the manager
  // either.
  EXPECT_EQ(Managers(), 0);
  EXPECT_FALSE(TeskLocalization::IsInitialized());
  // This lookup creates the manager and picks its language before it answers.
  EXPECT_EQ(TeskLocalization::GetValueOf("play"), "Play");
  EXPECT_EQ(Managers(), 1);
  EXPECT_TRUE(TeskLocalization::IsInitialized());
  EXPECT_EQ(TeskLocalization::CurrentLanguage(), Language::English);
  EXPECT_EQ(TeskLocalization::GetValueOf("absent"), std::nullopt);
  // Repeated after the failed lookup: an absent key neither disturbs the language in use nor
  // brings in a second manager.
  EXPECT_EQ(TeskLocalization::GetValueOf("play"), "Play");
  EXPECT_EQ(Managers(), 1);
  // Starting is no choice: nothing is stored.
  EXPECT_FALSE(Host::Settings::HasKey(TeskLocalization::ApplicationLanguagePreferenceKey));
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
}

TEST_F(Manager, TheManagerIsKeptAcrossSceneLoads) {
  Template(Three());
  ASSERT_TRUE(TeskLocalization::ChangeLanguage(Language::German));
  World().RegisterScene("Next", [](Host::World&) {});
  World().LoadScene("Next");
  EXPECT_EQ(TeskLocalization::GetValueOf("play"), "Spielen");
  // Neither the scene load nor the lookup after it added a second copy from the template.
  EXPECT_EQ(Managers(), 1);
}

TEST_F(Manager, TheStartLanguageComesFromTheChoiceThenTheSettingThenTheDevice) {
  struct Case {
    const char* chosen;   // ___APPLICATION_LANGUAGE___
    const char* setting;  // ___DEFAULT_LANGUAGE_PREF___
    const char* device;
    const char* play;
  };
  // A null setting is left unstored. In the fifth row choice, setting and device all differ, and
  // German, the choice, wins; in the fourth the French setting beats the German device.
  const Case cases[] = {
      {nullptr, nullptr, "en-US", "Play"},
      {nullptr, nullptr, "de-AT", "Spielen"},
      {nullptr, nullptr, "ja-JP", "Play"},  // a device language the manager lacks
      {nullptr, "French", "de-AT", "Jouer"},
      {"German", "French", "fr-FR", "Spielen"},
      {"German", nullptr, "en-US", "Spielen"},
  };
  for (const Case& c : cases) {
    // Settings outlast the world, so the previous row's values have to be cleared first.
    Host::Settings::DeleteAll();
    if (c.chosen) Host::Settings::SetString(TeskLocalization::ApplicationLanguagePreferenceKey, c.chosen);
    if (c.setting) Host::Settings::SetString(TeskLocalization::DefaultLanguagePreferenceKey, c.setting);
    Device(c.device);
    // The previous row's manager has already picked its language; only a new world makes the next
    // lookup start one again.
    mWorld.reset();
    mWorld = std::make_unique<Host::World>();
    Template(Three());
    EXPECT_EQ(TeskLocalization::GetValueOf("play"), c.play) << (c.chosen ? c.chosen : "-") << " "
                                                            << (c.setting ? c.setting : "-") << " " << c.device;
  }
}

TEST_F(Manager, AStoredTextThatIsNoLanguageCountsAsNoneAndIsLoggedOnce) {
  Host::Settings::SetString(TeskLocalization::DefaultLanguagePreferenceKey, "Klingon");
  Template(Three());
  // "Klingon" is passed over, and the en-US device decides instead.
  EXPECT_EQ(TeskLocalization::GetValueOf("play"), "Play");
  EXPECT_EQ(TeskLocalization::CurrentLanguage(), Language::English);
  auto& m = *TeskLocalization::Instance();
  // The setting is read again by both calls, yet the warning below must have been logged only
  // once.
  EXPECT_EQ(m.DebugLanguage(), Language::English);
  EXPECT_EQ(m.DebugLanguage(), Language::English);
  EXPECT_EQ(Logged(LogLevel::Warning, "\"Klingon\""), 1);
  // A hand-edited choice the same way, over a valid start setting.
  Host::Settings::SetString(TeskLocalization::ApplicationLanguagePreferenceKey, "french");
  Host::Settings::SetString(TeskLocalization::DefaultLanguagePreferenceKey, "German");
  // Member names are case-sensitive, so "french" counts as no choice and the German setting comes
  // next. The running manager sees the new settings without a restart.
  EXPECT_EQ(m.DebugLanguage(), Language::German);
  EXPECT_EQ(m.DebugLanguage(), Language::German);
  EXPECT_EQ(Logged(LogLevel::Warning, "\"french\""), 1);
}

TEST_F(Manager, ChangeLanguageSwitchesStoresSavesAndTellsOnce) {
  Template(Three());
  std::vector<std::string> heard;
  // The listener looks up a text while it is being told, so what it records shows whether the
  // switch was complete by then.
  auto token = TeskLocalization::OnLanguageChanged().Add([&] { heard.push_back(*TeskLocalization::GetValueOf("play")); });
  EXPECT_TRUE(TeskLocalization::ChangeLanguage(Language::French));
  // The event is class-wide while the listener refers to a local variable, so it has to be removed
  // before the test ends.
  TeskLocalization::OnLanguageChanged().Remove(token);
  // Told once, with the new language already in use.
  EXPECT_EQ(heard, std::vector<std::string>{"Jouer"});
  EXPECT_EQ(TeskLocalization::CurrentLanguage(), Language::French);
  EXPECT_EQ(TeskLocalization::GetValueOf("play"), "Jouer");
  EXPECT_EQ(Host::Settings::GetString(TeskLocalization::ApplicationLanguagePreferenceKey), "French");
  // Read from the file, not from memory: the choice is already saved when ChangeLanguage returns.
  EXPECT_EQ(OnDisk(TeskLocalization::ApplicationLanguagePreferenceKey), "French");
}

TEST_F(Manager, ALanguageTheManagerLacksKeepsTheOneInUse) {
  Template(Three());
  ASSERT_TRUE(TeskLocalization::ChangeLanguage(Language::French));
  int heard = 0;
  auto token = TeskLocalization::OnLanguageChanged().Add([&] { ++heard; });
  // Thai is a valid Language but not among the template's three, so the switch is refused by its
  // return value and not by an error in the log.
  EXPECT_FALSE(TeskLocalization::ChangeLanguage(Language::Thai));
  TeskLocalization::OnLanguageChanged().Remove(token);
  EXPECT_EQ(heard, 0);
  const LocalizedLanguage* current = TeskLocalization::Instance()->Current();
  ASSERT_NE(current, nullptr);
  // The entry in use stays in place as well, so lookups go on working after the refusal.
  EXPECT_EQ(current->GetLanguage(), Language::French);
  EXPECT_EQ(TeskLocalization::CurrentLanguage(), Language::French);
  EXPECT_EQ(TeskLocalization::GetValueOf("play"), "Jouer");
  EXPECT_TRUE(TeskLocalization::IsInitialized());
  // The refused language must not replace the stored choice, or the next start would ask for a
  // language the manager lacks.
  EXPECT_EQ(OnDisk(TeskLocalization::ApplicationLanguagePreferenceKey), "French");
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
}

TEST_F(Manager, ASwitchBeforeAnyLookupUsesThePackagedTemplate) {
  Template(Three());
  // Nothing has started the manager yet; ChangeLanguage does so itself.
  EXPECT_TRUE(TeskLocalization::ChangeLanguage(Language::German));
  EXPECT_EQ(Managers(), 1);
  EXPECT_EQ(TeskLocalization::GetValueOf("play"), "Spielen");
}

TEST_F(Manager, TheChosenLanguageHoldsAtTheNextStart) {
  Template(Three());
  EXPECT_EQ(TeskLocalization::GetValueOf("play"), "Play");
  ASSERT_TRUE(TeskLocalization::ChangeLanguage(Language::French));

  // The next run: a new world, the settings read again from the same persistent folder.
  mWorld.reset();
  // Drops the values in memory and reads the file again, so the choice survives only if it was
  // really saved.
  Host::Settings::Reload();
  // A German device makes the result unambiguous: French can come only from the stored choice.
  Device("de-DE");
  mWorld = std::make_unique<Host::World>();
  EXPECT_EQ(Managers(), 0);
  EXPECT_EQ(TeskLocalization::GetValueOf("play"), "Jouer");
  EXPECT_EQ(TeskLocalization::CurrentLanguage(), Language::French);
}

TEST_F(Manager, FormattedTextsTakeTheirValuesAndAStrayBraceShowsTheTextAsItStands) {
  Template({Lang(Language::English, {{"score", "Score {0}"}, {"two", "{1}/{0}"}, {"stray", "Score {0"},
                                     {"empty", ""}, {"literal", "{{0}}"}})});
  EXPECT_EQ(TeskLocalization::GetFormatedValueOf("score", 3), "Score 3");
  // Values may also come as ready-made texts in a vector, with the same result as separate
  // arguments.
  EXPECT_EQ(TeskLocalization::GetFormatedValueOf("score", std::vector<std::string>{"7"}), "Score 7");
  // The placeholders go by position: {0} is 1 and {1} is "of", so "{1}/{0}" gives "of/1".
  EXPECT_EQ(TeskLocalization::GetFormatedValueOf("two", 1, "of"), "of/1");
  EXPECT_EQ(TeskLocalization::GetFormatedValueOf("literal", 1), "{0}");
  EXPECT_EQ(TeskLocalization::GetFormatedValueOf("absent", 3), std::nullopt);
  // An empty text is treated like an absent key, and neither logs an error.
  EXPECT_EQ(TeskLocalization::GetFormatedValueOf("empty", 3), std::nullopt);
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
  // A text that cannot be formatted is shown raw and logged, so the player still sees something
  // and no exception gets out.
  EXPECT_EQ(TeskLocalization::GetFormatedValueOf("stray", 3), "Score {0");
  EXPECT_EQ(Logged(LogLevel::Error, "\"stray\" does not format"), 1);
  EXPECT_EQ(TeskLocalization::GetFormatedValueOf("score"), "Score {0}");  // no value for {0}
  // Counts both failures so far: the unclosed brace in "stray" and the missing value for "score".
  EXPECT_EQ(Logged(LogLevel::Error, "does not format"), 2);
}

TEST_F(Manager, WithoutATemplateLookupsLogAndGiveNothing) {
  EXPECT_FALSE(TeskLocalization::LoadIfNotInScene());
  EXPECT_EQ(Logged(LogLevel::Error, "no localization object template \"TeskLocalizationTemplate\""), 1);
  // Starts the counts below from zero.
  mLog.Clear();
  EXPECT_EQ(TeskLocalization::GetValueOf("play"), std::nullopt);
  EXPECT_EQ(Logged(LogLevel::Error, "Tesk Localization is not initialized !"), 1);
  EXPECT_EQ(TeskLocalization::GetAudio("a"), nullptr);
  EXPECT_FALSE(TeskLocalization::GetSprite("a"));
  // One error from GetAudio and one from GetSprite. GetValueOf writes "Tesk Localization" as two
  // words, so its message is not counted here.
  EXPECT_EQ(Logged(LogLevel::Error, "TeskLocalization is not initialized !"), 2);
  // Without a manager English is reported, so this value alone does not show that localization
  // works; IsInitialized does.
  EXPECT_EQ(TeskLocalization::CurrentLanguage(), Language::English);
  EXPECT_FALSE(TeskLocalization::IsInitialized());
  EXPECT_FALSE(TeskLocalization::ChangeLanguage(Language::French));
  EXPECT_EQ(Managers(), 0);
}

TEST_F(Manager, ATemplateWithoutLanguagesOrWithoutTheStartLanguageIsReported) {
  Template({});
  EXPECT_FALSE(TeskLocalization::LoadIfNotInScene());
  EXPECT_EQ(Logged(LogLevel::Error, "TeskLocalization is not Setup ! "), 1);
  // The manager stays in the scene although the load reported failure.
  EXPECT_EQ(Managers(), 1);
  // The manager now in the scene has no language to use: every later call says so too.
  EXPECT_FALSE(TeskLocalization::LoadIfNotInScene());
  EXPECT_EQ(TeskLocalization::GetValueOf("play"), std::nullopt);

  // The first manager has to go, or it would be found in the scene and the new template never
  // used.
  mWorld.reset();
  mWorld = std::make_unique<Host::World>();
  mLog.Clear();
  // Thai is a real language missing from the template. Unlike a device language the manager lacks,
  // a stored setting does not fall back to English: the start fails.
  Host::Settings::SetString(TeskLocalization::DefaultLanguagePreferenceKey, "Thai");
  Template(Three());
  EXPECT_FALSE(TeskLocalization::LoadIfNotInScene());
  EXPECT_EQ(Logged(LogLevel::Error, "Thai language is not register in TeskLocalization !"), 1);
  EXPECT_EQ(TeskLocalization::GetValueOf("play"), std::nullopt);
  EXPECT_EQ(TeskLocalization::CurrentLanguage(), Language::English);
}

TEST_F(Manager, AManagerInTheSceneWithoutALanguageItCanUseIsNoSuccess) {
  // Placed in the scene directly, with no template registered, so the calls below can only find
  // this manager.
  auto& m = World().CreateSceneObject("Localization").AddComponent<TeskLocalization>();
  EXPECT_FALSE(TeskLocalization::LoadIfNotInScene());
  EXPECT_FALSE(TeskLocalization::IsInitialized());
  m.AddLanguage(Lang(Language::English, {{"play", "Play"}}));
  // The earlier failure is not remembered: the same manager is tried again and now has a language
  // to use.
  EXPECT_TRUE(TeskLocalization::LoadIfNotInScene());
  EXPECT_EQ(TeskLocalization::GetValueOf("play"), "Play");
}

TEST_F(Manager, LoadNextLevelLoadsTheNextSceneAfterItsDelay) {
  Template(Three(), "Next", 1);
  World().RegisterScene("Next", [](Host::World&) {});
  TeskLocalization::LoadNextLevel();
  // Half of the one-second delay; the next run brings the total to 1.1 seconds.
  Run(0.5f);
  EXPECT_NE(World().ActiveSceneName(), "Next");
  Run(0.6f);
  EXPECT_EQ(World().ActiveSceneName(), "Next");
}

TEST_F(Manager, WithoutANextSceneLoadNextLevelLoadsNothing) {
  Template(Three());
  bool ran = false;
  // An unrelated routine, there to show that a refused LoadNextLevel leaves the engine's other
  // timers alone.
  VantorEngine::Vantor::After(2.0f, [&] { ran = true; });
  TeskLocalization::LoadNextLevel();
  EXPECT_EQ(Logged(LogLevel::Error, "no next scene"), 1);
  // Runs past both the routine's 2 seconds and the template's default delay of 3.
  Run(4.0f);
  EXPECT_TRUE(ran);  // nothing cleared the engine's routines
}

// --- The manager's content ---

TEST_F(Manager, TheFirstEntryOfAKeyWinsAndSettersReplaceIt) {
  // Duplicate keys are kept as entries, but lookups stop at the first.
  LocalizedLanguage l(std::vector<LocalizedLanguage::StringKV>{{"k", "first"}, {"k", "second"}});
  EXPECT_EQ(l.GetString("k"), "first");
  EXPECT_EQ(l.GetString("K"), std::nullopt);
  l.SetString("k", "new");
  l.SetString("other", "x");
  // Two original entries plus "other": setting "k" replaced its first entry in place and left the
  // duplicate as it was, while the unknown key was appended.
  ASSERT_EQ(l.Strings().size(), 3u);
  EXPECT_EQ(l.Strings()[0].value(), "new");
  EXPECT_EQ(l.Strings()[1].value(), "second");
  EXPECT_EQ(l.Strings()[2].key(), "other");
  EXPECT_TRUE(l.Audios().empty());
  EXPECT_TRUE(l.Sprites().empty());
  EXPECT_EQ(l.GetAudio("k"), nullptr);
  EXPECT_FALSE(l.GetSprite("k"));
}

TEST_F(Manager, ALanguageLoadsItsFlagByLowerCasedName) {
  TestSupport::ResourceFiles files(AppDataDir());
  // The file name is the member's name in lower case followed by "_flag": French gives
  // "french_flag".
  files.Png("flags/french_flag.png", 4, 2);
  LocalizedLanguage l;
  // Setting the language is what loads the picture; no further call is needed.
  l.SetLanguage(Language::French);
  ASSERT_TRUE(l.flag());
  EXPECT_EQ(l.flag()->Width(), 4);
  EXPECT_EQ(l.ToString(), "French");
  l.SetLanguage(Language::Thai);  // no picture: no flag, nothing logged
  EXPECT_FALSE(l.flag());
  EXPECT_EQ(l.GetLanguage(), Language::Thai);
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
}

TEST_F(Manager, LoadReplacesOnlyTheStringsOfALanguageItHasAndAppendsOthers) {
  auto& m = World().CreateSceneObject("Localization").AddComponent<TeskLocalization>();
  TestSupport::ResourceFiles files(AppDataDir());
  files.Wav("Audio/hello.wav", 0.1);
  LocalizedLanguage english = Lang(Language::English, {{"play", "Play"}});
  auto hello = Host::Resources::Load<Host::AudioClip>("Audio/hello");
  english.SetAudio("hello", hello);
  m.AddLanguage(english);
  // English is already present, so only its strings change: "play" becomes "Go" and the clip set
  // above stays. Thai is new and goes to the end.
  m.Load(Lang(Language::English, {{"play", "Go"}}));
  m.Load(Lang(Language::Thai, {{"play", "เล่น"}}));
  ASSERT_EQ(m.LanguageCount(), 2);
  EXPECT_EQ(m.Languages()[0]->GetString("play"), "Go");
  // The loaded English had no audio of its own, and that must not wipe the existing clip.
  EXPECT_EQ(m.Languages()[0]->GetAudio("hello"), hello);
  EXPECT_EQ(m.Languages()[1]->GetString("play"), "เล่น");
  EXPECT_TRUE(m.HasLanguage(Language::Thai));
  EXPECT_FALSE(m.HasLanguage(Language::French));
}

TEST_F(Manager, ValidateKeepsTheEntriesOfTheCataloguesInOrder) {
  auto& m = World().CreateSceneObject("Localization").AddComponent<TeskLocalization>();
  // Listed in the opposite order to the entries below, to show which of the two orders survives.
  m.SetStringKeys({"b", "a"});
  m.SetSpriteKeys({"logo"});
  LocalizedLanguage l(std::vector<LocalizedLanguage::StringKV>{{"a", "1"}, {"x", "2"}, {"b", "3"}, {"a", "4"}});
  l.SetAudio("a", nullptr);
  l.SetSprite("logo", {});
  l.SetSprite("old", {});
  m.AddLanguage(l);
  m.Validate();
  const LocalizedLanguage& v = *m.Languages()[0];
  // Of a, x, b, a only "x" is dropped, leaving the values 1, 3, 4. The entries keep their own
  // order, not the catalogue's, and the duplicate "a" stays.
  ASSERT_EQ(v.Strings().size(), 3u);
  EXPECT_EQ(v.Strings()[0].value(), "1");
  EXPECT_EQ(v.Strings()[1].value(), "3");
  EXPECT_EQ(v.Strings()[2].value(), "4");
  // Each kind is checked against its own catalogue: "a" is a string key, but no audio keys were
  // set, so the audio entry goes.
  EXPECT_TRUE(v.Audios().empty());
  ASSERT_EQ(v.Sprites().size(), 1u);
  EXPECT_EQ(v.Sprites()[0].key(), "logo");
  auto keys = m.AllKeys();
  // Checked before the lookups by name; a kind without keys is still present, with an empty list.
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys["strings"], (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(keys["audios"].empty());
  EXPECT_EQ(keys["sprites"], std::vector<std::string>{"logo"});
}

// --- The template as text ---

TEST_F(Manager, TheTemplateTextCarriesTextsClipsAndSprites) {
  TestSupport::ResourceFiles files(AppDataDir());
  files.Wav("Audio/bonjour.wav", 0.1);
  files.Png("Sprites/fr.png", 6, 6);
  // No template is registered in code here; the manager is built from this resource file, found by
  // the template's name.
  files.Text("TeskLocalizationTemplate.xml", R"(<TeskLocalizationTemplate nextScene="Menu" loadSceneDelay="2">
      <StringKey name="play"/>
      <AudioKey name="hello"/>
      <SpriteKey name="logo"/>
      <Language name="English"><String name="play" value="Play"/></Language>
      <Language name="French">
        <String name="play" value="Jouer"/>
        <AudioClip name="hello" path="Audio/bonjour"/>
        <Sprite name="logo" path="Sprites/fr"/>
      </Language>
    </TeskLocalizationTemplate>)");
  EXPECT_EQ(TeskLocalization::GetValueOf("play"), "Play");
  // The clip is listed only under French, so English gives null, with no fallback to another
  // language.
  EXPECT_EQ(TeskLocalization::GetAudio("hello"), nullptr);
  ASSERT_TRUE(TeskLocalization::ChangeLanguage(Language::French));
  ASSERT_NE(TeskLocalization::GetAudio("hello"), nullptr);
  ASSERT_TRUE(TeskLocalization::GetSprite("logo"));
  // The width of 6 identifies the picture written above.
  EXPECT_EQ(TeskLocalization::GetSprite("logo")->GetRect().width, 6);
  TeskLocalization& m = *TeskLocalization::Instance();
  EXPECT_EQ(m.nextScene.SceneName(), "Menu");
  EXPECT_EQ(static_cast<const std::string&>(m.nextScene), "Menu");
  // The file's own value, in place of the default of 3.
  EXPECT_EQ(m.loadSceneDelay, 2);
  EXPECT_EQ(m.StringKeys(), std::vector<std::string>{"play"});
  EXPECT_EQ(m.AudioKeys(), std::vector<std::string>{"hello"});
  EXPECT_EQ(m.SpriteKeys(), std::vector<std::string>{"logo"});
}

TEST_F(Manager, ADamagedTemplateTextIsReportedWithItsLine) {
  TestSupport::ResourceFiles files(AppDataDir());
  files.Text("TeskLocalizationTemplate.xml", "<TeskLocalizationTemplate>\n  <Language name=\"Elvish\"/>\n</TeskLocalizationTemplate>");
  // The parse error does not get out as an exception; it becomes a log entry and a false result.
  EXPECT_FALSE(TeskLocalization::LoadIfNotInScene());
  EXPECT_EQ(Logged(LogLevel::Error, "is damaged: line 2: <Language> names \"Elvish\""), 1);
  // Unlike a template without languages, a damaged one leaves no manager in the scene.
  EXPECT_EQ(Managers(), 0);
}

}  // namespace
