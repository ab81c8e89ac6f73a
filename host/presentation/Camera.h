#pragma once
// A camera: what part of the world is drawn where on the screen. It looks along its transform's
// forward axis (+z), with +x to the right and +y up on the screen. Screen positions are pixels with
// the origin at the bottom left; viewport positions are 0..1 across the camera's rectangle; the z of
// a screen or viewport point is the distance in front of the camera.

#include <vector>

#include "host/presentation/Matrix4x4.h"
#include "host/scene/SceneObject.h"

namespace Host {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

struct Ray {
  Vector3 origin;
  Vector3 direction;
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Behaviour {
 public:
  bool Orthographic() const { return mOrthographic; }
  void SetOrthographic(bool on) { mOrthographic = on; }
  // Half the height of the view in world units.
  float OrthographicSize() const { return mOrthographicSize; }
  void SetOrthographicSize(float size) { mOrthographicSize = size; }
  // Vertical field of view in degrees (perspective cameras).
  float FieldOfView() const { return mFieldOfView; }
  void SetFieldOfView(float degrees) { mFieldOfView = degrees; }
  float NearClipPlane() const { return mNear; }
  void SetNearClipPlane(float d) { mNear = d; }
  float FarClipPlane() const { return mFar; }
  void SetFarClipPlane(float d) { mFar = d; }
  Color BackgroundColor() const { return mBackground; }
  void SetBackgroundColor(Color c) { mBackground = c; }
  CameraClearFlags ClearFlags() const { return mClearFlags; }
  void SetClearFlags(CameraClearFlags f) { mClearFlags = f; }
  // Cameras draw in increasing depth; a later one draws over an earlier one.
  float Depth() const { return mDepth; }
  void SetDepth(float d) { mDepth = d; }
  // The part of the screen drawn into, normalised (0, 0, 1, 1 is the whole screen).
  Rect ViewportRect() const { return mRect; }
  void SetViewportRect(Rect r) { mRect = r; }
  // Layers drawn, one bit per layer (all by default).
  int CullingMask() const { return mCullingMask; }
  void SetCullingMask(int mask) { mCullingMask = mask; }
  bool DrawsLayer(int layer) const {
    return layer >= 0 && layer < 32 && (static_cast<unsigned>(mCullingMask) & (1u << layer)) != 0;
  }

  Rect PixelRect() const;
  int PixelWidth() const;
  int PixelHeight() const;
  float Aspect() const;

  Matrix4x4 WorldToCameraMatrix() const;
  Matrix4x4 ProjectionMatrix() const;
  Matrix4x4 ViewProjectionMatrix() const { return ProjectionMatrix() * WorldToCameraMatrix(); }

  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  // The ray from the near plane through a screen point.
  Ray ScreenPointToRay(Vector2 screen) const;
  // Half extents of the view at `distance` in front of the camera.
  Vector2 HalfExtentsAt(float distance) const;

  // The first enabled camera of the current world whose object is tagged "MainCamera"; nullptr
  // when there is none. Valid for the call only: keep a Ref to hold on to it.
  static Camera* Main();
  static std::vector<Camera*> AllCameras();

 protected:
  // Registers with the presentation service; final so that registration cannot be skipped.
  void OnCreated() final;

 private:
  bool mOrthographic = true;
  float mOrthographicSize = 5;
  float mFieldOfView = 60;
  float mNear = 0.3f;
  float mFar = 1000;
  Color mBackground{0.192157f, 0.301961f, 0.474510f, 0};
  CameraClearFlags mClearFlags = CameraClearFlags::SolidColor;
  float mDepth = 0;
  Rect mRect{0, 0, 1, 1};
  int mCullingMask = -1;
};

}  // namespace Host
