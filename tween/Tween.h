#pragma once
// The tween engine: easing equations, the generic tween with its driving routine, and sequences.
//
//   #include "tween/Tween.h"
//   using namespace VantorEngine::Interpolations;
//   VantorEngine::To(0.0f, 1.0f, 0.5f, [&](float a) { image.SetAlpha(a); })->SetEase(EaseType::SineOut).Start();

#include "tween/CallbackList.h"
#include "tween/ComponentTweens.h"
#include "tween/DoubleColor.h"
#include "tween/Easing.h"
#include "tween/Interpolation.h"
#include "tween/Sequence.h"
#include "tween/TweenComponents.h"
