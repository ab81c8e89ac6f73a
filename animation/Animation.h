#pragma once
// Declarative animation: records (one tween of one aspect of a target, with an XML form),
// sequences of records stored in "teskseq" files, and the animator behaviour that plays a panel's
// In, Out and Loop sequences.

#include "animation/TeskAnimation.h"
#include "animation/TeskAnimator.h"
#include "animation/TeskSequence.h"
