/*
 * Runs a world in an SDL window. Open builds the window, GL context and render device, each
 * needing the one before, and Close takes them down again, also when Open fails halfway. In
 * between, PumpEvents turns window events into input and pause messages, FrameTime measures the
 * frame and holds the rate down when vertical sync is off, and Present draws the GUI pass and
 * swaps. PumpEvents and Present return early without a window.
 */
#include "host/backends/desktop/DesktopBackend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <map>

#include "host/movie/Movie.h"
#include "host/render/RenderDevice.h"
#include "host/render/SceneRenderer.h"
#include "host/scene/World.h"
#include "host/system/Application.h"
#include "host/system/Log.h"
#include "host/system/UrlOpener.h"

namespace Host {

struct DesktopBackend::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::shared_ptr<RenderDevice> device;
  bool sdlStarted = false;
  bool urlOpener = false;  // this window installed the desktop's URL opener
  // Sizes in pixels and in window units, which differ on high-density screens. They start at 1 so
  // the conversions below work before the first UpdateSize.
  int drawableW = 1, drawableH = 1, windowW = 1, windowH = 1;
  std::map<SDL_FingerID, int> fingers;  // SDL's finger ids to small ones (the first is 0)
  // Performance counter ticks: when the window opened, and when the last frame was timed.
  Uint64 start = 0, last = 0;
  bool first = true;
  bool vsync = false;

  // Scales window units to drawable pixels and turns y over. With an 800x600 window and a
  // 1600x1200 drawable, (400, 0) becomes (800, 1199): the top row is the highest pixel, hence the
  // 1 taken off.
  Vector2 FromWindow(float x, float y) const {
    float sx = windowW > 0 ? static_cast<float>(drawableW) / static_cast<float>(windowW) : 1.0f;
    float sy = windowH > 0 ? static_cast<float>(drawableH) / static_cast<float>(windowH) : 1.0f;
    return {x * sx, static_cast<float>(drawableH) - 1.0f - y * sy};
  }
  // Touches come as fractions of the window, so no pixel is taken off: y 0.25 on a height of 1200
  // gives 900.
  Vector2 FromNormalised(float x, float y) const {
    return {x * static_cast<float>(drawableW), (1.0f - y) * static_cast<float>(drawableH)};
  }
  int FingerFor(SDL_FingerID id, bool create) {
    auto it = fingers.find(id);
    if (it != fingers.end()) return it->second;
    if (!create) return -1;
    // Takes the lowest free number. With fingers 0 and 1 down, lifting 0 makes the next touch 0
    // again while 1 keeps its number.
    int n = 0;
    while (std::any_of(fingers.begin(), fingers.end(), [&](auto& f) { return f.second == n; })) ++n;
    fingers[id] = n;
    return n;
  }
  void UpdateSize(World& world) {
    SDL_GetWindowSize(window, &windowW, &windowH);
    SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
    // A size of 0 is raised to 1, so neither the device nor the input is handed an empty screen.
    drawableW = std::max(1, drawableW);
    drawableH = std::max(1, drawableH);
    if (device) device->SetTarget(0, drawableW, drawableH);
    world.GetInput().SetScreenSize(drawableW, drawableH);
  }
};

DesktopBackend::DesktopBackend(DesktopOptions options)
    : mImpl(std::make_unique<Impl>()), mOptions(std::move(options)) {}

// Closing twice does no harm, as each step in Close checks what is there and clears it.
DesktopBackend::~DesktopBackend() { Close(); }

bool DesktopBackend::Open(World& world) {
  Impl& d = *mImpl;
  MovieService::SetPlayback(MoviePlayback::Decode);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(std::string("The window system cannot be started: ") + SDL_GetError());
    return false;
  }
  d.sdlStarted = true;
  // These must be set before the window is created, because SDL chooses the window's pixel format
  // by them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  std::string title = mOptions.title.empty() ? Application::ProductName() : mOptions.title;
  d.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::max(1, mOptions.width), std::max(1, mOptions.height),
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!d.window) {
    Log::Error(std::string("The window cannot be opened: ") + SDL_GetError());
    Close();
    return false;
  }
  d.context = SDL_GL_CreateContext(d.window);
  if (!d.context) {
    Log::Error(std::string("No OpenGL ES 2 context for the window: ") + SDL_GetError());
    Close();
    return false;
  }
  // True only if the driver accepted the swap interval; otherwise FrameTime limits the rate by
  // sleeping. The call needs a current context, which SDL_GL_CreateContext has just provided.
  d.vsync = mOptions.vsync && SDL_GL_SetSwapInterval(1) == 0;
  d.device = std::make_shared<RenderDevice>();
  if (!d.device->Initialize()) {
    Close();
    return false;
  }
  // Comes after the device exists, so the device gets its size, and before the renderer receives
  // it.
  d.UpdateSize(world);
  SceneRenderer::Of(world).AttachDevice(d.device);
  Log::Info("Window open: " + std::to_string(d.drawableW) + "x" + std::to_string(d.drawableH) + ", " +
            d.device->Description());
  // The clock starts here, so the time spent opening the window is not counted.
  d.start = d.last = SDL_GetPerformanceCounter();
  d.first = true;
  // Addresses open in the desktop's browser while a window runs; headless runs open nothing.
  UrlOpener::SetOpener(&UrlOpener::PlatformOpen);
  d.urlOpener = true;
  return true;
}

