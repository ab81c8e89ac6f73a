/*
 * Keeps typed values in a map, writes them as tab-separated lines and reads them back. Parse
 * throws at the first fault it finds, and LoadFile turns that into an empty store. The static
 * Settings functions forward to one cached store, which Store() loads on first use after asking
 * for the folder's lock. Changes stay in memory until Save, and a store marked by RefuseSaving
 * keeps working but writes nothing.
 */
#include "host/system/Settings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "host/core/NumberText.h"
#include "host/system/Application.h"
#include "host/system/Files.h"
#include "host/system/Log.h"

namespace Host {

namespace {
constexpr std::string_view kHeader = "VantorSettings 1";

// Tab and newline separate the fields and lines of the file, so neither may appear raw inside a
// key or text. The backslash is doubled so that Unescape can tell a real one from the start of an
// escape: a, tab, b becomes the four characters a\tb.
std::string Escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// Reverses Escape and throws on a sequence Escape never writes; `line` serves only the error
// message.
std::string Unescape(std::string_view s, int line) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    // Steps onto the character after the backslash; the bounds check must come before s[i] is
    // read, as a text may end in a lone backslash.
    if (++i >= s.size()) throw std::runtime_error("line " + std::to_string(line) + ": escape at end of text");
    switch (s[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: throw std::runtime_error("line " + std::to_string(line) + ": unknown escape");
    }
  }
  return out;
}

std::string FormatFloat(float v) {
  char buf[64];
  auto r = Host::NumberText::ToChars(buf, buf + sizeof buf, v);
  // The length comes from r.ptr, so the buffer needs no terminator.
  return std::string(buf, r.ptr);
}
}  // namespace

bool SettingsStore::HasKey(std::string_view key) const { return mValues.find(key) != mValues.end(); }
void SettingsStore::DeleteKey(std::string_view key) {
  auto it = mValues.find(key);
  if (it != mValues.end()) mValues.erase(it);
}
void SettingsStore::DeleteAll() { mValues.clear(); }

// No conversion between kinds: after SetFloat("k", 2), GetInt("k", 5) returns 5, because get_if
// gives null for a variant holding a float.
int SettingsStore::GetInt(std::string_view key, int d) const {
  auto it = mValues.find(key);
  if (it == mValues.end()) return d;
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  return d;
}
float SettingsStore::GetFloat(std::string_view key, float d) const {
  auto it = mValues.find(key);
  if (it == mValues.end()) return d;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return d;
}
std::string SettingsStore::GetString(std::string_view key, std::string_view d) const {
  auto it = mValues.find(key);
  if (it == mValues.end()) return std::string(d);
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(d);
}
// insert_or_assign replaces the whole variant, so the new value's kind takes over along with the
// value.
void SettingsStore::SetInt(std::string_view key, int value) { mValues.insert_or_assign(std::string(key), value); }
void SettingsStore::SetFloat(std::string_view key, float value) { mValues.insert_or_assign(std::string(key), value); }
void SettingsStore::SetString(std::string_view key, std::string_view value) {
  mValues.insert_or_assign(std::string(key), std::string(value));
}

// The map is ordered by key, so equal contents give the same text whatever order they were set in.
// An empty store still writes the header, which Parse requires.
std::string SettingsStore::Serialize() const {
  std::string out(kHeader);
  out += '\n';
  for (auto& [key, value] : mValues) {
    if (auto* i = std::get_if<int>(&value)) out += "i\t" + Escape(key) + "\t" + std::to_string(*i);
    else if (auto* f = std::get_if<float>(&value)) out += "f\t" + Escape(key) + "\t" + FormatFloat(*f);
    else out += "s\t" + Escape(key) + "\t" + Escape(std::get<std::string>(value));
    // The last entry gets its newline too; Parse rejects a text without it.
    out += '\n';
  }
  return out;
}

SettingsStore SettingsStore::Parse(std::string_view text) {
  SettingsStore store;
  std::size_t pos = 0;
  int line = 0;
  bool sawHeader = false;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // Catches a file cut off inside a line: an entry of 1200 shortened to 12 would otherwise pass
    // as a valid integer.
    if (end == std::string_view::npos) throw std::runtime_error("the last line is not complete");
    std::string_view l = text.substr(pos, end - pos);
    pos = end + 1;
    ++line;
    if (!sawHeader) {
      // The match is exact, so a file converted to \r\n line ends fails here: the \r stays in `l`.
      if (l != kHeader) throw std::runtime_error("not a settings file (bad header)");
      sawHeader = true;
      continue;
    }
    auto err = [&](const char* what) { return std::runtime_error("line " + std::to_string(line) + ": " + what); };
    // The size is tested first so that l[1] exists.
    if (l.size() < 2 || l[1] != '\t') throw err("bad entry");
    char kind = l[0];
    std::string_view rest = l.substr(2);
    // The first tab ends the key, since tabs within a key are escaped. For i, tab, coins, tab, 42,
    // `rest` starts at coins, `tab` is 5 and `raw` is 42.
    std::size_t tab = rest.find('\t');
    if (tab == std::string_view::npos) throw err("missing value");
    std::string key = Unescape(rest.substr(0, tab), line);
    std::string_view raw = rest.substr(tab + 1);
    if (key.empty()) throw err("empty key");
    // Must be checked before the Set calls below, which would silently overwrite the earlier
    // entry.
    if (store.HasKey(key)) throw err("duplicate key");
    if (kind == 'i') {
      int v = 0;
      auto r = std::from_chars(raw.data(), raw.data() + raw.size(), v);
      // Both tests are needed: 99999999999 sets an error code, while 42x parses as 42 and shows
      // only in r.ptr stopping short of the end.
      if (r.ec != std::errc{} || r.ptr != raw.data() + raw.size()) throw err("bad integer");
      store.SetInt(key, v);
    } else if (kind == 'f') {
      float v = 0;
      auto r = Host::NumberText::FromChars(raw.data(), raw.data() + raw.size(), v);
      if (r.ec != std::errc{} || r.ptr != raw.data() + raw.size()) throw err("bad float");
      store.SetFloat(key, v);
    } else if (kind == 's') {
      store.SetString(key, Unescape(raw, line));
    } else {
      throw err("unknown value kind");
    }
  }
  // Reached without a header only for an empty text; any other text has passed the header check or
  // thrown.
  if (!sawHeader) throw std::runtime_error("the file is empty");
  return store;
}

