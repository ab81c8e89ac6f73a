/*
 * Loads a table of texts by key and locale on first use and answers look-ups from it. Initialize
 * picks the locale from the first system language, splits the packaged text with SplitLines and
 * fills one static State, which the public accessors share. A look-up that finds nothing gives the
 * key back, so a missing table leaves keys on screen instead of stopping the program. The Localize
 * component at the end puts one such text into a label.
 */
#include "localization/Config.h"

#include "host/presentation/Graphic.h"
#include "host/resources/PackagedAssets.h"
#include "host/resources/Resources.h"
#include "host/system/Application.h"
#include "host/system/Log.h"
#include "localization/Localize.h"

namespace {

struct State {
  bool initialized = false;
  std::string locale = Config::LOCALE_EN;
  std::map<std::string, std::map<std::string, std::string>> map;
};

State& The() {
  static State state;
  return state;
}

// Changes ASCII letters only, whatever the C locale; other bytes pass through.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

std::string WithLineBreaks(std::string text) {
  // The step after each replacement moves past the line feed just inserted.
  for (std::size_t at = 0; (at = text.find("\\n", at)) != std::string::npos; ++at) text.replace(at, 2, "\n");
  return text;
}

}  // namespace

// Reads in one pass, with quotes special only at the start of a cell: a,"b ""c""",d gives the
// cells a, b "c" and d. The result has at least one line, since empty text yields a line with a
// single empty cell.
std::vector<Config::Line> Config::SplitLines(std::string_view text) {
  std::vector<Line> lines;
  const std::size_t n = text.size();
  std::size_t i = 0;
  int number = 1;
  // Every line feed outside quotes ends a line, so a text with k of them has k + 1 lines.
  while (true) {
    Line line;
    line.number = number;
    std::string cell;
    bool atCellStart = true;
    bool endOfText = false;
    while (true) {
      if (atCellStart && i < n && text[i] == '"') {
        ++i;
        bool closed = false;
        while (i < n) {
          const char c = text[i];
          if (c == '"') {
            if (i + 1 < n && text[i + 1] == '"') {
              cell += '"';
              i += 2;
              continue;
            }
            ++i;
            closed = true;
            break;
          }
          // Drops the carriage return, so a quoted CRLF is stored as one line feed.
          if (c == '\r' && i + 1 < n && text[i + 1] == '\n') {
            ++i;
            continue;
          }
          // Counts breaks inside quotes as well, so the next line's number still matches the text;
          // line.number was fixed before and keeps the first.
          if (c == '\n') ++number;
          cell += c;
          ++i;
        }
        if (!closed) line.whole = false;
        if (i + 1 < n && text[i] == '\r' && text[i + 1] == '\n') ++i;
        if (i < n && text[i] != ',' && text[i] != '\n') {
          // Text after the closing quote: the rest of the line is passed over with it.
          line.whole = false;
          while (i < n && text[i] != '\n') ++i;
        }
        // The finished quoted cell is not stored yet: the next turn sees the comma, line feed or
        // end of text and pushes it there.
        atCellStart = false;
        continue;
      }
      if (i >= n) {
        line.cells.push_back(std::move(cell));
        endOfText = true;
        break;
      }
      const char c = text[i];
      if (c == ',') {
        line.cells.push_back(std::move(cell));
        cell.clear();
        atCellStart = true;
        ++i;
      } else if (c == '\n') {
        line.cells.push_back(std::move(cell));
        ++i;
        ++number;
        break;
      } else if (c == '\r' && i + 1 < n && text[i + 1] == '\n') {
        ++i;  // the carriage return of a CRLF line end
      } else {
        cell += c;
        atCellStart = false;
        ++i;
      }
    }
    lines.push_back(std::move(line));
    if (endOfText) break;
  }
  return lines;
}

void Config::Initialize() {
  State& s = The();
  // Set before loading, so a missing or bad table is reported once and not read again at every
  // look-up until Reset.
  s.initialized = true;
  s.locale = LOCALE_EN;
  s.map.clear();
  const std::vector<std::string> languages = Host::Application::SystemLanguages();
  if (!languages.empty()) s.locale = LocaleOfTag(languages.front());

  Host::Ref<Host::TextResource> resource;
  if (Host::Resources::Exists<Host::TextResource>(ResourceName))
    resource = Host::Resources::Load<Host::TextResource>(ResourceName);
  if (!resource || resource->Text().empty()) {
    Host::Log::Error("localize info not exist!");
    return;
  }
  std::vector<Line> lines = SplitLines(resource->Text());
  if (lines.empty() || (lines[0].cells.size() == 1 && lines[0].cells[0].empty())) {
    Host::Log::Error("localize title not correct!");
    return;
  }
  const std::vector<std::string>& titles = lines[0].cells;
  for (std::size_t l = 1; l < lines.size(); ++l) {
    const Line& line = lines[l];
    if (!line.whole || line.cells.size() != titles.size()) {
      Host::Log::Warning("line " + std::to_string(line.number) + " not corret!");
      continue;
    }
    // The cell count was checked against the titles, which have at least one cell, so index 0
    // exists. A repeated key finds its earlier row here and overwrites it.
    std::map<std::string, std::string>& row = s.map[line.cells[0]];
    for (std::size_t k = 1; k < titles.size(); ++k) row[titles[k]] = WithLineBreaks(line.cells[k]);
  }
}

// Falls back to the key when either the row or the locale's column is absent. An empty cell counts
// as found and gives an empty text.
std::string Config::GetLocalize(std::string_view key) {
  if (!The().initialized) Initialize();
  const State& s = The();
  auto row = s.map.find(std::string(key));
  if (row == s.map.end()) return std::string(key);
  auto text = row->second.find(s.locale);
  return text == row->second.end() ? std::string(key) : text->second;
}

const std::string& Config::Locale() {
  if (!The().initialized) Initialize();
  return The().locale;
}

// The reference stays bound to the static State across Reset, but its contents are replaced, so
// iterators into it must not be kept.
const std::map<std::string, std::map<std::string, std::string>>& Config::LocalizeMap() {
  if (!The().initialized) Initialize();
  return The().map;
}

std::string Config::LocaleOfTag(std::string_view tag) {
  // Subtags in lower case: "zh_Hant_TW.UTF-8" gives zh, hant, tw.
  std::vector<std::string> parts;
  std::string part;
  for (char c : tag) {
    if (c == '.' || c == '@') break;
    if (c == '-' || c == '_') {
      parts.push_back(Lower(part));
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(Lower(part));
  if (parts[0] != "zh") return LOCALE_EN;
  // Script is searched through all subtags before any region, so "zh-Hans-HK" gives cn although
  // "hk" alone would give en.
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[i] == "hans") return LOCALE_CN;
    if (parts[i] == "hant") return LOCALE_EN;
  }
  for (std::size_t i = 1; i < parts.size(); ++i)
    if (parts[i] == "tw" || parts[i] == "hk" || parts[i] == "mo") return LOCALE_EN;
  return LOCALE_CN;
}

void Config::Reset() { The() = State(); }

void Localize::OnFirstFrame() {
  if (Host::Label* label = GetSceneObject().GetComponent<Host::Label>()) label->SetText(Config::GetLocalize(localizeKey));
  else Host::Log::Error("There is no UI text label attached to this scene object (" + GetSceneObject().Name() + ")");
}
