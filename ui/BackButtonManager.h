#pragma once
// The device's back key with one meaning for the whole application. Presses are counted within a
// window of `resetInterval` real seconds, so an action can ask for a second press before it acts:
// the ready-made actions quit the application, or load a scene, on the second press and show a hint
// as a toast on the first. Any other action can be installed (a game's pause, for one).
//
// The window is a fixed period that restarts when it runs out (and when the exit action is
// installed or the load-level action fires), not one that starts with the first press. It runs in
// real time, so it also runs out while the game is paused. A window that ran out is restarted
// before the frame's press is counted, so a press after its end always counts as a first press.

#include <functional>
#include <string>

#include "engine/core/Singleton.h"

namespace VantorEngine {

class BackButtonManager : public DesignPatterns::Singleton<BackButtonManager> {
 public:
  using Handler = std::function<void()>;

  static constexpr const char* ExitHint = "Press again to Quit !";

  // Set in the editor.
  bool showText = false;    // draws `text` in a box at the bottom of the screen
  std::string text;         // the text drawn when showText is set
  float resetInterval = 5;  // length of the counting window, real seconds

  static int GetClickCount();
  // Installs `action`, run after each press has been counted.
  static void SetAction(Handler action);
  // The exit action: quits on the second press within a window, else shows "Press again to Quit !".
  // `message` is not shown (the hint is always the same); the window starts afresh.
  static void SetActionExit(const std::string& message);
  // The load-level action: a first press shows `message` as a toast, a second one in the window
  // loads `level` at once.
  static void SetActionLoadLevel(const std::string& level, const std::string& message);

  void ActionExit(const std::string& message);
  void ActionLoadLevel(const std::string& level, const std::string& message);

  const Handler& Action() const { return mAction; }
  // Whether the installed action is the exit action.
  bool IsExitAction() const;
  // Real time (seconds since start-up) at which the count is next cleared.
  double WindowEnd() const { return mTime; }

 protected:
  void OnCreated() override;
  void OnFrame() override;
  void OnGui() override;

 private:
  static void ExitAction();
  void StartWindow();

  int mBackClickCount = 0;
  double mTime = 0;
  Handler mAction;
};

}  // namespace VantorEngine
