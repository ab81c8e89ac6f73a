#pragma once
// Pointer and touch input for the UI. Once per frame (at the frame call of the first active
// control) the event system lays out the canvases, finds for each pointer the topmost graphic under
// it that takes raycasts, and sends the nearest control above that graphic its events: enter and
// exit as the mouse moves, down when pressed on it, drag while held, up on release and click when
// the release is over the control that was pressed. With touches on the screen the touches are the
// pointers; otherwise the mouse is. Controls are held by handle: one destroyed in the middle of a
// press simply gets no more events.

#include <cstdint>
#include <vector>

#include "host/scene/World.h"
#include "host/ui/Selectable.h"

namespace Host {

class Canvas;
class Graphic;

struct UiRaycastHit {
  Ref<Graphic> graphic;
  Ref<Canvas> canvas;
  Vector2 localPoint;  // in the graphic's local space
};

class UiEventSystem : public WorldService {
 public:
  static UiEventSystem& Of(World& world);

  // Graphics under a screen point that take raycasts, topmost first.
  std::vector<UiRaycastHit> RaycastAll(Vector2 screen);
  // The topmost one; false when the point is over no UI.
  bool Raycast(Vector2 screen, UiRaycastHit& hit);
  // Whether the pointer (-1: the mouse, else a finger id) is over a UI graphic this frame.
  bool IsPointerOverUi(int pointerId = -1);
  // The point of a transform's plane under a screen point, in its local space, seen through the
  // canvas that draws it; false when the plane cannot be reached.
  static bool ScreenToLocal(const Transform& t, Vector2 screen, Vector2& local);

  // Routes this frame's pointer input; further calls in the same frame do nothing.
  void Process();

  World& GetWorld() const { return mWorld ? *mWorld : World::Current(); }

 private:
  struct Pointer {
    int id;
    Ref<Selectable> hovered;
    Ref<Selectable> pressed;
    Vector2 pressPosition;
    bool seen;
  };
  Pointer& PointerFor(int id);
  void Route(int id, Vector2 position, bool down, bool held, bool up, bool canceled, bool hovers);
  // RaycastAll into `all` (cleared first), with working lists kept between frames.
  void CollectHits(Vector2 screen, std::vector<UiRaycastHit>& all);

  World* mWorld = nullptr;
  std::vector<Pointer> mPointers;
  std::vector<Canvas*> mCanvases;
  std::vector<UiRaycastHit> mCanvasHits;
  std::vector<UiRaycastHit> mHits;
  std::int64_t mFrame = -1;
};

}  // namespace Host
