/*
 * Keeps the marker on the flag of the current language. It is placed once on the first frame,
 * after the localization is loaded, and again on each language change while the component is
 * enabled.
 */
#include "game/LanguageChoice.h"

#include "localization/TeskLocalization.h"

namespace Skarvik {

using VantorEngine::Localization::TeskLocalization;

void LanguageChoice::OnEnabled() { TeskLocalization::OnLanguageChanged().Add(*this, &LanguageChoice::ShowChosen); }

void LanguageChoice::OnDisabled() { TeskLocalization::OnLanguageChanged().Remove(*this, &LanguageChoice::ShowChosen); }

void LanguageChoice::OnFirstFrame() {
  TeskLocalization::LoadIfNotInScene();
  ShowChosen();
}

void LanguageChoice::ShowChosen() {
  Host::RectTransform* m = marker.Get();
  if (!m) return;
  const auto current = TeskLocalization::CurrentLanguage();
  for (const auto& [language, flag] : flags) {
    Host::RectTransform* f = flag.Get();
    // A matching entry whose flag is gone is skipped too, so the marker ends up hidden.
    if (language != current || !f) continue;
    m->SetAnchoredPosition(f->AnchoredPosition());
    m->GetSceneObject().SetActive(true);
    return;
  }
  m->GetSceneObject().SetActive(false);
}

}  // namespace Skarvik
