#pragma once
// The offscreen backend: the headless clock and input, every frame drawn through EGL (Mesa's
// surfaceless platform, no display or GPU needed) as a window would draw it. When VANTOR_CAPTURE
// names a PNG file the last frame is written there at exit (nothing is written without it; a folder
// that cannot take the file stops the start). Size from VANTOR_CAPTURE_SIZE ("1280x720").

#include <memory>

#include "host/runner/Backend.h"

namespace Host {

// For Runner::RegisterBackend("offscreen", ...).
std::unique_ptr<Backend> MakeOffscreenBackend();

}  // namespace Host
