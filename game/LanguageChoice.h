#pragma once
// The language choice on the title panel: a row of flag buttons, each a Flag of the localization
// (its click switches the language live and keeps the choice for the next start), and a marker
// behind the flag of the language in use. The marker follows every switch, whoever makes it.

#include <utility>
#include <vector>

#include "host/presentation/RectTransform.h"
#include "host/scene/SceneObject.h"
#include "localization/Language.h"

namespace Skarvik {

class LanguageChoice : public Host::Behaviour {
 public:
  std::vector<std::pair<VantorEngine::Localization::Language, Host::Ref<Host::RectTransform>>> flags;
  Host::Ref<Host::RectTransform> marker;

  // Puts the marker behind the flag of the language in use; hides it when no flag shows that one.
  void ShowChosen();

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFirstFrame() override;
};

}  // namespace Skarvik
