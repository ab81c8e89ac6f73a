#pragma once
// The game's side of the preference store at start-up: a preference file that cannot be loaded does
// not stop the game, and never costs the player the file.
//  - A file the reader found damaged is moved aside (next to it, as "visualprefs.vp.damaged", or
//    ".damaged.1", ".damaged.2", ... when earlier ones are there: none is ever replaced); one error
//    says so, and the game starts with an empty store whose next save writes a good file.
//  - A file that could not be read at all (no permission, not a regular file, too large, a link
//    loop), a damaged one that cannot be moved aside (a read-only folder), and any other failure
//    leave the file where it is: one error says so and the game plays on with a store in memory
//    only, whose saves are refused (GamePreferences::Save logs one error each time).
//  - While another copy of the game holds the data folder, this one reads the file but never writes
//    it, and never moves it; the host says so once.

#include <string>

namespace Skarvik {

class GamePreferences {
 public:
  // Loads the store now. True when it is usable and saves (also after setting a damaged file aside);
  // false when the game plays on without saving.
  static bool Prepare();
  // Where the last Prepare moved a damaged file; empty when it moved none.
  static const std::string& MovedAsidePath();
  // Saves the store; a failure is logged, never thrown, and the previous file stays as it was.
  static bool Save();
};

}  // namespace Skarvik
