// The localization template's text form, and R3 written from its key catalogues.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "codegen/AccessorClasses.h"
#include "localization/LocalizationTemplate.h"

using namespace VantorEngine::Localization;
namespace VS = VantorEngine::Serialization;

namespace {

// Reads the template's XML form into a plain structure, then generates the R3 accessor class from
// the same text. The reader keeps the order and line number of the keys, and the generator uses
// those lines to point at keys that cannot become C++ members. Broken XML content throws with its
// line, while unusable key names are collected as a list of faults. This sample serves both
// halves: it declares "game_over" without giving it a text, and uses the sprite "logo" without
// declaring it.
const char* kTemplate = R"(<TeskLocalizationTemplate nextScene="Menu">
  <StringKey name="play"/>
  <StringKey name="game_over"/>
  <AudioKey name="a"/>
  <Language name="Chinese">
    <String name="play" value="开始"/>
    <AudioClip name="a" path=""/>
  </Language>
  <Language name="English"><String name="play" value="Play"/><Sprite name="logo" path="Sprites/logo"/></Language>
</TeskLocalizationTemplate>)";

TEST(LocalizationTemplate, ReadsSettingsCataloguesAndLanguagesInOrder) {
  LocalizationTemplateText t = ReadLocalizationTemplate(kTemplate);
  EXPECT_EQ(t.nextScene, "Menu");
  // The sample sets no loadSceneDelay, so this is the reader's default.
  EXPECT_EQ(t.loadSceneDelay, 3);
  ASSERT_EQ(t.stringKeys.size(), 2u);
  EXPECT_EQ(t.stringKeys[1].name, "game_over");
  EXPECT_EQ(t.stringKeys[1].line, 3);
  ASSERT_EQ(t.audioKeys.size(), 1u);
  EXPECT_TRUE(t.spriteKeys.empty());
  ASSERT_EQ(t.languages.size(), 2u);
  // Languages keep the order of the text, not of the enum, where Chinese is 6 and English 0.
  EXPECT_EQ(t.languages[0].language, Language::Chinese);
  EXPECT_EQ(t.languages[0].strings[0].value, "开始");
  // An empty path is accepted and kept as an entry; an entry without the attribute is a fault, as
  // the table below shows.
  EXPECT_EQ(t.languages[0].audios[0].value, "");
  EXPECT_EQ(t.languages[1].sprites[0].value, "Sprites/logo");
}

TEST(LocalizationTemplate, FaultsNameTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"<Other/>", "the root element must be <TeskLocalizationTemplate>"},
      {"<TeskLocalizationTemplate>\n<Language name=\"Elvish\"/></TeskLocalizationTemplate>",
       "line 2: <Language> names \"Elvish\", which is no Language"},
      {"<TeskLocalizationTemplate><Language name=\"Thai\"/>\n<Language name=\"Thai\"/></TeskLocalizationTemplate>",
       "line 2: <Language> names Thai again"},
      {"<TeskLocalizationTemplate><StringKey name=\"a\"/>\n<StringKey name=\"a\"/></TeskLocalizationTemplate>",
       "line 2: <StringKey> names the string key \"a\" again"},
      {"<TeskLocalizationTemplate><AudioKey/></TeskLocalizationTemplate>", "<AudioKey> has no name"},
      {"<TeskLocalizationTemplate><Language name=\"Thai\"><String name=\"a\" value=\"1\"/>\n"
       "<String name=\"a\" value=\"2\"/></Language></TeskLocalizationTemplate>",
       "line 2: <String> is a second entry \"a\" of Thai"},
      {"<TeskLocalizationTemplate><Language name=\"Thai\"><String name=\"a\"/></Language></TeskLocalizationTemplate>",
       "<String> has no value"},
      {"<TeskLocalizationTemplate><Language name=\"Thai\"><Font name=\"a\"/></Language></TeskLocalizationTemplate>",
       "<Font> is neither a String, an AudioClip nor a Sprite"},
      {"<TeskLocalizationTemplate><Keys/></TeskLocalizationTemplate>", "<Keys> is neither"},
      {"<TeskLocalizationTemplate loadSceneDelay=\"soon\"/>", "not a whole number"},
      {"<TeskLocalizationTemplate delay=\"3\"/>", "takes no attribute \"delay\""},
      {"<TeskLocalizationTemplate><StringKey name=\"a\" value=\"b\"/></TeskLocalizationTemplate>",
       "takes no attribute \"value\""},
  };
  for (auto& [text, fault] : cases) {
    try {
      ReadLocalizationTemplate(text);
      ADD_FAILURE() << text << " was read";
    } catch (const std::runtime_error& e) {
      // Only a fragment is searched for, so the message may carry more around it.
      EXPECT_NE(std::string(e.what()).find(fault), std::string::npos) << e.what();
    }
  }
}

TEST(LocalizationAccessorClass, R3HasOnePropertyPerCatalogueKey) {
  VS::AccessorClass r3 = VS::LocalizationAccessors(kTemplate, "TeskLocalizationTemplate.xml");
  // Strings, audios and sprites, in this order; a section exists even when its catalogue is empty.
  ASSERT_EQ(r3.sections.size(), 3u);
  // Only the catalogues count: "game_over" gets an accessor although no language has a text for
  // it.
  EXPECT_EQ(r3.sections[0].Names(), "play,game_over");
  EXPECT_EQ(r3.sections[1].Names(), "a");
  // "logo" appears in the English entries but has no <SpriteKey>, so it gets no accessor.
  EXPECT_EQ(r3.sections[2].Names(), "");
  EXPECT_TRUE(VS::FindFaults(r3).empty());
  const std::string header = VS::CppHeader(r3);
  EXPECT_NE(header.find("static auto game_over() { return "
                        "::VantorEngine::Localization::TeskLocalization::GetValueOf(\"game_over\"); }"),
            std::string::npos);

  // Keys that cannot be members stop the build, naming the file and line.
  VS::AccessorClass bad = VS::LocalizationAccessors(
      "<TeskLocalizationTemplate>\n<StringKey name=\"delete\"/>\n<StringKey name=\"my-key\"/>\n"
      "<StringKey name=\"my_key\"/></TeskLocalizationTemplate>",
      "T.xml");
  std::vector<std::string> faults = VS::FindFaults(bad);
  // Three keys give two faults: "delete" is a C++ keyword, and "my-key" and "my_key" share one
  // fault because both would become the same member.
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_NE(faults[0].find("strings key \"delete\" (T.xml:2)"), std::string::npos) << faults[0];
  EXPECT_NE(faults[1].find("(T.xml:3) and strings key \"my_key\" (T.xml:4) both become"), std::string::npos)
      << faults[1];
  // A <Language> without a name already fails while the template is read, so it throws here
  // instead of appearing among the faults.
  EXPECT_THROW(VS::LocalizationAccessors("<TeskLocalizationTemplate><Language/></TeskLocalizationTemplate>", "T.xml"),
               std::runtime_error);
}

}  // namespace
