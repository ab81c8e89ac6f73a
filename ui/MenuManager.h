#pragma once
// Menus: a set of pages with one button each, of which exactly one is shown. MenuManager shows and
// hides pages with each page's animator (the old page plays its out sequence, the new one its in
// sequence); MenuBar (ui/MenuBar.h) does the same with a fade of each page's canvas group.
//
// Before the first frame every page is hidden and the first one shown as it was saved (no
// animation). A click on the page on show does nothing; clicks in any order and at any pace leave
// exactly one page shown once the animations are over. A page animation cut short by
// Vantor::Clear ends where it would have (the old page hidden, the new one at its in sequence's end
// values; see ui/TweenEnd.h). An empty page list, and pages without a button or an animator, are
// reported and left out.

#include <string>

#include "animation/TeskAnimator.h"
#include "engine/collections/Array.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Button.h"
#include "ui/TweenEnd.h"

namespace VantorEngine {

class MenuManager : public Host::Behaviour {
 public:
  // One page, set in the editor.
  class Menu {
   public:
    Menu() = default;
    Menu(Host::Ref<Host::Button> button, Host::Ref<TeskAnimator> animator)
        : button(std::move(button)), animator(std::move(animator)) {}

    Host::Ref<Host::Button> button;      // the button that shows this page
    Host::Ref<TeskAnimator> animator;    // its scene object is the page

    bool enable() const { return mEnable; }
    // Stores the value, then plays the in (true) or out (false) sequence. A sequence with nothing
    // to play shows or hides the page at once.
    void SetEnable(bool value);
    // The ending of an animation the engine object's routines stopped early.
    void Settle() { mEnd.Settle(); }

   private:
    bool mEnable = false;
    TweenEnd mEnd;
  };

  Array<Menu> menus;  // at least one
  int current = -1;   // the page on show; -1 before the first frame or without pages

  // Shows page `index` (what its button does).
  void SwitchTo(int index);

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;
};

}  // namespace VantorEngine
