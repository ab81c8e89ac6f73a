/*
 * Runs step-by-step tutorial panels that are found by their conditionPrefKey in a shared list.
 * Show opens a panel unless its key is stored as completed, Next walks through listTutorials, and
 * Close stores completion and fades the panel out. A panel is closed, open (mOpen) or closing
 * (mOpen and mClosing); Next and Close act only in the open state. Closed is the single place that
 * returns to the closed state and hands control back through the callback.
 */
#include "ui/Tutorial.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/core/Debugger.h"
#include "persistence/VP.h"
#include "tween/ComponentTweens.h"

namespace VantorEngine {

using namespace Extensions;
using Serialization::VP;

List<Host::Ref<Tutorial>> Tutorial::ALL_TUTORIAL;

namespace {
// A ref to a destroyed tutorial tests false, so such entries can be found and removed before the
// list is used.
void DropDestroyed(List<Host::Ref<Tutorial>>& list) {
  std::erase_if(list, [](const Host::Ref<Tutorial>& t) { return !t; });
}
void SetActive(const Host::Ref<Host::Label>& label, bool active) {
  if (Host::Label* l = label.Get()) l->GetSceneObject().SetActive(active);
}
}  // namespace

void Tutorial::OnCreated() {
  DropDestroyed(ALL_TUTORIAL);
  Host::Ref<Tutorial> self(*this);
  if (std::find(ALL_TUTORIAL.begin(), ALL_TUTORIAL.end(), self) == ALL_TUTORIAL.end()) ALL_TUTORIAL.push_back(self);
}

void Tutorial::OnDestroyed() {
  Host::Ref<Tutorial> self(*this);
  std::erase_if(ALL_TUTORIAL, [&](const Host::Ref<Tutorial>& t) { return !t || t == self; });
}

// Called from both OnFirstFrame and Open, because a panel can be opened before its first frame.
// Each part is taken only while it is still empty, so repeated calls do no harm to what is set.
void Tutorial::TakeParts() {
  if (!canvasGroup) {
    Host::CanvasGroup* group = GetSceneObject().GetComponent<Host::CanvasGroup>();
    // The fades need one; a panel without it gets its own.
    if (!group) group = &GetSceneObject().AddComponent<Host::CanvasGroup>();
    canvasGroup = group;
  }
  if (!rectTransform) rectTransform = dynamic_cast<Host::RectTransform*>(&GetTransform());
  // Without this flag a second call would add the handlers again, and one click would advance two
  // steps.
  if (!mListening) {
    mListening = true;
    if (Host::Button* b = nextButton.Get()) b->OnClick().Add(*this, &Tutorial::Next);
    if (Host::Button* b = closeButton.Get()) b->OnClick().Add(*this, &Tutorial::Close);
  }
  if (!indicator && !mIndicatorReported) {
    mIndicatorReported = true;
    Debugger::LogError("The tutorial " + conditionPrefKey + " has no indicator: its steps show their labels only",
                       &GetSceneObject());
  }
}

void Tutorial::OnFirstFrame() {
  TakeParts();
  // Shown before its first frame (in the frame it was created): it stays on screen.
  if (mOpen) return;
  // A tutorial waits hidden until Show opens it.
  current = 0;
  GetSceneObject().SetActive(false);
}

void Tutorial::OnFrame() { Settle(); }

void Tutorial::Settle() {
  mScale.Settle();
  mFade.Settle();
  mIndicatorMove.Settle();
}

Tutorial* Tutorial::Find(std::string_view name) {
  DropDestroyed(ALL_TUTORIAL);
  for (const Host::Ref<Tutorial>& ref : ALL_TUTORIAL)
    if (Tutorial* t = ref.Get(); t && t->conditionPrefKey == name) return t;
  Debugger::LogError("There is no tutorial with the name " + std::string(name));
  return nullptr;
}

bool Tutorial::IsCompleted(const std::string& key) {
  try {
    return VP::GetBool(key);
  } catch (const std::exception& e) {
    // A store that cannot be read: the tutorial shows (again) rather than being lost.
    Debugger::LogError("The tutorial " + key + " cannot read its completion: " + e.what());
    return false;
  }
}

void Tutorial::StoreCompleted() {
  // A failed save is logged and goes no further, so the panel still closes and its callback still
  // runs.
  try {
    VP::SetBool(conditionPrefKey, true);
    VP::Save();
  } catch (const std::exception& e) {
    Debugger::LogError("The tutorial " + conditionPrefKey + " could not save its completion: " + e.what(),
                       &GetSceneObject());
  }
}

// The callback runs in every case: when the panel closes if it opens, or at once if the tutorial
// is unknown, already completed or has no steps.
void Tutorial::Show(std::string_view name, std::function<void()> callback) {
  Tutorial* tutorial = Find(name);
  // A close that was cut short ends here, so its callback and flags are dealt with before the
  // panel is opened again.
  if (tutorial) tutorial->Settle();
  if (tutorial && !IsCompleted(tutorial->conditionPrefKey)) {
    if (!tutorial->listTutorials.IsEmpty()) {
      tutorial->Open(std::move(callback));
      return;
    }
    Debugger::Log("There is 0 tutorial to show for " + std::string(name) + " ", &tutorial->GetSceneObject());
  }
  if (callback) callback();
}

void Tutorial::Open(std::function<void()> then) {
  if (mOpen && !mClosing) {
    // Already on screen: both callbacks run when it closes.
    if (then) {
      // The lambda takes over the old callback before the assignment replaces it. If A and B both
      // ask while the panel is up, closing runs A and then B; a third caller wraps that pair in
      // the same way.
      if (callback) callback = [first = std::move(callback), second = std::move(then)] {
          first();
          second();
        };
      else callback = std::move(then);
    }
    return;
  }
  // Closing while shown again (its key was cleared meanwhile): that close ends first.
  if (mClosing) mFade.Finish();
  TakeParts();
  // Stored only after an unfinished close has ended, since Closed takes whatever `callback` holds
  // and would run the new one too early.
  callback = std::move(then);
  current = 0;
  HideLabels();
  Host::Transform& panel = GetTransform();
  // Set to zero before the panel is activated, so it does not appear at full size ahead of the
  // first tween step.
  panel.SetLocalScale({0, 0, 0});
  GetSceneObject().SetActive(true);
  // Has to be set before ShowCurrent, which returns while it is false, and before OnFirstFrame,
  // which would hide the panel again.
  mOpen = true;
  mClosing = false;
  Host::Ref<Host::Transform> panelRef(panel);
  // The panel reaches full size after 1 second and full opacity after 1.5.
  auto scale = TransformExtensions::DOScale(panel, {0, 0, 0}, {1, 1, 1}, 1);
  scale->SetEase(easeType);
  mScale.Start(scale, [panelRef] {
    if (Host::Transform* t = panelRef.Get()) t->SetLocalScale({1, 1, 1});
  });
  if (Host::CanvasGroup* group = canvasGroup.Get()) {
    auto fade = CanvasGroupExtensions::DOFadeIn(*group, 1.5f);
    fade->SetEase(easeType);
    mFade.Start(fade, [groupRef = canvasGroup] {
      if (Host::CanvasGroup* g = groupRef.Get()) g->SetAlpha(1);
    });
  }
  ShowCurrent();
}

void Tutorial::HideLabels() {
  for (const Task& task : listTutorials) SetActive(task.label, false);
}

void Tutorial::ShowCurrent() {
  // An index past the last step, or a panel that is not open, shows nothing; this check also
  // protects the access to listTutorials below.
  if (!mOpen || mClosing || current < 0 || current >= static_cast<int>(listTutorials.size())) return;
  const Task& task = listTutorials[current];
  if (Host::RectTransform* ind = indicator.Get()) {
    if (task.enableIndicator) {
      ind->GetSceneObject().SetActive(true);
      // Starts from where the indicator is now, so it glides over from the previous step's
      // position.
      auto move = RectTransformExtensions::DOMoveAnchor3D(*ind, ind->AnchoredPosition3D(), task.indicatorPosition, 1);
      move->SetEase(Interpolations::EaseType::BackOut);
      mIndicatorMove.Start(move, [indRef = indicator, to = task.indicatorPosition] {
        if (Host::RectTransform* r = indRef.Get()) r->SetAnchoredPosition3D(to);
      });
    } else {
      // No end position is needed for a hidden indicator; the next step that uses it starts its
      // move from wherever it was left.
      mIndicatorMove.Stop();
      ind->GetSceneObject().SetActive(false);
    }
  }
  SetActive(task.label, true);
}

void Tutorial::Next() {
  Settle();
  if (!mOpen || mClosing) return;
  // The label of the step being left is hidden while `current` still points at it. With three
  // steps, the click on step 2 makes `current` 3, which is past the end, and closes the panel.
  if (current >= 0 && current < static_cast<int>(listTutorials.size())) SetActive(listTutorials[current].label, false);
  ++current;
  if (current < static_cast<int>(listTutorials.size())) ShowCurrent();
  else Close();
}

void Tutorial::Close() {
  Settle();
  if (!mOpen || mClosing) return;
  // Set before anything else, so that further clicks on either button during the fade are ignored
  // and completion is stored once per close. Closing at an early step counts as completed too.
  mClosing = true;
  // The player has seen it: completion is kept now, so no later stop of the fade can lose it.
  StoreCompleted();
  Host::Transform& panel = GetTransform();
  Host::Ref<Host::Transform> panelRef(panel);
  auto scale = TransformExtensions::DOScale(panel, {1, 1, 1}, {0, 0, 0}, 1);
  scale->SetEase(easeType);
  mScale.Start(scale, [panelRef] {
    if (Host::Transform* t = panelRef.Get()) t->SetLocalScale({0, 0, 0});
  });
  Host::Ref<Tutorial> self(*this);
  Host::CanvasGroup* group = canvasGroup.Get();
  // With no fade to wait for, the close completes at once.
  if (!group) {
    Closed();
    return;
  }
  auto fade = CanvasGroupExtensions::DOFadeOut(*group, 0.5f);
  fade->SetEase(easeType);
  // The fade takes 0.5 seconds and the scale-down 1, so it is the fade that decides when the panel
  // is closed.
  mFade.Start(fade, [self] {
    if (Tutorial* t = self.Get()) t->Closed();
  });
}

void Tutorial::Closed() {
  if (Host::CanvasGroup* g = canvasGroup.Get()) g->SetAlpha(0);
  GetSceneObject().SetActive(false);
  // Hidden: the rest of the scale-down and the indicator's move end here.
  mScale.Finish();
  mIndicatorMove.Finish();
  mOpen = false;
  mClosing = false;
  // Run last, with the flags reset and the member emptied: a callback that shows this same
  // tutorial again finds it closed, and the callback it passes in is not wiped afterwards.
  std::function<void()> then = std::move(callback);
  callback = nullptr;
  if (then) then();
}

}  // namespace VantorEngine
