#pragma once
// The base of UI controls the pointer works (buttons, toggles, sliders): interactable state,
// the graphic it tints as the pointer moves over, presses and leaves it, and the pointer events
// the UI event system sends it. A control on an object without a graphic of its own can still be
// clicked through a graphic below it in the hierarchy (a child image or label).

#include "host/scene/SceneObject.h"

namespace Host {

class Graphic;

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

struct ColorBlock {
  Color normal = Color::White();
  Color highlighted{0.9608f, 0.9608f, 0.9608f, 1};
  Color pressed{0.7843f, 0.7843f, 0.7843f, 1};
  Color disabled{0.7843f, 0.7843f, 0.7843f, 0.5f};
  float colorMultiplier = 1;
};

struct PointerEventData {
  int pointerId = -1;     // -1: the mouse; otherwise the touch's finger id
  Vector2 position;       // screen pixels, origin bottom left
  Vector2 pressPosition;  // where the press began
};

class Selectable : public Behaviour {
 public:
  bool Interactable() const { return mInteractable; }
  void SetInteractable(bool on) { mInteractable = on; }
  // Interactable, active, enabled and allowed by the canvas groups above it.
  bool IsInteractable() const;

  // The graphic tinted for the state; by default the graphic on the control's own object.
  Ref<Graphic> TargetGraphic() const { return mTarget; }
  void SetTargetGraphic(Ref<Graphic> g);
  ColorBlock& Colors() { return mColors; }
  const ColorBlock& Colors() const { return mColors; }
  SelectionState CurrentState() const;
  bool IsPressed() const { return mPressed; }
  bool IsHighlighted() const { return mHovered; }

  // Pointer events, sent by the UI event system.
  virtual void OnPointerEnter(const PointerEventData& e);
  virtual void OnPointerExit(const PointerEventData& e);
  virtual void OnPointerDown(const PointerEventData& e);
  virtual void OnPointerUp(const PointerEventData& e);
  virtual void OnPointerClick(const PointerEventData& e) { (void)e; }
  virtual void OnDrag(const PointerEventData& e) { (void)e; }

 protected:
  void OnFirstFrame() override;
  // Routes this frame's pointer input (once per frame, whichever control comes first), then shows
  // the state. Controls that override it call it first.
  void OnFrame() override;
  void OnDisabled() override;
  void ApplyTint();

 private:
  bool mInteractable = true;
  bool mHovered = false;
  bool mPressed = false;
  bool mTargetChosen = false;
  Ref<Graphic> mTarget;
  ColorBlock mColors;
};

}  // namespace Host
