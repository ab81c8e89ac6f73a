#pragma once
// A UI button: a behaviour with click handlers. Click() is what a press on it does; pointer hit
// testing lives with the UI layer, which calls Click() when the button is pressed.

#include "host/Event.h"
#include "host/SceneObject.h"

namespace Host {

class Button : public Behaviour {
 public:
  // Handlers called in the order they were added, on every click while the button is interactable.
  Event<>& OnClick() { return mOnClick; }
  bool Interactable() const { return mInteractable; }
  void SetInteractable(bool on) { mInteractable = on; }
  // A click: ignored unless the button is interactable, enabled and its object active.
  void Click() {
    if (!mInteractable || !IsActiveAndEnabled()) return;
    mOnClick.Invoke();
  }

 private:
  Event<> mOnClick;
  bool mInteractable = true;
};

}  // namespace Host
