#include "game/GamePreferences.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "host/system/Files.h"
#include "host/system/Log.h"
#include "persistence/R2.h"
#include "persistence/VP.h"

namespace Skarvik {

using VantorEngine::Serialization::VP;

std::string GamePreferences::DamagedFilePath() { return VP::FilePath() + ".damaged"; }

bool GamePreferences::Prepare() {
  try {
    (void)VP::HasKey(VantorEngine::Serialization::PrefType::Integer, "BestScore");
    return true;
  } catch (const std::exception& e) {
    std::string path = VP::FilePath();
    std::string aside = DamagedFilePath();
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    VP::Reload();
    if (ec) {
      Host::Log::Error("The preference file " + path + " cannot be read (" + e.what() +
                       ") and could not be moved aside (" + ec.message() + "); the game starts without it");
      return false;
    }
    Host::Log::Error("The preference file " + path + " cannot be read (" + e.what() + "); it was kept as " + aside +
                     " and the game starts with a new one");
    return true;
  }
}

bool GamePreferences::Save() {
  try {
    VP::Save();
    return true;
  } catch (const std::exception& e) {
    Host::Log::Error(std::string("The preferences could not be saved: ") + e.what());
    return false;
  }
}

}  // namespace Skarvik
