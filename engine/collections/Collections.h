#pragma once
// Everything of VantorEngine::Extensions built here: the Array and List types, ArrayExtensions,
// ListExtensions, the general members of Extensions and the hierarchy members of
// TransformExtensions.

#include "engine/collections/Array.h"
#include "engine/collections/ArrayExtensions.h"
#include "engine/collections/Extensions.h"
#include "engine/collections/ListExtensions.h"
#include "engine/collections/TransformExtensions.h"
