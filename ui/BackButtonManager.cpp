/*
 * Counts back-key presses and runs the single installed action, which can read the count to tell a
 * first press from a repeat. The static setters work on the singleton, so the count, the window's
 * end and the action are shared by the whole application. OnFrame raises the count before it calls
 * the action, so an action sees its own press included.
 */
#include "ui/BackButtonManager.h"

#include "engine/core/Vantor.h"
#include "host/input/Input.h"
#include "host/presentation/Gui.h"
#include "host/scene/Time.h"
#include "host/system/Application.h"
#include "ui/Toast.h"

namespace VantorEngine {

void BackButtonManager::OnCreated() { mTime = Host::Time::RealtimeSinceStartupAsDouble() + resetInterval; }

void BackButtonManager::StartWindow() { mTime = Host::Time::RealtimeSinceStartupAsDouble() + resetInterval; }

void BackButtonManager::OnFrame() {
  if (Host::Time::RealtimeSinceStartupAsDouble() > mTime) {
    mBackClickCount = 0;
    StartWindow();
  }
  if (!Host::Input::BackKeyDown()) return;
  ++mBackClickCount;
  if (!mAction) {
    Debugger::LogWarning("[BackButtonManager] The back key was pressed but no action is installed");
    return;
  }
  Handler action = mAction;  // the action may install another one
  action();
}

void BackButtonManager::OnGui() {
  if (!showText) return;
  const int W = Host::Screen::Width(), H = Host::Screen::Height();
  // On an 800 by 600 screen the box starts at x 300, y 500, so its width of 200 is centred.
  Host::Gui::Box(Host::Rect(static_cast<float>(W / 2 - 100), static_cast<float>(H - 100), 200, 30), text);
}

int BackButtonManager::GetClickCount() { return Instance()->mBackClickCount; }

void BackButtonManager::SetAction(Handler action) { Instance()->mAction = std::move(action); }

void BackButtonManager::SetActionExit(const std::string& message) { Instance()->ActionExit(message); }

void BackButtonManager::SetActionLoadLevel(const std::string& level, const std::string& message) {
  Instance()->ActionLoadLevel(level, message);
}

void BackButtonManager::ExitAction() {
  // The count already includes this press: 1 shows the hint, 2 or more quits.
  if (GetClickCount() > 1) Host::Application::Quit();
  else Toast::MakeText(ExitHint);
}

bool BackButtonManager::IsExitAction() const {
  // target gives null unless the stored callable is exactly a plain function pointer, so a lambda
  // action yields false here.
  auto* fn = mAction.target<void (*)()>();
  return fn && *fn == &BackButtonManager::ExitAction;
}

void BackButtonManager::ActionExit(const std::string& message) {
  (void)message;
  mAction = &BackButtonManager::ExitAction;
  // A fresh window with no press in it: a press made for the action before (a pause in the game)
  // must not make the first press here quit.
  mBackClickCount = 0;
  StartWindow();
}

void BackButtonManager::ActionLoadLevel(const std::string& level, const std::string& message) {
  mAction = [level, message] {
    BackButtonManager* self = Instance();
    if (GetClickCount() < 2) {
      Toast::MakeText(message);
      return;
    }
    // Cleared before loading, so another press counts as 1 and shows the message instead of
    // loading again.
    self->mBackClickCount = 0;
    self->StartWindow();
    Toast::Dispose();
    Vantor::LoadLevelAfterDelay(level, 0);
  };
}

}  // namespace VantorEngine
