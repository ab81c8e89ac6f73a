/*
 * Holds the application's settings, data folders, preferred languages and quit flag in one
 * process-wide state. ParseSettings only builds a settings value; Configure fills empty paths,
 * stores the result and creates the persistent folder. The path, product, editor and language
 * getters configure themselves from the environment on first use, so a program that wants its
 * command line to count from the start passes it to Configure before calling them. The quit flag
 * is independent of all this.
 */
#include "host/system/Application.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "host/system/Files.h"
#include "host/system/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The browser's languages joined by ",", written into `out` (at most `size` bytes with the ending
// zero); the length the whole text needs. Nothing outside a browser (node has no language list).
EM_JS(int, vantor_browser_languages, (char* out, int size), {
  var list = [];
  if (typeof navigator !== 'undefined') {
    if (navigator.languages && navigator.languages.length) list = Array.prototype.slice.call(navigator.languages);
    else if (navigator.language) list = [navigator.language];
  }
  var text = list.join(',');
  if (size > 0) stringToUTF8(text, out, size);
  return lengthBytesUTF8(text) + 1;
});
#endif

#ifndef VANTOR_CONTENT_DIR
// Used when the build does not define a content folder; relative, so it depends on the working
// directory.
#define VANTOR_CONTENT_DIR "content"
#endif

namespace Host {
namespace {
struct AppState {
  ApplicationSettings settings;
  bool configured = false;
  bool quit = false;
};
AppState& State() {
  static AppState s;
  return s;
}
void EnsureConfigured() {
  // With no arguments, the environment variables and the built-in defaults alone decide. A later
  // Configure replaces these settings entirely.
  if (!State().configured) Application::Configure(Application::ParseSettings(0, nullptr));
}
const char* Env(const char* name) {
  const char* v = std::getenv(name);
  // An empty variable counts as unset, so it does not override a default.
  return v && *v ? v : nullptr;
}

// "de_AT.UTF-8@euro" as "de-AT"; empty for nothing.
std::string Tag(std::string_view locale) {
  std::string tag;
  for (char c : locale) {
    if (c == '.' || c == '@') break;
    tag += c == '_' ? '-' : c;
  }
  return tag;
}

#ifdef __EMSCRIPTEN__
std::vector<std::string> BrowserLanguages() {
  std::string buffer(256, '\0');
  // The length returned includes the ending zero. A list that does not fit in 256 bytes was cut
  // short, so it is fetched again with exactly the room it needs.
  int needed = vantor_browser_languages(buffer.data(), static_cast<int>(buffer.size()));
  if (needed > static_cast<int>(buffer.size())) {
    buffer.assign(static_cast<std::size_t>(needed), '\0');
    vantor_browser_languages(buffer.data(), needed);
  }
  // Drops the ending zero and the padding, which would otherwise become part of the last tag.
  buffer.resize(buffer.find('\0'));
  std::vector<std::string> out;
  std::size_t start = 0;
  // For "de,en" start goes 0, 3, 6 and the loop ends, as 6 is past the size of 5. An empty list
  // runs once and yields an empty tag, which is skipped.
  while (start <= buffer.size()) {
    std::size_t end = buffer.find(',', start);
    if (end == std::string::npos) end = buffer.size();
    std::string tag = Tag(std::string_view(buffer).substr(start, end - start));
    if (!tag.empty() && std::find(out.begin(), out.end(), tag) == out.end()) out.push_back(tag);
    start = end + 1;
  }
  return out;
}
#endif
}  // namespace

ApplicationSettings Application::ParseSettings(int argc, const char* const* argv) {
  ApplicationSettings s;
  // The environment is read first, so command line options override it.
  if (const char* v = Env("VANTOR_PERSISTENT_DATA_DIR")) s.persistentDataPath = v;
  if (const char* v = Env("VANTOR_APP_DATA_DIR")) s.dataPath = v;
  // Any value but "0" turns editor mode on, "false" included.
  if (const char* v = Env("VANTOR_EDITOR")) s.isEditor = std::string_view(v) != "0";
  if (const char* v = Env("VANTOR_LANGUAGE")) s.language = v;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&](std::string_view key) -> const char* {
      // For "--language=de" the key has 10 characters, the eleventh is '=', and the result points
      // at "de" inside argv. "--language" without '=' does not match and ends up in
      // unusedArguments.
      if (a.substr(0, key.size()) == key && a.size() > key.size() && a[key.size()] == '=')
        return argv[i] + key.size() + 1;
      return nullptr;
    };
    if (const char* v = value("--persistent-data-dir")) s.persistentDataPath = v;
    else if (const char* v2 = value("--app-data-dir")) s.dataPath = v2;
    else if (const char* v3 = value("--language")) s.language = v3;
    else if (a == "--editor") s.isEditor = true;
    else if (a == "--device") s.isEditor = false;
    else s.unusedArguments.emplace_back(a);
  }
  return s;
}

