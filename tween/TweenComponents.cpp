/*
 * Turns the settings of a tween component into a running tween. Invoke finds the target, chooses a
 * start and an end value by the method name, and has ComponentTweenTable build the tween from that
 * name; two material effects are built directly instead. The tween is stored first, then
 * configured, then started, and IsPlaying and Stop work on the stored one. The name steers the
 * rest as well: its beginning gives the method type, and a 2D ending selects two-dimensional
 * values or a 2D body.
 */
#include "tween/TweenComponents.h"

#include <any>
#include <exception>
#include <stdexcept>
#include <utility>

#include "engine/core/Debugger.h"
#include "engine/core/Vantor.h"
#include "host/audio/Audio.h"
#include "host/core/Random.h"
#include "host/physics/Physics.h"
#include "host/presentation/Presentation.h"

namespace VantorEngine::Interpolations {

using Host::Color;
using Host::Quaternion;
using Host::Vector2;

namespace {

bool EndsWith2D(const std::string& method) { return method.ends_with("2D"); }

// Rotations, scales and shakes are transform operations even on UI objects.
bool TakesPlainTransform(MethodType type) {
  return type == MethodType::DORotate || type == MethodType::DOScale || type == MethodType::DOShake;
}

// Gives each component type a function of the same signature, so that all of them fit in one table
// of function pointers.
template <class T>
Host::Component* FindOn(const Host::SceneObject& object) {
  return object.GetComponent<T>();
}

// The component kinds a tween component can name as its target.
Host::Component* FindComponent(const Host::SceneObject& object, std::type_index type) {
  using Finder = Host::Component* (*)(const Host::SceneObject&);
  // Built once, on first use. Kinds are compared exactly, so a type without a row yields null;
  // Material has none, and MaterialInterpolation finds its target itself.
  static const std::pair<std::type_index, Finder> finders[] = {
      {typeid(Host::Transform), &FindOn<Host::Transform>},
      {typeid(Host::RectTransform), &FindOn<Host::RectTransform>},
      {typeid(Host::Rigidbody), &FindOn<Host::Rigidbody>},
      {typeid(Host::Rigidbody2D), &FindOn<Host::Rigidbody2D>},
      {typeid(Host::Camera), &FindOn<Host::Camera>},
      {typeid(Host::Image), &FindOn<Host::Image>},
      {typeid(Host::Label), &FindOn<Host::Label>},
      {typeid(Host::SpriteRenderer), &FindOn<Host::SpriteRenderer>},
      {typeid(Host::CanvasGroup), &FindOn<Host::CanvasGroup>},
      {typeid(Host::Renderer), &FindOn<Host::Renderer>},
      {typeid(Host::LineRenderer), &FindOn<Host::LineRenderer>},
      {typeid(Host::TrailRenderer), &FindOn<Host::TrailRenderer>},
      {typeid(Host::Light), &FindOn<Host::Light>},
      {typeid(Host::AudioSource), &FindOn<Host::AudioSource>},
  };
  for (const auto& [kind, find] : finders)
    if (kind == type) return find(object);
  return nullptr;
}

}  // namespace

// ---- InterpolationComponent ----

MethodType InterpolationComponent::methodType() const {
  if (method.empty()) return MethodType::None;
  // The first name that matches wins, and its position becomes the enum value. The names must
  // therefore follow the order of the enum, and a longer name must come before its own beginning:
  // "DORotate2D" also starts with "DORotate".
  for (std::size_t i = 0; i < MethodTypeNames.size(); ++i)
    if (std::string_view(method).starts_with(MethodTypeNames[i])) return static_cast<MethodType>(i);
  return MethodType::None;
}

bool InterpolationComponent::IsPlaying() const { return interpolation && interpolation->IsPlaying(); }

void InterpolationComponent::Stop() {
  if (IsPlaying()) interpolation->Terminate();
}

void InterpolationComponent::OnFirstFrame() {
  // A missing target silently skips the automatic start, whereas a direct Invoke throws through
  // RequireTarget.
  if (!playOnStart || !FindTarget().object) return;
  // An error here would otherwise escape the host's frame; it is the designer's to fix.
  try {
    Invoke();
  } catch (const std::exception& error) {
    Debugger::LogError(error.what(), &GetSceneObject());
  }
}

InterpolationComponent::Target InterpolationComponent::FindTarget() {
  std::type_index kind = ComponentType();
  return {FindComponent(GetSceneObject(), kind), kind};
}

InterpolationComponent::Target InterpolationComponent::RequireTarget() {
  Target target = FindTarget();
  if (!target.object)
    throw std::runtime_error(Describe() + " needs a " + KindName(ComponentType()) + " on its scene object");
  return target;
}

Interpolable& InterpolationComponent::CallNamed(const Target& target, const std::any& from, const std::any& to) {
  // The last argument is a fixed 0, not a setting of the component. Callers apply the duration or
  // the options to the returned tween, and must do so before Start.
  InterpolablePtr tween =
      ComponentTweenTable::Get().Call(ExtensionType(), method, *target.object, target.kind, from, to, 0);
  return Store(std::move(tween));
}

Interpolable& InterpolationComponent::Store(InterpolablePtr tween) {
  // Checked before the assignment, so a failed build leaves the previously stored tween in place.
  if (!tween) throw std::runtime_error(Describe() + ": " + method + " built no tween");
  interpolation = std::move(tween);
  return *interpolation;
}

std::string InterpolationComponent::Describe() const {
  return std::string(ExtensionClassName(ExtensionType())) + "::" + method + " on \"" + GetSceneObject().Name() + "\"";
}

// ---- ImageInterpolation and the components that share its Invoke ----

void ImageInterpolation::Invoke() {
  Target target = RequireTarget();
  MethodType type = methodType();
  // The plain values serve every method except DOPickColor and DOColor, which replace them below.
  std::any first = startsValue;
  std::any second = endsValue;
  if (type == MethodType::DOPickColor) {
    if (colors.empty()) {
      // The upper bound is excluded, so 10 to 19 colours are made. They are kept in the component,
      // so the next Invoke finds the list filled and neither draws new ones nor warns again.
      int n = Host::Random::Range(10, 20);
      List<Color> made;
      made.reserve(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) made.push_back(Vantor::RandomColor());
      colors = std::move(made);
      Debugger::LogWarning("There is no colors specified so " + std::to_string(n) + " colors was created",
                           &GetSceneObject());
    }
    // For this method the pair is not a start and an end: the first value is the colour list and
    // the second the pick interval.
    first = colors;
    second = pickInterval;
  } else if (type == MethodType::DOColor) {
    first = startsColor;
    second = finalColor;
  }
  fromType = first.type();
  toType = second.type();
  Interpolable& tween = CallNamed(target, first, second);
  if (type == MethodType::DOPickColor) tween.SetNewDuration(pickDuration);
  else tween.SetOptions(options);
  tween.Start();
}

// ---- MaterialInterpolation ----

bool MaterialInterpolation::DrawOptions() const {
  // False for the methods whose Invoke ignores the options: DOPickColor sets only a duration, and
  // the other two set their own repeat.
  MethodType type = methodType();
  return type != MethodType::DOPickColor && type != MethodType::DOOffset && type != MethodType::DORandomColor;
}

InterpolationComponent::Target MaterialInterpolation::FindTarget() {
  Target target{nullptr, typeid(Host::Material)};
  // Without a renderer the target stays null, which RequireTarget turns into an error.
  if (auto* renderer = GetSceneObject().GetComponent<Host::Renderer>()) target.object = renderer->GetMaterial().Get();
  return target;
}

void MaterialInterpolation::Invoke() {
  MethodType type = methodType();
  if (type != MethodType::DORandomColor && type != MethodType::DOOffset) {
    ImageInterpolation::Invoke();
    return;
  }
  Target target = RequireTarget();
  // The cast relies on FindTarget, which puts nothing but a material into the target.
  auto& material = static_cast<Host::Material&>(*target.object);
  InterpolablePtr tween = type == MethodType::DORandomColor
                              ? Extensions::MaterialExtensions::DORandomColor(material, "_Color", interval, duration)
                              : Extensions::MaterialExtensions::DOOffset(material, "_MainTex", offset, duration);
  // Repeats without end, so the effect lasts until something such as Stop terminates it.
  Store(std::move(tween)).SetRepeat(-1, LoopType::Restart).Start();
}

// ---- TransformInterpolation ----

bool TransformInterpolation::UsesRectTransform() const {
  // The type of the object's own transform tells whether it is a UI object.
  return dynamic_cast<const Host::RectTransform*>(&GetTransform()) != nullptr;
}

ComponentKind TransformInterpolation::component() const {
  return UsesRectTransform() ? ComponentKind::RectTransform : ComponentKind::Transform;
}

// Must make the same choice as ComponentType, since the table receives both. On a UI object,
// DOMoveAnchor2D gives the rect class and a RectTransform, while DOScale gives the plain class and
// a Transform.
ExtensionClass TransformInterpolation::ExtensionType() const {
  if (!TakesPlainTransform(methodType()) && UsesRectTransform()) return ExtensionClass::RectTransformExtensions;
  return ExtensionClass::TransformExtensions;
}

std::type_index TransformInterpolation::ComponentType() const {
  if (!TakesPlainTransform(methodType()) && UsesRectTransform()) return typeid(Host::RectTransform);
  return typeid(Host::Transform);
}

namespace {
// Writes `value` into `slot`, in place when the slot holds that type already: a component invoked
// over and over (on every cut) then needs no new heap block for its start and end values.
template <class T>
const std::any& Put(std::any& slot, const T& value) {
  // The pointer form of any_cast returns null for an empty slot or another type instead of
  // throwing.
  if (T* held = std::any_cast<T>(&slot)) *held = value;
  else slot = value;
  return slot;
}
}  // namespace

void TransformInterpolation::Invoke() {
  Target target = RequireTarget();
  MethodType type = methodType();
  // `from` and `to` hold Euler angles for rotations, and the rotate tweens take quaternions.
  // DORotateLocal comes here too, because its name starts the same way.
  if (type == MethodType::DORotate) {
    Put(mFirst, Quaternion::Euler(from));
    Put(mSecond, Quaternion::Euler(to));
  } else if (type == MethodType::DOShake) {
    Put(mFirst, shakeStrength);
    Put(mSecond, shakeAmout);
  } else if (EndsWith2D(method)) {
    // The z part is dropped: (3,4,5) becomes (3,4). The type must be Vector2 to suit the 2D
    // methods.
    Put(mFirst, Vector2(from.x, from.y));
    Put(mSecond, Vector2(to.x, to.y));
  } else {
    Put(mFirst, from);
    Put(mSecond, to);
  }
  fromType = mFirst.type();
  toType = mSecond.type();
  CallNamed(target, mFirst, mSecond).SetOptions(options).SetRotationMode(mode).Start();
}

// ---- RigidbodyInterpolation ----

ComponentKind RigidbodyInterpolation::component() const {
  // Uses the same test as ComponentType below, so the reported kind and the component looked up
  // agree.
  return EndsWith2D(method) ? ComponentKind::Rigidbody2D : ComponentKind::Rigidbody;
}

std::type_index RigidbodyInterpolation::ComponentType() const {
  return EndsWith2D(method) ? std::type_index(typeid(Host::Rigidbody2D)) : std::type_index(typeid(Host::Rigidbody));
}

void RigidbodyInterpolation::Invoke() {
  // DORotate2D takes single angles. The inherited Invoke would see the 2D ending and pass Vector2
  // values instead, so only this method is handled here.
  if (methodType() != MethodType::DORotate2D) {
    TransformInterpolation::Invoke();
    return;
  }
  Target target = RequireTarget();
  fromType = typeid(float);
  toType = typeid(float);
  CallNamed(target, startsRotation, finalsRotation).SetOptions(options).Start();
}

}  // namespace VantorEngine::Interpolations
