/*
 * Counts levels in the settings store and fades in a rating popup once enough were played.
 * OnCreated makes the popup transparent and calls Request, which either deactivates the object or
 * asks for the prompt, held in mPromptPending until OnFirstFrame. Each button handler ends by
 * fading the popup out, and the stored number decides whether a later creation asks again.
 */
#include "ui/RateUsManager.h"

#include "engine/core/Debugger.h"
#include "host/system/Settings.h"
#include "tween/ComponentTweens.h"
#include "ui/Helper.h"

namespace VantorEngine {

void RateUsManager::OnCreated() {
  if (Host::CanvasGroup* popup = popupCanvasGroup.Get()) popup->SetAlpha(0);
  Request();
}

void RateUsManager::OnFirstFrame() {
  if (!mPromptPending) return;
  mPromptPending = false;
  PromptPopup();
}

void RateUsManager::Request() {
  AddListeners();
  const int n = Host::Settings::GetInt(NUM_OF_LEVEL_PLAYED, 0);
  // Must be tested before counting: -1 + 1 is 0, which is below the usual threshold, and the
  // stored refusal would be overwritten.
  if (n == NeverAskAgain) {
    GetSceneObject().SetActive(false);
    return;
  }
  // With a threshold of 2, a stored 0 becomes 1 without a prompt; a stored 1 gives 2, which
  // prompts and leaves the 1 in place, so later creations prompt too until a button changes it.
  if (n + 1 < NumberOfLevelPlayedToShowRateUs) {
    Host::Settings::SetInt(NUM_OF_LEVEL_PLAYED, n + 1);
    GetSceneObject().SetActive(false);
  } else if (HasStarted()) {
    PromptPopup();
  } else {
    mPromptPending = true;
  }
  Host::Settings::Save();
}

void RateUsManager::Listen(const Host::Ref<Host::Button>& button, void (RateUsManager::*handler)(),
                           const char* name) {
  Host::Button* b = button.Get();
  if (!b) {
    Debugger::LogError(std::string("[RateUsManager] The ") + name + " button is not set", &GetSceneObject());
    return;
  }
  // Removed first, so that a repeated Request leaves one listener on the button, not two.
  b->OnClick().Remove(*this, handler);
  b->OnClick().Add(*this, handler);
}

void RateUsManager::AddListeners() {
  Listen(btnYes, &RateUsManager::OnClickedYes, "yes");
  Listen(btnLater, &RateUsManager::OnClickedLater, "later");
  Listen(btnNever, &RateUsManager::OnClickedNever, "never");
}

void RateUsManager::Store(int value) {
  Host::Settings::SetInt(NUM_OF_LEVEL_PLAYED, value);
  Host::Settings::Save();
}

void RateUsManager::OnClickedYes() {
  if (ANDROIDURL.empty()) {
    Debugger::LogError("[RateUsManager] No store address is set (ANDROIDURL): nothing opened, the prompt comes again",
                       &GetSceneObject());
  } else if (!Helper::OpenUrl(ANDROIDURL)) {
    Debugger::LogError("[RateUsManager] The store address \"" + ANDROIDURL +
                           "\" could not be opened: the prompt comes again",
                       &GetSceneObject());
  } else {
    Store(NeverAskAgain);
  }
  HidePopup();
}

void RateUsManager::OnClickedLater() {
  // With a threshold of 2, the next creation counts to 1 and the one after it prompts.
  Store(0);
  HidePopup();
}

void RateUsManager::OnClickedNever() {
  Store(NeverAskAgain);
  HidePopup();
}

void RateUsManager::PromptPopup() {
  Host::CanvasGroup* popup = popupCanvasGroup.Get();
  if (!popup) {
    Debugger::LogError("[RateUsManager] The popup's canvas group is not set: nothing to show", &GetSceneObject());
    return;
  }
  Extensions::CanvasGroupExtensions::DOFadeIn(*popup, 1)->Start();
}

void RateUsManager::HidePopup() {
  Host::CanvasGroup* popup = popupCanvasGroup.Get();
  if (!popup) {
    Debugger::LogError("[RateUsManager] The popup's canvas group is not set: nothing to hide", &GetSceneObject());
    return;
  }
  Extensions::CanvasGroupExtensions::DOFadeOut(*popup, 1)->Start();
}

}  // namespace VantorEngine
