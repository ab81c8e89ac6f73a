// The CSV table of the game's labels: locales, lines, quoting, line ends and the log.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "LocalizationFixture.h"
#include "host/presentation/Graphic.h"
#include "host/presentation/RectTransform.h"
#include "localization/Config.h"
#include "localization/Localize.h"
#include "resources/ResourceFiles.h"

using Host::LogLevel;

namespace {

// Runs the label table against CSV texts written by each test. Two layers remember what they read,
// the world its packaged texts and Config its parsed table, so a new text shows only after both
// are renewed.
class Table : public TestSupport::LocalizationTest {
 protected:
  // A new table, read by a new world (a world keeps the packaged texts it loaded).
  void Csv(const std::string& text) {
    // The file has to be in place before the new world and the reset, so that the next lookup
    // reads this text.
    TestSupport::ResourceFiles(AppDataDir()).Text("localize.csv", text);
    NewWorld();
    Config::Reset();
  }
  void NewWorld() {
    // The old world is destroyed first; a plain assignment would build the new one while the old
    // still lived.
    mWorld.reset();
    mWorld = std::make_unique<Host::World>();
  }
  int Problems() const { return mLog.Count(LogLevel::Warning) + mLog.Count(LogLevel::Error); }
};

// The script decides before the region: zh-Hans-HK is "cn" although zh-HK is "en", and zh-Hant-CN
// is "en" although zh-CN is "cn". Without a script, Taiwan, Hong Kong and Macau read "en" and
// other Chinese tags "cn". Case and the separator do not matter, and other languages or an empty
// tag give "en".
TEST_F(Table, TheLocaleFollowsTheDevicesChinese) {
  const std::pair<const char*, const char*> cases[] = {
      {"zh", "cn"},        {"zh-CN", "cn"},      {"zh_CN.UTF-8", "cn"}, {"zh-SG", "cn"},   {"zh-Hans", "cn"},
      {"zh-Hans-HK", "cn"}, {"ZH-cn", "cn"},     {"zh-TW", "en"},       {"zh-HK", "en"},   {"zh-MO", "en"},
      {"zh-Hant", "en"},   {"zh-Hant-CN", "en"}, {"en-US", "en"},       {"ja-JP", "en"},   {"", "en"},
  };
  for (auto& [tag, locale] : cases) EXPECT_EQ(Config::LocaleOfTag(tag), locale) << tag;
}

TEST_F(Table, EachLocaleReadsItsColumn) {
  struct Case {
    const char* device;
    const char* play;
  };
  for (Case c : {Case{"en-GB", "Play"}, Case{"zh-CN", "开始"}, Case{"zh-TW", "Play"}, Case{"fr-FR", "Play"}}) {
    // The device language is set before the table is renewed, so the lookup runs under it.
    Device(c.device);
    Csv("key,en,cn\nplay,Play,开始");
    EXPECT_EQ(Config::GetLocalize("play"), c.play) << c.device;
    // An unknown key comes back as itself and is not logged, which the final count of problems
    // confirms.
    EXPECT_EQ(Config::GetLocalize("missing"), "missing");
  }
  EXPECT_EQ(Problems(), 0);
}

TEST_F(Table, AMissingColumnOrTableGivesTheKey) {
  Device("zh-CN");
  Csv("key,en\nplay,Play");
  // The locale stays "cn" without a column for it, and the lookup gives the key, not the English
  // text.
  EXPECT_EQ(Config::Locale(), "cn");
  EXPECT_EQ(Config::GetLocalize("play"), "play");
  EXPECT_EQ(Problems(), 0);

  std::filesystem::remove(AppDataDir() + "/localize.csv");
  NewWorld();
  Config::Reset();
  EXPECT_EQ(Config::GetLocalize("play"), "play");
  EXPECT_EQ(Logged(LogLevel::Error, "localize info not exist!"), 1);
  // An empty file is reported like an absent one, so the same message is now counted twice.
  Csv("");
  EXPECT_EQ(Config::GetLocalize("play"), "play");
  EXPECT_EQ(Logged(LogLevel::Error, "localize info not exist!"), 2);
  // The empty first line is taken as the title line, so the whole table is refused although the
  // next line is sound.
  Csv("\nplay,Play,开始");
  EXPECT_EQ(Config::GetLocalize("play"), "play");
  EXPECT_EQ(Logged(LogLevel::Error, "localize title not correct!"), 1);
  // The errors above were expected; clearing them lets the last check cover the table that has
  // only a title line.
  mLog.Clear();
  Csv("key,en,cn");
  EXPECT_TRUE(Config::LocalizeMap().empty());
  EXPECT_EQ(Problems(), 0);
}

TEST_F(Table, TextsTakeLineBreaksAndLaterLinesOverwriteLocaleByLocale) {
  // The file holds a backslash and an n, two characters, which become one line feed in the text.
  // The second play line replaces both locales, Play with Go and a with b.
  Csv("key,en,cn\nhint,Line one\\nLine two,x\nplay,Play,a\nplay,Go,b");
  EXPECT_EQ(Config::GetLocalize("hint"), "Line one\nLine two");
  EXPECT_EQ(Config::GetLocalize("play"), "Go");
  EXPECT_EQ(Config::LocalizeMap().at("play").at("cn"), "b");
  EXPECT_EQ(Problems(), 0);
}

TEST_F(Table, ALineOfAnotherWidthIsSkippedWithAWarningNamingIt) {
  // An unquoted comma makes a line one cell too long; a final line feed leaves an empty line.
  Csv("key,en,cn\nplay,Play,开始\nhint,Cut, swipe,切\nbest,Best,最高分\n");
  EXPECT_EQ(Config::GetLocalize("play"), "Play");
  EXPECT_EQ(Config::GetLocalize("hint"), "hint");
  EXPECT_EQ(Config::GetLocalize("best"), "Best");
  EXPECT_EQ(Logged(LogLevel::Warning, "line 3 not corret!"), 1);
  EXPECT_EQ(Logged(LogLevel::Warning, "line 5 not corret!"), 1);
  EXPECT_EQ(Problems(), 2);
}

TEST_F(Table, CarriageReturnLineFeedsEndLinesToo) {
  Device("zh-CN");
  Csv("key,en,cn\r\nplay,Play,开始\r\nbest,Best,最高分");
  EXPECT_EQ(Config::GetLocalize("play"), "开始");
  EXPECT_EQ(Config::GetLocalize("best"), "最高分");
  const auto& row = Config::LocalizeMap().at("play");
  // Were the carriage return kept, the last column would be named "cn\r" and this count would be
  // 0.
  EXPECT_EQ(row.count("cn"), 1u);
  EXPECT_EQ(row.at("en"), "Play");
  EXPECT_EQ(Problems(), 0);
  // A carriage return elsewhere is text.
  Csv("key,en,cn\r\nodd,a\rb,c\r\n");
  EXPECT_EQ(Config::LocalizeMap().at("odd").at("en"), "a\rb");
  // The closing line end leaves an empty third line, whose width is wrong.
  EXPECT_EQ(Logged(LogLevel::Warning, "line 3 not corret!"), 1);
}

TEST_F(Table, QuotedCellsHoldCommasQuotesAndLineBreaks) {
  Csv("key,en,cn\n"
      "hint,\"Swipe, cut, win\",\"划，切\"\n"
      "quote,\"Say \"\"hi\"\"\",\"\"\n"
      "two,\"Line one\r\nLine two\",x\n"
      "after,next line,y\n"
      "plain,say \"hi\",z");
  EXPECT_EQ(Config::GetLocalize("hint"), "Swipe, cut, win");
  // Inside a quoted cell, two quotes stand for one.
  EXPECT_EQ(Config::GetLocalize("quote"), "Say \"hi\"");
  // An empty quoted cell is an empty text in the table, not an absent entry.
  EXPECT_EQ(Config::LocalizeMap().at("quote").at("cn"), "");
  // A CRLF inside quotes is read as a single line feed, and the line after it still loads.
  EXPECT_EQ(Config::GetLocalize("two"), "Line one\nLine two");
  EXPECT_EQ(Config::GetLocalize("after"), "next line");
  // A cell not starting with a quote reads as it stands.
  EXPECT_EQ(Config::GetLocalize("plain"), "say \"hi\"");
  EXPECT_EQ(Problems(), 0);
}

TEST_F(Table, ABrokenQuoteSkipsItsLineOnly) {
  // Text after a closing quote spoils its line. The multi line is quoted properly but has four
  // cells, and the last quote never closes.
  Csv("key,en,cn\n"
      "bad,\"closed\"junk,x\n"
      "good,Good,好\n"
      "multi,\"a\nb\",c,d\n"
      "later,Later,后\n"
      "open,\"never closed,x\nmore,More,多");
  EXPECT_EQ(Config::GetLocalize("bad"), "bad");
  EXPECT_EQ(Config::GetLocalize("good"), "Good");
  EXPECT_EQ(Config::GetLocalize("multi"), "multi");
  EXPECT_EQ(Config::GetLocalize("later"), "Later");
  EXPECT_EQ(Config::GetLocalize("open"), "open");
  EXPECT_EQ(Config::GetLocalize("more"), "more");  // inside the open quote
  EXPECT_EQ(Logged(LogLevel::Warning, "line 2 not corret!"), 1);
  // The line numbers count the line breaks inside quotes.
  EXPECT_EQ(Logged(LogLevel::Warning, "line 4 not corret!"), 1);
  // The count runs: title 1, bad 2, good 3, multi 4 to 5, later 6, open 7. A line is named by the
  // number it starts on, and the open quote takes in the rest of the file.
  EXPECT_EQ(Logged(LogLevel::Warning, "line 7 not corret!"), 1);
  EXPECT_EQ(Problems(), 3);
}

// Any text of commas, quotes, line ends and letters splits into numbered lines; without quotes it
// reads back exactly, CRLF line ends aside (as the fuzz target checks at length).
TEST(TableLines, TextsWithoutQuotesReadBackExactly) {
  // The fixed seed repeats the same texts on every run, so a failure can be reproduced.
  std::mt19937 random(7);
  const char alphabet[] = "ab,\r\n\\\"";
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    const bool quotes = n % 2;
    // The quote is the seventh character of the alphabet, so a remainder by 6 never picks it.
    // Lengths run from 0 to 19.
    for (int k = static_cast<int>(random() % 20); k > 0; --k) text += alphabet[random() % (quotes ? 7 : 6)];
    std::vector<Config::Line> lines = Config::SplitLines(text);
    // Even an empty text gives one line, so reading the front is valid.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().number, 1);
    // The numbers must rise but may jump, since a line with quoted line breaks takes up several.
    for (std::size_t i = 1; i < lines.size(); ++i) ASSERT_GT(lines[i].number, lines[i - 1].number) << text;
    if (quotes) continue;
    std::string expected = text, joined;
    // After the erase, at stands on the line feed and the step moves past it, so each line end
    // loses one carriage return. "\r\r\n" becomes "\r\n" and is not shortened again.
    for (std::size_t at = 0; (at = expected.find("\r\n", at)) != std::string::npos; ++at) expected.erase(at, 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i) joined += '\n';
      // Commas go between cells and line feeds between lines, so a lost or added cell changes the
      // joined text.
      for (std::size_t k = 0; k < lines[i].cells.size(); ++k) joined += (k ? "," : "") + lines[i].cells[k];
    }
    ASSERT_EQ(joined, expected);
  }
}

