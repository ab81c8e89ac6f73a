#include "host/backends/web/WebBackend.h"

#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "host/backends/web/WebInput.h"
#include "host/render/RenderDevice.h"
#include "host/render/SceneRenderer.h"
#include "host/scene/World.h"
#include "host/system/Log.h"

namespace Host {

namespace {
constexpr const char* kCanvas = "#canvas";

// What the browser's events ask of the input, kept until the next frame takes it (events arrive
// between frames; the input is fed at the start of each, as the desktop polls its window).
struct PendingEvent {
  enum class Kind { PointerMoved, PointerButton, TouchDown, TouchMoved, TouchUp, TouchCanceled, Back, Pause };
  Kind kind;
  int id = 0;
  Vector2 position;
  bool on = false;
};
}  // namespace

struct WebBackend::Impl {
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  std::shared_ptr<RenderDevice> device;
  WebInput::CanvasGeometry geometry;
  WebInput::FingerIds fingers;
  std::vector<PendingEvent> pending;
  int maxSide = 4096;
  bool open = false;
  bool restored = false;  // the browser gave the context back; the next frame draws on a new device
  bool paused = false;
  bool firstPresented = false;
  // Frame timing from the animation frames' timestamps (milliseconds, performance.now()'s clock).
  double start = 0, last = 0, stamp = 0;
  bool haveStamp = false;
  bool firstFrame = true;
  std::function<bool()> frame;
  std::function<void()> done;

