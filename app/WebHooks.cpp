// The web app's test hook: Module.SkarvikState() returns the running game's state as JSON
// (game/GameState.h), positions in CSS pixels of the canvas, for the page's browser tests.
// Web build only.

#include <emscripten.h>

#include <string>

#include "game/GameState.h"
#include "host/input/Input.h"

namespace {

// Buffer pixels per CSS pixel: the canvas's buffer width over its width on the page (what the
// page's devicePixelRatio makes it), the device's ratio while the canvas is not laid out, 1 under
// node.
// clang-format off
EM_JS(double, SkarvikPixelRatio, (int bufferWidth), {
  if (typeof document === 'undefined') return 1;
  var canvas = Module['canvas'];
  if (canvas && canvas.clientWidth > 0 && bufferWidth > 0) return bufferWidth / canvas.clientWidth;
  return (typeof window !== 'undefined' && window.devicePixelRatio) || 1;
});

EM_JS(void, SkarvikInstallHooks, (), {
  Module['SkarvikState'] = function() { return UTF8ToString(_SkarvikStateJson()); };
});
// clang-format on

// Installed while the module starts, before main, so the hook exists as soon as the game does.
[[maybe_unused]] const bool kInstalled = (SkarvikInstallHooks(), true);

}  // namespace

// The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* SkarvikStateJson() {
  static std::string json;
  json = Skarvik::GameStateJson(static_cast<float>(SkarvikPixelRatio(Host::Screen::Width())));
  return json.c_str();
}
