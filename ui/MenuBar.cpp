/*
 * Switches between pages by fading their canvas groups. OnFirstFrame ties each button to its
 * page's index, hides the pages and shows page 0 without a fade; from then on clicks go through
 * SwitchTo, which calls SetEnable on the old page and then on the new one. OnFrame settles the
 * pages each frame, so a fade stopped early still reaches its ending.
 */
#include "ui/MenuBar.h"

#include <string>

#include "engine/collections/ArrayExtensions.h"
#include "engine/core/Debugger.h"
#include "tween/ComponentTweens.h"

namespace VantorEngine {

using namespace Extensions;

void MenuBar::Menu::SetEnable(bool value) {
  Host::CanvasGroup* group = canvas.Get();
  if (!group) {
    mFade.Stop();
    mEnable = value;
    Debugger::LogError("A menu bar page has no canvas group: nothing to show or hide");
    return;
  }
  // Activated before the fade starts, since a page hidden earlier would otherwise stay invisible
  // while its alpha rises.
  group->GetSceneObject().SetActive(true);
  auto fade = CanvasGroupExtensions::DOFade(*group, value ? 0.0f : 1.0f, value ? 1.0f : 0.0f, fadeDuration);
  // Starting this fade stops the page's earlier one, whose completion would hide it again.
  mFade.Start(fade, [ref = canvas, value] {
    // The page is looked up again because it may be gone by the time the fade ends.
    if (Host::CanvasGroup* g = ref.Get()) {
      g->SetAlpha(value ? 1.0f : 0.0f);
      if (!value) g->GetSceneObject().SetActive(false);
    }
  });
  mEnable = value;
}

void MenuBar::OnFirstFrame() {
  if (menus.IsEmpty()) {
    Debugger::LogError("The menu bar has no pages", &GetSceneObject());
    return;
  }
  Host::Ref<MenuBar> self(*this);
  Extensions::ArrayExtensions::For(menus, [&](const Menu& page, int index) {
    if (Host::Button* b = page.button.Get())
      b->OnClick().Add(self, [self, index] {
        if (MenuBar* m = self.Get()) m->SwitchTo(index);
      });
    else Debugger::LogError("The menu bar's page " + std::to_string(index) + " has no button", &GetSceneObject());
    if (Host::CanvasGroup* c = page.canvas.Get()) c->GetSceneObject().SetActive(false);
    else Debugger::LogError("The menu bar's page " + std::to_string(index) + " has no canvas group", &GetSceneObject());
  });
  current = 0;
  if (Host::CanvasGroup* c = menus[0].canvas.Get()) c->GetSceneObject().SetActive(true);
}

void MenuBar::OnFrame() {
  for (Menu& page : menus) page.Settle();
}

void MenuBar::SwitchTo(int index) {
  // Endings still owed are applied first, before SetEnable below replaces them with new fades.
  for (Menu& page : menus) page.Settle();
  if (index < 0 || index >= static_cast<int>(menus.size())) {
    Debugger::LogError("The menu bar has no page " + std::to_string(index), &GetSceneObject());
    return;
  }
  if (index == current) return;
  if (current >= 0 && current < static_cast<int>(menus.size())) menus[current].SetEnable(false);
  menus[index].SetEnable(true);
  current = index;
}

}  // namespace VantorEngine
