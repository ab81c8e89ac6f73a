#pragma once
// The rate-us prompt, on a popup in a scene. Each creation counts one more played level in the
// host's settings store; once the count reaches the threshold the popup fades in. Its buttons:
// yes (open the store page and never ask again), later (count again from zero), never.
//
// Stored under NUM_OF_LEVEL_PLAYED (an integer in Host::Settings): absent or 0 and up, the levels
// counted so far; -1, never ask again.
//
// "Yes" records "never ask" only once the store page was handed to the platform: with no store
// address, or one that cannot be opened here, the problem is logged and the prompt comes again.
// Buttons or a popup that were not set are reported, and the rest works without them.

#include <string>

#include "host/presentation/Canvas.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Button.h"

namespace VantorEngine {

class RateUsManager : public Host::Behaviour {
 public:
  static constexpr int NeverAskAgain = -1;

  // Set in the editor.
  int NumberOfLevelPlayedToShowRateUs = 2;
  std::string iOSURL;       // another platform's store page; not used
  std::string ANDROIDURL;   // the store page the yes button opens
  Host::Ref<Host::Button> btnYes;
  Host::Ref<Host::Button> btnLater;
  Host::Ref<Host::Button> btnNever;
  Host::Ref<Host::CanvasGroup> popupCanvasGroup;
  std::string NUM_OF_LEVEL_PLAYED = "___NUM_OF_LEVEL_PLAYED___";

  // Adds the button listeners, then counts this level and prompts when the threshold is reached.
  void Request();
  // Each button calls its handler once, however often this runs.
  void AddListeners();
  void OnClickedYes();
  void OnClickedLater();
  void OnClickedNever();
  // Fades the popup in (activating it) or out (deactivating it at the end), over one second.
  void PromptPopup();
  void HidePopup();

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;

 private:
  void Store(int value);
  void Listen(const Host::Ref<Host::Button>& button, void (RateUsManager::*handler)(), const char* name);

  // A prompt asked for at creation waits for the first frame: the scene load that created the
  // manager clears the engine object's routines (its fade among them) right after.
  bool mPromptPending = false;
};

}  // namespace VantorEngine
