#pragma once
// The game's own labels from a comma-separated table, the packaged text "localize" (localize.csv in
// the application data directory): one row per key, one column per locale. Two locales are chosen
// from: "en", and "cn" when the device's language is Chinese (Simplified, or Chinese with no script
// or region of the traditional script).
//
//   key,en,cn
//   play,Play,开始
//   hint,"Swipe to cut, not the bombs",...
//
// Line 1 names the locales (its first cell, the key column's title, is not used). Lines end with a
// line feed or a carriage return and line feed. A cell may be quoted: "a, b" holds a comma, a
// doubled quote ("") stands for one, and a line break inside quotes belongs to the cell; a cell not
// starting with a quote is read as it stands. Inside a text, backslash and "n" stand for a line
// break. A line with another number of cells than line 1 is skipped with a warning naming it (so
// is the empty line after a final line feed); a later line with the same key overwrites the texts
// of an earlier one, locale by locale. Problems go to the host's log and never stop the program.

#include <map>
#include <string>
#include <string_view>
#include <vector>

class Config {
 public:
  static constexpr const char* LOCALE_EN = "en";
  static constexpr const char* LOCALE_CN = "cn";
  static constexpr const char* ResourceName = "localize";

  // The text of `key` for the locale in use; `key` itself when the table has none.
  static std::string GetLocalize(std::string_view key);

  // The locale in use and the table (read once, before the first use).
  static const std::string& Locale();
  static const std::map<std::string, std::map<std::string, std::string>>& LocalizeMap();

  // The locale for a device language tag: "cn" for "zh", "zh-CN", "zh-Hans-HK", "zh_SG.UTF-8";
  // "en" for the traditional script ("zh-TW", "zh-HK", "zh-MO", "zh-Hant") and every other language.
  static std::string LocaleOfTag(std::string_view tag);
  // Makes the next use read the device language and the packaged table again (tests, a changed
  // application data directory).
  static void Reset();

  // One line of the table as read: its first line's number in the text and its cells; `whole` is
  // false for a line with an unfinished quote or text after a closing quote.
  struct Line {
    int number = 0;
    std::vector<std::string> cells;
    bool whole = true;
  };
  // Splits the text into lines of cells, as described above.
  static std::vector<Line> SplitLines(std::string_view text);

 private:
  static void Initialize();
};
