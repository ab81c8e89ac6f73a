#pragma once
// The host's key-value settings store: integers, floats and texts by key, kept in memory and written
// to "settings.cfg" in the persistent data directory on an explicit Save. A key holds one value of
// one kind; setting another kind replaces it. Reading a key of another kind gives the default.
//
// The file is text, one entry a line, UTF-8:
//   VantorSettings 1
//   i<TAB>key<TAB>42
//   f<TAB>key<TAB>0.75
//   s<TAB>key<TAB>text with \t, \n, \r and \\ escaped
// A missing file is an empty store. A damaged file (bad header, bad line, bad escape, number out of
// range, duplicate key) is also an empty store, with one logged error; the next Save replaces it.
// A file that cannot be read at all (no permission, not a regular file, larger than MaxFileSize) may
// be whole: the store starts empty, with one logged error, and never saves over it (each Save
// refuses with one error).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Host {

class SettingsStore {
 public:
  using Value = std::variant<int, float, std::string>;

  static constexpr const char* FileName = "settings.cfg";
  // The largest file LoadFile reads.
  static constexpr std::uint64_t MaxFileSize = 64u << 20;

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  std::size_t Count() const { return mValues.size(); }

  // Text form and parsing; Parse throws std::runtime_error with the reason on a damaged text.
  std::string Serialize() const;
  static SettingsStore Parse(std::string_view text);

  // Loads `path` (empty store when missing, damaged or unreadable, as described above).
  static SettingsStore LoadFile(const std::string& path);
  // Writes atomically; on failure logs the error, leaves the previous file intact and returns false.
  // A store that refuses saving returns false and writes nothing.
  bool SaveFile(const std::string& path) const;

  // Makes every later SaveFile refuse, logging "The settings are not saved: <reason>" each time,
  // or nothing when `reported` (the reason has been logged already).
  void RefuseSaving(std::string reason, bool reported = false);
  // Why SaveFile refuses; nothing while it writes.
  std::optional<std::string> SaveRefusal() const;

 private:
  struct Refusal {
    std::string reason;
    bool reported = false;
  };
  std::map<std::string, Value, std::less<>> mValues;
  std::optional<Refusal> mSaveRefusal;
};

// The application's store, loaded from the persistent data directory on first use. Loading takes
// the data folder's lock (Files::LockFolder): a store whose folder another copy of the program holds
// never saves; one that holds it first removes the temporary files a cut-short save left there.
class Settings {
 public:
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static bool Save();
  static std::string FilePath();
  // Drops the in-memory store; the next use reads the file again (tests, directory changes).
  static void Reload();
  static SettingsStore& Store();
};

}  // namespace Host
