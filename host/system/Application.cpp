#include "host/system/Application.h"

#include <cstdlib>
#include <string_view>

#include "host/system/Files.h"
#include "host/system/Log.h"

#ifndef VANTOR_CONTENT_DIR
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
  if (!State().configured) Application::Configure(Application::ParseSettings(0, nullptr));
}
const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}
}  // namespace

ApplicationSettings Application::ParseSettings(int argc, const char* const* argv) {
  ApplicationSettings s;
  if (const char* v = Env("VANTOR_PERSISTENT_DATA_DIR")) s.persistentDataPath = v;
  if (const char* v = Env("VANTOR_APP_DATA_DIR")) s.dataPath = v;
  if (const char* v = Env("VANTOR_EDITOR")) s.isEditor = std::string_view(v) != "0";
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&](std::string_view key) -> const char* {
      if (a.substr(0, key.size()) == key && a.size() > key.size() && a[key.size()] == '=')
        return argv[i] + key.size() + 1;
      return nullptr;
    };
    if (const char* v = value("--persistent-data-dir")) s.persistentDataPath = v;
    else if (const char* v2 = value("--app-data-dir")) s.dataPath = v2;
    else if (a == "--editor") s.isEditor = true;
    else if (a == "--device") s.isEditor = false;
    else s.unusedArguments.emplace_back(a);
  }
  return s;
}

void Application::Configure(const ApplicationSettings& settings) {
  auto& st = State();
  st.settings = settings;
  if (st.settings.persistentDataPath.empty())
    st.settings.persistentDataPath = DefaultPersistentDataPath(st.settings.productName);
  if (st.settings.dataPath.empty()) st.settings.dataPath = DefaultDataPath();
  st.configured = true;
  std::string error;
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
void Application::Quit() { State().quit = true; }
bool Application::IsQuitRequested() { return State().quit; }
void Application::ResetQuitRequest() { State().quit = false; }

}  // namespace Host
