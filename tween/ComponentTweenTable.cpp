/*
 * Keeps a runtime registry through which a tween operation is picked by group, name and parameter
 * types, then called with type-erased values. The constructor registers the typed functions
 * through Add, which wraps each in an Invoker that unpacks the std::any arguments and stores it
 * beside its type keys. Call takes the from and to keys from the values it receives, has Find look
 * for an exact match and runs the stored wrapper. The naming functions supply the text of the
 * exceptions. The list is filled during construction and only read afterwards.
 */
#include "tween/ComponentTweenTable.h"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>
#include <type_traits>

namespace VantorEngine::Interpolations {

namespace ext = VantorEngine::Extensions;
using Host::Color;
using Host::Quaternion;
using Host::Vector2;
using Host::Vector3;
using ColorList = VantorEngine::List<Color>;
using ColorArray = VantorEngine::Array<Color>;

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// group added to the enum but not here. A number cast to the enum that matches no enumerator falls
// through to the final "None". The views refer to string literals and therefore never dangle.
std::string_view ExtensionClassName(ExtensionClass group) {
  switch (group) {
    case ExtensionClass::None: return "None";
    case ExtensionClass::AudioSourceExtensions: return "AudioSourceExtensions";
    case ExtensionClass::CameraExtensions: return "CameraExtensions";
    case ExtensionClass::CanvasGroupExtensions: return "CanvasGroupExtensions";
    case ExtensionClass::ImageExtensions: return "ImageExtensions";
    case ExtensionClass::LightExtensions: return "LightExtensions";
    case ExtensionClass::LineRendererExtensions: return "LineRendererExtensions";
    case ExtensionClass::MaterialExtensions: return "MaterialExtensions";
    case ExtensionClass::RectTransformExtensions: return "RectTransformExtensions";
    case ExtensionClass::RigidBodyExtensions: return "RigidBodyExtensions";
    case ExtensionClass::SpriteRendererExtensions: return "SpriteRendererExtensions";
    case ExtensionClass::TextExtensions: return "TextExtensions";
    case ExtensionClass::TrailRendererExtensions: return "TrailRendererExtensions";
    case ExtensionClass::TransformExtensions: return "TransformExtensions";
  }
  return "None";
}

std::string KindName(std::type_index kind) {
  // An empty std::any reports typeid(void), so a missing from or to value reads as "nothing" in a
  // message instead of "void".
  if (kind == typeid(void)) return "nothing";
  int status = 0;
  // With a null output buffer the demangler allocates the result with malloc, and this function
  // owns it. On failure status is nonzero and the raw type name is used instead.
  char* name = abi::__cxa_demangle(kind.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : kind.name();
  // Has to follow the copy into the string above, which reads from this buffer. After a failed
  // demangling the pointer is null, which free accepts.
  std::free(name);
  return out;
}

namespace {
// Builds the operation's description for both exception texts, for example
// "LightExtensions::DOFade(" followed by the target, from and to type names. The closing "float"
// is fixed because Add accepts only functions whose duration is a float.
std::string Signature(ExtensionClass group, std::string_view name, std::type_index target, std::type_index from,
                      std::type_index to) {
  return std::string(ExtensionClassName(group)) + "::" + std::string(name) + "(" + KindName(target) + ", " +
         KindName(from) + ", " + KindName(to) + ", float)";
}
}  // namespace

// A and B must spell the function's parameter types exactly, including const and reference, since
// they select one overload when an overloaded name is passed as the pointer. The keys drop those
// qualifiers: const std::string& is registered as std::string, the type a std::any would hold.
template <class Target, class A, class B>
void ComponentTweenTable::Add(ExtensionClass group, const char* name,
                              InterpolablePtr (*operation)(Target&, A, B, float)) {
  using From = std::remove_cvref_t<A>;
  using To = std::remove_cvref_t<B>;
  // The wrapper keeps name as a bare pointer, while the Operation copies it into a string. The
  // pointer must therefore outlive the table, which the string literals passed by the constructor
  // do.
  Invoker call = [operation, group, name](Host::Object& target, const std::any& from, const std::any& to,
                                          float duration) {
    // Checks the object's runtime class, so an instance of a class derived from Target is accepted
    // as well. The lookup in Find never sees the object itself, only the kind the caller stated,
    // which makes this the place where a mismatch between the two is caught.
    auto* typed = dynamic_cast<Target*>(&target);
    if (!typed)
      throw std::invalid_argument(Signature(group, name, typeid(Target), typeid(From), typeid(To)) +
                                  " cannot be called on a " + KindName(typeid(target)));
    // any_cast needs the exact stored type and converts nothing: an int is not accepted for a
    // float. Through Call the types have already been matched by Find; code that runs an
    // Operation's call directly gets std::bad_any_cast on a mismatch. The references point into
    // the caller's std::any values.
    return operation(*typed, std::any_cast<const From&>(from), std::any_cast<const To&>(to), duration);
  };
  // The array follows the order target, from, to, duration that Find indexes by position.
  mOperations.push_back(
      Operation{group, name, {typeid(Target), typeid(From), typeid(To), typeid(float)}, std::move(call)});
}

// Every entry needs a distinct combination of group, name, target, from and to, because Find
// returns the first match and a later duplicate would never be reached. Otherwise the order
// matters only to readers of Operations().
ComponentTweenTable::ComponentTweenTable() {
  using G = ExtensionClass;

  // The explicit float, float selects the four-parameter DOFade; the overload without a start
  // value has a different signature and cannot bind to Add's pointer type.
  Add<Host::AudioSource, float, float>(G::AudioSourceExtensions, "DOFade", &ext::AudioSourceExtensions::DOFade);
  Add<Host::AudioSource, float, float>(G::AudioSourceExtensions, "DOPitch", &ext::AudioSourceExtensions::DOPitch);

  Add<Host::Camera, float, float>(G::CameraExtensions, "DOFade", &ext::CameraExtensions::DOFade);
  Add<Host::Camera, Color, Color>(G::CameraExtensions, "DOColor", &ext::CameraExtensions::DOColor);
  // Here the from slot carries the colours and the to slot the rest interval. The key is the list
  // or array itself, so a std::any holding a shared_ptr to one finds no entry.
  Add<Host::Camera, const ColorList&, float>(G::CameraExtensions, "DOPickColor", &ext::CameraExtensions::DOPickColor);
  Add<Host::Camera, const ColorArray&, float>(G::CameraExtensions, "DOPickColor", &ext::CameraExtensions::DOPickColor);
  Add<Host::Camera, float, float>(G::CameraExtensions, "DOFar", &ext::CameraExtensions::DOFar);
  Add<Host::Camera, float, float>(G::CameraExtensions, "DONear", &ext::CameraExtensions::DONear);
  Add<Host::Camera, float, float>(G::CameraExtensions, "DOOrtho", &ext::CameraExtensions::DOOrtho);
  Add<Host::Camera, float, float>(G::CameraExtensions, "DOFieldOfView", &ext::CameraExtensions::DOFieldOfView);
  // For the shakes, from is the strength vector and to is the scalar amount, so neither is a start
  // or end value.
  Add<Host::Camera, Vector3, float>(G::CameraExtensions, "DOShakeRotation", &ext::CameraExtensions::DOShakeRotation);
  Add<Host::Camera, Vector3, float>(G::CameraExtensions, "DOShakePosition", &ext::CameraExtensions::DOShakePosition);
  Add<Host::Camera, Vector3, float>(G::CameraExtensions, "DOShakeScale", &ext::CameraExtensions::DOShakeScale);

  Add<Host::CanvasGroup, float, float>(G::CanvasGroupExtensions, "DOFade", &ext::CanvasGroupExtensions::DOFade);

  Add<Host::Image, float, float>(G::ImageExtensions, "DOFade", &ext::ImageExtensions::DOFade);
  Add<Host::Image, Color, Color>(G::ImageExtensions, "DOColor", &ext::ImageExtensions::DOColor);
  Add<Host::Image, const ColorList&, float>(G::ImageExtensions, "DOPickColor", &ext::ImageExtensions::DOPickColor);
  Add<Host::Image, const ColorArray&, float>(G::ImageExtensions, "DOPickColor", &ext::ImageExtensions::DOPickColor);
  Add<Host::Image, float, float>(G::ImageExtensions, "DOFillAmount", &ext::ImageExtensions::DOFillAmount);

  Add<Host::Light, float, float>(G::LightExtensions, "DOFade", &ext::LightExtensions::DOFade);
  Add<Host::Light, Color, Color>(G::LightExtensions, "DOColor", &ext::LightExtensions::DOColor);
  Add<Host::Light, float, float>(G::LightExtensions, "DOIntensity", &ext::LightExtensions::DOIntensity);
  Add<Host::Light, float, float>(G::LightExtensions, "DOShadowStrength", &ext::LightExtensions::DOShadowStrength);

  Add<Host::LineRenderer, DoubleColor, DoubleColor>(G::LineRendererExtensions, "DOColor",
                                                    &ext::LineRendererExtensions::DOColor);
  Add<Host::LineRenderer, Vector2, Vector2>(G::LineRendererExtensions, "DOSize", &ext::LineRendererExtensions::DOSize);
  Add<Host::LineRenderer, Vector3, Vector3>(G::LineRendererExtensions, "DOPosition",
                                            &ext::LineRendererExtensions::DOPosition);

  Add<Host::Material, float, float>(G::MaterialExtensions, "DOFade", &ext::MaterialExtensions::DOFade);
  Add<Host::Material, Color, Color>(G::MaterialExtensions, "DOColor", &ext::MaterialExtensions::DOColor);
  // Shares its name with the entry above and is told apart by the from kind: a std::string there
  // is the property name, and the tween starts from the current colour. The std::any must hold a
  // std::string, as a const char* is a different type.
  Add<Host::Material, const std::string&, Color>(G::MaterialExtensions, "DOColor", &ext::MaterialExtensions::DOColor);
  // The from slot is the property name and the to slot the interval between colours.
  Add<Host::Material, const std::string&, float>(G::MaterialExtensions, "DORandomColor",
                                                 &ext::MaterialExtensions::DORandomColor);
  Add<Host::Material, const ColorList&, float>(G::MaterialExtensions, "DOPickColor",
                                               &ext::MaterialExtensions::DOPickColor);
  Add<Host::Material, const ColorArray&, float>(G::MaterialExtensions, "DOPickColor",
                                                &ext::MaterialExtensions::DOPickColor);
  // The from slot is the property name and the to slot the offset to reach, starting from the
  // current one.
  Add<Host::Material, const std::string&, Vector2>(G::MaterialExtensions, "DOOffset",
                                                   &ext::MaterialExtensions::DOOffset);

  Add<Host::RectTransform, Vector3, Vector3>(G::RectTransformExtensions, "DOMoveAnchor3D",
                                             &ext::RectTransformExtensions::DOMoveAnchor3D);
  Add<Host::RectTransform, Vector2, Vector2>(G::RectTransformExtensions, "DOMoveAnchor2D",
                                             &ext::RectTransformExtensions::DOMoveAnchor2D);
  Add<Host::RectTransform, Vector2, Vector2>(G::RectTransformExtensions, "DOSizeDelta",
                                             &ext::RectTransformExtensions::DOSizeDelta);

  Add<Host::Rigidbody, Vector3, Vector3>(G::RigidBodyExtensions, "DOMove", &ext::RigidBodyExtensions::DOMove);
  Add<Host::Rigidbody, Quaternion, Quaternion>(G::RigidBodyExtensions, "DORotate", &ext::RigidBodyExtensions::DORotate);
  // This group covers two target kinds, so the caller must state Rigidbody2D as the target kind
  // for the 2D entries and Rigidbody for the two above.
  Add<Host::Rigidbody2D, Vector2, Vector2>(G::RigidBodyExtensions, "DOMove2D", &ext::RigidBodyExtensions::DOMove2D);
  Add<Host::Rigidbody2D, float, float>(G::RigidBodyExtensions, "DORotate2D", &ext::RigidBodyExtensions::DORotate2D);

  Add<Host::SpriteRenderer, float, float>(G::SpriteRendererExtensions, "DOFade",
                                          &ext::SpriteRendererExtensions::DOFade);
  Add<Host::SpriteRenderer, Color, Color>(G::SpriteRendererExtensions, "DOColor",
                                          &ext::SpriteRendererExtensions::DOColor);
  Add<Host::SpriteRenderer, const ColorList&, float>(G::SpriteRendererExtensions, "DOPickColor",
                                                     &ext::SpriteRendererExtensions::DOPickColor);
  Add<Host::SpriteRenderer, const ColorArray&, float>(G::SpriteRendererExtensions, "DOPickColor",
                                                      &ext::SpriteRendererExtensions::DOPickColor);

  Add<Host::Label, float, float>(G::TextExtensions, "DOFade", &ext::TextExtensions::DOFade);
  Add<Host::Label, Color, Color>(G::TextExtensions, "DOColor", &ext::TextExtensions::DOColor);
  Add<Host::Label, const ColorList&, float>(G::TextExtensions, "DOPickColor", &ext::TextExtensions::DOPickColor);
  Add<Host::Label, const ColorArray&, float>(G::TextExtensions, "DOPickColor", &ext::TextExtensions::DOPickColor);
  // Keyed on int, so float values find no entry even when they are whole numbers.
  Add<Host::Label, int, int>(G::TextExtensions, "DOScore", &ext::TextExtensions::DOScore);

  // The two floats are the new start width and the new end width, both reached from the trail's
  // current widths, not a from and to pair for one value.
  Add<Host::TrailRenderer, float, float>(G::TrailRendererExtensions, "DOSize", &ext::TrailRendererExtensions::DOSize);

  Add<Host::Transform, Vector3, Vector3>(G::TransformExtensions, "DOMove", &ext::TransformExtensions::DOMove);
  Add<Host::Transform, Vector3, Vector3>(G::TransformExtensions, "DOMoveLocal", &ext::TransformExtensions::DOMoveLocal);
  Add<Host::Transform, Quaternion, Quaternion>(G::TransformExtensions, "DORotate", &ext::TransformExtensions::DORotate);
  Add<Host::Transform, Quaternion, Quaternion>(G::TransformExtensions, "DORotateLocal",
                                               &ext::TransformExtensions::DORotateLocal);
  Add<Host::Transform, Vector3, Vector3>(G::TransformExtensions, "DOScale", &ext::TransformExtensions::DOScale);
  Add<Host::Transform, Vector3, float>(G::TransformExtensions, "DOShakePosition",
                                       &ext::TransformExtensions::DOShakePosition);
  Add<Host::Transform, Vector3, float>(G::TransformExtensions, "DOShakeRotation",
                                       &ext::TransformExtensions::DOShakeRotation);
  Add<Host::Transform, Vector3, float>(G::TransformExtensions, "DOShakeScale", &ext::TransformExtensions::DOShakeScale);
}

// A function-local static is initialised once even when several threads make the first call
// together. Being const, the table hands out only read access.
const ComponentTweenTable& ComponentTweenTable::Get() {
  static const ComponentTweenTable table;
  return table;
}

// A linear scan comparing type identity, with no conversions and no base classes: "DOScale" on
// Transform with two Vector3 kinds is found, while the same name with a float as the to kind gives
// nullptr. The duration kind is not compared. The returned pointer stays valid as long as the
// table, whose vector no longer changes after construction.
const ComponentTweenTable::Operation* ComponentTweenTable::Find(ExtensionClass group, std::string_view name,
                                                                std::type_index target, std::type_index from,
                                                                std::type_index to) const {
  for (const Operation& op : mOperations)
    if (op.group == group && op.name == name && op.kinds[0] == target && op.kinds[1] == from && op.kinds[2] == to)
      return &op;
  return nullptr;
}

// The target kind is passed separately because Find needs the registered class exactly, while the
// object may be of a derived class. An empty from or to has the kind void, matches no entry and
// ends in the exception below.
InterpolablePtr ComponentTweenTable::Call(ExtensionClass group, std::string_view name, Host::Object& target,
                                          std::type_index targetKind, const std::any& from, const std::any& to,
                                          float duration) const {
  const Operation* op = Find(group, name, targetKind, from.type(), to.type());
  if (!op)
    throw std::invalid_argument("There is no operation " + Signature(group, name, targetKind, from.type(), to.type()));
  // May still throw if the object is not of the stated kind, and passes on whatever the operation
  // itself throws. The result can be an empty pointer, so callers must test it before starting the
  // tween.
  return op->call(target, from, to, duration);
}

}  // namespace VantorEngine::Interpolations