  void Queue(PendingEvent::Kind kind, int id = 0, Vector2 position = {}, bool on = false) {
    pending.push_back({kind, id, position, on});
  }
  // Follows the canvas's CSS size and the device pixel ratio (turning the phone, zooming).
  void FitCanvas(World& world, bool force) {
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    WebInput::CanvasGeometry g = WebInput::FitBuffer(w, h, emscripten_get_device_pixel_ratio(), maxSide);
    if (!force && g == geometry) return;
    geometry = g;
    emscripten_set_canvas_element_size(kCanvas, g.bufferWidth, g.bufferHeight);
    if (device) device->SetTarget(0, g.bufferWidth, g.bufferHeight);
    world.GetInput().SetScreenSize(g.bufferWidth, g.bufferHeight);
  }
  // The context is lost: its GL objects are gone with it, so nothing is deleted, and nothing is
  // drawn until the browser gives it back.
  void ForgetDevice() {
    if (!device) return;
    device->ForgetContext();
    device.reset();
    Log::Warning("The browser lost the WebGL context; the game is drawn again when it gives it back");
  }
  bool MakeDevice(World& world) {
    emscripten_webgl_make_context_current(context);
    auto d = std::make_shared<RenderDevice>();
    if (!d->Initialize()) return false;  // logged
    device = std::move(d);
    device->SetTarget(0, geometry.bufferWidth, geometry.bufferHeight);
    SceneRenderer::Of(world).AttachDevice(device);
    return true;
  }
  void Touches(const EmscriptenTouchEvent& e, PendingEvent::Kind kind) {
    for (int i = 0; i < e.numTouches; ++i) {
      const EmscriptenTouchPoint& t = e.touches[i];
      if (!t.isChanged) continue;
      Vector2 at = WebInput::ToBuffer(geometry, static_cast<double>(t.targetX), static_cast<double>(t.targetY));
      int id = kind == PendingEvent::Kind::TouchDown    ? fingers.Begin(t.identifier)
               : kind == PendingEvent::Kind::TouchMoved ? fingers.Find(t.identifier)
                                                        : fingers.End(t.identifier);
      if (id >= 0) Queue(kind, id, at);
    }
  }
};

namespace {

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  auto& d = *static_cast<WebBackend::Impl*>(user);
  using Kind = PendingEvent::Kind;
  switch (type) {
    case EMSCRIPTEN_EVENT_TOUCHSTART: d.Touches(*e, Kind::TouchDown); break;
    case EMSCRIPTEN_EVENT_TOUCHMOVE: d.Touches(*e, Kind::TouchMoved); break;
    case EMSCRIPTEN_EVENT_TOUCHEND: d.Touches(*e, Kind::TouchUp); break;
    default: d.Touches(*e, Kind::TouchCanceled); break;
  }
  // Taken: no scrolling or zooming of the page, and no mouse events made up from the touches.
  return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  auto& d = *static_cast<WebBackend::Impl*>(user);
  Vector2 at = WebInput::ToBuffer(d.geometry, static_cast<double>(e->targetX), static_cast<double>(e->targetY));
  d.Queue(PendingEvent::Kind::PointerMoved, 0, at);
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
  // The browser numbers left, middle, right; the input left, right, middle.
  int button = e->button == 0 ? 0 : e->button == 2 ? 1 : e->button == 1 ? 2 : -1;
  if (button >= 0) d.Queue(PendingEvent::Kind::PointerButton, button, at, type == EMSCRIPTEN_EVENT_MOUSEDOWN);
  return EM_FALSE;
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void* user) {
  if (e->repeat || std::strcmp(e->key, "Escape") != 0) return EM_FALSE;
  auto& d = *static_cast<WebBackend::Impl*>(user);
  d.Queue(PendingEvent::Kind::Back);
  return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
  auto& d = *static_cast<WebBackend::Impl*>(user);
  d.Queue(PendingEvent::Kind::Pause, 0, {}, e->hidden != 0);
  // Hidden, the sound rests; it comes back with the page.
  if (e->hidden)
    EM_ASM({
      if (Module['vantorWeb']) Module['vantorWeb'].audio(false);
    });
  else
    EM_ASM({
      if (Module['vantorWeb']) Module['vantorWeb'].audio(true);
    });
  return EM_FALSE;
}

EM_BOOL OnContextLost(int, const void*, void* user) {
  static_cast<WebBackend::Impl*>(user)->ForgetDevice();
  return EM_TRUE;  // the default would be never to give it back
}

EM_BOOL OnContextRestored(int, const void*, void* user) {
  static_cast<WebBackend::Impl*>(user)->restored = true;
  return EM_TRUE;
}

EM_BOOL OnAnimationFrame(double time, void* user) {
  auto& d = *static_cast<WebBackend::Impl*>(user);
  d.stamp = time;
  d.haveStamp = true;
  bool more = false;
  try {
    more = d.frame && d.frame();
  } catch (const std::exception& e) {
    // Nothing above the browser's loop would catch it: the run ends here, properly.
    Log::Error(std::string("The run stopped on an error: ") + e.what());
  }
  if (more) return EM_TRUE;
  // Ending the run may destroy this backend: the callbacks are let go first, and nothing of it is
  // touched after.
  std::function<void()> done = std::move(d.done);
  d.done = nullptr;
  d.frame = nullptr;
  if (done) done();
  return EM_FALSE;
}

void SetCallbacks(WebBackend::Impl* d, bool on) {
  emscripten_set_touchstart_callback(kCanvas, d, EM_FALSE, on ? OnTouch : nullptr);
  emscripten_set_touchmove_callback(kCanvas, d, EM_FALSE, on ? OnTouch : nullptr);
  emscripten_set_touchend_callback(kCanvas, d, EM_FALSE, on ? OnTouch : nullptr);
  emscripten_set_touchcancel_callback(kCanvas, d, EM_FALSE, on ? OnTouch : nullptr);
  emscripten_set_mousedown_callback(kCanvas, d, EM_FALSE, on ? OnMouse : nullptr);
  emscripten_set_mouseup_callback(kCanvas, d, EM_FALSE, on ? OnMouse : nullptr);
  emscripten_set_mousemove_callback(kCanvas, d, EM_FALSE, on ? OnMouse : nullptr);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, d, EM_FALSE, on ? OnKey : nullptr);
  emscripten_set_visibilitychange_callback(d, EM_FALSE, on ? OnVisibility : nullptr);
  emscripten_set_webglcontextlost_callback(kCanvas, d, EM_FALSE, on ? OnContextLost : nullptr);
  emscripten_set_webglcontextrestored_callback(kCanvas, d, EM_FALSE, on ? OnContextRestored : nullptr);
}