void Application::Configure(const ApplicationSettings& settings) {
  auto& st = State();
  st.settings = settings;
  // Empty paths are replaced by the defaults, so the folder check below has a path to work with.
  if (st.settings.persistentDataPath.empty())
    st.settings.persistentDataPath = DefaultPersistentDataPath(st.settings.productName);
  if (st.settings.dataPath.empty()) st.settings.dataPath = DefaultDataPath();
  st.configured = true;
  std::string error;
  // Failing to create the folder is logged and nothing more: the path stays set and the
  // application counts as configured.
  if (!Files::IsDirectory(st.settings.persistentDataPath) &&
      !Files::CreateDirectories(st.settings.persistentDataPath, &error))
    Log::Error(error);
}

std::string Application::DefaultPersistentDataPath(const std::string& productName) {
#ifdef __EMSCRIPTEN__
  // In a browser: the folder the page keeps in IndexedDB (host/backends/web/WebPersistence.js).
  (void)productName;
  return "/persistent";
#else
  // The first variable that is set wins; with neither, the data goes into a folder under the
  // working directory.
  if (const char* xdg = Env("XDG_DATA_HOME")) return Files::Join(xdg, productName);
  if (const char* home = Env("HOME")) return Files::Join(Files::Join(home, ".local/share"), productName);
  return Files::Join(".", productName + "-data");
#endif
}

std::string Application::DefaultDataPath() {
#ifdef __EMSCRIPTEN__
  return "/content";  // where the web build's preloaded content package is mounted
#else
  return VANTOR_CONTENT_DIR;
#endif
}

const std::string& Application::PersistentDataPath() {
  EnsureConfigured();
  // The reference points into the shared state, so a later Configure changes the text behind it.
  return State().settings.persistentDataPath;
}
const std::string& Application::DataPath() {
  EnsureConfigured();
  return State().settings.dataPath;
}
const std::string& Application::ProductName() {
  EnsureConfigured();
  return State().settings.productName;
}
bool Application::IsEditor() {
  EnsureConfigured();
  return State().settings.isEditor;
}
void Application::SetEditor(bool editor) {
  EnsureConfigured();
  State().settings.isEditor = editor;
}
// Takes the lookup as a function, so callers can supply an environment other than the process's
// own.
std::vector<std::string> Application::LanguagesFromEnvironment(const char* (*env)(const char* name)) {
  auto get = [&](const char* name) -> std::string_view {
    const char* v = env(name);
    return v ? std::string_view(v) : std::string_view();
  };
  std::string_view locale;
  // The first variable that is not empty decides the locale, in this order of precedence.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (!(locale = get(name)).empty()) break;
  const std::string localeTag = Tag(locale);
  // These locales mean no language preference, and LANGUAGE is then ignored as well.
  if (localeTag == "C" || localeTag == "POSIX") return {};
  std::vector<std::string> out;
  auto add = [&](std::string tag) {
    if (!tag.empty() && tag != "C" && tag != "POSIX" && std::find(out.begin(), out.end(), tag) == out.end())
      out.push_back(std::move(tag));
  };
  // The LANGUAGE list comes first and the locale last, without duplicates: "de_AT:de" with LANG
  // "de_AT.UTF-8" gives "de-AT", "de".
  std::string_view list = get("LANGUAGE");
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string_view::npos) end = list.size();
    add(Tag(list.substr(start, end - start)));
    start = end + 1;
  }
  add(localeTag);
  return out;
}

std::vector<std::string> Application::SystemLanguages() {
  EnsureConfigured();
  // A configured language replaces the system's list instead of being put in front of it.
  if (!State().settings.language.empty()) return {Tag(State().settings.language)};
#ifdef __EMSCRIPTEN__
  return BrowserLanguages();
#else
  return LanguagesFromEnvironment([](const char* name) -> const char* { return std::getenv(name); });
#endif
}

// Raises a flag and returns; the code driving the frames has to ask IsQuitRequested and stop.
void Application::Quit() { State().quit = true; }
bool Application::IsQuitRequested() { return State().quit; }
void Application::ResetQuitRequest() { State().quit = false; }

}  // namespace Host
