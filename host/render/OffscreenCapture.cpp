/*
 * Draws a world into an EGL pbuffer and reads the picture back. Create obtains the display shared
 * by the process, makes a context and surface, makes them current, and only then sets up a
 * RenderDevice and attaches it to the world's renderer. Capture brings the scene and GUI up to
 * date and ends in Read, which copies the pixels out. GL calls go to whichever context is current
 * on the thread, so reading, capturing and destroying each start by making this one current.
 */
#include "host/render/OffscreenCapture.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstdlib>

#include "host/render/RenderDevice.h"
#include "host/render/SceneRenderer.h"
#include "host/scene/World.h"
#include "host/system/Log.h"

namespace Host {

namespace {
// One EGL display for the process, opened on first use and kept to the end: terminating it
// unloads the driver, and a later capture would have to load it again.
struct Display {
  EGLDisplay display = EGL_NO_DISPLAY;
};
Display& Shared() {
  static Display d;
  return d;
}

// Returns the cached display or opens one. Only a display that has initialised is cached, so a
// failed attempt is made again on the next call; `why` is written only on failure.
EGLDisplay OpenDisplay(std::string& why) {
  Display& d = Shared();
  if (d.display != EGL_NO_DISPLAY) return d.display;
  EGLDisplay display = EGL_NO_DISPLAY;
  // Asking without a display lists the client extensions. EGL implementations that have none
  // return null here, hence the check before the search.
  const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (ext && std::string(ext).find("EGL_MESA_platform_surfaceless") != std::string::npos) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  }
  // Reached without a display when the surfaceless platform is absent, its entry point is missing,
  // or it gave nothing.
  if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    why = "no EGL display could be opened (is Mesa's libegl1-mesa / libgl1-mesa-dri installed?)";
    return EGL_NO_DISPLAY;
  }
  d.display = display;
  return display;
}
}  // namespace

// Plain handles that release nothing themselves; the capture's destructor does that.
struct OffscreenCapture::Egl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
};

// Acquires the context, then the surface, then makes both current; a failing step destroys what
// the earlier ones made before it returns null.
std::unique_ptr<OffscreenCapture> OffscreenCapture::Create(World& world, int width, int height) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
    Log::Error("An offscreen capture needs a size from 1x1 to 8192x8192");
    return nullptr;
  }
  std::string why;
  EGLDisplay display = OpenDisplay(why);
  if (display == EGL_NO_DISPLAY) {
    Log::Error("Offscreen rendering is not available: " + why);
    return nullptr;
  }
  // Returns a bare nullptr, which converts to the empty unique_ptr that Create gives back.
  auto fail = [&](const std::string& what) {
    Log::Error("Offscreen rendering is not available: " + what + " (EGL error " + std::to_string(eglGetError()) + ")");
    return nullptr;
  };
  // The bound API decides what kind of context eglCreateContext makes, so this has to come first.
  eglBindAPI(EGL_OPENGL_ES_API);
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES2_BIT,
                                  EGL_SURFACE_TYPE,
                                  EGL_PBUFFER_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_ALPHA_SIZE,
                                  8,
                                  EGL_NONE};
  EGLConfig config;
  EGLint count = 0;
  // eglChooseConfig also succeeds when nothing matches, so the count has to be checked as well.
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1)
    return fail("no 8-bit RGBA configuration with offscreen surfaces");
  // Without the version attribute EGL makes an OpenGL ES 1 context, which has no shaders.
  const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) return fail("no OpenGL ES 2 context");
  const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
  if (surface == EGL_NO_SURFACE) {
    eglDestroyContext(display, context);
    return fail("no offscreen surface of that size");
  }
  if (!eglMakeCurrent(display, surface, surface, context)) {
    eglDestroySurface(display, surface);
    eglDestroyContext(display, context);
    return fail("the context cannot be made current");
  }
  // The constructor is private, so make_unique cannot be used. From here on the capture owns the
  // handles.
  std::unique_ptr<OffscreenCapture> c(new OffscreenCapture());
  c->mEgl = std::make_unique<Egl>(Egl{display, context, surface});
  c->mWidth = width;
  c->mHeight = height;
  c->mDevice = std::make_shared<RenderDevice>();
  if (!c->mDevice->Initialize()) return nullptr;  // logged; the destructor cleans up
  // Framebuffer 0 is the pbuffer itself while this context is current.
  c->mDevice->SetTarget(0, width, height);
  // Attaching also sets the world's input screen size to that of the picture.
  SceneRenderer::Of(world).AttachDevice(c->mDevice);
  return c;
}

OffscreenCapture::~OffscreenCapture() {
  if (!mEgl) return;
  eglMakeCurrent(mEgl->display, mEgl->surface, mEgl->surface, mEgl->context);
  mDevice.reset();  // GL objects go while the context is current; renderers holding it stop
  // EGL puts off destroying a context or surface that is still current, so they are released from
  // the thread first.
  eglMakeCurrent(mEgl->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroySurface(mEgl->display, mEgl->surface);
  eglDestroyContext(mEgl->display, mEgl->context);
}

void OffscreenCapture::MakeCurrent() { eglMakeCurrent(mEgl->display, mEgl->surface, mEgl->surface, mEgl->context); }

// A failed read returns an image with zero size and no pixels, which Empty() reports.
CapturedImage OffscreenCapture::Read() {
  MakeCurrent();
  CapturedImage img;
  if (mDevice->ReadPixels(img.rgba)) {
    img.width = mWidth;
    img.height = mHeight;
  } else {
    Log::Error("The offscreen picture cannot be read back");
  }
  return img;
}

// Attaches the device again, since the world's renderer may have been given another one since
// Create.
CapturedImage OffscreenCapture::Capture(World& world) {
  MakeCurrent();
  SceneRenderer& r = SceneRenderer::Of(world);
  r.AttachDevice(mDevice);
  // With frameCount 7 and the last scene drawn in frame 7, only the GUI pass can be missing, and
  // that call does nothing if it was drawn too. With the last scene in frame 6, both are drawn
  // now.
  if (r.LastSceneFrame() != world.GetTime().frameCount) r.RenderNow();
  else r.RenderGuiPass();
  return Read();
}

bool OffscreenCapture::SavePng(World& world, const std::string& path) { return Capture(world).SavePng(path); }

}  // namespace Host
