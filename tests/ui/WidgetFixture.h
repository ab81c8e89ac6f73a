/*
 * Builds the canvas and the small UI objects that widget tests click and measure. The helpers
 * stack: a button is an image with a label inside, and both start from a bare object with a
 * RectTransform. SetUp has to run first, because Root reads the canvas it makes.
 */
#pragma once
// The widget tests' world: an overlay canvas of 1080 x 720 units on a screen of that size, and
// helpers that make UI objects, labels, images and buttons under it.

#include <cmath>
#include <string>

#include "host/presentation/Presentation.h"
#include "host/ui/Button.h"
#include "ui/UiFixture.h"

namespace TestSupport {

class WidgetTest : public UiTest {
 protected:
  // The base SetUp sets the screen to 1081 x 721, so the even size must be set after it.
  void SetUp() override {
    UiTest::SetUp();
    World().GetInput().SetScreenSize(1080, 720);
    auto& o = UiObject("Canvas", nullptr);
    canvas = &o.AddComponent<Host::Canvas>();
    canvas->SetRenderMode(Host::RenderMode::ScreenSpaceOverlay);
  }

  // A null parent leaves the object at the top level. The RectTransform given here is what makes
  // the unchecked cast in Rt valid.
  Host::SceneObject& UiObject(const std::string& name, Host::Transform* parent) {
    auto& o = World().CreateSceneObject(name, std::make_unique<Host::RectTransform>());
    if (parent) o.GetTransform().SetParent(parent, false);
    return o;
  }
  Host::Transform& Root() { return canvas->GetTransform(); }
  static Host::RectTransform& Rt(Host::SceneObject& o) { return static_cast<Host::RectTransform&>(o.GetTransform()); }
  static Host::RectTransform& Rt(Host::Component& c) { return Rt(c.GetSceneObject()); }
  Host::Label& MakeLabel(const std::string& text, Host::Transform& parent, Host::Vector2 at = {0, 0},
                         Host::Vector2 size = {500, 80}, int fontSize = 30) {
    auto& o = UiObject(text, &parent);
    Rt(o).SetSizeDelta(size);
    Rt(o).SetAnchoredPosition(at);
    auto& l = o.AddComponent<Host::Label>();
    l.SetText(text);
    l.SetFontSize(fontSize);
    l.SetAlignment(Host::TextAnchor::MiddleCenter);
    l.SetColor(Host::Color::White());
    return l;
  }
  Host::Image& MakeImage(const std::string& name, Host::Transform& parent, Host::Vector2 at, Host::Vector2 size,
                         Host::Color color) {
    auto& o = UiObject(name, &parent);
    Rt(o).SetSizeDelta(size);
    Rt(o).SetAnchoredPosition(at);
    auto& i = o.AddComponent<Host::Image>();
    i.SetColor(color);
    return i;
  }
  // The Button sits on the image's own object, and the label is a child of the same 160 x 60 size.
  // The name serves as both object name and caption.
  Host::Button& MakeButton(const std::string& name, Host::Transform& parent, Host::Vector2 at,
                           Host::Color color = Host::Color(0.2f, 0.4f, 0.7f, 1)) {
    auto& image = MakeImage(name, parent, at, {160, 60}, color);
    MakeLabel(name, image.GetTransform(), {0, 0}, {160, 60}, 24);
    return image.GetSceneObject().AddComponent<Host::Button>();
  }
  static bool Near(float a, float b, float tolerance = 0.02f) { return std::fabs(a - b) <= tolerance; }
  // Compares axis by axis, not by distance: offsets of 0.4 in both x and y pass at 0.5, though the
  // points lie about 0.57 apart.
  static bool Near(Host::Vector3 a, Host::Vector3 b, float tolerance = 0.5f) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
  }
  // Frames of 1/100 s for `seconds` of time.
  void Frames(double seconds) { Advance(seconds); }

  // Not owned. A test that loads a scene with a new canvas must point this at it before using
  // Root.
  Host::Canvas* canvas = nullptr;
};

}  // namespace TestSupport
