/*
 * Turns browser touches and canvas sizes into the numbers the input and renderer use. FingerIds
 * holds the touches that are down, from Begin to End; FitBuffer makes the geometry that ToBuffer
 * and ToCss then convert with, so positions must use the geometry of the current canvas.
 */
#include "host/backends/web/WebInput.h"

#include <algorithm>
#include <cmath>

namespace Host::WebInput {

int FingerIds::Begin(long identifier) {
  if (int known = Find(identifier); known >= 0) return known;
  // Counts up to the first free id: with 0 and 1 down, lifting 0 makes the next touch 0 again.
  int id = 0;
  while (std::any_of(mFingers.begin(), mFingers.end(), [&](const auto& f) { return f.second == id; })) ++id;
  mFingers.emplace_back(identifier, id);
  return id;
}

int FingerIds::Find(long identifier) const {
  for (const auto& [browser, id] : mFingers)
    if (browser == identifier) return id;
  return -1;
}

int FingerIds::End(long identifier) {
  for (auto it = mFingers.begin(); it != mFingers.end(); ++it)
    if (it->first == identifier) {
      // Copied out first, because erase invalidates the iterator.
      int id = it->second;
      mFingers.erase(it);
      return id;
    }
  return -1;
}

CanvasGeometry FitBuffer(double cssWidth, double cssHeight, double devicePixelRatio, int maxSide) {
  CanvasGeometry g;
  g.cssWidth = std::isfinite(cssWidth) && cssWidth > 0 ? cssWidth : 1;
  g.cssHeight = std::isfinite(cssHeight) && cssHeight > 0 ? cssHeight : 1;
  double ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1;
  double w = g.cssWidth * ratio, h = g.cssHeight * ratio;
  double limit = std::max(1, maxSide);
  // Both sides shrink by one factor: 400x800 at ratio 3 is 1200x2400, and a limit of 2048 makes it
  // 1024x2048.
  if (double longest = std::max(w, h); longest > limit) {
    w *= limit / longest;
    h *= limit / longest;
  }
  g.bufferWidth = static_cast<int>(std::clamp(std::lround(w), 1L, static_cast<long>(limit)));
  g.bufferHeight = static_cast<int>(std::clamp(std::lround(h), 1L, static_cast<long>(limit)));
  return g;
}

Vector2 ToBuffer(const CanvasGeometry& canvas, double cssX, double cssY) {
  double sx = canvas.bufferWidth / canvas.cssWidth, sy = canvas.bufferHeight / canvas.cssHeight;
  // The y axis flips: with a 200-pixel buffer on 100 CSS pixels, cssY 0 gives row 199 and 50 gives
  // 99.
  return {static_cast<float>(cssX * sx), static_cast<float>(canvas.bufferHeight - 1 - cssY * sy)};
}

Vector2 ToCss(const CanvasGeometry& canvas, Vector2 buffer) {
  double sx = canvas.bufferWidth / canvas.cssWidth, sy = canvas.bufferHeight / canvas.cssHeight;
  return {static_cast<float>(buffer.x / sx), static_cast<float>((canvas.bufferHeight - 1 - buffer.y) / sy)};
}

}  // namespace Host::WebInput
