/*
 * Pointer events only set the hover and press flags; each frame CurrentState derives one state
 * from them and ApplyTint colours the target graphic. Being interactable is worked out afresh on
 * each query, so a change in a canvas group above shows at the next frame.
 */
#include "host/ui/Selectable.h"

#include "host/presentation/Canvas.h"
#include "host/presentation/Graphic.h"
#include "host/ui/UiEvents.h"

namespace Host {

bool Selectable::IsInteractable() const {
  return mInteractable && IsActiveAndEnabled() && CanvasGroupsAbove(GetTransform()).interactable;
}

void Selectable::SetTargetGraphic(Ref<Graphic> g) {
  mTarget = g;
  mTargetChosen = true;
}

SelectionState Selectable::CurrentState() const {
  // The order is the priority: a pressed control that is also hovered shows as pressed.
  if (!IsInteractable()) return SelectionState::Disabled;
  if (mPressed) return SelectionState::Pressed;
  if (mHovered) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::OnPointerEnter(const PointerEventData&) { mHovered = true; }
void Selectable::OnPointerExit(const PointerEventData&) { mHovered = false; }
void Selectable::OnPointerDown(const PointerEventData&) {
  if (IsInteractable()) mPressed = true;
}
void Selectable::OnPointerUp(const PointerEventData&) { mPressed = false; }

void Selectable::OnFirstFrame() {
  // The separate flag lets a target deliberately set to none stay none.
  if (!mTargetChosen) mTarget = Ref<Graphic>(GetComponent<Graphic>());
  ApplyTint();
}

void Selectable::OnFrame() {
  // Input goes first so the tint reflects this frame's events.
  UiEventSystem::Of(GetSceneObject().GetWorld()).Process();
  ApplyTint();
}

void Selectable::OnDisabled() {
  // Otherwise a stale press would show on re-enabling.
  mHovered = mPressed = false;
  if (Graphic* g = mTarget.Get()) g->SetStateTint(Color::White());
}

void Selectable::ApplyTint() {
  Graphic* g = mTarget.Get();
  if (!g) return;
  Color c;
  switch (CurrentState()) {
    case SelectionState::Normal: c = mColors.normal; break;
    case SelectionState::Highlighted: c = mColors.highlighted; break;
    case SelectionState::Pressed: c = mColors.pressed; break;
    case SelectionState::Disabled: c = mColors.disabled; break;
  }
  g->SetStateTint(c * mColors.colorMultiplier);
}

}  // namespace Host
