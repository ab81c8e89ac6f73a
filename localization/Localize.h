#pragma once
// Shows a text of the CSV table (Config.h) in the UI label on its own scene object, once, before its
// first frame; it does not follow language changes.

#include <string>

#include "host/scene/SceneObject.h"

class Localize : public Host::Behaviour {
 public:
  std::string localizeKey;  // set in the editor

 protected:
  void OnFirstFrame() override;
};
