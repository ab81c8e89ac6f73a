#include "ui/AutoRotate.h"

#include "host/scene/Time.h"

namespace VantorEngine {

void AutoRotate::OnFrame() {
  if (!rotate) return;
  // The rotation is kept as a quaternion, so the angles read back stay within 0-360 however long
  // it spins.
  GetTransform().Rotate(rotation * speed * Host::Time::DeltaTime());
}

}  // namespace VantorEngine
