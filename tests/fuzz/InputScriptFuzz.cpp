// Input scripts come from outside: parsing any bytes either gives a script within the limits or
// throws a message naming the line; what parsed survives a round trip and plays without harm.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/input/InputScript.h"

namespace {
bool Finite(Host::Vector3 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void Play(const Host::InputScript& script, Host::InputScriptPlayer::ScreenMode mode) {
  Host::InputState input;
  input.SetScreenSize(333, 777);
  Host::InputScriptPlayer player(script, mode);
  for (const Host::InputScriptEvent& e : script.Events()) {
    player.Feed(input, e.frame);
    input.Sample(1.0f / 60.0f);
    if (!Finite(input.PointerPosition())) __builtin_trap();
  }
  if (!player.Finished()) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Host::InputScript script;
  try {
    script = Host::InputScript::Parse(text);
  } catch (const std::runtime_error& e) {
    std::string_view why = e.what();
    if (why.substr(0, 5) != "line " && why.substr(0, 10) != "the script") __builtin_trap();
    return 0;
  }
  const auto& events = script.Events();
  if (events.size() > Host::InputScript::kMaxEvents) __builtin_trap();
  for (std::size_t i = 0; i < events.size(); ++i) {
    const auto& e = events[i];
    if (e.frame < 1 || e.frame > Host::InputScript::kMaxFrame || (i > 0 && e.frame < events[i - 1].frame))
      __builtin_trap();
    if (!(std::fabs(e.position.x) <= Host::InputScript::kMaxCoordinate) ||
        !(std::fabs(e.position.y) <= Host::InputScript::kMaxCoordinate))
      __builtin_trap();
  }
  // The text it writes reads back as the same script.
  if (!(Host::InputScript::Parse(script.Serialize()) == script)) __builtin_trap();
  Play(script, Host::InputScriptPlayer::ScreenMode::Apply);
  Play(script, Host::InputScriptPlayer::ScreenMode::Scale);
  return 0;
}
