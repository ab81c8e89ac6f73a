/*
 * Every change of value or range passes through Set, which cleans the value, stores it, moves the
 * fill and handle, and then notifies. Pointer input is turned into a fraction of the area's length
 * and takes the same path through SetNormalizedValue.
 */
#include "host/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "host/presentation/RectTransform.h"
#include "host/ui/UiEvents.h"

namespace Host {

// The limits are sorted because the minimum may be set above the maximum; a NaN or infinite input
// keeps the current value.
float Slider::Clean(float v) const {
  float lo = std::min(mMin, mMax), hi = std::max(mMin, mMax);
  if (!std::isfinite(v)) v = mValue;
  v = Mathf::Clamp(v, lo, hi);
  return mWholeNumbers ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
  v = Clean(v);
  bool changed = v != mValue;
  mValue = v;
  // Needed even when the value is unchanged: raising the maximum from 1 to 2 at value 1 halves the
  // fill. It also precedes the event, so handlers find the slider up to date.
  UpdateVisuals();
  if (changed && notify) mOnValueChanged.Invoke(v);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }
void Slider::SetMinValue(float v) {
  mMin = v;
  Set(mValue, true);
}
void Slider::SetMaxValue(float v) {
  mMax = v;
  Set(mValue, true);
}
void Slider::SetWholeNumbers(bool on) {
  mWholeNumbers = on;
  Set(mValue, true);
}
void Slider::SetDirection(SliderDirection d) {
  mDirection = d;
  UpdateVisuals();
}

float Slider::NormalizedValue() const {
  // A range without length has no fraction to compute.
  if (Mathf::Approximately(mMin, mMax)) return 0;
  return Mathf::InverseLerp(mMin, mMax, mValue);
}

void Slider::SetNormalizedValue(float v) { SetValue(Mathf::Lerp(mMin, mMax, v)); }

void Slider::SetFillRect(Ref<RectTransform> r) {
  mFill = r;
  UpdateVisuals();
}

void Slider::SetHandleRect(Ref<RectTransform> r) {
  mHandle = r;
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  float n = NormalizedValue();
  bool horizontal = mDirection == SliderDirection::LeftToRight || mDirection == SliderDirection::RightToLeft;
  bool reversed = mDirection == SliderDirection::RightToLeft || mDirection == SliderDirection::TopToBottom;
  // At n = 0.25, RightToLeft anchors x from 0.75 to 1, the right quarter.
  if (RectTransform* fill = mFill.Get()) {
    Vector2 lo{0, 0}, hi{1, 1};
    if (horizontal) {
      if (reversed) lo.x = 1 - n;
      else hi.x = n;
    } else {
      if (reversed) lo.y = 1 - n;
      else hi.y = n;
    }
    fill->SetAnchorMin(lo);
    fill->SetAnchorMax(hi);
  }
  if (RectTransform* handle = mHandle.Get()) {
    float p = reversed ? 1 - n : n;
    handle->SetAnchorMin(horizontal ? Vector2(p, 0) : Vector2(0, p));
    handle->SetAnchorMax(horizontal ? Vector2(p, 1) : Vector2(1, p));
  }
}

void Slider::ValueFromPointer(const PointerEventData& e) {
  const RectTransform* area = nullptr;
  // The parent is measured because the handle itself moves with the value.
  if (RectTransform* h = mHandle.Get()) area = dynamic_cast<const RectTransform*>(h->Parent());
  if (!area)
    if (RectTransform* f = mFill.Get()) area = dynamic_cast<const RectTransform*>(f->Parent());
  if (!area) area = dynamic_cast<const RectTransform*>(&GetTransform());
  if (!area) return;
  Vector2 local;
  if (!UiEventSystem::ScreenToLocal(*area, e.position, local)) return;
  Rect r = area->GetRect();
  bool horizontal = mDirection == SliderDirection::LeftToRight || mDirection == SliderDirection::RightToLeft;
  bool reversed = mDirection == SliderDirection::RightToLeft || mDirection == SliderDirection::TopToBottom;
  // With r.x = -100 and width 200, local.x = 50 gives 0.75, or 0.25 once reversed.
  float t =
      horizontal ? (r.width > 0 ? (local.x - r.x) / r.width : 0) : (r.height > 0 ? (local.y - r.y) / r.height : 0);
  t = Mathf::Clamp01(t);
  SetNormalizedValue(reversed ? 1 - t : t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  // Sets the pressed flag that OnDrag relies on.
  Selectable::OnPointerDown(e);
  if (IsInteractable()) ValueFromPointer(e);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (IsInteractable() && IsPressed()) ValueFromPointer(e);
}

}  // namespace Host
