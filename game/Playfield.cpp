#include "game/Playfield.h"

#include <algorithm>
#include <cmath>

#include "game/Controller.h"
#include "game/GameItem.h"

namespace Skarvik {

Host::Rect ThrowReach(float minVelocity, float maxVelocity) {
  constexpr float g = GameItem::GRAVITY, kick = GameItem::KickVelocity;
  const float s = Controller::MaxSideways;
  if (maxVelocity < minVelocity) std::swap(minVelocity, maxVelocity);
  // The sideways distance grows with the sideways speed, so the fastest one reaches furthest; the
  // item starts at -s and moves one way only, so the far end of its flight (cut or not) is the
  // furthest it gets.
  float far = s;
  float top = 0;
  constexpr int kVelocities = 32, kCutTimes = 256;
  for (int i = 0; i <= kVelocities; ++i) {
    float v = minVelocity + (maxVelocity - minVelocity) * static_cast<float>(i) / kVelocities;
    float back = 2 * v / g;  // uncut, the item is back on the launch line then
    far = std::max(far, s * (back - 1));
    // Highest: cut right at the top of its flight, it rises by the kick's height once more.
    top = std::max(top, (v * v + kick * kick) / (2 * g));
    // Cut at time c, once its upward speed is down to the kick: up at the kick speed again, at half
    // the sideways speed, until it is back on the launch line.
    float firstCut = std::max(0.0f, (v - kick) / g);
    for (int j = 0; j <= kCutTimes; ++j) {
      float c = firstCut + (back - firstCut) * static_cast<float>(j) / kCutTimes;
      float height = std::max(0.0f, v * c - 0.5f * g * c * c);
      float after = (kick + std::sqrt(kick * kick + 2 * g * height)) / g;
      far = std::max(far, s * (c - 1) + 0.5f * s * after);
    }
  }
  return {-far, GameItem::LaunchLine, 2 * far, top};
}

}  // namespace Skarvik
