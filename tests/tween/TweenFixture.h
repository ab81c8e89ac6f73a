#pragma once
// A headless world for component tween tests: frames of 1/8 s (exact in binary, so times add up
// exactly), one frame already run so that a tween's first step, taken inside Start, advances by
// one frame, and helpers to make plain and UI scene objects.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Vantor.h"
#include "host/core/Math.h"
#include "host/presentation/Presentation.h"
#include "host/scene/SceneObject.h"
#include "support/HeadlessWorld.h"
#include "tween/ComponentTweens.h"

namespace ComponentTweenTests {

constexpr float kFrame = 0.125f;

class TweenFixture : public TestSupport::HeadlessWorldTest {
 protected:
  void SetUp() override {
    HeadlessWorldTest::SetUp();
    Frames(1);
  }
  void TearDown() override {
    VantorEngine::Vantor::Clear();
    HeadlessWorldTest::TearDown();
  }

 public:
  // Public so that tables of cases built outside the fixture can use them.
  void Frames(int n) { Step(n, kFrame); }
  Host::SceneObject& Object(const std::string& name = "object") { return World().CreateSceneObject(name); }
  Host::SceneObject& UiObject(const std::string& name = "ui") {
    return World().CreateSceneObject(name, std::make_unique<Host::RectTransform>());
  }
  static Host::RectTransform& Rect(Host::SceneObject& o) { return static_cast<Host::RectTransform&>(o.GetTransform()); }
  // Runs frames until the tween has terminated (at most `limit`); false if it never did.
  bool Finish(VantorEngine::Interpolations::Interpolable& tween, int limit = 400) {
    for (int i = 0; i < limit && !tween.IsTerminated(); ++i) Frames(1);
    return tween.IsTerminated();
  }
};

inline void ExpectNear(Host::Vector3 actual, Host::Vector3 expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}
inline void ExpectNear(Host::Vector2 actual, Host::Vector2 expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}
inline void ExpectNear(Host::Color actual, Host::Color expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
  EXPECT_NEAR(actual.a, expected.a, tolerance);
}
// Same rotation (q and -q are the same rotation).
inline void ExpectSameRotation(Host::Quaternion actual, Host::Quaternion expected, float degrees = 1e-2f) {
  EXPECT_LE(Host::Quaternion::Angle(actual, expected), degrees) << actual << " vs " << expected;
}

}  // namespace ComponentTweenTests
