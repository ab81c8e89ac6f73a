#pragma once
// A light source. Sprites and UI draw unlit, as in any 2D setup, so lights only carry their
// properties for the code and materials that read them.

#include "host/scene/SceneObject.h"

namespace Host {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

class Light : public Behaviour {
 public:
  LightType Type() const { return mType; }
  void SetType(LightType t) { mType = t; }
  Color GetColor() const { return mColor; }
  void SetColor(Color c) { mColor = c; }
  float Intensity() const { return mIntensity; }
  void SetIntensity(float i) { mIntensity = i < 0 ? 0 : i; }
  float ShadowStrength() const { return mShadowStrength; }
  void SetShadowStrength(float s) { mShadowStrength = Mathf::Clamp01(s); }
  LightShadows Shadows() const { return mShadows; }
  void SetShadows(LightShadows s) { mShadows = s; }
  float Range() const { return mRange; }
  void SetRange(float r) { mRange = r < 0 ? 0 : r; }
  float SpotAngle() const { return mSpotAngle; }
  void SetSpotAngle(float a) { mSpotAngle = Mathf::Clamp(a, 1.0f, 179.0f); }

 protected:
  // Registers with the presentation service; final so that registration cannot be skipped.
  void OnCreated() final;

 private:
  LightType mType = LightType::Directional;
  Color mColor = Color::White();
  float mIntensity = 1;
  float mShadowStrength = 1;
  LightShadows mShadows = LightShadows::None;
  float mRange = 10;
  float mSpotAngle = 30;
};

}  // namespace Host
