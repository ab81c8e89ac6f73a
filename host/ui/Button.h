#pragma once
// A UI button: a control that raises OnClick when it is clicked, by the pointer (pressed and
// released over it, see host/ui/UiEvents.h) or by code through Click().

#include "host/objects/Event.h"
#include "host/ui/Selectable.h"

namespace Host {

class Button : public Selectable {
 public:
  // Handlers called in the order they were added, on every click while the button is interactable.
  Event<>& OnClick() { return mOnClick; }
  // A click: ignored unless the button is interactable (its own flag and the canvas groups above
  // it), enabled and its object active.
  void Click() {
    if (!IsInteractable()) return;
    mOnClick.Invoke();
  }
  void OnPointerClick(const PointerEventData&) override { Click(); }

 private:
  Event<> mOnClick;
};

}  // namespace Host
