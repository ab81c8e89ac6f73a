#pragma once
// Spins its object about its own axes, in scaled time (so it stands still while the game is paused).

#include "host/core/Math.h"
#include "host/scene/SceneObject.h"

namespace VantorEngine {

class AutoRotate : public Host::Behaviour {
 public:
  Host::Vector3 rotation;  // degrees per second about x, y and z at speed 1
  float speed = 0;
  bool rotate = false;

 protected:
  void OnFrame() override;
};

}  // namespace VantorEngine
