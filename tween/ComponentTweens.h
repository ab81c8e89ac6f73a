#pragma once
// One-call tweens for every kind of visual component: one group of operations per target kind,
// each named DO... after the property it animates.
//
//   TransformExtensions::DOMove(transform, {0, 3, 0}, 0.5f)->SetEase(EaseType::BackOut).Start();
//   CanvasGroupExtensions::DOFadeOut(panel, 1)->Start();
//
// Every operation builds a tween (tween/Interpolation.h) and returns it configured but not started:
// the caller adds its own settings and calls Start. An overload without a start value reads the
// target's current value when it is called, not when the tween starts. The setters reach their
// target through a handle, so a tween whose target has been destroyed writes nothing. Operations
// marked "bound" tie the tween to the target's scene object: it pauses while that object (or an
// ancestor) is inactive and ends when the object is destroyed; the others run regardless.
//
// The groups are namespaces, as TransformExtensions (engine/collections/TransformExtensions.h), whose
// hierarchy helpers the tween members below join.

#include <memory>
#include <string>

#include "engine/collections/Array.h"
#include "engine/collections/TransformExtensions.h"
#include "host/audio/Audio.h"
#include "host/core/Math.h"
#include "host/physics/Physics.h"
#include "host/presentation/Presentation.h"
#include "host/scene/SceneObject.h"
#include "tween/DoubleColor.h"
#include "tween/Interpolation.h"

namespace VantorEngine::Interpolations {
// A tween as the component operations hand it out; empty where an operation refuses to build one.
using InterpolablePtr = std::shared_ptr<Interpolable>;
}  // namespace VantorEngine::Interpolations