// The page side: the browser's back gesture and the sound's start on the first gesture. The back
// gesture pops a history entry the game pushed (at the first gesture, since browsers skip entries
// pushed without one) and pushes it again, counting a back key each time. Browsers keep audio
// contexts suspended until a touch, click or key; emscripten's OpenAL makes one per context
// (AL.contexts[id].audioCtx), resumed from inside those events.
// clang-format off
void InstallPage() {
  EM_ASM({
    var web = Module['vantorWeb'] = Module['vantorWeb'] || {};
    web.open = true;
    web.backs = 0;
    web.pushed = false;
    web.audio = function(on) {
      if (typeof AL === 'undefined' || !AL.contexts) return;
      for (var id in AL.contexts) {
        var ac = AL.contexts[id] && AL.contexts[id].audioCtx;
        if (!ac) continue;
        if (on && ac.state !== 'running') ac.resume();
        if (!on && ac.state === 'running') ac.suspend();
      }
    };
    web.gesture = function() {
      if (!web.open) return;
      if (!document.hidden) web.audio(true);
      if (!web.pushed) {
        history.pushState({vantorBack : true}, "");
        web.pushed = true;
      }
    };
    web.popstate = function() {
      if (!web.open || !web.pushed) return;
      web.backs++;
      history.pushState({vantorBack : true}, "");
    };
    web.gestures = 'touchend mousedown mouseup keydown click'.split(' ');
    web.gestures.forEach(function(t) { window.addEventListener(t, web.gesture, true); });
    window.addEventListener('popstate', web.popstate);
  });
}

void RemovePage() {
  EM_ASM({
    var web = Module['vantorWeb'];
    if (!web || !web.open) return;
    web.open = false;
    web.gestures.forEach(function(t) { window.removeEventListener(t, web.gesture, true); });
    window.removeEventListener('popstate', web.popstate);
  });
}

// clang-format on

int TakeBackGestures() {
  return EM_ASM_INT({
    var web = Module['vantorWeb'];
    if (!web) return 0;
    var n = web.backs;
    web.backs = 0;
    return n;
  });
}

}  // namespace

WebBackend::WebBackend() : mImpl(std::make_unique<Impl>()) {}

WebBackend::~WebBackend() { Close(); }

