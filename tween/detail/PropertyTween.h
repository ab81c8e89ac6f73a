#pragma once
// The shape most component tween operations share: a tween from one value to another whose setter
// hands each value to one setter of the target, reaching the target through a handle.
//
//   InterpolablePtr DOMove(Host::Transform& transform, Vector3 from, Vector3 to, float duration) {
//     return BoundPropertyTween<&Host::Transform::SetPosition>(transform, from, to, duration);
//   }
//
// Internal to the tween engine's operation files; users call the DO... operations.

#include <functional>
#include <memory>
#include <type_traits>

#include "host/scene/SceneObject.h"
#include "tween/Interpolation.h"

namespace VantorEngine::Extensions::detail {

// Ties the tween to the target's scene object: it pauses while that object is inactive and ends
// when it is destroyed.
template <class T>
std::shared_ptr<Interpolations::Interpolation<T>> Bound(std::shared_ptr<Interpolations::Interpolation<T>> tween,
                                                        const Host::Component& target) {
  tween->SetSceneObject(Host::Ref<Host::SceneObject>(target.GetSceneObject()));
  return tween;
}

// Hands a value to `Set`: a member setter of the target (or of its base), or a function taking the
// target first. A type of its own for each setter, so every call of it is a direct call.
template <auto Set>
struct CallSetter {
  template <class C, class T>
  void operator()(C& target, const T& value) const {
    std::invoke(Set, target, value);
  }
};

// A tween of T from `from` to `to`, not started, whose setter calls `Set` on the target while the
// target lives.
template <auto Set, class C, class T>
std::shared_ptr<Interpolations::Interpolation<T>> PropertyTween(C& target, T from, std::type_identity_t<T> to,
                                                                float duration) {
  return VantorEngine::To<T>(from, Interpolations::BindSetter<T>(target, CallSetter<Set>{}), to, duration);
}

// The same, bound to the target's scene object.
template <auto Set, class C, class T>
std::shared_ptr<Interpolations::Interpolation<T>> BoundPropertyTween(C& target, T from, std::type_identity_t<T> to,
                                                                     float duration) {
  return Bound(PropertyTween<Set>(target, from, to, duration), target);
}

}  // namespace VantorEngine::Extensions::detail