namespace VantorEngine::Extensions {

// Volume and pitch; not bound.
namespace AudioSourceExtensions {
Interpolations::InterpolablePtr DOFade(Host::AudioSource& source, float from, float to, float duration);
// `to` is clamped into 0..1 (the full overload takes it as given).
Interpolations::InterpolablePtr DOFade(Host::AudioSource& source, float to, float duration);
Interpolations::InterpolablePtr DOPitch(Host::AudioSource& source, float from, float to, float duration);
Interpolations::InterpolablePtr DOPitch(Host::AudioSource& source, float to, float duration);
}  // namespace AudioSourceExtensions

// Background colour, clip planes, size and field of view; not bound except DOPickColor.
namespace CameraExtensions {
// The background colour's red, green and blue as they are at the call, with the animated alpha.
Interpolations::InterpolablePtr DOFade(Host::Camera& camera, float from, float to, float duration);
Interpolations::InterpolablePtr DOFade(Host::Camera& camera, float to, float duration);
Interpolations::InterpolablePtr DOColor(Host::Camera& camera, Host::Color from, Host::Color to, float duration);
Interpolations::InterpolablePtr DOColor(Host::Camera& camera, Host::Color to, float duration);
// Endless: fades to a colour picked at random from `colors`, rests `interval` real seconds, then
// shuffles the colours in place and picks again. Handed over shared, the colours are the caller's
// own and the caller sees them reordered (emptied later, the cycle ends with an error); handed over
// as a value, the tween shuffles a copy. An empty list throws std::out_of_range, a null one
// std::invalid_argument. Bound.
Interpolations::InterpolablePtr DOPickColor(Host::Camera& camera, std::shared_ptr<List<Host::Color>> colors,
                                            float interval, float duration);
Interpolations::InterpolablePtr DOPickColor(Host::Camera& camera, std::shared_ptr<Array<Host::Color>> colors,
                                            float interval, float duration);
Interpolations::InterpolablePtr DOPickColor(Host::Camera& camera, const List<Host::Color>& colors, float interval,
                                            float duration);
Interpolations::InterpolablePtr DOPickColor(Host::Camera& camera, const Array<Host::Color>& colors, float interval,
                                            float duration);
Interpolations::InterpolablePtr DOFar(Host::Camera& camera, float from, float to, float duration);
Interpolations::InterpolablePtr DOFar(Host::Camera& camera, float to, float duration);
Interpolations::InterpolablePtr DONear(Host::Camera& camera, float from, float to, float duration);
Interpolations::InterpolablePtr DONear(Host::Camera& camera, float to, float duration);
Interpolations::InterpolablePtr DOOrtho(Host::Camera& camera, float from, float to, float duration);
Interpolations::InterpolablePtr DOOrtho(Host::Camera& camera, float to, float duration);
Interpolations::InterpolablePtr DOFieldOfView(Host::Camera& camera, float from, float to, float duration);
Interpolations::InterpolablePtr DOFieldOfViewTo(Host::Camera& camera, float to, float duration);
// The transform shakes on the camera's transform.
Interpolations::InterpolablePtr DOShakeRotation(Host::Camera& camera, Host::Vector3 strength, float amount,
                                                float duration);
Interpolations::InterpolablePtr DOShakePosition(Host::Camera& camera, Host::Vector3 strength, float amount,
                                                float duration);
Interpolations::InterpolablePtr DOShakeScale(Host::Camera& camera, Host::Vector3 strength, float amount,
                                             float duration);
}  // namespace CameraExtensions

// Group alpha; bound.
namespace CanvasGroupExtensions {
// Sets the alpha to `from` at once.
Interpolations::InterpolablePtr DOFade(Host::CanvasGroup& group, float from, float to, float duration);
// Activates the group's scene object at once, then fades 0 to 1.
Interpolations::InterpolablePtr DOFadeIn(Host::CanvasGroup& group, float duration);
// Fades 1 to 0; each completed play deactivates the group's scene object.
Interpolations::InterpolablePtr DOFadeOut(Host::CanvasGroup& group, float duration);
}  // namespace CanvasGroupExtensions

// UI images; all bound.
namespace ImageExtensions {
// Not a tween: the colour's alpha, keeping red, green and blue.
void SetAlpha(Host::Image& image, float alpha);
Interpolations::InterpolablePtr DOFade(Host::Image& image, float from, float to, float duration);
Interpolations::InterpolablePtr DOFade(Host::Image& image, float to, float duration);
Interpolations::InterpolablePtr DOColor(Host::Image& image, Host::Color from, Host::Color to, float duration);
Interpolations::InterpolablePtr DOColor(Host::Image& image, Host::Color to, float duration);
// Endless: fades to a random opaque colour, rests `interval` real seconds, picks again.
Interpolations::InterpolablePtr DORandomColor(Host::Image& image, float interval, float duration);
// As CameraExtensions::DOPickColor.
Interpolations::InterpolablePtr DOPickColor(Host::Image& image, std::shared_ptr<List<Host::Color>> colors,
                                            float interval, float duration);
Interpolations::InterpolablePtr DOPickColor(Host::Image& image, std::shared_ptr<Array<Host::Color>> colors,
                                            float interval, float duration);
Interpolations::InterpolablePtr DOPickColor(Host::Image& image, const List<Host::Color>& colors, float interval,
                                            float duration);
Interpolations::InterpolablePtr DOPickColor(Host::Image& image, const Array<Host::Color>& colors, float interval,
                                            float duration);
// `from` below 0 becomes 0 and `to` above 1 becomes 1; sets the fill amount to `from` at once.
Interpolations::InterpolablePtr DOFillAmount(Host::Image& image, float from, float to, float duration);
Interpolations::InterpolablePtr DOFillAmountIn(Host::Image& image, float duration);
Interpolations::InterpolablePtr DOFillAmountOut(Host::Image& image, float duration);
}  // namespace ImageExtensions

// Lights; not bound.
namespace LightExtensions {
// The light colour's red, green and blue as they are at the call, with the animated alpha.
Interpolations::InterpolablePtr DOFade(Host::Light& light, float from, float to, float duration);
Interpolations::InterpolablePtr DOFade(Host::Light& light, float to, float duration);
Interpolations::InterpolablePtr DOColor(Host::Light& light, Host::Color from, Host::Color to, float duration);
Interpolations::InterpolablePtr DOColor(Host::Light& light, Host::Color to, float duration);
Interpolations::InterpolablePtr DOIntensity(Host::Light& light, float from, float to, float duration);
Interpolations::InterpolablePtr DOIntensity(Host::Light& light, float to, float duration);
Interpolations::InterpolablePtr DOShadowStrength(Host::Light& light, float from, float to, float duration);
Interpolations::InterpolablePtr DOShadowStrengthTo(Host::Light& light, float to, float duration);
}  // namespace LightExtensions

// Lines; not bound, no overloads without a start value.
namespace LineRendererExtensions {
// Start colour = First, end colour = Second.
Interpolations::InterpolablePtr DOColor(Host::LineRenderer& line, Interpolations::DoubleColor from,
                                        Interpolations::DoubleColor to, float duration);
// Start width = x, end width = y.
Interpolations::InterpolablePtr DOSize(Host::LineRenderer& line, Host::Vector2 from, Host::Vector2 to, float duration);
// Sets point 0 to `from` at once and moves point 1 from `from` to `to`: the line grows.
Interpolations::InterpolablePtr DOPosition(Host::LineRenderer& line, Host::Vector3 from, Host::Vector3 to,
                                           float duration);
}  // namespace LineRendererExtensions

// Materials. A material has no scene object, so nothing is bound. The main colour is "_Color".
// The colour operations check that the property exists: without it they log an error and return
// no tween.
namespace MaterialExtensions {
Interpolations::InterpolablePtr DOFade(Host::Material& material, float from, float to, float duration);
Interpolations::InterpolablePtr DOFade(Host::Material& material, float to, float duration);
Interpolations::InterpolablePtr DOColor(Host::Material& material, const std::string& propertyName, Host::Color from,
                                        Host::Color to, float duration);
Interpolations::InterpolablePtr DOColor(Host::Material& material, const std::string& propertyName, Host::Color to,
                                        float duration);
Interpolations::InterpolablePtr DOColor(Host::Material& material, Host::Color from, Host::Color to, float duration);
Interpolations::InterpolablePtr DOColor(Host::Material& material, Host::Color to, float duration);
Interpolations::InterpolablePtr DORandomColor(Host::Material& material, const std::string& propertyName, float interval,
                                              float duration);
Interpolations::InterpolablePtr DORandomColor(Host::Material& material, float interval, float duration);
// As CameraExtensions::DOPickColor, on the named colour property or "_Color" (no tween, and an
// error, when the material lacks it).
Interpolations::InterpolablePtr DOPickColor(Host::Material& material, const std::string& propertyName,
                                            std::shared_ptr<List<Host::Color>> colors, float interval, float duration);
Interpolations::InterpolablePtr DOPickColor(Host::Material& material, const std::string& propertyName,
                                            std::shared_ptr<Array<Host::Color>> colors, float interval, float duration);
Interpolations::InterpolablePtr DOPickColor(Host::Material& material, std::shared_ptr<List<Host::Color>> colors,
                                            float interval, float duration);
Interpolations::InterpolablePtr DOPickColor(Host::Material& material, std::shared_ptr<Array<Host::Color>> colors,
                                            float interval, float duration);
Interpolations::InterpolablePtr DOPickColor(Host::Material& material, const std::string& propertyName,
                                            const List<Host::Color>& colors, float interval, float duration);
Interpolations::InterpolablePtr DOPickColor(Host::Material& material, const std::string& propertyName,
                                            const Array<Host::Color>& colors, float interval, float duration);
Interpolations::InterpolablePtr DOPickColor(Host::Material& material, const List<Host::Color>& colors, float interval,
                                            float duration);
Interpolations::InterpolablePtr DOPickColor(Host::Material& material, const Array<Host::Color>& colors, float interval,
                                            float duration);
// The main texture's offset, from its current value.
Interpolations::InterpolablePtr DOOffset(Host::Material& material, Host::Vector2 to, float duration);
// The named texture's offset, from its current value (no existence check).
Interpolations::InterpolablePtr DOOffset(Host::Material& material, const std::string& propertyName, Host::Vector2 to,
                                         float duration);
}  // namespace MaterialExtensions

// UI layout; bound.
namespace RectTransformExtensions {
Interpolations::InterpolablePtr DOMoveAnchor3D(Host::RectTransform& rect, Host::Vector3 from, Host::Vector3 to,
                                               float duration);
Interpolations::InterpolablePtr DOMoveAnchor3D(Host::RectTransform& rect, Host::Vector3 to, float duration);
Interpolations::InterpolablePtr DOMoveAnchor2D(Host::RectTransform& rect, Host::Vector2 from, Host::Vector2 to,
                                               float duration);
Interpolations::InterpolablePtr DOMoveAnchor2D(Host::RectTransform& rect, Host::Vector2 to, float duration);
Interpolations::InterpolablePtr DOSizeDelta(Host::RectTransform& rect, Host::Vector2 from, Host::Vector2 to,
                                            float duration);
}  // namespace RectTransformExtensions

// Rigid bodies through their kinematic moves (applied at the next physics step); bound.
namespace RigidBodyExtensions {
Interpolations::InterpolablePtr DOMove(Host::Rigidbody& body, Host::Vector3 start, Host::Vector3 destination,
                                       float duration);
Interpolations::InterpolablePtr DOMove(Host::Rigidbody& body, Host::Vector3 destination, float duration);
Interpolations::InterpolablePtr DORotate(Host::Rigidbody& body, Host::Quaternion start, Host::Quaternion destination,
                                         float duration);
Interpolations::InterpolablePtr DORotate(Host::Rigidbody& body, Host::Quaternion destination, float duration);
Interpolations::InterpolablePtr DOMove2D(Host::Rigidbody2D& body, Host::Vector2 start, Host::Vector2 destination,
                                         float duration);
Interpolations::InterpolablePtr DOMove2D(Host::Rigidbody2D& body, Host::Vector2 destination, float duration);
// Angles in degrees.
Interpolations::InterpolablePtr DORotate2D(Host::Rigidbody2D& body, float start, float destination, float duration);
Interpolations::InterpolablePtr DORotate2D(Host::Rigidbody2D& body, float destination, float duration);
}  // namespace RigidBodyExtensions

// Sprites; all bound.
namespace SpriteRendererExtensions {
void SetAlpha(Host::SpriteRenderer& sprite, float alpha);
Interpolations::InterpolablePtr DOFade(Host::SpriteRenderer& sprite, float from, float to, float duration);
Interpolations::InterpolablePtr DOFade(Host::SpriteRenderer& sprite, float to, float duration);
Interpolations::InterpolablePtr DOColor(Host::SpriteRenderer& sprite, Host::Color from, Host::Color to, float duration);
Interpolations::InterpolablePtr DOColor(Host::SpriteRenderer& sprite, Host::Color to, float duration);
Interpolations::InterpolablePtr DORandomColor(Host::SpriteRenderer& sprite, float interval, float duration);
// As CameraExtensions::DOPickColor.
Interpolations::InterpolablePtr DOPickColor(Host::SpriteRenderer& sprite, std::shared_ptr<List<Host::Color>> colors,
                                            float interval, float duration);
Interpolations::InterpolablePtr DOPickColor(Host::SpriteRenderer& sprite, std::shared_ptr<Array<Host::Color>> colors,
                                            float interval, float duration);
Interpolations::InterpolablePtr DOPickColor(Host::SpriteRenderer& sprite, const List<Host::Color>& colors,
                                            float interval, float duration);
Interpolations::InterpolablePtr DOPickColor(Host::SpriteRenderer& sprite, const Array<Host::Color>& colors,
                                            float interval, float duration);
}  // namespace SpriteRendererExtensions

// UI text labels; all bound.
namespace TextExtensions {
void SetAlpha(Host::Label& label, float alpha);
Interpolations::InterpolablePtr DOFade(Host::Label& label, float from, float to, float duration);
Interpolations::InterpolablePtr DOFade(Host::Label& label, float to, float duration);
Interpolations::InterpolablePtr DOColor(Host::Label& label, Host::Color from, Host::Color to, float duration);
Interpolations::InterpolablePtr DOColor(Host::Label& label, Host::Color to, float duration);
// As CameraExtensions::DOPickColor.
Interpolations::InterpolablePtr DOPickColor(Host::Label& label, std::shared_ptr<List<Host::Color>> colors,
                                            float interval, float duration);
Interpolations::InterpolablePtr DOPickColor(Host::Label& label, std::shared_ptr<Array<Host::Color>> colors,
                                            float interval, float duration);
Interpolations::InterpolablePtr DOPickColor(Host::Label& label, const List<Host::Color>& colors, float interval,
                                            float duration);
Interpolations::InterpolablePtr DOPickColor(Host::Label& label, const Array<Host::Color>& colors, float interval,
                                            float duration);
// Counts in the label's text, in decimal digits; the count is truncated toward zero, so each whole
// number shows once it is reached.
Interpolations::InterpolablePtr DOScore(Host::Label& label, int from, int to, float duration);
// Sets the text, the colour and activates the label at once; its local scale grows from zero to
// `to`; each completed play deactivates the label.
Interpolations::InterpolablePtr DOZoomOut(Host::Label& label, Host::Vector3 to, const std::string& message,
                                          Host::Color color, float duration);
}  // namespace TextExtensions

// Trails; not bound, always from the current values.
namespace TrailRendererExtensions {
Interpolations::InterpolablePtr DOSize(Host::TrailRenderer& trail, float newStartWidth, float newEndWidth,
                                       float duration);
Interpolations::InterpolablePtr DOEndWidth(Host::TrailRenderer& trail, float to, float duration);
// `from` is the width reached at the end.
Interpolations::InterpolablePtr DOStartWidth(Host::TrailRenderer& trail, float from, float duration);
Interpolations::InterpolablePtr DOTime(Host::TrailRenderer& trail, float to, float duration);
}  // namespace TrailRendererExtensions

// Transforms; bound, except the shakes.
namespace TransformExtensions {
// World position.
Interpolations::InterpolablePtr DOMove(Host::Transform& transform, Host::Vector3 from, Host::Vector3 to,
                                       float duration);
Interpolations::InterpolablePtr DOMove(Host::Transform& transform, Host::Vector3 to, float duration);
Interpolations::InterpolablePtr DOMoveLocal(Host::Transform& transform, Host::Vector3 from, Host::Vector3 to,
                                            float duration);
Interpolations::InterpolablePtr DOMoveLocal(Host::Transform& transform, Host::Vector3 to, float duration);
// World rotation, eased in the tween's rotation mode (Fast by default).
Interpolations::InterpolablePtr DORotate(Host::Transform& transform, Host::Quaternion destination, float duration);
Interpolations::InterpolablePtr DORotate(Host::Transform& transform, Host::Quaternion starts,
                                         Host::Quaternion destination, float duration);
Interpolations::InterpolablePtr DORotateLocal(Host::Transform& transform, Host::Quaternion destination, float duration);
Interpolations::InterpolablePtr DORotateLocal(Host::Transform& transform, Host::Quaternion starts,
                                              Host::Quaternion destination, float duration);
// Local scale.
Interpolations::InterpolablePtr DOScale(Host::Transform& transform, Host::Vector3 starts, Host::Vector3 destination,
                                        float duration);
Interpolations::InterpolablePtr DOScale(Host::Transform& transform, Host::Vector3 destination, float duration);

// Shakes, not bound. Each records the local value at the call; every stepped frame writes it and
// adds a fresh offset strength * (random point in the unit sphere * amount), constant for the whole
// duration; each completed play writes the recorded value back. The rotation shake replaces the
// rotation with the one of Euler angles (degrees) equal to the offset, so it swings around identity.
Interpolations::InterpolablePtr DOShakePosition(Host::Transform& transform, Host::Vector3 strength, float amount,
                                                float duration);
Interpolations::InterpolablePtr DOShakeRotation(Host::Transform& transform, Host::Vector3 strength, float amount,
                                                float duration);
Interpolations::InterpolablePtr DOShakeScale(Host::Transform& transform, Host::Vector3 strength, float amount,
                                             float duration);
}  // namespace TransformExtensions

}  // namespace VantorEngine::Extensions
