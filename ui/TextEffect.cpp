/*
 * Serves static text calls through one shared label owned by the singleton instance. UsableLabel
 * leads each static operation to the instance and through FindCanvas, which builds the label when
 * there is none. DoEffect configures a zoom tween on it and keeps the caller's callback until
 * Ended hides the label and runs it. OnFrame settles the tween, so an effect that was cut short
 * reaches Ended too.
 */
#include "ui/TextEffect.h"

#include <cmath>
#include <utility>

#include "engine/core/Debugger.h"
#include "host/presentation/Asset.h"
#include "host/scene/World.h"
#include "tween/ComponentTweens.h"

namespace VantorEngine {

using namespace Extensions;

bool TextEffect::FindCanvas() {
  Host::Canvas* canvas = Host::World::Current().FindObjectOfType<Host::Canvas>();
  if (!canvas) {
    Debugger::LogError("There is no canvas in the scene", &GetSceneObject());
    return false;
  }
  // The canvas is required even when the label exists. A destroyed label leaves its ref empty, so
  // the next call builds a new one under the canvas found then.
  if (label) return true;
  // Created with a RectTransform of its own, which is what makes the static_cast below valid.
  Host::SceneObject& o = Host::World::Current().CreateSceneObject("TextEffectLabel",
                                                                   std::make_unique<Host::RectTransform>());
  auto& rect = static_cast<Host::RectTransform&>(o.GetTransform());
  rect.SetParent(&canvas->GetTransform(), false);
  rect.SetAnchoredPosition3D({0, 0, -1});
  rect.SetSizeDelta({200, 100});
  o.SetLayer(4);
  Host::Label& text = o.AddComponent<Host::Label>();
  text.SetFont(Host::Assets::OsFont("Arial"));
  text.SetFontSize(24);
  text.SetAlignment(Host::TextAnchor::MiddleCenter);
  // A message over the game must not take the touches meant for what is under it.
  text.SetRaycastTarget(false);
  label = text;
  return true;
}

Host::Label* TextEffect::UsableLabel() {
  TextEffect* self = Instance();
  if (!self || !self->FindCanvas()) return nullptr;
  return self->label.Get();
}

void TextEffect::OnFrame() { mEffect.Settle(); }

void TextEffect::Ended() {
  if (Host::Label* l = label.Get()) l->GetSceneObject().SetActive(false);
  // Taken out before it runs: a callback that starts another effect stores its own in mCallback,
  // and clearing after the call would lose it. The explicit null is needed because a moved-from
  // std::function has no specified content.
  std::function<void()> then = std::move(mCallback);
  mCallback = nullptr;
  if (then) then();
}

void TextEffect::DoEffect(float size, float duration, const std::string& message, Host::Color color,
                          bool disableOnPause, Interpolations::EaseType easeType, std::function<void()> callback) {
  TextEffect* self = Instance();
  Host::Label* text = UsableLabel();
  if (!self || !text) {
    // Refused (logged by FindCanvas): the caller still hears that the effect is over.
    if (callback) callback();
    return;
  }
  // An effect already cut short ends here through Ended, with its own callback, before that
  // callback is overwritten below.
  self->mEffect.Settle();
  // The effect showing ends here; its callback runs once this one has started.
  std::function<void()> replaced;
  if (self->mEffect.Pending()) {
    self->mEffect.Stop();
    replaced = std::move(self->mCallback);
  }
  self->mCallback = std::move(callback);
  // Zero, negative, infinite and NaN values fall back to the default: a size of -1 gives 2, a
  // duration of 0 gives 1.5.
  const float s = std::isfinite(size) && size > 0 ? size : DefaultSize;
  const float d = std::isfinite(duration) && duration > 0 ? duration : DefaultDuration;
  text->SetColor(color);
  auto tween = TextExtensions::DOZoomOut(*text, {s, s, s}, message, color, d);
  tween->SetEase(easeType);
  tween->SetDisableOnPause(disableOnPause);
  Host::Ref<TextEffect> ref(*self);
  self->mEffect.Start(tween, [ref] {
    if (TextEffect* t = ref.Get()) t->Ended();
  });
  // Run last, so that an effect started by this callback replaces the new one in the normal way.
  // Run earlier, it would have its callback and label settings overwritten by the lines above.
  if (replaced) replaced();
}

// Works before any effect was shown, since UsableLabel makes the label on demand; without an
// instance or a canvas nothing is moved.
void TextEffect::SetPosition(Host::Vector3 position) {
  if (Host::Label* l = UsableLabel())
    if (auto* rect = l->GetRectTransform()) rect->SetAnchoredPosition3D(position);
}

void TextEffect::SetParent(Host::Transform& transform) {
  if (Host::Label* l = UsableLabel()) l->GetTransform().SetParent(&transform, false);
}

void TextEffect::Resize(Host::Vector2 newSize) {
  // Not static: it uses this object's own label instead of going through Instance().
  if (!FindCanvas()) return;
  if (Host::Label* l = label.Get())
    if (auto* rect = l->GetRectTransform()) rect->SetSizeDelta(newSize);
}

void TextEffect::SetFont(Host::Ref<Host::Font> font) {
  // Best fit is switched on here because no size is given; the overload that takes a size sets
  // that instead.
  if (Host::Label* l = UsableLabel()) {
    l->SetFont(font);
    l->SetBestFit(true);
  }
}

void TextEffect::SetFont(Host::Ref<Host::Font> font, Host::FontStyle style) {
  if (Host::Label* l = UsableLabel()) {
    l->SetFont(font);
    l->SetFontStyle(style);
    l->SetBestFit(true);
  }
}

void TextEffect::SetFont(Host::Ref<Host::Font> font, Host::FontStyle style, int size) {
  if (Host::Label* l = UsableLabel()) {
    l->SetFont(font);
    l->SetFontStyle(style);
    l->SetFontSize(size);
  }
}

void TextEffect::SetBestFit(int maxSize) {
  if (Host::Label* l = UsableLabel()) {
    l->SetBestFit(true);
    l->SetBestFitMaxSize(maxSize);
  }
}

}  // namespace VantorEngine
