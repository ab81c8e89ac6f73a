// Tweens of placement: transforms (with the shakes), rect transforms, rigid bodies, and the camera's
// clip planes, size, field of view and shakes.
#include <functional>

#include "host/core/Random.h"
#include "tween/ComponentTweens.h"
#include "tween/detail/PropertyTween.h"

namespace VantorEngine::Extensions {

using detail::BoundPropertyTween;
using detail::PropertyTween;
using Host::Quaternion;
using Host::Vector2;
using Host::Vector3;
using Interpolations::InterpolablePtr;

namespace {

// What a shake writes once it has drawn its offset: the position and scale shakes add it...
Vector3 Added(Vector3 current, Vector3 offset) { return current + offset; }
// ...while the rotation shake replaces the rotation with the one of the offset's Euler angles, so
// it swings around the identity rather than around the recorded rotation.
Quaternion RotationOf(Quaternion, Vector3 offset) { return Quaternion::Euler(offset); }

// The three shakes share one shape: a tween from the recorded local value to itself (so every frame
// writes it back), an update step that applies a fresh random offset, and a completion that
// restores the recorded value. Everything refers to the transform by handle.
template <auto Get, auto Set, auto Apply>
InterpolablePtr Shake(Host::Transform& transform, Vector3 strength, float amount, float duration) {
  // The callbacks outlive this call, so they capture a handle and ask it for the transform each
  // time instead of keeping the reference.
  Host::Ref<Host::Transform> ref(transform);
  // The resting value is recorded when the tween is built. Build a shake while the transform is at
  // rest: one built during another shake of the same kind would record a displaced value and
  // restore that at its end.
  auto from = std::invoke(Get, transform);
  auto tween = PropertyTween<Set>(transform, from, from, duration);
  tween->OnUpdate([ref, strength, amount](Interpolations::Interpolable&) {
    Host::Transform* t = ref.Get();
    if (!t) return;
    // The random point lies within a sphere of radius 1, is scaled by amount and then axis by axis
    // by strength. With strength (1,0,0) and amount 0.5, x moves by -0.5 to 0.5 while y and z stay
    // still.
    Vector3 offset = Vector3::Scale(strength, Host::Random::InsideUnitSphere() * amount);
    // The offset is applied to the value the transform has now, not to the recorded one. The
    // position and scale shakes thus depend on the tween writing the recorded value back each
    // frame; without that, the offsets would add up and the object would drift.
    std::invoke(Set, *t, Apply(std::invoke(Get, *t), offset));
  });
  // Without this step the last random offset would remain on the transform after the shake.
  tween->OnComplete([ref, from](Interpolations::Interpolable&) {
    if (Host::Transform* t = ref.Get()) std::invoke(Set, *t, from);
  });
  return tween;
}

}  // namespace

// ---- TransformExtensions ----

namespace TransformExtensions {

// The move, rotate and scale tweens go through BoundPropertyTween, as do those of rect transforms
// and rigid bodies below. The shakes and the camera tweens use plain PropertyTween.
InterpolablePtr DOMove(Host::Transform& transform, Vector3 from, Vector3 to, float duration) {
  return BoundPropertyTween<&Host::Transform::SetPosition>(transform, from, to, duration);
}
// The start is read at this call and handed on as a fixed value. If the transform moves before the
// tween is started, the tween still begins at the position read here. The other overloads without
// a start value work the same way.
InterpolablePtr DOMove(Host::Transform& transform, Vector3 to, float duration) {
  return DOMove(transform, transform.Position(), to, duration);
}

// Values are relative to the parent. Under an unrotated, unscaled parent at (10,0,0), the local
// target (2,0,0) is the world position (12,0,0).
InterpolablePtr DOMoveLocal(Host::Transform& transform, Vector3 from, Vector3 to, float duration) {
  return BoundPropertyTween<&Host::Transform::SetLocalPosition>(transform, from, to, duration);
}
InterpolablePtr DOMoveLocal(Host::Transform& transform, Vector3 to, float duration) {
  return DOMoveLocal(transform, transform.LocalPosition(), to, duration);
}

// Both ends are quaternions, so a caller that holds Euler angles must convert them first, as
// TransformInterpolation::Invoke does.
InterpolablePtr DORotate(Host::Transform& transform, Quaternion starts, Quaternion destination, float duration) {
  return BoundPropertyTween<&Host::Transform::SetRotation>(transform, starts, destination, duration);
}
InterpolablePtr DORotate(Host::Transform& transform, Quaternion destination, float duration) {
  return DORotate(transform, transform.Rotation(), destination, duration);
}

InterpolablePtr DORotateLocal(Host::Transform& transform, Quaternion starts, Quaternion destination, float duration) {
  return BoundPropertyTween<&Host::Transform::SetLocalRotation>(transform, starts, destination, duration);
}
InterpolablePtr DORotateLocal(Host::Transform& transform, Quaternion destination, float duration) {
  return DORotateLocal(transform, transform.LocalRotation(), destination, duration);
}

// Scale is tweened in local space only, so a parent's scale still multiplies the result.
InterpolablePtr DOScale(Host::Transform& transform, Vector3 starts, Vector3 destination, float duration) {
  return BoundPropertyTween<&Host::Transform::SetLocalScale>(transform, starts, destination, duration);
}
InterpolablePtr DOScale(Host::Transform& transform, Vector3 destination, float duration) {
  return DOScale(transform, transform.LocalScale(), destination, duration);
}

// Works on the local position, so an object under a moving parent shakes while it is carried
// along. A strength with z at 0 keeps the depth unchanged.
InterpolablePtr DOShakePosition(Host::Transform& transform, Vector3 strength, float amount, float duration) {
  return Shake<&Host::Transform::LocalPosition, &Host::Transform::SetLocalPosition, &Added>(transform, strength, amount,
                                                                                            duration);
}
// The current rotation is read but has no part in the result. An object resting at 90 degrees
// around y that draws an offset of 3 shows 3 during the shake, not 93, and gets its 90 back on
// completion.
InterpolablePtr DOShakeRotation(Host::Transform& transform, Vector3 strength, float amount, float duration) {
  return Shake<&Host::Transform::LocalRotation, &Host::Transform::SetLocalRotation, &RotationOf>(transform, strength,
                                                                                                 amount, duration);
}
// Each axis gets its own offset, so the object is stretched rather than resized evenly. At scale 1
// with strength (1,1,1) and amount 0.2, each axis stays within 0.8 and 1.2. An amount larger than
// the scale can make an axis negative: 0.1 with an offset of -0.2 gives -0.1.
InterpolablePtr DOShakeScale(Host::Transform& transform, Vector3 strength, float amount, float duration) {
  return Shake<&Host::Transform::LocalScale, &Host::Transform::SetLocalScale, &Added>(transform, strength, amount,
                                                                                      duration);
}

}  // namespace TransformExtensions

// ---- RectTransformExtensions ----

namespace RectTransformExtensions {

InterpolablePtr DOMoveAnchor3D(Host::RectTransform& rect, Vector3 from, Vector3 to, float duration) {
  return BoundPropertyTween<&Host::RectTransform::SetAnchoredPosition3D>(rect, from, to, duration);
}
InterpolablePtr DOMoveAnchor3D(Host::RectTransform& rect, Vector3 to, float duration) {
  return DOMoveAnchor3D(rect, rect.AnchoredPosition3D(), to, duration);
}

// Takes only x and y; use DOMoveAnchor3D when the depth has to change as well.
InterpolablePtr DOMoveAnchor2D(Host::RectTransform& rect, Vector2 from, Vector2 to, float duration) {
  return BoundPropertyTween<&Host::RectTransform::SetAnchoredPosition>(rect, from, to, duration);
}
InterpolablePtr DOMoveAnchor2D(Host::RectTransform& rect, Vector2 to, float duration) {
  return DOMoveAnchor2D(rect, rect.AnchoredPosition(), to, duration);
}

// The caller supplies both sizes, as this tween does not read the current one.
InterpolablePtr DOSizeDelta(Host::RectTransform& rect, Vector2 from, Vector2 to, float duration) {
  return BoundPropertyTween<&Host::RectTransform::SetSizeDelta>(rect, from, to, duration);
}

}  // namespace RectTransformExtensions

// ---- RigidBodyExtensions ----

namespace RigidBodyExtensions {

// Writes through the body's own MovePosition, and the short form reads its start from the body
// too, so the transform is not touched here.
InterpolablePtr DOMove(Host::Rigidbody& body, Vector3 start, Vector3 destination, float duration) {
  return BoundPropertyTween<&Host::Rigidbody::MovePosition>(body, start, destination, duration);
}
InterpolablePtr DOMove(Host::Rigidbody& body, Vector3 destination, float duration) {
  return DOMove(body, body.Position(), destination, duration);
}

InterpolablePtr DORotate(Host::Rigidbody& body, Quaternion start, Quaternion destination, float duration) {
  return BoundPropertyTween<&Host::Rigidbody::MoveRotation>(body, start, destination, duration);
}
InterpolablePtr DORotate(Host::Rigidbody& body, Quaternion destination, float duration) {
  return DORotate(body, body.Rotation(), destination, duration);
}

// The 2D ending of the name matters: RigidbodyInterpolation uses it to choose a Rigidbody2D as the
// target.
InterpolablePtr DOMove2D(Host::Rigidbody2D& body, Vector2 start, Vector2 destination, float duration) {
  return BoundPropertyTween<&Host::Rigidbody2D::MovePosition>(body, start, destination, duration);
}
InterpolablePtr DOMove2D(Host::Rigidbody2D& body, Vector2 destination, float duration) {
  return DOMove2D(body, body.Position(), destination, duration);
}

// The angle is a plain number and is not wrapped at 360. From 350 to 10, a linear tween passes 180
// halfway instead of taking the short way of 20 degrees.
InterpolablePtr DORotate2D(Host::Rigidbody2D& body, float start, float destination, float duration) {
  return BoundPropertyTween<&Host::Rigidbody2D::MoveRotation>(body, start, destination, duration);
}
InterpolablePtr DORotate2D(Host::Rigidbody2D& body, float destination, float duration) {
  return DORotate2D(body, body.Rotation(), destination, duration);
}

}  // namespace RigidBodyExtensions

// ---- CameraExtensions: planes, size, field of view, shakes (colours are with the other colour tweens) ----

namespace CameraExtensions {

// Nothing here compares the two clip planes, so the caller has to keep the far plane beyond the
// near one throughout this tween and DONear.
InterpolablePtr DOFar(Host::Camera& camera, float from, float to, float duration) {
  return PropertyTween<&Host::Camera::SetFarClipPlane>(camera, from, to, duration);
}
InterpolablePtr DOFar(Host::Camera& camera, float to, float duration) {
  return DOFar(camera, camera.FarClipPlane(), to, duration);
}

InterpolablePtr DONear(Host::Camera& camera, float from, float to, float duration) {
  return PropertyTween<&Host::Camera::SetNearClipPlane>(camera, from, to, duration);
}
InterpolablePtr DONear(Host::Camera& camera, float to, float duration) {
  return DONear(camera, camera.NearClipPlane(), to, duration);
}

// In an orthographic view a smaller size shows less of the scene: going from 10 to 5 makes things
// look twice as large.
InterpolablePtr DOOrtho(Host::Camera& camera, float from, float to, float duration) {
  return PropertyTween<&Host::Camera::SetOrthographicSize>(camera, from, to, duration);
}
InterpolablePtr DOOrtho(Host::Camera& camera, float to, float duration) {
  return DOOrtho(camera, camera.OrthographicSize(), to, duration);
}

InterpolablePtr DOFieldOfView(Host::Camera& camera, float from, float to, float duration) {
  return PropertyTween<&Host::Camera::SetFieldOfView>(camera, from, to, duration);
}
// Starts from the current field of view. It has a name of its own, where the three camera tweens
// above overload theirs.
InterpolablePtr DOFieldOfViewTo(Host::Camera& camera, float to, float duration) {
  return DOFieldOfView(camera, camera.FieldOfView(), to, duration);
}

// The camera shakes move the camera's transform, so the rules of the transform shakes hold here,
// including the swing around the identity. The three kinds write different properties and can run
// together.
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
