#pragma once
// The root of a UI: a canvas on an object made with a RectTransform. Its graphics (images and
// labels) are its descendants and draw in hierarchy order, later siblings over earlier ones.
//
//   ScreenSpaceOverlay  the canvas covers the screen and draws over everything the cameras drew.
//   ScreenSpaceCamera   the canvas covers the view of its camera, PlaneDistance in front of it, and
//                       draws after that camera's sprites and world text. Without a camera it
//                       behaves as an overlay.
//   WorldSpace          the canvas is a rect in the world, drawn by its camera (or the main one).
//
// The canvas size is the screen size in pixels divided by the scale factor; with a reference
// resolution the factor follows the screen, as the screen match mode says:
//
//   MatchWidthOrHeight  0 match: widths, 1: heights, between: a blend (of the logarithms)
//   Expand              the smaller of the two ratios: the whole reference rect fits on the screen,
//                       the canvas grows along the longer axis
//   ShortSide           the screen's short side over the reference's: held either way, the canvas
//                       is as many units across its short side, so what is laid out within a square
//                       of that side fits at any shape (a phone's portrait and landscape alike)

#include <vector>

#include "host/presentation/Matrix4x4.h"
#include "host/scene/SceneObject.h"

namespace Host {

class Camera;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, ShortSide };

class Canvas : public Behaviour {
 public:
  RenderMode GetRenderMode() const { return mMode; }
  void SetRenderMode(RenderMode m) { mMode = m; }
  Ref<Camera> WorldCamera() const { return mCamera; }
  void SetWorldCamera(Ref<Camera> c) { mCamera = c; }
  float PlaneDistance() const { return mPlaneDistance; }
  void SetPlaneDistance(float d) { mPlaneDistance = d; }
  // Canvases draw in increasing sorting order within their group (camera or overlay).
  int SortingOrder() const { return mSortingOrder; }
  void SetSortingOrder(int order) { mSortingOrder = order; }
  float ScaleFactor() const { return mScaleFactor; }
  void SetScaleFactor(float f) { mScaleFactor = f > 0 ? f : 1.0f; }
  // (0, 0) switches reference scaling off.
  Vector2 ReferenceResolution() const { return mReference; }
  void SetReferenceResolution(Vector2 r) { mReference = r; }
  float MatchWidthOrHeight() const { return mMatch; }
  void SetMatchWidthOrHeight(float m) { mMatch = Mathf::Clamp01(m); }
  ScreenMatchMode GetScreenMatchMode() const { return mMatchMode; }
  void SetScreenMatchMode(ScreenMatchMode m) { mMatchMode = m; }

  // The mode actually in effect (a camera canvas without a living camera is an overlay).
  RenderMode EffectiveRenderMode() const;
  // The camera that draws this canvas; nullptr for overlays. For the call only.
  Camera* RenderCamera() const;
  // Screen pixels per canvas unit.
  float PixelsPerUnit() const;
  // Canvas size in canvas units.
  Vector2 Size() const;
  // World to clip space for drawing and hit testing this canvas's graphics.
  Matrix4x4 ViewProjection() const;
  // The camera's pixel rectangle for camera canvases, the whole screen otherwise.
  Rect ScreenRect() const;
  // False for a canvas inside another canvas: it is drawn as part of that one.
  bool IsRootCanvas() const;
  RectTransform* GetRectTransform() const;

  // Sizes and places the canvas for the screen and lays out its tree.
  void UpdateLayout();

  // The root canvas above (or on) a transform; nullptr outside any canvas. For the call only.
  static Canvas* RootOf(const Transform& t);

 protected:
  // Registers with the presentation service; final so that registration cannot be skipped.
  void OnCreated() final;

 private:
  RenderMode mMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> mCamera;
  float mPlaneDistance = 100;
  int mSortingOrder = 0;
  float mScaleFactor = 1;
  Vector2 mReference;
  float mMatch = 0;
  ScreenMatchMode mMatchMode = ScreenMatchMode::MatchWidthOrHeight;
};

// Fades and gates a whole subtree of UI: its alpha multiplies into every graphic below it (nested
// groups multiply); with Interactable off its selectables ignore the pointer; with BlocksRaycasts
// off its graphics are not hit at all.
class CanvasGroup : public Behaviour {
 public:
  float Alpha() const { return mAlpha; }
  void SetAlpha(float a) { mAlpha = Mathf::Clamp01(a); }
  bool Interactable() const { return mInteractable; }
  void SetInteractable(bool on) { mInteractable = on; }
  bool BlocksRaycasts() const { return mBlocksRaycasts; }
  void SetBlocksRaycasts(bool on) { mBlocksRaycasts = on; }
  // Stops the effect of groups further up.
  bool IgnoreParentGroups() const { return mIgnoreParent; }
  void SetIgnoreParentGroups(bool on) { mIgnoreParent = on; }

 private:
  float mAlpha = 1;
  bool mInteractable = true;
  bool mBlocksRaycasts = true;
  bool mIgnoreParent = false;
};

// The combined effect of the canvas groups on a transform and its ancestors.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState CanvasGroupsAbove(const Transform& t);

// Root canvases that draw, in drawing order: those drawn by cameras first (by camera depth, then
// camera creation), then overlays; within each, by sorting order, then creation. For the call only.
std::vector<Canvas*> RootCanvasesInDrawOrder(World& world);
// The same into `out` (cleared first), allocating nothing once the vectors have grown.
void RootCanvasesInDrawOrder(World& world, std::vector<Canvas*>& out);
// Cameras that draw, in drawing order (by depth, then creation). For the call only.
std::vector<Camera*> CamerasInDrawOrder(World& world);
void CamerasInDrawOrder(World& world, std::vector<Camera*>& out);

}  // namespace Host
