#pragma once
// The framework's persistence: the preference store VP with its file "visualprefs.vp", the typed
// handles R2 (written by the build: link VantorAccessors), the score helper, the file serializer and
// the callable wrappers.

#include "persistence/Accessor.h"
#include "persistence/PrefType.h"
#include "persistence/R2.h"
#include "persistence/ScoreManager.h"
#include "persistence/Serializer.h"
#include "persistence/VP.h"
