#pragma once
// A value between a minimum and a maximum, set by pressing and dragging along the slider. The fill
// rect (anchored to grow from the start side) and the handle rect follow the value; the area the
// pointer maps onto is the handle's parent rect, else the fill's parent rect, else the slider's own.

#include "host/objects/Event.h"
#include "host/ui/Selectable.h"

namespace Host {

class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
 public:
  float MinValue() const { return mMin; }
  void SetMinValue(float v);
  float MaxValue() const { return mMax; }
  void SetMaxValue(float v);
  bool WholeNumbers() const { return mWholeNumbers; }
  void SetWholeNumbers(bool on);
  float Value() const { return mValue; }
  // Clamps (and rounds, with whole numbers) the value; raises OnValueChanged when it changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float NormalizedValue() const;
  void SetNormalizedValue(float v);
  SliderDirection Direction() const { return mDirection; }
  void SetDirection(SliderDirection d);
  Event<float>& OnValueChanged() { return mOnValueChanged; }

  Ref<RectTransform> FillRect() const { return mFill; }
  void SetFillRect(Ref<RectTransform> r);
  Ref<RectTransform> HandleRect() const { return mHandle; }
  void SetHandleRect(Ref<RectTransform> r);

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void ValueFromPointer(const PointerEventData& e);
  float Clean(float v) const;

  float mMin = 0, mMax = 1, mValue = 0;
  bool mWholeNumbers = false;
  SliderDirection mDirection = SliderDirection::LeftToRight;
  Event<float> mOnValueChanged;
  Ref<RectTransform> mFill, mHandle;
};

}  // namespace Host
