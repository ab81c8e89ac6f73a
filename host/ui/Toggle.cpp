/*
 * Writes a toggle's value into the tint alpha of its graphic when it is set, and again after the
 * base class's frame call.
 */
#include "host/ui/Toggle.h"

#include "host/presentation/Graphic.h"

namespace Host {

void Toggle::SetIsOn(bool on) {
  if (on == mIsOn) return;
  mIsOn = on;
  ShowCheck();
  mOnValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  mIsOn = on;
  ShowCheck();
}

void Toggle::SetCheckGraphic(Ref<Graphic> g) {
  // A graphic hidden by an off toggle would otherwise stay at alpha 0 after being replaced.
  if (Graphic* old = mGraphic.Get(); old && !(g == mGraphic)) old->SetStateTint(Color::White());
  mGraphic = g;
  ShowCheck();
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) SetIsOn(!mIsOn);
}

void Toggle::OnFrame() {
  Selectable::OnFrame();
  ShowCheck();
}

void Toggle::ShowCheck() {
  if (Graphic* g = mGraphic.Get()) g->SetStateTint(Color(1, 1, 1, mIsOn ? 1.0f : 0.0f));
}

}  // namespace Host
