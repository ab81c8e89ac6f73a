// Where there is no EGL (the browser), no offscreen capture can be made; a screenshot there reads the
// canvas back instead. Create says so and gives nothing, so the other members are never reached.
#include "host/render/OffscreenCapture.h"

#include "host/render/RenderDevice.h"
#include "host/system/Log.h"

namespace Host {

struct OffscreenCapture::Egl {};

std::unique_ptr<OffscreenCapture> OffscreenCapture::Create(World&, int, int) {
  Log::Error("Offscreen rendering is not available: this platform has no EGL");
  return nullptr;
}

OffscreenCapture::~OffscreenCapture() = default;
void OffscreenCapture::MakeCurrent() {}
CapturedImage OffscreenCapture::Read() { return {}; }
CapturedImage OffscreenCapture::Capture(World&) { return {}; }
bool OffscreenCapture::SavePng(World&, const std::string&) { return false; }

}  // namespace Host