SettingsStore SettingsStore::LoadFile(const std::string& path) {
  // Tested before reading, so that a first run without a file logs no error and may save.
  if (Files::IsMissing(path)) return {};
  std::string error;
  auto text = Files::ReadText(path, &error, MaxFileSize);
  if (!text) {
    // Not known to be damaged, so never replaced: a file without read permission or one too large
    // to read may still hold the player's settings.
    Log::Error("The settings file \"" + path + "\" could not be read (" + error +
               "); starting with empty settings, which will not be saved over it");
    SettingsStore store;
    store.RefuseSaving("the settings file \"" + path + "\" could not be read (" + error + ")");
    return store;
  }
  try {
    // Entries read before a fault are lost with the exception, so one bad line empties the whole
    // store.
    return Parse(*text);
  } catch (const std::exception& e) {
    Log::Error("The settings file \"" + path + "\" is damaged (" + e.what() + "); starting with empty settings");
    return {};
  }
}

bool SettingsStore::SaveFile(const std::string& path) const {
  if (mSaveRefusal) {
    if (!mSaveRefusal->reported) Log::Error("The settings are not saved: " + mSaveRefusal->reason);
    return false;
  }
  std::string error;
  if (!Files::WriteAtomic(path, Serialize(), &error)) {
    Log::Error("The settings could not be saved: " + error);
    return false;
  }
  return true;
}

// A later reason replaces an earlier one. DeleteAll leaves the refusal in place; Settings::Reload
// drops it together with the store.
void SettingsStore::RefuseSaving(std::string reason, bool reported) {
  mSaveRefusal = Refusal{std::move(reason), reported};
}

std::optional<std::string> SettingsStore::SaveRefusal() const {
  if (!mSaveRefusal) return std::nullopt;
  return mSaveRefusal->reason;
}

namespace {
// The optional tells "not loaded yet" from "loaded and empty", so an empty store is not read from
// disk again on each call.
std::optional<SettingsStore>& Cached() {
  static std::optional<SettingsStore> s;
  return s;
}
}  // namespace

// The returned reference holds until Reload, which destroys the store it points to.
SettingsStore& Settings::Store() {
  auto& s = Cached();
  if (!s) {
    const std::string& folder = Application::PersistentDataPath();
    // Taken before the file is read, so that a holder of the lock loads settings no other copy is
    // still writing.
    const Files::FolderLock lock = Files::LockFolder(folder);
    // Holding the folder, this process is its only writer: a temporary file there is left over
    // from an earlier run, looked for once per folder.
    static std::string tidied;
    if (lock == Files::FolderLock::Owned && tidied != folder) {
      Files::RemoveStaleTemporaries(FilePath());
      tidied = folder;
    }
    s = SettingsStore::LoadFile(FilePath());
    if (lock == Files::FolderLock::Taken)
      s->RefuseSaving("another copy of the program is using the data folder \"" + folder + "\"", true);
  }
  return *s;
}
std::string Settings::FilePath() { return Files::Join(Application::PersistentDataPath(), SettingsStore::FileName); }
// Changes not yet saved are lost.
void Settings::Reload() { Cached().reset(); }
bool Settings::HasKey(std::string_view k) { return Store().HasKey(k); }
void Settings::DeleteKey(std::string_view k) { Store().DeleteKey(k); }
void Settings::DeleteAll() { Store().DeleteAll(); }
int Settings::GetInt(std::string_view k, int d) { return Store().GetInt(k, d); }
float Settings::GetFloat(std::string_view k, float d) { return Store().GetFloat(k, d); }
std::string Settings::GetString(std::string_view k, std::string_view d) { return Store().GetString(k, d); }
void Settings::SetInt(std::string_view k, int v) { Store().SetInt(k, v); }
void Settings::SetFloat(std::string_view k, float v) { Store().SetFloat(k, v); }
void Settings::SetString(std::string_view k, std::string_view v) { Store().SetString(k, v); }
// The path is worked out at each save, so call Reload after the data directory changes; otherwise
// the values loaded from the old folder are written to the new one.
bool Settings::Save() { return Store().SaveFile(FilePath()); }

}  // namespace Host
