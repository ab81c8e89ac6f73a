/*
 * Builds the JSON snapshot of the running game by reading the controller, its model, view and HUD,
 * without changing them. GameStateJson picks the screen name, writes the counters, then lists the
 * items in flight and the two buttons. World positions go through the camera to screen pixels, and
 * ScreenToCssPixels turns these and the button centres into page coordinates. Absent objects are
 * allowed for at each step and give zeros, an empty list or null.
 */
#include "game/GameState.h"

#include <cmath>
#include <cstdio>

#include "game/Controller.h"
#include "game/GameItem.h"
#include "game/Hud.h"
#include "game/Model.h"
#include "game/Shell.h"
#include "game/View.h"
#include "host/input/Input.h"
#include "host/presentation/Camera.h"
#include "host/presentation/RectTransform.h"
#include "host/scene/Time.h"
#include "host/scene/World.h"
#include "host/ui/Button.h"
#include "host/ui/UiEvents.h"

namespace Skarvik {

namespace {

// JSON has no NaN or infinity: such a coordinate is written as null.
void AppendNumber(std::string& out, float v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[32];
  // Two decimals are written, so 300 becomes 300.00.
  std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  out += buf;
}

void AppendPoint(std::string& out, Host::Vector2 p) {
  out += "{\"x\":";
  AppendNumber(out, p.x);
  out += ",\"y\":";
  AppendNumber(out, p.y);
  out += '}';
}

const char* KindName(ItemType type) {
  switch (type) {
    case ItemType::Wood: return "log";
    case ItemType::BigWood: return "bigLog";
    case ItemType::Bomb: return "bomb";
  }
  // Reached only by a value outside the enumeration, which is reported as an ordinary log.
  return "log";
}

bool Shown(const Host::Ref<Host::SceneObject>& o) {
  const Host::SceneObject* s = o.Get();
  return s && s->ActiveInHierarchy();
}

// The centre of a control that a press would reach now, in screen pixels: shown, interactable and
// the topmost UI there (no panel or card over it).
bool PressableCentre(const Host::SceneObject* o, Host::Vector2& centre) {
  if (!o || !o->ActiveInHierarchy()) return false;
  const auto* button = o->GetComponent<Host::Button>();
  const auto* rt = dynamic_cast<const Host::RectTransform*>(&o->GetTransform());
  if (!button || !rt || !button->IsInteractable()) return false;
  Host::Vector3 corners[4];
  rt->GetWorldCorners(corners);
  // Corners 0 and 2 are diagonal, so their average is the centre: (100, 40) and (300, 120) give
  // (200, 80).
  centre = Host::Vector2((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
  Host::UiRaycastHit hit;
  if (!Host::UiEventSystem::Of(o->GetWorld()).Raycast(centre, hit)) return false;
  const Host::Graphic* graphic = hit.graphic.Get();
  // The graphic hit may be a child of the control, such as its label, so the walk goes up the
  // parents until it meets the control or runs out.
  for (const Host::Transform* t = graphic ? &graphic->GetTransform() : nullptr; t; t = t->Parent())
    if (&t->GetSceneObject() == o) return true;
  return false;
}

}  // namespace

Host::Vector2 ScreenToCssPixels(Host::Vector2 screen, int screenHeight, float pixelRatio) {
  // The negated test also catches NaN, for which every comparison is false; infinity needs the
  // second test.
  if (!(pixelRatio > 0) || !std::isfinite(pixelRatio)) pixelRatio = 1;
  // The y axis is flipped before scaling: with a height of 1080 and a ratio of 2, (400, 880)
  // becomes (200, 100).
  return Host::Vector2(screen.x / pixelRatio, (static_cast<float>(screenHeight) - screen.y) / pixelRatio);
}

std::string GameStateJson(float pixelRatio) {
  // The page may ask while the app is still loading, before there is a world.
  if (!Host::World::HasCurrent())
    return "{\"screen\":\"title\",\"score\":0,\"best\":0,\"lives\":0,\"frame\":0,\"items\":[],"
           "\"buttons\":{\"play\":null,\"pause\":null}}";
  Controller* controller = Controller::Instance();
  const Model* model = controller ? controller->model.Get() : nullptr;
  const View* view = controller ? controller->view.Get() : nullptr;
  const Hud* hud = controller ? controller->GetSceneObject().GetComponent<Hud>() : nullptr;
  const Host::Camera* camera = Host::Camera::Main();
  const int height = Host::Screen::Height();
  auto css = [&](Host::Vector2 screen) { return ScreenToCssPixels(screen, height, pixelRatio); };

  // The order of the tests matters. Paused comes before playing because isPlaying may still be
  // true during a pause, and "end" is left for a game that is neither while the title panel is
  // hidden. Whatever matches nothing stays "title".
  const char* screen = "title";
  if (!controller && Host::World::Current().FindObjectOfType<Splash>()) screen = "splash";
  else if (model && model->isPaused) screen = "paused";
  else if (model && model->isPlaying) screen = "playing";
  else if (model && hud && !Shown(hud->titlePanel)) screen = "end";

  std::string out;
  out.reserve(512);
  // The text is put together by hand without escaping, which holds because the strings in it are
  // fixed words and the rest are numbers, booleans or null.
  out += "{\"screen\":\"";
  out += screen;
  out += "\",\"score\":" + std::to_string(model ? model->score : 0);
  out += ",\"best\":" + std::to_string(model ? model->bestScore() : 0);
  out += ",\"lives\":" + std::to_string(model ? model->life : 0);
  out += ",\"frame\":" + std::to_string(Host::Time::FrameCount());

  out += ",\"items\":[";
  bool first = true;
  if (view && camera)
    view->ForEachItemInFlight([&](GameItem& item) {
      Host::Vector3 s = camera->WorldToScreenPoint(item.GetTransform().Position());
      out += first ? "" : ",";
      first = false;
      Host::Vector2 p = css(Host::Vector2(s.x, s.y));
      out += "{\"x\":";
      AppendNumber(out, p.x);
      out += ",\"y\":";
      AppendNumber(out, p.y);
      out += ",\"kind\":\"";
      out += KindName(item.itemType());
      out += "\",\"cut\":";
      out += item.isTouched ? "true" : "false";
      out += '}';
    });
  out += ']';

  Host::Vector2 play, pause;
  // These flags decide what is written, not the points: PressableCentre may fill in a centre and
  // still return false when something covers it.
  bool hasPlay = false, hasPause = false;
  if (controller) {
    Host::World& world = controller->GetSceneObject().GetWorld();
    // The first pressable control wins, and the later names are then not looked up.
    for (const char* name : {"StartButton", "PlayAgainButton", "ResumeButton"})
      if (!hasPlay) hasPlay = PressableCentre(world.Find(name), play);
    hasPause = hud && PressableCentre(hud->pauseButton.Get(), pause);
  }
  out += ",\"buttons\":{\"play\":";
  if (hasPlay) AppendPoint(out, css(play));
  else out += "null";
  out += ",\"pause\":";
  if (hasPause) AppendPoint(out, css(pause));
  else out += "null";
  out += "}}";
  return out;
}

}  // namespace Skarvik
