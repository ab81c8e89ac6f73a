/*
 * Draws each frame into an offscreen target on top of the headless backend, and can save the last
 * one as a PNG. The size and the picture's path come from the environment when the backend is
 * made. Open tests the path and creates the capture, Present draws the GUI pass, and Close reads
 * the pixels and releases the capture. A refused path or failed save clears mKept.
 */
#include "host/backends/offscreen/OffscreenBackend.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/backends/headless/HeadlessBackend.h"
#include "host/movie/Movie.h"
#include "host/render/OffscreenCapture.h"
#include "host/render/SceneRenderer.h"
#include "host/system/Log.h"

namespace Host {

namespace {

void ParseSize(int& w, int& h) {
  w = 1280;
  h = 720;
  if (const char* s = std::getenv("VANTOR_CAPTURE_SIZE")) {
    // Parsed into locals, so a half-read value such as "1920x" leaves 1280x720 in place.
    int a = 0, b = 0;
    if (std::sscanf(s, "%dx%d", &a, &b) == 2 && a > 0 && b > 0) {
      w = a;
      h = b;
    } else {
      Log::Warning(std::string("VANTOR_CAPTURE_SIZE \"") + s + "\" is not WIDTHxHEIGHT; 1280x720 is used");
    }
  }
}

// Headless, drawn offscreen every frame; the last frame is written as a PNG only when
// VANTOR_CAPTURE names a file.
class OffscreenBackend : public HeadlessBackend {
 public:
  OffscreenBackend(int w, int h) : HeadlessBackend(1.0f / 60.0f, w, h), mWidth(w), mHeight(h) {
    // A variable that is set but empty counts as no picture asked for.
    if (const char* env = std::getenv("VANTOR_CAPTURE"); env && *env) mPath = env;
  }
  std::string Name() const override { return "offscreen"; }
  bool Open(World& world) override {
    // Tested before anything is opened, so a bad path fails at the start and not after the whole
    // run.
    if (std::string why; !mPath.empty() && !CapturedImage::CanWrite(mPath, why)) {
      Log::Error("The picture asked for with VANTOR_CAPTURE cannot be written: " + why);
      mKept = false;
      return false;
    }
    HeadlessBackend::Open(world);
    // Drawn frames show a movie's pictures, as the window does.
    MovieService::SetPlayback(MoviePlayback::Decode);
    mCapture = OffscreenCapture::Create(world, mWidth, mHeight);
    return mCapture != nullptr;
  }
  void Present(World& world) override { SceneRenderer::Of(world).RenderGuiPass(); }
  void Close() override {
    // Without a capture, after a failed Open or an earlier Close, there is nothing to read or
    // save.
    if (!mCapture) return;
    if (!mPath.empty()) {
      if (mCapture->Read().SavePng(mPath)) Log::Info("The last frame was written to " + mPath);
      else mKept = false;
    }
    mCapture.reset();
  }
  bool KeptWhatWasAsked() const override { return mKept; }

 private:
  int mWidth, mHeight;
  std::string mPath;  // empty: no picture asked for
  bool mKept = true;
  std::unique_ptr<OffscreenCapture> mCapture;
};

}  // namespace

std::unique_ptr<Backend> MakeOffscreenBackend() {
  int w, h;
  ParseSize(w, h);
  return std::make_unique<OffscreenBackend>(w, h);
}

}  // namespace Host
