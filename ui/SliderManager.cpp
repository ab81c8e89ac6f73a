/*
 * Pages through slides by running two tweens for each accepted click, one moving the old slide out
 * and one moving the new slide in. The first frame hooks up the buttons and leaves slide 0 alone
 * active. The click handlers change `current` between the two movements, so the first works on the
 * old index and the second on the new. Each movement's completion places its slide exactly at the
 * target, and every frame settles both.
 */
#include "ui/SliderManager.h"

#include <string>

#include "engine/collections/TransformExtensions.h"
#include "engine/core/Debugger.h"
#include "host/presentation/RectTransform.h"

namespace VantorEngine {

using namespace Extensions;

void SliderManager::OnFirstFrame() {
  count = static_cast<int>(slides.size());
  if (!nextButton) Debugger::LogError("The slide show's next button is not set", &GetSceneObject());
  if (!previewButton) Debugger::LogError("The slide show's previous button is not set", &GetSceneObject());
  for (int i = 0; i < count; ++i)
    if (!slides[i]) Debugger::LogError("The slide show's slide " + std::to_string(i) + " is not set", &GetSceneObject());
  // With fewer than two slides there is nothing to page: the buttons go and no click is listened
  // to. The return also keeps slides[0] below from being read on an empty array.
  if (count < 2) {
    if (Host::Button* b = previewButton.Get()) b->GetSceneObject().SetActive(false);
    if (Host::Button* b = nextButton.Get()) b->GetSceneObject().SetActive(false);
    return;
  }
  if (Host::Button* b = previewButton.Get()) b->OnClick().Add(*this, &SliderManager::OnClickPreview);
  if (Host::Button* b = nextButton.Get()) b->OnClick().Add(*this, &SliderManager::OnClickNext);
  for (int i = 1; i < count; ++i) TransformExtensions::SetSceneObjectActive(slides[i], false);
  TransformExtensions::SetSceneObjectActive(slides[0], true);
}

void SliderManager::Settle() {
  mOut.Settle();
  mIn.Settle();
}

void SliderManager::OnFrame() {
  Settle();
  if (!hideButtons) return;
  // With three slides, the first shows the next button only, the second both, and the last the
  // previous button only.
  if (Host::Button* b = nextButton.Get()) b->GetSceneObject().SetActive(current < count - 1);
  if (Host::Button* b = previewButton.Get()) b->GetSceneObject().SetActive(current > 0);
}

bool SliderManager::isPlaying() {
  // Settled first, so that a movement cut short takes its end before the pending check decides
  // whether a click counts.
  Settle();
  if (!inInterpolation || !outInterpolation) return false;
  return mIn.Pending() || mOut.Pending();
}

void SliderManager::OnClickNext() {
  if (current < count - 1 && !isPlaying()) {
    // The order matters, as both calls read `current`. From slide 0, slide 0 leaves to the left,
    // `current` becomes 1, and slide 1 enters from the right.
    DoOutCurrent(-1);
    ++current;
    DoInCurrent(-1);
  }
}

void SliderManager::OnClickPreview() {
  if (current > 0 && current < count && !isPlaying()) {
    DoOutCurrent(1);
    --current;
    DoInCurrent(1);
  }
}

Host::Transform* SliderManager::SlideAt(int index) const {
  if (index < 0 || index >= static_cast<int>(slides.size())) return nullptr;
  return slides[index].Get();
}

Interpolations::InterpolablePtr SliderManager::Move(Host::Transform& slide, Host::Vector3 from, Host::Vector3 to) {
  // A slide that is no UI element falls through to its local position. Place makes the same
  // choice, so the end position is written in the coordinates the tween moved in.
  if (slideType == SlideType::RectTransform) {
    if (auto* rect = dynamic_cast<Host::RectTransform*>(&slide))
      return RectTransformExtensions::DOMoveAnchor3D(*rect, from, to, speed);
    Debugger::LogError("The slide " + slide.Name() + " is no UI element: it moves by its local position",
                       &GetSceneObject());
  }
  return TransformExtensions::DOMoveLocal(slide, from, to, speed);
}

void SliderManager::Place(const Host::Ref<Host::Transform>& slide, Host::Vector3 at) const {
  Host::Transform* t = slide.Get();
  if (!t) return;
  auto* rect = slideType == SlideType::RectTransform ? dynamic_cast<Host::RectTransform*>(t) : nullptr;
  if (rect) rect->SetAnchoredPosition3D(at);
  else t->SetLocalPosition(at);
}

void SliderManager::DoOutCurrent(int direction) {
  // Kept by value: the click handlers change `current` before the completion below runs, and it
  // compares the two.
  const int index = current;
  Host::Transform* slide = SlideAt(index);
  if (!slide) {
    Debugger::LogError("The slide show has no slide " + std::to_string(index) + " to move out", &GetSceneObject());
    return;
  }
  const Host::Vector3 target = direction == 1 ? slideRight : slideLeft;
  auto tween = Move(*slide, slideCenter, target);
  tween->SetEase(easeType);
  outInterpolation = tween;
  // The show or the slide may be destroyed while the movement plays, so the completion holds refs
  // and checks them rather than raw pointers.
  Host::Ref<SliderManager> self(*this);
  Host::Ref<Host::Transform> slideRef(*slide);
  mOut.Start(tween, [self, slideRef, index, target] {
    SliderManager* m = self.Get();
    if (!m) return;
    m->Place(slideRef, target);
    // The slide on show is never hidden, even if code moved it back in meanwhile.
    if (m->current != index) TransformExtensions::SetSceneObjectActive(slideRef, false);
  });
}

void SliderManager::DoInCurrent(int direction) {
  Host::Transform* slide = SlideAt(current);
  if (!slide) {
    Debugger::LogError("The slide show has no slide " + std::to_string(current) + " to move in", &GetSceneObject());
    return;
  }
  // An earlier move out disabled this slide, or the first frame did, so it has to be active again
  // before it moves.
  slide->GetSceneObject().SetActive(true);
  const Host::Vector3 from = direction == 1 ? slideLeft : slideRight;
  auto tween = Move(*slide, from, slideCenter);
  tween->SetEase(easeType);
  inInterpolation = tween;
  Host::Ref<SliderManager> self(*this);
  Host::Ref<Host::Transform> slideRef(*slide);
  mIn.Start(tween, [self, slideRef] {
    if (SliderManager* m = self.Get()) m->Place(slideRef, m->slideCenter);
  });
}

}  // namespace VantorEngine
