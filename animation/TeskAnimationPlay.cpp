// Records at play: building their tweens with the component tween operations, putting the start
// value on the target, and reading the target's state back.
#include <optional>

#include "animation/TeskAnimation.h"
#include "engine/core/Debugger.h"
#include "host/presentation/Presentation.h"
#include "tween/ComponentTweens.h"

namespace VantorEngine {

using namespace Extensions;
using Interpolations::InterpolablePtr;

namespace {

// The target's component of type C, or nullptr with an error naming what is missing.
template <class C>
C* Need(Host::Transform* target, const char* what) {
  // Reset and CopyTransformValues come through here as well as Start, so a missing component is
  // reported by each operation that needs it, and the caller then simply skips its work.
  if (!target) {
    Debugger::LogError("There is no RectTransform attached to this animation record");
    return nullptr;
  }
  // The scene object goes along with the message as its context, which is possible here because
  // the target is known to exist.
  C* c = target->GetComponent<C>();
  if (!c) Debugger::LogError(std::string("The fade's target has no ") + what, &target->GetSceneObject());
  return c;
}

}  // namespace

// Shared last step of the four Start methods: it copies the record's settings onto the tween,
// hooks up the callbacks, keeps the tween and runs it. Settings changed on the record afterwards
// are not copied to a tween already launched from here.
void TeskAnimation::Launch(InterpolablePtr tween, bool withRotationMode) {
  // TeskFade::Start passes an empty pointer when the target lacks the component; nothing is
  // launched and the previous `interpolation` stays as it was.
  if (!tween) return;
  tween->SetStartDelay(mDelay)
      .SetRepeat(mRepeat, mLoopType)
      .SetRepeatInterval(mRepeatInterval)
      .SetDisableOnHide(mDisableOnHide)
      .SetDisableOnPause(mDisableOnPause);
  if (withRotationMode) tween->SetRotationMode(mRotationMode);
  // The tween may outlive this record; the callbacks reach it through a weak reference.
  WeakRef<TeskAnimation> self = Handle();
  // PlayStartSound also sets mIsPlaying, even with no sound assigned, so this callback carries
  // state and must stay for silent records too.
  tween->OnStart([self](Interpolations::Interpolable&) {
    if (TeskAnimation* r = self.Get()) r->PlayStartSound();
  });
  // The counterpart of the start callback: PlayCompleteSound clears mIsPlaying whether or not
  // there is a sound.
  tween->OnTerminate([self](Interpolations::Interpolable&) {
    if (TeskAnimation* r = self.Get()) r->PlayCompleteSound();
  });
  // A custom ease takes its curve from mMotion, copied into the optional; with no curve set the
  // tween receives nullopt instead of a null dereference.
  if (mEase == Interpolations::EaseType::Custom)
    tween->SetEase(mMotion ? std::optional<Host::AnimationCurve>(*mMotion) : std::nullopt);
  else tween->SetEase(mEase);
  // Stored before Start runs, so code reached from Start already finds the new tween on the
  // record.
  interpolation = tween;
  tween->Start();
}

// ---- translation ----

void TeskTranslation::Start() {
  if (!HasTransform()) return;
  Host::RectTransform* rect = rectTransform.Get();
  // The rect transform held by the record goes first; the cast of the target is the fallback. A
  // plain transform fails the cast and gives nullptr.
  if (!rect) rect = dynamic_cast<Host::RectTransform*>(Target());
  // The same from and to mean anchored positions on a rect transform and local positions on any
  // other, so values captured on one kind do not carry over to the other.
  if (rect) Launch(RectTransformExtensions::DOMoveAnchor3D(*rect, from, to, Duration()), false);
  else Launch(TransformExtensions::DOMoveLocal(*Target(), from, to, Duration()), false);
}

void TeskTranslation::Reset() {
  if (!HasTransform()) return;
  if (auto* rect = dynamic_cast<Host::RectTransform*>(Target())) rect->SetAnchoredPosition3D(from);
  else Target()->SetLocalPosition(from);
}

void TeskTranslation::CopyTransformValues(bool isFrom) {
  if (!HasTransform()) return;
  auto* rect = dynamic_cast<Host::RectTransform*>(Target());
  // Reads the same property that Reset writes for this kind of target, so a captured value can be
  // put back unchanged.
  Host::Vector3 value = rect ? rect->AnchoredPosition3D() : Target()->LocalPosition();
  (isFrom ? from : to) = value;
}

// ---- rotation ----

void TeskRotation::Start() {
  if (!HasTransform()) return;
  // Only orientations reach the tween: 0 and 360 degrees about one axis give the same one, so from
  // and to cannot carry extra full turns. This is the one record here that hands over its rotation
  // mode.
  Launch(
      TransformExtensions::DORotate(*Target(), Host::Quaternion::Euler(from), Host::Quaternion::Euler(to), Duration()),
      true);
}

void TeskRotation::Reset() {
  if (!HasTransform()) return;
  Target()->SetRotation(Host::Quaternion::Euler(from));
}

// The angles are worked out from a quaternion, so they may differ from the numbers once entered
// while describing the same orientation.
void TeskRotation::CopyTransformValues(bool isFrom) {
  if (!HasTransform()) return;
  (isFrom ? from : to) = Target()->Rotation().EulerAngles();
}

// ---- scale ----

void TeskScale::Start() {
  if (!HasTransform()) return;
  // Any count below -1 is folded to -1, for example -5 becomes -1, while -1, 0 and above pass
  // unchanged. It has to happen before Launch, which hands the count to the tween.
  if (Repeat() < -1) SetRepeat(-1);
  Launch(TransformExtensions::DOScale(*Target(), from, to, Duration()), false);
}

void TeskScale::Reset() {
  if (!HasTransform()) return;
  Target()->SetLocalScale(from);
}

void TeskScale::CopyTransformValues(bool isFrom) {
  if (!HasTransform()) return;
  (isFrom ? from : to) = Target()->LocalScale();
}

// ---- fade ----

void TeskFade::Start() {
  // With no component kind chosen there is nothing to fade, so it leaves quietly; a missing target
  // is caught later by Need, which logs it.
  if (FadableComponentType() == FadableComponent::None) return;
  if (Repeat() < -1) SetRepeat(-1);
  Host::Transform* t = Target();
  // Stays empty if the chosen component is not found, which Launch takes as nothing to do.
  InterpolablePtr tween;
  switch (FadableComponentType()) {
    case FadableComponent::CanvasGroup:
      if (auto* c = Need<Host::CanvasGroup>(t, "CanvasGroup"))
        tween = CanvasGroupExtensions::DOFade(*c, from, to, Duration());
      break;
    case FadableComponent::Text:
      if (auto* c = Need<Host::Label>(t, "Label")) tween = TextExtensions::DOFade(*c, from, to, Duration());
      break;
    case FadableComponent::SpriteRenderer:
      if (auto* c = Need<Host::SpriteRenderer>(t, "SpriteRenderer"))
        tween = SpriteRendererExtensions::DOFade(*c, from, to, Duration());
      break;
    case FadableComponent::Image:
      if (auto* c = Need<Host::Image>(t, "Image")) tween = ImageExtensions::DOFade(*c, from, to, Duration());
      break;
    default: return;
  }
  Launch(tween, false);
}

// Puts the start alpha on the chosen component without touching any tween. The kind None falls to
// the default case and changes nothing.
void TeskFade::Reset() {
  Host::Transform* t = Target();
  switch (FadableComponentType()) {
    case FadableComponent::CanvasGroup:
      if (auto* c = Need<Host::CanvasGroup>(t, "CanvasGroup")) c->SetAlpha(from);
      break;
    case FadableComponent::Text:
      // Labels, sprites and images keep alpha inside their colour, so helpers set it; only the
      // canvas group above has an alpha of its own.
      if (auto* c = Need<Host::Label>(t, "Label")) TextExtensions::SetAlpha(*c, from);
      break;
    case FadableComponent::SpriteRenderer:
      if (auto* c = Need<Host::SpriteRenderer>(t, "SpriteRenderer")) SpriteRendererExtensions::SetAlpha(*c, from);
      break;
    case FadableComponent::Image:
      if (auto* c = Need<Host::Image>(t, "Image")) ImageExtensions::SetAlpha(*c, from);
      break;
    default: break;
  }
}

void TeskFade::CopyTransformValues(bool isFrom) {
  if (!HasTransform()) return;
  Host::Transform* t = Target();
  // An optional, because 0 is a real alpha: it separates a fully transparent target from one where
  // nothing could be read.
  std::optional<float> alpha;
  switch (FadableComponentType()) {
    case FadableComponent::CanvasGroup:
      if (auto* c = Need<Host::CanvasGroup>(t, "CanvasGroup")) alpha = c->Alpha();
      break;
    case FadableComponent::Text:
      if (auto* c = Need<Host::Label>(t, "Label")) alpha = c->GetColor().a;
      break;
    case FadableComponent::SpriteRenderer:
      if (auto* c = Need<Host::SpriteRenderer>(t, "SpriteRenderer")) alpha = c->GetColor().a;
      break;
    case FadableComponent::Image:
      if (auto* c = Need<Host::Image>(t, "Image")) alpha = c->GetColor().a;
      break;
    default: break;
  }
  // If no component was read, from and to keep their values.
  if (alpha) (isFrom ? from : to) = *alpha;
}

}  // namespace VantorEngine
