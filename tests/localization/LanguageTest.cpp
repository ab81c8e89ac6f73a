// Languages by member name and by a device's language tag; numbered placeholders in texts.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "localization/Language.h"
#include "localization/TextFormat.h"

using namespace VantorEngine::Localization;

namespace {

// Checks three conversions (Language values to and from member names, device tags to languages,
// numbered placeholders to finished text) and the errors they raise. The tests mostly walk a
// table, and the failure messages carry the row's input, so a broken row can be found without a
// debugger. Only free functions are called, so no world, template or stored setting is needed.
TEST(Language, AllMembersAreWrittenAndReadByName) {
  // The index is the member's numeric value, so this order pins the enum: English is 0, Chinese 6,
  // Vietnamese 31. A member added without a name here would leave a null entry at the end.
  const char* names[LanguageCount] = {
      "English", "French",  "Spanish",   "Italian",    "German",   "Korean",   "Chinese",  "Japanese",
      "Russian", "Portuguese", "Polish", "Bengali",    "Bosnian",  "Catalan",  "Czech",    "Welsh",
      "Danish",  "Finnish", "Hindi",     "Croatian",   "Hungarian", "Indonesian", "Dutch", "Slovak",
      "Albanian", "Serbian", "Swedish",  "Swahili",    "Tamil",    "Thai",     "Turkish",  "Vietnamese"};
  for (int value = 0; value < LanguageCount; ++value) {
    const Language language = static_cast<Language>(value);
    EXPECT_EQ(ToString(language), names[value]) << value;
    EXPECT_EQ(ParseLanguage(names[value]), language) << names[value];
  }
  static_assert(sizeof(Language) == 4);
}

TEST(Language, ATextThatIsNoMemberNameIsRefused) {
  // Case and surrounding spaces count, and a number is no name either: "6" is refused although
  // Chinese has that value.
  for (const char* text : {"english", "ENGLISH", "", " English", "English ", "Klingon", "6"}) {
    EXPECT_FALSE(TryParseLanguage(text)) << text;
    EXPECT_THROW(ParseLanguage(text), std::invalid_argument) << text;
  }
  // 40 lies past the last member, 31, and is written as its number instead of throwing.
  EXPECT_EQ(ToString(static_cast<Language>(40)), "40");
}

TEST(Language, ADeviceTagNamesItsLanguageByThePrimarySubtag) {
  // Region, script, encoding and letter case play no part, and both '-' and '_' end the subtag.
  // The subtag must match whole: "eng" is not cut down to "en".
  const std::pair<const char*, std::optional<Language>> cases[] = {
      {"en-US", Language::English},      {"EN", Language::English},         {"fr_FR.UTF-8", Language::French},
      {"de_AT.UTF-8@euro", Language::German}, {"zh-CN", Language::Chinese}, {"zh-TW", Language::Chinese},
      {"zh-Hans-HK", Language::Chinese}, {"pt-BR", Language::Portuguese},  {"in", Language::Indonesian},
      {"id-ID", Language::Indonesian},   {"sr-Latn-RS", Language::Serbian}, {"cy", Language::Welsh},
      {"sq-AL", Language::Albanian},     {"th", Language::Thai},            {"vi-VN", Language::Vietnamese},
      {"nb-NO", std::nullopt},           {"C", std::nullopt},               {"", std::nullopt},
      {"eng", std::nullopt},
  };
  for (auto& [tag, language] : cases) EXPECT_EQ(LanguageOfTag(tag), language) << tag;
}

struct FormatCase {
  const char* format;
  std::vector<std::string> values;
  // The expected result in the first test below, but only a fragment of the exception's message in
  // the second.
  const char* text;
};

TEST(TextFormat, PlaceholdersTakeTheirValues) {
  const FormatCase cases[] = {
      {"Score {0}", {"3"}, "Score 3"},
      {"{1} / {0}", {"a", "b"}, "b / a"},
      {"{0}{0}", {"x"}, "xx"},
      {"no placeholder", {}, "no placeholder"},
      {"{{0}} is {0}", {"7"}, "{0} is 7"},
      {"}}{{", {}, "}{"},
      {"[{0,4}]", {"7"}, "[   7]"},
      {"[{0,-4}]", {"7"}, "[7   ]"},
      {"[{0,2}]", {"long"}, "[long]"},
      {"[{0,3}]", {"\xC3\xA9"}, "[  \xC3\xA9]"},  // widths count characters, not bytes
      {"[{0 , 3 }]", {"a"}, "[  a]"},
      {"得分 {0}", {"12"}, "得分 12"},
  };
  // Widths only pad: "{0,4}" puts three spaces before "7", "{0,-4}" puts them after it, and
  // "{0,2}" leaves "long" uncut.
  for (const FormatCase& c : cases) EXPECT_EQ(FormatText(c.format, c.values), c.text) << c.format;
}

TEST(TextFormat, ATextThatDoesNotFormatThrowsSayingWhere) {
  const FormatCase cases[] = {
      {"Score {0", {"3"}, "without its \"}\""},
      {"Score 0}", {"3"}, "without its \"{\""},
      {"{1}", {"3"}, "has no value"},
      {"{}", {"3"}, "needs a number"},
      {"{x}", {"3"}, "needs a number"},
      {"{-1}", {"3"}, "needs a number"},
      {"{0:D2}", {"3"}, "not supported"},
      {"{0,}", {"3"}, "needs a width"},
      {"{99999999}", {"3"}, "too large"},
  };
  for (const FormatCase& c : cases) {
    // A plain throw check could not see the message, so the exception is caught here, and reaching
    // the line after the call counts as a failure.
    try {
      FormatText(c.format, c.values);
      ADD_FAILURE() << c.format << " formatted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << c.format << ": " << e.what();
    }
  }
}

TEST(TextFormat, ValuesAreShownAsTextsAre) {
  EXPECT_EQ(FormatArgument(3), "3");
  EXPECT_EQ(FormatArgument(-7LL), "-7");
  EXPECT_EQ(FormatArgument(2.5), "2.5");
  // The float must not be widened to double first, which would show digits beyond 0.1.
  EXPECT_EQ(FormatArgument(0.1f), "0.1");
  EXPECT_EQ(FormatArgument(0.1), "0.1");
  EXPECT_EQ(FormatArgument(1e20), "1E+20");
  EXPECT_EQ(FormatArgument(true), "True");
  EXPECT_EQ(FormatArgument("text"), "text");
  EXPECT_EQ(FormatArgument('x'), "x");
}

}  // namespace
