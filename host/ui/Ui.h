#pragma once
// UI controls (buttons, toggles, sliders) and the pointer and touch routing that works them.

#include "host/ui/Button.h"
#include "host/ui/Selectable.h"
#include "host/ui/Slider.h"
#include "host/ui/Toggle.h"
#include "host/ui/UiEvents.h"