bool WebBackend::Open(World& world) {
  Impl& d = *mImpl;
  double cssW = 0, cssH = 0;
  if (emscripten_get_element_css_size(kCanvas, &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS) {
    Log::Error("The page has no canvas with the id \"canvas\" to draw the game on");
    return false;
  }
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.alpha = EM_FALSE;  // the canvas covers the page
  attributes.depth = EM_FALSE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;
  attributes.majorVersion = 1;
  attributes.minorVersion = 0;
  d.context = emscripten_webgl_create_context(kCanvas, &attributes);
  if (d.context <= 0) {
    d.context = 0;
    Log::Error("This browser has no WebGL (or it is turned off), so the game cannot be drawn");
    return false;
  }
  emscripten_webgl_make_context_current(d.context);
  GLint dims[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
  if (int most = std::min(dims[0], dims[1]); most > 0) d.maxSide = most;
  d.FitCanvas(world, true);
  if (!d.MakeDevice(world)) {
    Close();
    return false;
  }
  SetCallbacks(&d, true);
  InstallPage();
  d.open = true;
  d.start = d.last = emscripten_performance_now();
  d.firstFrame = true;
  Log::Info("Canvas open: " + std::to_string(d.geometry.bufferWidth) + "x" + std::to_string(d.geometry.bufferHeight) +
            ", " + d.device->Description());
  return true;
}

bool WebBackend::PumpEvents(World& world) {
  Impl& d = *mImpl;
  if (!d.open) return false;
  InputState& in = world.GetInput();
  // The loss is told by an event that may come after frames drawn into the lost context (each
  // would report an error): the context itself is asked first.
  if (d.device && emscripten_is_webgl_context_lost(d.context)) d.ForgetDevice();
  if (d.restored) {
    d.restored = false;
    if (d.MakeDevice(world)) Log::Info("The WebGL context is back; everything is drawn again");
  }
  d.FitCanvas(world, false);
  using Kind = PendingEvent::Kind;
  std::vector<PendingEvent> events;
  events.swap(d.pending);
  for (const PendingEvent& e : events) {
    switch (e.kind) {
      case Kind::PointerMoved: in.PointerMoved(e.position); break;
      case Kind::PointerButton: in.PointerButton(e.id, e.on); break;
      case Kind::TouchDown: in.TouchDown(e.id, e.position); break;
      case Kind::TouchMoved: in.TouchMoved(e.id, e.position); break;
      case Kind::TouchUp: in.TouchUp(e.id, e.position); break;
      case Kind::TouchCanceled: in.TouchCanceled(e.id); break;
      case Kind::Back: in.BackKey(); break;
      case Kind::Pause:
        if (e.on == d.paused) break;
        d.paused = e.on;
        world.SendApplicationPause(e.on);
        // The time the page was hidden is no frame's length.
        if (!e.on) d.firstFrame = true;
        break;
    }
  }
  for (int n = TakeBackGestures(); n > 0; --n) in.BackKey();
  return true;
}

void WebBackend::FrameTime(float& unscaledDelta, double& realtimeSinceStartup) {
  Impl& d = *mImpl;
  double now = d.haveStamp ? d.stamp : emscripten_performance_now();
  d.haveStamp = false;
  now = std::max(now, d.last);  // a frame's timestamp may come from before the page was opened
  unscaledDelta = d.firstFrame ? 1.0f / 60.0f : static_cast<float>((now - d.last) / 1000.0);
  d.firstFrame = false;
  d.last = now;
  realtimeSinceStartup = (now - d.start) / 1000.0;
}

void WebBackend::Present(World& world) {
  Impl& d = *mImpl;
  if (!d.open || !d.device) return;
  SceneRenderer::Of(world).RenderGuiPass();
  // The browser shows the buffer when this animation frame returns; read it before.
  if (mKeepFrames && d.device->ReadPixels(mLastFrame.rgba)) {
    mLastFrame.width = d.device->Width();
    mLastFrame.height = d.device->Height();
  }
  if (!d.firstPresented) {
    d.firstPresented = true;
    // clang-format off
    EM_ASM({
      if (typeof Module['onFirstFrame'] === 'function') Module['onFirstFrame']();
    });
    // clang-format on
  }
}

void WebBackend::DriveFrames(std::function<bool()> frame, std::function<void()> done) {
  Impl& d = *mImpl;
  d.frame = std::move(frame);
  d.done = std::move(done);
  emscripten_request_animation_frame_loop(OnAnimationFrame, &d);
}

void WebBackend::Close() {
  Impl& d = *mImpl;
  if (d.open) {
    SetCallbacks(&d, false);
    RemovePage();
    d.open = false;
  }
  if (d.context) {
    emscripten_webgl_make_context_current(d.context);
    d.device.reset();  // GL objects go while their context lives; the renderer stops drawing
    emscripten_webgl_make_context_current(0);
    emscripten_webgl_destroy_context(d.context);
    d.context = 0;
  }
  d.device.reset();
  d.pending.clear();
  d.fingers.Clear();
}

std::unique_ptr<Backend> MakeWebBackend() { return std::make_unique<WebBackend>(); }

}  // namespace Host
