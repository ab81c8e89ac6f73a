#pragma once
// What a test of the web page reads of a running game, as one JSON text (the web app hands it out
// as Module.SkarvikState()): the screen shown, score, best, lives, the frame, every item in flight
// and the two controls a player presses, with positions in the page's CSS pixels from the canvas's
// top-left corner, where a touch on a full-page canvas lands.
//
//   {"screen":"splash"|"title"|"playing"|"paused"|"end", "score":0, "best":0, "lives":3, "frame":120,
//    "items":[{"x":512.5,"y":300,"kind":"log"|"bigLog"|"bomb","cut":false}, ...],
//    "buttons":{"play":{"x":..,"y":..}|null, "pause":{"x":..,"y":..}|null}}
//
// "play" is the control that starts or resumes a game (Play, Play again or Resume, whichever can be
// pressed now), "pause" the pause control; either is null when a tap on it would not press it
// (hidden, not yet interactable while its panel comes in, or under another panel or the advert card).
// "splash" while the intro movie plays, before the game scene is loaded. Before any world exists
// the state is the title's with nothing in it.

#include <string>

#include "host/core/Math.h"

namespace Skarvik {

// A screen point of the host (buffer pixels, origin at the bottom left) in CSS pixels from the top
// left: `pixelRatio` buffer pixels per CSS pixel (the page's devicePixelRatio), `screenHeight` the
// buffer's height in pixels.
Host::Vector2 ScreenToCssPixels(Host::Vector2 screen, int screenHeight, float pixelRatio);

// The state of the current world's game. A ratio that is not a positive number counts as 1.
std::string GameStateJson(float pixelRatio);

}  // namespace Skarvik
