// Runs the desktop backend in a real window (the window test starts it under Xvfb) with scripted
// window-system events: mouse and touch clicks on a button, Escape, focus loss and return, a
// resize, then a close request. Prints "SMOKE OK" and exits 0 when everything arrived as it should.
//
//   desktop_smoke            the backend driven directly (checks the window's pixels too)
//   desktop_smoke --runner   the backend chosen through the Runner (--backend=desktop)

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/backends/desktop/DesktopBackend.h"
#include "host/input/Input.h"
#include "host/presentation/Presentation.h"
#include "host/runner/Runner.h"
#include "host/scene/Time.h"
#include "host/scene/World.h"
#include "host/system/Application.h"
#include "host/system/Log.h"
#include "host/system/UrlOpener.h"
#include "host/ui/Button.h"

// The window system's libraries keep some allocations to the end of the process on purpose. They
// stay loaded to the end (SDL would unload the GL driver on quit), so the leak checker can name
// them and tell them from ours.
extern "C" int dlclose(void*) { return 0; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

using namespace Host;

namespace {

std::vector<std::string> gFailures;
void Check(bool ok, const std::string& what) {
  if (!ok) gFailures.push_back(what);
}

struct Results {
  int clicks = 0;
  int backKeys = 0;
  std::vector<bool> pauses;
  int widthAfterResize = 0;
  bool quitMoment = false;
};

class Watcher : public Behaviour {
 public:
  Results* results = nullptr;
  std::function<void(std::int64_t)> script;

 protected:
  void OnFrame() override {
    if (Input::BackKeyDown()) ++results->backKeys;
    if (script) script(++mFrame);
  }
  void OnApplicationPause(bool paused) override { results->pauses.push_back(paused); }
  void OnApplicationQuit() override { results->quitMoment = true; }

 private:
  std::int64_t mFrame = 0;
};

Uint32 WindowId() {
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  return w ? SDL_GetWindowID(w) : 0;
}

void Push(SDL_Event e) { SDL_PushEvent(&e); }

void Mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  if (type == SDL_MOUSEMOTION) {
    e.motion.type = type;
    e.motion.windowID = WindowId();
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.type = type;
    e.button.windowID = WindowId();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  }
  Push(e);
}

void Finger(Uint32 type, float x, float y) {
  SDL_Event e{};
  e.tfinger.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = 77;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.pressure = 1;
  Push(e);
}

void Window(Uint8 event) {
  SDL_Event e{};
  e.window.type = SDL_WINDOWEVENT;
  e.window.windowID = WindowId();
  e.window.event = event;
  Push(e);
}

void Key(SDL_Scancode code) {
  SDL_Event e{};
  e.key.type = SDL_KEYDOWN;
  e.key.windowID = WindowId();
  e.key.state = SDL_PRESSED;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  Push(e);
}

// A camera and an overlay canvas with a button filling the middle of the screen.
void BuildScene(World& world, Results& results, std::function<void(std::int64_t)> script) {
  auto& camObject = world.CreateSceneObject("Main Camera");
  camObject.SetTag("MainCamera");
  camObject.GetTransform().SetPosition({0, 0, -10});
  camObject.AddComponent<Camera>().SetBackgroundColor(Color(0.2f, 0.4f, 0.6f));
  auto& canvas = world.CreateSceneObject("Canvas", std::make_unique<RectTransform>());
  canvas.AddComponent<Canvas>();
  auto& buttonObject = world.CreateSceneObject("Button", std::make_unique<RectTransform>());
  buttonObject.GetTransform().SetParent(&canvas.GetTransform(), false);
  auto& rt = static_cast<RectTransform&>(buttonObject.GetTransform());
  rt.SetAnchorMin({0.25f, 0.25f});
  rt.SetAnchorMax({0.75f, 0.75f});
  rt.SetSizeDelta({0, 0});
  buttonObject.AddComponent<Image>().SetColor(Color(1, 0.5f, 0));
  auto& button = buttonObject.AddComponent<Button>();
  button.OnClick().Add([&results] { ++results.clicks; });
  auto& watcher = world.CreateSceneObject("Watcher").AddComponent<Watcher>();
  watcher.results = &results;
  watcher.script = std::move(script);
}

int Direct() {
  World world;
  DesktopOptions options;
  options.width = 640;
  options.height = 360;
  options.title = "Skarvik window test";
  DesktopBackend backend(options);
  backend.SetKeepFrames(true);
  if (!backend.Open(world)) {
    std::fprintf(stderr, "the window did not open\n");
    return 3;
  }
  // The window opens addresses in the desktop's browser; closed, nothing opens them.
  Check(UrlOpener::HasOpener(), "the window installed the desktop's URL opener");
  Results results;
  bool pictureChecked = false;
  BuildScene(world, results, [&](std::int64_t frame) {
    switch (frame) {
      case 5:
        Mouse(SDL_MOUSEMOTION, 320, 180);
        Mouse(SDL_MOUSEBUTTONDOWN, 320, 180);
        break;
      case 7: Mouse(SDL_MOUSEBUTTONUP, 320, 180); break;
      case 9: Mouse(SDL_MOUSEMOTION, 5, 5); break;  // off the button so the touch starts fresh
      case 10: Finger(SDL_FINGERDOWN, 0.5f, 0.5f); break;
      case 12: Finger(SDL_FINGERUP, 0.5f, 0.5f); break;
      case 15: Key(SDL_SCANCODE_ESCAPE); break;
      case 18: Window(SDL_WINDOWEVENT_FOCUS_LOST); break;
      case 20: Window(SDL_WINDOWEVENT_FOCUS_GAINED); break;
      case 22: {
        const CapturedImage& f = backend.LastFrame();
        Check(f.width == 640 && f.height == 360, "the window's picture is 640x360");
        Color bg = f.At(10, 10), middle = f.At(320, 180);
        Check(std::abs(bg.r - 0.2f) < 0.02f && std::abs(bg.g - 0.4f) < 0.02f && std::abs(bg.b - 0.6f) < 0.02f,
              "the camera background fills the window");
        Check(middle.r > 0.6f && middle.b < 0.2f, "the button shows in the middle");
        pictureChecked = true;
        SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 800, 450);
        break;
      }
      default: break;
    }
    if (frame == 40) results.widthAfterResize = Screen::Width();
    // A few seconds of real time, then the window is closed as a user would.
    if (frame > 40 && Time::RealtimeSinceStartup() > 3.0f) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      Push(quit);
    }
  });
  long long frames = Runner::Loop(world, backend, 100000);
  world.SendApplicationQuit();
  backend.Close();
  Check(!UrlOpener::HasOpener(), "closing the window removed the URL opener");

  Check(pictureChecked, "the picture was checked");
  Check(results.clicks == 2, "two clicks (mouse and touch), saw " + std::to_string(results.clicks));
  Check(results.backKeys == 1, "one back key, saw " + std::to_string(results.backKeys));
  Check(results.pauses == std::vector<bool>{true, false}, "pause then resume on focus loss and return");
  Check(results.widthAfterResize == 800,
        "the resize reached the screen size, saw " + std::to_string(results.widthAfterResize));
  Check(results.quitMoment, "the quit moment");
  Check(frames > 40 && frames < 100000, "the close request ended the loop");
  for (auto& f : gFailures) std::fprintf(stderr, "FAILED: %s\n", f.c_str());
  if (!gFailures.empty()) return 1;
  std::printf("SMOKE OK frames=%lld\n", frames);
  return 0;
}

int ThroughRunner(int argc, char** argv) {
  Runner::RegisterBackend("desktop", MakeDesktopBackend);
  Results results;
  int code = Runner::Run(argc, argv, [&](World& world) { BuildScene(world, results, nullptr); });
  if (code != 0) return code;
  if (!results.quitMoment) {
    std::fprintf(stderr, "FAILED: no quit moment\n");
    return 1;
  }
  std::printf("RUNNER OK\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--runner") == 0) {
    std::vector<char*> rest{argv[0]};
    for (int i = 2; i < argc; ++i) rest.push_back(argv[i]);
    return ThroughRunner(static_cast<int>(rest.size()), rest.data());
  }
  return Direct();
}