TEST_F(Table, TheTableIsReadOnceUntilReset) {
  Csv("key,en,cn\nplay,Play,开始");
  EXPECT_EQ(Config::GetLocalize("play"), "Play");
  TestSupport::ResourceFiles(AppDataDir()).Text("localize.csv", "key,en,cn\nplay,Go,开始");
  NewWorld();
  // The file and the world are both new, yet the old text remains: the parsed table belongs to
  // Config and goes only with its reset.
  EXPECT_EQ(Config::GetLocalize("play"), "Play");
  Config::Reset();
  EXPECT_EQ(Config::GetLocalize("play"), "Go");
}

TEST_F(Table, LocalizeSetsItsLabelOnceBeforeTheFirstFrame) {
  Csv("key,en,cn\nplay,Play,开始");
  Host::SceneObject& o = World().CreateSceneObject("Play", std::make_unique<Host::RectTransform>());
  auto& label = o.AddComponent<Host::Label>();
  o.AddComponent<Localize>().localizeKey = "play";
  // Adding the component and setting its key leave the label alone; the text arrives with the
  // first step.
  EXPECT_EQ(label.Text(), "");
  Step();
  EXPECT_EQ(label.Text(), "Play");
  // This object has no label beside its Localize, which is reported as an error and does not stop
  // the step.
  World().CreateSceneObject("Bare", std::make_unique<Host::RectTransform>()).AddComponent<Localize>();
  Step();
  EXPECT_EQ(Logged(LogLevel::Error, "no UI text label"), 1);
}

}  // namespace
