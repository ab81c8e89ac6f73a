// Tweens of placement: transforms (with the shakes), rect transforms, rigid bodies, and the camera's
// clip planes, size, field of view and shakes.
#include <memory>

#include "host/Random.h"
#include "tween/ComponentTweens.h"

namespace VantorEngine::Extensions {

using Host::Quaternion;
using Host::Vector2;
using Host::Vector3;
using Interpolations::BindSetter;
using Interpolations::InterpolablePtr;
using Interpolations::Interpolation;

namespace {

template <class T>
InterpolablePtr Bound(std::shared_ptr<Interpolation<T>> tween, const Host::Component& target) {
  tween->SetSceneObject(Host::Ref<Host::SceneObject>(target.GetSceneObject()));
  return tween;
}

enum class ShakeOf { Position, Rotation, Scale };

// The three shakes share one shape: a tween from the recorded value to itself (so every frame
// writes it back), an update step that adds the random offset, and a completion that restores the
// recorded value. Everything refers to the transform by handle.
InterpolablePtr Shake(Host::Transform& transform, ShakeOf what, Vector3 strength, float amount, float duration) {
  Host::Ref<Host::Transform> ref(transform);
  auto offset = [strength, amount] { return Vector3::Scale(strength, Host::Random::InsideUnitSphere() * amount); };
  switch (what) {
    case ShakeOf::Position: {
      Vector3 from = transform.LocalPosition();
      auto tween = VantorEngine::To<Vector3>(
          from, from, duration,
          BindSetter<Vector3>(transform, [](Host::Transform& t, const Vector3& v) { t.SetLocalPosition(v); }));
      tween->OnUpdate([ref, offset](Interpolations::Interpolable&) {
        if (Host::Transform* t = ref.Get()) t->SetLocalPosition(t->LocalPosition() + offset());
      });
      tween->OnComplete([ref, from](Interpolations::Interpolable&) {
        if (Host::Transform* t = ref.Get()) t->SetLocalPosition(from);
      });
      return tween;
    }
    case ShakeOf::Scale: {
      Vector3 from = transform.LocalScale();
      auto tween = VantorEngine::To<Vector3>(
          from, from, duration,
          BindSetter<Vector3>(transform, [](Host::Transform& t, const Vector3& v) { t.SetLocalScale(v); }));
      tween->OnUpdate([ref, offset](Interpolations::Interpolable&) {
        if (Host::Transform* t = ref.Get()) t->SetLocalScale(t->LocalScale() + offset());
      });
      tween->OnComplete([ref, from](Interpolations::Interpolable&) {
        if (Host::Transform* t = ref.Get()) t->SetLocalScale(from);
      });
      return tween;
    }
    case ShakeOf::Rotation: {
      Quaternion from = transform.LocalRotation();
      auto tween = VantorEngine::To<Quaternion>(
          from, from, duration,
          BindSetter<Quaternion>(transform, [](Host::Transform& t, const Quaternion& q) { t.SetLocalRotation(q); }));
      // The offset replaces the rotation rather than adding to it.
      tween->OnUpdate([ref, offset](Interpolations::Interpolable&) {
        if (Host::Transform* t = ref.Get()) t->SetLocalRotation(Quaternion::Euler(offset()));
      });
      tween->OnComplete([ref, from](Interpolations::Interpolable&) {
        if (Host::Transform* t = ref.Get()) t->SetLocalRotation(from);
      });
      return tween;
    }
  }
  return nullptr;
}

}  // namespace

// ---- TransformExtensions ----

namespace TransformExtensions {

InterpolablePtr DOMove(Host::Transform& transform, Vector3 from, Vector3 to, float duration) {
  auto setter = BindSetter<Vector3>(transform, [](Host::Transform& t, const Vector3& v) { t.SetPosition(v); });
  return Bound(VantorEngine::To<Vector3>(from, setter, to, duration), transform);
}
InterpolablePtr DOMove(Host::Transform& transform, Vector3 to, float duration) {
  return DOMove(transform, transform.Position(), to, duration);
}

InterpolablePtr DOMoveLocal(Host::Transform& transform, Vector3 from, Vector3 to, float duration) {
  auto setter = BindSetter<Vector3>(transform, [](Host::Transform& t, const Vector3& v) { t.SetLocalPosition(v); });
  return Bound(VantorEngine::To<Vector3>(from, setter, to, duration), transform);
}
InterpolablePtr DOMoveLocal(Host::Transform& transform, Vector3 to, float duration) {
  return DOMoveLocal(transform, transform.LocalPosition(), to, duration);
}

InterpolablePtr DORotate(Host::Transform& transform, Quaternion starts, Quaternion destination, float duration) {
  auto setter = BindSetter<Quaternion>(transform, [](Host::Transform& t, const Quaternion& q) { t.SetRotation(q); });
  return Bound(VantorEngine::To<Quaternion>(starts, setter, destination, duration), transform);
}
InterpolablePtr DORotate(Host::Transform& transform, Quaternion destination, float duration) {
  return DORotate(transform, transform.Rotation(), destination, duration);
}

InterpolablePtr DORotateLocal(Host::Transform& transform, Quaternion starts, Quaternion destination, float duration) {
  auto setter =
      BindSetter<Quaternion>(transform, [](Host::Transform& t, const Quaternion& q) { t.SetLocalRotation(q); });
  return Bound(VantorEngine::To<Quaternion>(starts, setter, destination, duration), transform);
}
InterpolablePtr DORotateLocal(Host::Transform& transform, Quaternion destination, float duration) {
  return DORotateLocal(transform, transform.LocalRotation(), destination, duration);
}

InterpolablePtr DOScale(Host::Transform& transform, Vector3 starts, Vector3 destination, float duration) {
  auto setter = BindSetter<Vector3>(transform, [](Host::Transform& t, const Vector3& v) { t.SetLocalScale(v); });
  return Bound(VantorEngine::To<Vector3>(starts, setter, destination, duration), transform);
}
InterpolablePtr DOScale(Host::Transform& transform, Vector3 destination, float duration) {
  return DOScale(transform, transform.LocalScale(), destination, duration);
}

InterpolablePtr DOShakePosition(Host::Transform& transform, Vector3 strength, float amount, float duration) {
  return Shake(transform, ShakeOf::Position, strength, amount, duration);
}
InterpolablePtr DOShakeRotation(Host::Transform& transform, Vector3 strength, float amount, float duration) {
  return Shake(transform, ShakeOf::Rotation, strength, amount, duration);
}
InterpolablePtr DOShakeScale(Host::Transform& transform, Vector3 strength, float amount, float duration) {
  return Shake(transform, ShakeOf::Scale, strength, amount, duration);
}

}  // namespace TransformExtensions

// ---- RectTransformExtensions ----

namespace RectTransformExtensions {

InterpolablePtr DOMoveAnchor3D(Host::RectTransform& rect, Vector3 from, Vector3 to, float duration) {
  auto setter =
      BindSetter<Vector3>(rect, [](Host::RectTransform& r, const Vector3& v) { r.SetAnchoredPosition3D(v); });
  return Bound(VantorEngine::To<Vector3>(from, setter, to, duration), rect);
}
InterpolablePtr DOMoveAnchor3D(Host::RectTransform& rect, Vector3 to, float duration) {
  return DOMoveAnchor3D(rect, rect.AnchoredPosition3D(), to, duration);
}

InterpolablePtr DOMoveAnchor2D(Host::RectTransform& rect, Vector2 from, Vector2 to, float duration) {
  auto setter = BindSetter<Vector2>(rect, [](Host::RectTransform& r, const Vector2& v) { r.SetAnchoredPosition(v); });
  return Bound(VantorEngine::To<Vector2>(from, setter, to, duration), rect);
}
InterpolablePtr DOMoveAnchor2D(Host::RectTransform& rect, Vector2 to, float duration) {
  return DOMoveAnchor2D(rect, rect.AnchoredPosition(), to, duration);
}

InterpolablePtr DOSizeDelta(Host::RectTransform& rect, Vector2 from, Vector2 to, float duration) {
  auto setter = BindSetter<Vector2>(rect, [](Host::RectTransform& r, const Vector2& v) { r.SetSizeDelta(v); });
  return Bound(VantorEngine::To<Vector2>(from, setter, to, duration), rect);
}

}  // namespace RectTransformExtensions

// ---- RigidBodyExtensions ----

namespace RigidBodyExtensions {

InterpolablePtr DOMove(Host::Rigidbody& body, Vector3 start, Vector3 destination, float duration) {
  auto setter = BindSetter<Vector3>(body, [](Host::Rigidbody& b, const Vector3& v) { b.MovePosition(v); });
  return Bound(VantorEngine::To<Vector3>(start, setter, destination, duration), body);
}
InterpolablePtr DOMove(Host::Rigidbody& body, Vector3 destination, float duration) {
  return DOMove(body, body.Position(), destination, duration);
}

InterpolablePtr DORotate(Host::Rigidbody& body, Quaternion start, Quaternion destination, float duration) {
  auto setter = BindSetter<Quaternion>(body, [](Host::Rigidbody& b, const Quaternion& q) { b.MoveRotation(q); });
  return Bound(VantorEngine::To<Quaternion>(start, setter, destination, duration), body);
}
InterpolablePtr DORotate(Host::Rigidbody& body, Quaternion destination, float duration) {
  return DORotate(body, body.Rotation(), destination, duration);
}

InterpolablePtr DOMove2D(Host::Rigidbody2D& body, Vector2 start, Vector2 destination, float duration) {
  auto setter = BindSetter<Vector2>(body, [](Host::Rigidbody2D& b, const Vector2& v) { b.MovePosition(v); });
  return Bound(VantorEngine::To<Vector2>(start, setter, destination, duration), body);
}
InterpolablePtr DOMove2D(Host::Rigidbody2D& body, Vector2 destination, float duration) {
  return DOMove2D(body, body.Position(), destination, duration);
}

InterpolablePtr DORotate2D(Host::Rigidbody2D& body, float start, float destination, float duration) {
  auto setter = BindSetter<float>(body, [](Host::Rigidbody2D& b, const float& degrees) { b.MoveRotation(degrees); });
  return Bound(VantorEngine::To<float>(start, setter, destination, duration), body);
}
InterpolablePtr DORotate2D(Host::Rigidbody2D& body, float destination, float duration) {
  return DORotate2D(body, body.Rotation(), destination, duration);
}

}  // namespace RigidBodyExtensions

// ---- CameraExtensions: planes, size, field of view, shakes (colours are with the other colour tweens) ----

namespace CameraExtensions {

InterpolablePtr DOFar(Host::Camera& camera, float from, float to, float duration) {
  return VantorEngine::To<float>(
      from, BindSetter<float>(camera, [](Host::Camera& c, const float& v) { c.SetFarClipPlane(v); }), to, duration);
}
InterpolablePtr DOFar(Host::Camera& camera, float to, float duration) {
  return DOFar(camera, camera.FarClipPlane(), to, duration);
}

InterpolablePtr DONear(Host::Camera& camera, float from, float to, float duration) {
  return VantorEngine::To<float>(
      from, BindSetter<float>(camera, [](Host::Camera& c, const float& v) { c.SetNearClipPlane(v); }), to, duration);
}
InterpolablePtr DONear(Host::Camera& camera, float to, float duration) {
  return DONear(camera, camera.NearClipPlane(), to, duration);
}

InterpolablePtr DOOrtho(Host::Camera& camera, float from, float to, float duration) {
  return VantorEngine::To<float>(
      from, BindSetter<float>(camera, [](Host::Camera& c, const float& v) { c.SetOrthographicSize(v); }), to,
      duration);
}
InterpolablePtr DOOrtho(Host::Camera& camera, float to, float duration) {
  return DOOrtho(camera, camera.OrthographicSize(), to, duration);
}

InterpolablePtr DOFieldOfView(Host::Camera& camera, float from, float to, float duration) {
  return VantorEngine::To<float>(
      from, BindSetter<float>(camera, [](Host::Camera& c, const float& v) { c.SetFieldOfView(v); }), to, duration);
}
InterpolablePtr DOFieldOfViewTo(Host::Camera& camera, float to, float duration) {
  return DOFieldOfView(camera, camera.FieldOfView(), to, duration);
}

InterpolablePtr DOShakeRotation(Host::Camera& camera, Vector3 strength, float amount, float duration) {
  return TransformExtensions::DOShakeRotation(camera.GetTransform(), strength, amount, duration);
}
InterpolablePtr DOShakePosition(Host::Camera& camera, Vector3 strength, float amount, float duration) {
  return TransformExtensions::DOShakePosition(camera.GetTransform(), strength, amount, duration);
}
InterpolablePtr DOShakeScale(Host::Camera& camera, Vector3 strength, float amount, float duration) {
  return TransformExtensions::DOShakeScale(camera.GetTransform(), strength, amount, duration);
}

}  // namespace CameraExtensions

}  // namespace VantorEngine::Extensions
