#pragma once
// Application-wide facts and switches: where the persistent data and the application data live,
// whether this is an authoring ("editor") run, and the request to quit.
//
// The directories and the editor flag are settings, read once by Configure from the command line
// and the environment:
//   --persistent-data-dir=PATH   or VANTOR_PERSISTENT_DATA_DIR   (default: $XDG_DATA_HOME/<product>,
//                                                                 else ~/.local/share/<product>)
//   --app-data-dir=PATH          or VANTOR_APP_DATA_DIR          (default: the packaged content folder)
//   --editor                     or VANTOR_EDITOR=1              (default: a device run)
//   --language=TAG               or VANTOR_LANGUAGE              (default: the device's languages)
// Command-line values win over the environment.

#include <string>
#include <vector>

namespace Host {

struct ApplicationSettings {
  std::string productName = "Skarvik";
  std::string persistentDataPath;  // empty: platform default
  std::string dataPath;            // empty: the packaged content folder
  bool isEditor = false;
  std::string language;  // a language tag ("fr-FR") that stands for the device's; empty: the device's
  std::vector<std::string> unusedArguments;  // arguments the host did not recognise
};

class Application {
 public:
  // Reads settings from arguments and environment (argv[0] is skipped).
  static ApplicationSettings ParseSettings(int argc, const char* const* argv);
  // Installs settings; the persistent data directory is created when missing.
  static void Configure(const ApplicationSettings& settings);

  static const std::string& PersistentDataPath();
  static const std::string& DataPath();
  static const std::string& ProductName();
  static bool IsEditor();
  static void SetEditor(bool editor);

  // The device's languages, most preferred first, as tags with "-" between subtags ("fr-FR",
  // "zh-Hans-CN"): the language setting when there is one; else, on the desktop, the environment
  // (LanguagesFromEnvironment), in the browser, the browser's language list. Empty when none is known.
  static std::vector<std::string> SystemLanguages();
  // The languages the environment names: the entries of LANGUAGE (separated by ":"), then the first
  // of LC_ALL, LC_MESSAGES and LANG that is set, each without its encoding or modifier
  // ("de_AT.UTF-8@euro" is "de-AT"). None when that locale is "C" or "POSIX" (no translation asked
  // for); duplicates are dropped. `env` reads one variable (nullptr or empty: not set).
  static std::vector<std::string> LanguagesFromEnvironment(const char* (*env)(const char* name));

  // Asks the running loop to stop after the current frame.
  static void Quit();
  static bool IsQuitRequested();
  static void ResetQuitRequest();

  // Natively XDG's data folder and the content the build made; in a browser "/persistent" (kept in
  // IndexedDB) and "/content" (the preloaded content package).
  static std::string DefaultPersistentDataPath(const std::string& productName);
  static std::string DefaultDataPath();
};

}  // namespace Host
