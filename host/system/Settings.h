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

  // Loads `path` (empty store when missing or damaged, as described above).
  static SettingsStore LoadFile(const std::string& path);
  // Writes atomically; on failure logs the error, leaves the previous file intact and returns false.
  bool SaveFile(const std::string& path) const;

 private:
  std::map<std::string, Value, std::less<>> mValues;
};

// The application's store, loaded from the persistent data directory on first use.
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
