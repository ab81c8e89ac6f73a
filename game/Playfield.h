#pragma once
// Where the throws go, worked out from the items' ballistics, so a camera can keep all of it in
// view at any shape of screen.

#include "host/core/Math.h"

namespace Skarvik {

// The world rectangle that an item's centre stays in from its launch on the launch line until it
// falls back below that line, for upward speeds from `minVelocity` to `maxVelocity` and sideways
// speeds up to Controller::MaxSideways either way (an item starts at x = -speed and flies across).
// A cut while it falls tosses it up once more at half its sideways speed: that flight is inside too.
// The bottom edge is the launch line; the rectangle is symmetric about x = 0.
Host::Rect ThrowReach(float minVelocity, float maxVelocity);

}  // namespace Skarvik
