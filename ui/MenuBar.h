#pragma once
// A menu bar: pages with one button each, exactly one shown, switched by fading each page's canvas
// group (the old page fades out and is hidden at the end, the new one is shown at once and fades
// in). As MenuManager (ui/MenuManager.h): a click on the page on show does nothing, and a page
// always ends as its latest fade says: a fade started on a page stops the one it had before, so no
// earlier completion hides it again.

#include "engine/collections/Array.h"
#include "host/presentation/Canvas.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Button.h"
#include "ui/TweenEnd.h"

namespace VantorEngine {

class MenuBar : public Host::Behaviour {
 public:
  class Menu {
   public:
    Menu() = default;
    Menu(Host::Ref<Host::Button> button, Host::Ref<Host::CanvasGroup> canvas, float fadeDuration = 1)
        : button(std::move(button)), canvas(std::move(canvas)), fadeDuration(fadeDuration) {}

    Host::Ref<Host::Button> button;        // the button that shows this page
    Host::Ref<Host::CanvasGroup> canvas;   // the page
    float fadeDuration = 1;                // seconds (scaled)

    bool enable() const { return mEnable; }
    // Shows the page and fades it in (true), or fades it out and hides it at the end (false), then
    // stores the value.
    void SetEnable(bool value);
    void Settle() { mFade.Settle(); }

   private:
    bool mEnable = false;
    TweenEnd mFade;
  };

  Array<Menu> menus;  // at least one
  int current = -1;   // the page on show; -1 before the first frame or without pages

  void SwitchTo(int index);

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;
};

}  // namespace VantorEngine
