#pragma once
// An on/off switch: a click flips it, OnValueChanged reports the new value, and its graphic (the
// check mark) shows only while it is on.

#include "host/objects/Event.h"
#include "host/ui/Selectable.h"

namespace Host {

class Toggle : public Selectable {
 public:
  bool IsOn() const { return mIsOn; }
  // Changes the value and raises OnValueChanged when it changed.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  Event<bool>& OnValueChanged() { return mOnValueChanged; }
  Ref<Graphic> CheckGraphic() const { return mGraphic; }
  void SetCheckGraphic(Ref<Graphic> g);

  void OnPointerClick(const PointerEventData& e) override;

 protected:
  void OnFrame() override;

 private:
  void ShowCheck();
  bool mIsOn = true;
  Event<bool> mOnValueChanged;
  Ref<Graphic> mGraphic;
};

}  // namespace Host
