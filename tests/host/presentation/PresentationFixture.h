/*
 * Adds object factories to the headless world test; each creates its object in World() and returns
 * a reference to it or to its component.
 */
#pragma once
// Helpers for presentation tests: UI objects with rect transforms, a main camera, and fonts.

#include <filesystem>
#include <string>

#include "host/presentation/Presentation.h"
#include "support/HeadlessWorld.h"

namespace TestSupport {

class PresentationTest : public HeadlessWorldTest {
 protected:
  Host::SceneObject& UiObject(const std::string& name, Host::Transform* parent = nullptr) {
    auto& o = World().CreateSceneObject(name, std::make_unique<Host::RectTransform>());
    // Passing false keeps the local placement instead of preserving the world position.
    if (parent) o.GetTransform().SetParent(parent, false);
    return o;
  }
  // The cast is unchecked, so the object must have been created with a RectTransform, as UiObject
  // does.
  Host::RectTransform& Rt(Host::SceneObject& o) { return static_cast<Host::RectTransform&>(o.GetTransform()); }
  Host::Camera& MainCamera(Host::Vector3 position = {0, 0, -10}) {
    auto& o = World().CreateSceneObject("Main Camera");
    o.SetTag("MainCamera");
    o.GetTransform().SetPosition(position);
    return o.AddComponent<Host::Camera>();
  }
  Host::Canvas& OverlayCanvas(const std::string& name = "Canvas") {
    return UiObject(name).AddComponent<Host::Canvas>();
  }
  static bool SystemFontPresent() {
    return std::filesystem::exists("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
  }
};

}  // namespace TestSupport
