#pragma once
// Turns the scene's sky backdrop slowly: its "_Rotation" is an absolute angle taken from the scaled
// game time, so it stands still while paused and, switched off and on again, jumps to the angle of
// the current time.

#include "host/scene/SceneObject.h"

namespace VantorEngine {

class SkyboxRotater : public Host::Behaviour {
 public:
  float RotationPerSecond = 1;  // degrees
  bool rotate = false;

  // For a UI control.
  void ToggleSkyboxRotation() { rotate = !rotate; }
  // The backdrop's angle at a game time: time x rate, brought within [0, 360), so it never grows
  // beyond what a float holds precisely.
  static float AngleAt(double gameTime, float rotationPerSecond);

 protected:
  void OnFrame() override;
};

}  // namespace VantorEngine
