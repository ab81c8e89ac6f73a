/*
 * Gives render tests a world without a window, helpers that fill it with a camera, UI objects and
 * sprites, and a way to read the drawn picture back. A test places its objects first, then calls
 * Frame, which advances the world one step and captures it, and checks pixels with Near or
 * CountDifferent. The capture is made from the world, so it is created after the base SetUp and
 * released before the base TearDown.
 */
#pragma once
// A headless world drawn offscreen: the capture attaches the world's renderer at SetUp.

#include <filesystem>
#include <memory>

#include "host/presentation/Presentation.h"
#include "host/render/OffscreenCapture.h"
#include "host/render/SceneRenderer.h"
#include "support/HeadlessWorld.h"

namespace TestSupport {

class OffscreenTest : public HeadlessWorldTest {
 protected:
  static constexpr int W = 640, H = 360;
  void SetUp() override {
    HeadlessWorldTest::SetUp();
    mCapture = Host::OffscreenCapture::Create(World(), W, H);
    ASSERT_TRUE(mCapture) << "offscreen rendering needs EGL with Mesa (libegl1-mesa-dev, libgl1-mesa-dri)";
  }
  void TearDown() override {
    mCapture.reset();
    HeadlessWorldTest::TearDown();
  }
  Host::SceneObject& UiObject(const std::string& name, Host::Transform* parent) {
    auto& o = World().CreateSceneObject(name, std::make_unique<Host::RectTransform>());
    if (parent) o.GetTransform().SetParent(parent, false);
    return o;
  }
  // The cast is unchecked: pass objects made by UiObject, which gives them a RectTransform.
  // Another kind of transform makes this undefined behaviour.
  Host::RectTransform& Rt(Host::SceneObject& o) { return static_cast<Host::RectTransform&>(o.GetTransform()); }
  Host::Camera& MainCamera(Host::Color background) {
    auto& o = World().CreateSceneObject("Main Camera");
    o.SetTag("MainCamera");
    o.GetTransform().SetPosition({0, 0, -10});
    auto& cam = o.AddComponent<Host::Camera>();
    cam.SetBackgroundColor(background);
    return cam;
  }
  Host::Ref<Host::Texture2D> Solid(const char* name, Host::Color c) {
    return Host::Ref<Host::Texture2D>(Host::AssetLibrary::Of(World()).Create<Host::Texture2D>(name, 4, 4, c));
  }
  // A one-unit square sprite of a texture at a world position.
  Host::SpriteRenderer& SpriteAt(Host::Ref<Host::Texture2D> tex, Host::Vector3 pos, int order = 0) {
    auto& o = World().CreateSceneObject("Sprite");
    o.GetTransform().SetPosition(pos);
    auto& r = o.AddComponent<Host::SpriteRenderer>();
    // The rect covers the whole 4 by 4 texture that Solid makes; at 4 pixels per unit that is 4 /
    // 4 = 1 unit.
    r.SetSprite(Host::Sprite::Create(tex, Host::Rect(0, 0, 4, 4), {0.5f, 0.5f}, 4));
    r.SetSortingOrder(order);
    return r;
  }
  Host::CapturedImage Frame() {
    Step();
    return mCapture->Capture(World());
  }
  // Compares channel by channel and ignores alpha. The default tolerance is about 0.0118, so 0.50
  // and 0.51 match while 0.50 and 0.52 do not.
  static bool Near(Host::Color a, Host::Color b, float eps = 3.0f / 255) {
    return std::fabs(a.r - b.r) <= eps && std::fabs(a.g - b.g) <= eps && std::fabs(a.b - b.b) <= eps;
  }
  // Two-argument form for EXPECT_PRED2.
  static bool Looks(Host::Color a, Host::Color b) { return Near(a, b); }
  // The right and bottom edges are left out: Rect(0, 0, 640, 20) visits 640 * 20 = 12800 pixels,
  // rows 0 to 19. Nothing is clipped here, so the area has to lie inside the picture.
  static int CountDifferent(const Host::CapturedImage& img, Host::Rect area, Host::Color from) {
    int n = 0;
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.YMax()); ++y)
      for (int x = static_cast<int>(area.x); x < static_cast<int>(area.XMax()); ++x) n += !Near(img.At(x, y), from);
    return n;
  }
  std::unique_ptr<Host::OffscreenCapture> mCapture;
};

}  // namespace TestSupport

// Readable colours in failure messages.
namespace Host {
// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Color.
// Adding 0.5 rounds to the nearest level: 0.1 gives 25.5 + 0.5, printed as 26.
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "(" << static_cast<int>(c.r * 255 + 0.5f) << ", " << static_cast<int>(c.g * 255 + 0.5f) << ", "
      << static_cast<int>(c.b * 255 + 0.5f) << ", " << static_cast<int>(c.a * 255 + 0.5f) << ")";
}
}  // namespace Host
