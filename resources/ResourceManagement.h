#pragma once
// The resource registry, its release database and the accessor class R (written by the build:
// link VantorAccessors).

#include "resources/KeyValue.h"
#include "resources/R.h"
#include "resources/ReleaseDatabase.h"
#include "resources/Res.h"
#include "resources/ResourceExtensions.h"
#include "resources/ResourceLists.h"
#include "resources/TeskResource.h"
#include "resources/TypeOF.h"