bool DesktopBackend::PumpEvents(World& world) {
  Impl& d = *mImpl;
  if (!d.window) return false;
  InputState& in = world.GetInput();
  bool open = true;
  // Minimising can bring both a focus loss and a minimise event. Comparing with mPaused sends the
  // world one pause for the two, and likewise one resume.
  auto pause = [&](bool paused) {
    if (paused == mPaused) return;
    mPaused = paused;
    world.SendApplicationPause(paused);
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      // The loop goes on after a quit, so events already queued still reach the world before the
      // caller is told to end.
      case SDL_QUIT: open = false; break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          // One resize may send both events; UpdateSize reads the sizes afresh, so running twice
          // changes nothing.
          case SDL_WINDOWEVENT_RESIZED: d.UpdateSize(world); break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_MINIMIZED: pause(true); break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_RESTORED: pause(false); break;
          case SDL_WINDOWEVENT_CLOSE: open = false; break;
          default: break;
        }
        break;
      case SDL_APP_WILLENTERBACKGROUND: pause(true); break;
      case SDL_APP_DIDENTERFOREGROUND: pause(false); break;
      case SDL_APP_TERMINATING: open = false; break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as touches
        in.PointerMoved(d.FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        // Left, right and middle become 0, 1 and 2, whereas SDL numbers right 3 and middle 2.
        // Other buttons give -1 and are dropped.
        int button = e.button.button == SDL_BUTTON_LEFT
                         ? 0
                         : (e.button.button == SDL_BUTTON_RIGHT ? 1 : (e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1));
        if (button < 0) break;
        // The pointer is moved first, so the press lands where it happened even without a motion
        // event before it.
        in.PointerMoved(d.FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        in.PointerButton(button, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_FINGERDOWN:
        in.TouchDown(d.FingerFor(e.tfinger.fingerId, true), d.FromNormalised(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERMOTION: {
        // A finger whose press was never seen gives -1, and its movement is ignored.
        int id = d.FingerFor(e.tfinger.fingerId, false);
        if (id >= 0) in.TouchMoved(id, d.FromNormalised(e.tfinger.x, e.tfinger.y));
        break;
      }
      case SDL_FINGERUP: {
        int id = d.FingerFor(e.tfinger.fingerId, false);
        if (id >= 0) in.TouchUp(id, d.FromNormalised(e.tfinger.x, e.tfinger.y));
        // Frees the small number for the next touch, so it has to follow the lookup above.
        d.fingers.erase(e.tfinger.fingerId);
        break;
      }
      case SDL_KEYDOWN:
        // Key repeat is left out: holding Escape counts as one press.
        if (!e.key.repeat &&
            (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
          in.BackKey();
        break;
      default: break;
    }
  }
  return open;
}

void DesktopBackend::FrameTime(float& unscaledDelta, double& realtimeSinceStartup) {
  Impl& d = *mImpl;
  Uint64 freq = SDL_GetPerformanceFrequency();
  // The first frame has no earlier frame to keep a distance from, so it does not wait.
  if (!d.vsync && mOptions.maxFramesPerSecond > 0 && !d.first) {
    // No vertical sync: wait out the rest of the frame instead of spinning.
    double budget = 1.0 / mOptions.maxFramesPerSecond;
    double spent = static_cast<double>(SDL_GetPerformanceCounter() - d.last) / static_cast<double>(freq);
    // At 60 frames a second the budget is 16.67 ms; after 10 ms of work 6.67 remain, and the cast
    // cuts that to a delay of 6 whole milliseconds.
    if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
  }
  // Read after the wait, so the delta includes the time slept.
  Uint64 now = SDL_GetPerformanceCounter();
  // The first delta is a nominal 1/60 second, as there is no previous frame to measure from.
  unscaledDelta =
      d.first ? 1.0f / 60.0f : static_cast<float>(static_cast<double>(now - d.last) / static_cast<double>(freq));
  d.first = false;
  d.last = now;
  realtimeSinceStartup = static_cast<double>(now - d.start) / static_cast<double>(freq);
}

void DesktopBackend::Present(World& world) {
  Impl& d = *mImpl;
  if (!d.window) return;
  // Drawn before the pixels are read, so kept frames include the GUI.
  SceneRenderer::Of(world).RenderGuiPass();
  if (mKeepFrames && d.device) {
    // Read before the swap: the back buffer is undefined afterwards.
    if (d.device->ReadPixels(mLastFrame.rgba)) {
      // The size is updated only along with a successful read.
      mLastFrame.width = d.device->Width();
      mLastFrame.height = d.device->Height();
    }
  }
  SDL_GL_SwapWindow(d.window);
}

void DesktopBackend::Close() {
  Impl& d = *mImpl;
  // Only the window that installed the opener removes it, so closing a backend that never fully
  // opened leaves the setting alone.
  if (d.urlOpener) {
    UrlOpener::SetOpener(nullptr);
    d.urlOpener = false;
  }
  if (d.context) {
    // GL deletions act on the current context, so this one is selected before the device lets go
    // of its objects.
    SDL_GL_MakeCurrent(d.window, d.context);
    d.device.reset();  // GL objects go while their context lives; the renderer stops drawing
    SDL_GL_DeleteContext(d.context);
    d.context = nullptr;
  }
  d.device.reset();
  if (d.window) {
    SDL_DestroyWindow(d.window);
    d.window = nullptr;
  }
  // SDL shuts down last, since destroying the context and window still needs it.
  if (d.sdlStarted) {
    SDL_Quit();
    d.sdlStarted = false;
  }
}

// Uses the default options: 1280x720 with vertical sync, titled with the product name.
std::unique_ptr<Backend> MakeDesktopBackend() { return std::make_unique<DesktopBackend>(); }

}  // namespace Host
