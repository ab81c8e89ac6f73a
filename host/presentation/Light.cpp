/*
 * Enters a light in its world's presentation service upon creation.
 */
#include "host/presentation/Light.h"

#include "host/presentation/PresentationService.h"

namespace Host {

void Light::OnCreated() { PresentationService::Of(GetSceneObject().GetWorld()).Add(*this); }

}  // namespace Host
