/*
 * Each frame derives the sky's angle afresh from the game time instead of adding to a stored one.
 */
#include "ui/SkyboxRotater.h"

#include <cmath>

#include "host/presentation/Material.h"
#include "host/presentation/PresentationService.h"
#include "host/scene/Time.h"

namespace VantorEngine {

float SkyboxRotater::AngleAt(double gameTime, float rotationPerSecond) {
  // Computed in double so that a long game time keeps its fraction: 725 s at 1 degree gives 5, and
  // -30 becomes 330.
  double angle = std::fmod(gameTime * static_cast<double>(rotationPerSecond), 360.0);
  if (angle < 0) angle += 360.0;
  float result = static_cast<float>(angle);
  // A tiny negative remainder rounds up to 360 itself in float, which is 0.
  return result >= 360.0f ? 0.0f : result;
}

void SkyboxRotater::OnFrame() {
  if (!rotate) return;
  if (Host::Material* sky = Host::RenderSettings::Skybox().Get())
    sky->SetFloat("_Rotation", AngleAt(Host::Time::GameTimeAsDouble(), RotationPerSecond));
}

}  // namespace VantorEngine
