/*
 * Shows one page at a time by playing animator sequences. Buttons wired in OnFirstFrame call
 * SwitchTo, which starts the old page's out sequence and then the new page's in sequence without
 * waiting between them. SetEnable hands each page's ending to mEnd, timed by the sequence's
 * MaxDuration, and that ending fixes the final state: hidden, or active with the end values on its
 * targets. OnFrame settles the pages each frame, so an ending left over from a stopped animation
 * is still applied.
 */
#include "ui/MenuManager.h"

#include <string>

#include "engine/collections/ArrayExtensions.h"
#include "engine/core/Debugger.h"

namespace VantorEngine {

namespace {

// Whether `sequence` plays anything when started.
bool Plays(const TeskSequence* sequence) { return sequence && !sequence->AvailableAnimations().empty(); }

// Puts the end value of every record `sequence` played on its target, leaving the records as they were.
void PutEndValues(TeskSequence& sequence) {
  if (!sequence.Animations()) return;
  for (const auto& ref : *sequence.Animations()) {
    TeskAnimation* r = ref.Get();
    if (!r) continue;
    if (r->AnimationType() == TeskAnimationType::Fade) {
      // Reset writes the start value to the target, so the end value takes its place for the call
      // and is then swapped back. For a fade from 0 to 1, the target gets 1 and the record's start
      // is 0 again.
      const float start = r->GetStartValue<float>();
      r->SetStartValue(r->GetEndValue<float>());
      r->Reset();
      r->SetStartValue(start);
    } else {
      const Host::Vector3 start = r->GetStartValue<Host::Vector3>();
      r->SetStartValue(r->GetEndValue<Host::Vector3>());
      r->Reset();
      r->SetStartValue(start);
    }
  }
}

}  // namespace

void MenuManager::Menu::SetEnable(bool value) {
  mEnable = value;
  TeskAnimator* a = animator.Get();
  if (!a) {
    mEnd.Stop();
    Debugger::LogError("A menu page has no animator: nothing to show or hide");
    return;
  }
  Host::Ref<TeskAnimator> ref = animator;
  if (value) {
    a->DoInAnimation();
    if (!Plays(a->In())) {
      // With nothing to play there is no ending to wait for; an earlier one is dropped so it
      // cannot hide the page again.
      mEnd.Stop();
      a->GetSceneObject().SetActive(true);
      return;
    }
    mEnd.Watch(a->In()->MaxDuration(), [ref] {
      if (TeskAnimator* an = ref.Get()) {
        // Stopped before the end values are written, so a record still running cannot move the
        // targets off them.
        an->StopIn();
        an->GetSceneObject().SetActive(true);
        PutEndValues(*an->In());
      }
    });
  } else {
    a->DoOutAnimation();
    if (!Plays(a->Out())) {
      mEnd.Stop();
      a->GetSceneObject().SetActive(false);
      return;
    }
    mEnd.Watch(a->Out()->MaxDuration(), [ref] {
      if (TeskAnimator* an = ref.Get()) {
        an->StopOut();
        an->GetSceneObject().SetActive(false);
      }
    });
  }
}

void MenuManager::OnFirstFrame() {
  if (menus.IsEmpty()) {
    Debugger::LogError("The menu has no pages", &GetSceneObject());
    return;
  }
  Host::Ref<MenuManager> self(*this);
  Extensions::ArrayExtensions::For(menus, [&](const Menu& page, int index) {
    if (Host::Button* b = page.button.Get())
      b->OnClick().Add(self, [self, index] {
        if (MenuManager* m = self.Get()) m->SwitchTo(index);
      });
    else Debugger::LogError("The menu's page " + std::to_string(index) + " has no button", &GetSceneObject());
    if (TeskAnimator* a = page.animator.Get()) a->GetSceneObject().SetActive(false);
    else Debugger::LogError("The menu's page " + std::to_string(index) + " has no animator", &GetSceneObject());
  });
  current = 0;
  if (TeskAnimator* a = menus[0].animator.Get()) a->GetSceneObject().SetActive(true);
}

void MenuManager::OnFrame() {
  for (Menu& page : menus) page.Settle();
}

void MenuManager::SwitchTo(int index) {
  for (Menu& page : menus) page.Settle();
  if (index < 0 || index >= static_cast<int>(menus.size())) {
    Debugger::LogError("The menu has no page " + std::to_string(index), &GetSceneObject());
    return;
  }
  if (index == current) return;
  if (current >= 0 && current < static_cast<int>(menus.size())) menus[current].SetEnable(false);
  menus[index].SetEnable(true);
  current = index;
}

}  // namespace VantorEngine
