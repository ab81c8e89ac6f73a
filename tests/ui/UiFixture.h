#pragma once
// A headless world for the widget tests: the engine object started, a screen size, and a picture
// helper that draws the world offscreen into the artefacts folder where EGL can be had.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Vantor.h"
#include "host/presentation/Presentation.h"
#include "host/render/OffscreenCapture.h"
#include "host/scene/Time.h"
#include "support/HeadlessWorld.h"

namespace TestSupport {

class UiTest : public HeadlessWorldTest {
 protected:
  void SetUp() override {
    HeadlessWorldTest::SetUp();
    World().GetInput().SetScreenSize(1081, 721);
    VantorEngine::Vantor::StartEngine();
  }
  static bool SystemFontPresent() { return std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); }
  // Scaled game time now.
  static double Now() { return Host::Time::GameTimeAsDouble(); }
  static double RealNow() { return Host::Time::RealtimeSinceStartupAsDouble(); }
  // Frames of 1/100 s until `seconds` more of real time have passed (exact on the virtual clock
  // to within a frame).
  void Advance(double seconds) {
    const double end = RealNow() + seconds - 1e-6;
    while (RealNow() < end) World().Frame(0.01f);
  }
  // An offscreen capture of the current screen size, or nothing where EGL cannot be had.
  std::unique_ptr<Host::OffscreenCapture> Capture() {
    return Host::OffscreenCapture::Create(World(), World().GetInput().ScreenWidth(), World().GetInput().ScreenHeight());
  }
  static std::string ArtefactPath(const std::string& name) {
    std::string dir = std::string(VANTOR_TEST_ARTEFACTS_DIR);
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
  }
};

}  // namespace TestSupport
