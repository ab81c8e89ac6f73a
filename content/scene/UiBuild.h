#pragma once
// Small helpers the scenes authored in code build their UI with: a UI object under a parent, and
// its rect placed at an anchor or stretched over the parent.

#include <memory>
#include <string>

#include "host/presentation/RectTransform.h"
#include "host/scene/World.h"

namespace SkarvikContent::UiBuild {

inline Host::SceneObject& Ui(Host::World& world, const std::string& name, Host::Transform& parent) {
  Host::SceneObject& o = world.CreateSceneObject(name, std::make_unique<Host::RectTransform>());
  o.GetTransform().SetParent(&parent, false);
  return o;
}
inline Host::SceneObject& Ui(Host::World& world, const std::string& name, Host::SceneObject& parent) {
  return Ui(world, name, parent.GetTransform());
}

inline Host::RectTransform& Rt(Host::SceneObject& o) { return static_cast<Host::RectTransform&>(o.GetTransform()); }

// The rect of `size` at `position` from `anchor` (the same point for both anchors), turning about
// `pivot`.
inline void Place(Host::SceneObject& o, Host::Vector2 anchor, Host::Vector2 position, Host::Vector2 size,
                  Host::Vector2 pivot = {0.5f, 0.5f}) {
  Host::RectTransform& rt = Rt(o);
  rt.SetAnchorMin(anchor);
  rt.SetAnchorMax(anchor);
  rt.SetPivot(pivot);
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(position);
}

// The rect over the whole of its parent.
inline void Stretch(Host::SceneObject& o) {
  Host::RectTransform& rt = Rt(o);
  rt.SetAnchorMin({0, 0});
  rt.SetAnchorMax({1, 1});
  rt.SetSizeDelta({0, 0});
  rt.SetAnchoredPosition({0, 0});
}

}  // namespace SkarvikContent::UiBuild
