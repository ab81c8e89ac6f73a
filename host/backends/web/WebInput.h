#pragma once
// The web backend's arithmetic, apart from the browser so it is tested natively too: the browser's
// touch identifiers to small finger ids, and the canvas's CSS pixels to drawing-buffer pixels.

#include <utility>
#include <vector>

#include "host/core/Math.h"

namespace Host::WebInput {

// A browser's touch identifiers are any numbers it likes; the input counts fingers from 0, as the
// desktop backend does: a touch that begins takes the lowest id no other finger holds.
class FingerIds {
 public:
  // The id of a touch that begins (a touch already down keeps its id).
  int Begin(long identifier);
  // The id of a touch that is down; -1 for one never begun (or already ended).
  int Find(long identifier) const;
  // The id the touch had, which is free again; -1 for an unknown touch.
  int End(long identifier);
  void Clear() { mFingers.clear(); }
  int Count() const { return static_cast<int>(mFingers.size()); }

 private:
  std::vector<std::pair<long, int>> mFingers;
};

// The canvas on the page: its size in CSS pixels and its drawing buffer's in device pixels.
struct CanvasGeometry {
  double cssWidth = 1, cssHeight = 1;
  int bufferWidth = 1, bufferHeight = 1;
  bool operator==(const CanvasGeometry&) const = default;
};

// The drawing buffer of a canvas this size in CSS pixels at this device pixel ratio: the CSS size
// times the ratio, rounded, at least 1 and, keeping the shape, at most `maxSide` on either side
// (what the GPU allows). A ratio that is not a positive number counts as 1.
CanvasGeometry FitBuffer(double cssWidth, double cssHeight, double devicePixelRatio, int maxSide);

// A position in CSS pixels from the canvas's top-left corner (a touch's or a mouse event's target
// position) in drawing-buffer pixels from the bottom-left corner, the way the desktop backend gives
// window positions to the input.
Vector2 ToBuffer(const CanvasGeometry& canvas, double cssX, double cssY);
// The other way: a drawing-buffer position in CSS pixels from the top-left corner (for a page or a
// test that points at what the game shows).
Vector2 ToCss(const CanvasGeometry& canvas, Vector2 buffer);

}  // namespace Host::WebInput
