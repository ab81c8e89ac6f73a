#pragma once
// Fitting a scene to any shape of screen: phones from 16:9 to 21:9 held either way, desktop windows
// resized at will. Both behaviours apply themselves every frame, so a rotation or a resize shows in
// the next frame, and when they are enabled, so a scene is right before its first frame.
//
//   CameraFit  on an orthographic camera's object: the camera shows the whole of a world rectangle
//              at any aspect, as large as it can be; the rest of the view goes where the alignment
//              says (0.5, 0: the area centred across and standing on the bottom edge).
//   ViewCover  on a sprite whose object is a child of the camera's: the sprite covers the camera's
//              whole view, keeping its own shape (what does not fit is cut off; never a bar). As a
//              child it follows the camera's moves and shakes.
//
// Behaviours run their frame call in creation order: create these right after the camera, before
// anything that converts between the screen and the world in its own frame call.

#include "host/scene/SceneObject.h"

namespace Host {

class Camera;

class CameraFit : public Behaviour {
 public:
  // The world rectangle (in the plane the camera looks at) that is always in view.
  Rect Area() const { return mArea; }
  void SetArea(Rect area);
  // Where the area sits in a view wider or taller than it: 0 left (bottom), 1 right (top).
  Vector2 Alignment() const { return mAlignment; }
  void SetAlignment(Vector2 a) { mAlignment = {Mathf::Clamp01(a.x), Mathf::Clamp01(a.y)}; }

  // Sizes and places the camera for the current screen now.
  void Apply();

 protected:
  void OnEnabled() override;
  void OnFrame() override { Apply(); }

 private:
  Rect mArea{-1, -1, 2, 2};
  Vector2 mAlignment{0.5f, 0.5f};
};

class ViewCover : public Behaviour {
 public:
  // How much larger than just covering, as a fraction (0.02: 2 % larger).
  float Overscan() const { return mOverscan; }
  void SetOverscan(float f) { mOverscan = f > 0 ? f : 0; }

  // Scales and centres the sprite on the camera's view now.
  void Apply();

 protected:
  void OnEnabled() override;
  void OnFrame() override { Apply(); }

 private:
  Camera* ParentCamera() const;
  float mOverscan = 0;
};

}  // namespace Host
