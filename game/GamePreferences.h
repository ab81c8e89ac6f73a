#pragma once
// The game's side of the preference store at start-up: a preference file that cannot be read does
// not stop the game. It is moved aside (next to it, as "visualprefs.vp.damaged"), one error says
// so, and the game starts with an empty store, so the next save writes a good file and the damaged
// one stays for whoever wants to look at it.

#include <string>

namespace Skarvik {

class GamePreferences {
 public:
  // Loads the store now. True when it is usable (also after setting a damaged file aside).
  static bool Prepare();
  // Where a damaged file is kept.
  static std::string DamagedFilePath();
  // Saves the store; a failure is logged, never thrown, and the previous file stays as it was.
  static bool Save();
};

}  // namespace Skarvik
