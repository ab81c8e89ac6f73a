/*
 * Loads the preference store at start-up and turns its exceptions into a plain true or false.
 * Prepare forces a load; a damaged file is moved aside and the load tried once more, while other
 * failures end in PlayWithoutSaving, which switches the store to memory. Save relies on the same
 * store and reports failure by its result.
 */
#include "game/GamePreferences.h"

#include <exception>

#include "host/system/Application.h"
#include "host/system/Files.h"
#include "host/system/Log.h"
#include "persistence/VP.h"

namespace Skarvik {

using VantorEngine::Serialization::DamagedFile;
using VantorEngine::Serialization::PrefType;
using VantorEngine::Serialization::SaveRefused;
using VantorEngine::Serialization::VP;

namespace {
std::string gMovedAside;

// The first operation on the store loads it; a failure throws what the load found.
void Load() { (void)VP::HasKey(PrefType::Integer, "BestScore"); }

// Returns false so that Prepare can hand the result straight back from each failing branch.
bool PlayWithoutSaving(const std::string& why) {
  VP::KeepInMemory(why);
  Host::Log::Error(why + "; it is left as it is, and this game's preferences are not saved");
  return false;
}
}  // namespace

const std::string& GamePreferences::MovedAsidePath() { return gMovedAside; }

bool GamePreferences::Prepare() {
  const std::string path = VP::FilePath();
  // Cleared before the load, so a path from an earlier call cannot outlive a Prepare that moves
  // nothing.
  gMovedAside.clear();
  try {
    Load();
    return true;
  } catch (const DamagedFile& e) {
    const std::string why = "The preference file " + path + " is damaged (" + e.what() + ")";
    // The folder's owner may be writing a good file right now.
    if (Host::Files::LockFolder(Host::Application::PersistentDataPath()) == Host::Files::FolderLock::Taken)
      return PlayWithoutSaving(why);
    std::string error;
    std::optional<std::string> aside = Host::Files::MoveAside(path, ".damaged", &error);
    if (!aside) return PlayWithoutSaving(why + " and could not be moved aside (" + error + ")");
    gMovedAside = *aside;
    // The reload has to follow the move: before it, the damaged file would still be at the path.
    VP::Reload();
    Host::Log::Error(why + "; it was kept as " + *aside + " and the game starts with a new one");
    try {
      Load();
      return true;
    } catch (const std::exception& again) {
      // Something put a file back in its place at once.
      return PlayWithoutSaving("The preference file " + path + " cannot be loaded (" + again.what() + ")");
    }
  } catch (const std::exception& e) {
    return PlayWithoutSaving("The preference file " + path + " cannot be read (" + e.what() + ")");
  }
}

bool GamePreferences::Save() {
  try {
    VP::Save();
    return true;
  } catch (const SaveRefused& e) {
    // A refusal that was already reported is not logged again; the caller still gets false.
    if (!e.Reported()) Host::Log::Error(e.what());
    return false;
  } catch (const std::exception& e) {
    Host::Log::Error(std::string("The preferences could not be saved: ") + e.what());
    return false;
  }
}

}  // namespace Skarvik
