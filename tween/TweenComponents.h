#pragma once
// Tween components: behaviours a designer puts on a scene object to animate one of that object's own
// components without code. Each names one component tween operation (tween/ComponentTweens.h) by
// its method name ("DOMove", "DOFade", ...), holds the start and end values and an
// InterpolationOptions record set in the editor, and builds, configures and starts that tween before
// its first frame (playOnStart) or whenever code calls Invoke.
//
//   World::CreationBatch batch(world);
//   auto& pop = label.AddComponent<TransformInterpolation>();
//   pop.method = "DOScale";
//   pop.options.duration = 0.3f;
//   ...
//   pop.Invoke();  // (0, 0, 0) to (1, 1, 1) in 0.3 s
//
// The operation is found by its group (ExtensionType), its name and the kinds of its four
// parameters (target, from, to, duration) in ComponentTweenTable. Invoke throws when nothing
// matches, when the target component is missing, or when the operation built no tween; it then
// stores nothing. The start before the first frame logs such an error instead.

#include <any>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/collections/Array.h"
#include "host/core/Math.h"
#include "host/presentation/Material.h"
#include "host/scene/SceneObject.h"
#include "tween/ComponentTweenTable.h"
#include "tween/ComponentTweens.h"
#include "tween/Interpolation.h"

namespace VantorEngine::Interpolations {

// The operation groups a method name can belong to (the first name of MethodTypeNames it starts with).
enum class MethodType : std::int32_t {
  None = -1,
  DOMove = 0,
  DORotate2D = 1,
  DORotate = 2,
  DOScale = 3,
  DOShake = 4,
  DOFade = 5,
  DOColor = 6,
  DOPickColor = 7,
  DOFillAmount = 8,
  DOOffset = 9,
  DORandomColor = 10,
};

// The kind of component a tween component drives.
enum class ComponentKind : std::int32_t {
  None = -1,
  Transform = 0,
  RectTransform = 1,
  Rigidbody = 2,
  Rigidbody2D = 3,
  Camera = 4,
  Image = 5,
  Text = 6,
  SpriteRenderer = 7,
  CanvasGroup = 8,
  Material = 9,
};

class InterpolationComponent : public Host::Behaviour {
 public:
  // The names of MethodType in value order, without None. "DORotate2D" comes before "DORotate".
  static constexpr std::array<std::string_view, 11> MethodTypeNames = {
      "DOMove",  "DORotate2D",  "DORotate",     "DOScale",  "DOShake",      "DOFade",
      "DOColor", "DOPickColor", "DOFillAmount", "DOOffset", "DORandomColor"};

  // Set in the editor.
  int index = 0;       // inspector state: selected entry of the method list
  int lastIndex = -1;  // inspector state
  bool playOnStart = false;
  // The last tween built by Invoke.
  InterpolablePtr interpolation;
  // Name of the operation to call, for example "DOMove" or "DOFade".
  std::string method;
  InterpolationOptions options;

  // The timed calls of the behaviour stay reachable next to Invoke().
  using Host::Behaviour::Invoke;

  virtual ComponentKind component() const { return mComponent; }
  void SetComponent(ComponentKind kind) { mComponent = kind; }
  // The editor's hook; nothing at run time.
  virtual void OnInspectorGUI() {}
  // Builds, configures, starts and stores a new tween; the base has nothing to build. An earlier
  // tween keeps running.
  virtual void Invoke() {}
  // Whether the inspector shows the options record.
  virtual bool DrawOptions() const { return true; }
  // Operation names the inspector does not offer.
  virtual List<std::string> ToExclude() const { return {}; }
  // The operation group called.
  virtual ExtensionClass ExtensionType() const { return mExtensionType; }
  void SetExtensionType(ExtensionClass group) { mExtensionType = group; }
  // The component type the operation takes as its target (void: none).
  virtual std::type_index ComponentType() const { return mComponentType; }
  void SetComponentType(std::type_index type) { mComponentType = type; }

  MethodType methodType() const;
  // False before the first Invoke, and during the tween's start delay.
  bool IsPlaying() const;
  // Terminates the last tween if it is playing.
  void Stop();

 protected:
  // The target of the named call and the kind it is passed as.
  struct Target {
    Host::Object* object = nullptr;
    std::type_index kind = typeid(void);
  };

  // Plays before the first frame when playOnStart is set and the target component is there.
  void OnFirstFrame() override;

  // The component of ComponentType on this scene object (nothing when it is missing).
  virtual Target FindTarget();
  // FindTarget, or std::runtime_error when there is nothing to animate.
  Target RequireTarget();
  // Calls the operation named `method` of ExtensionType on `target` with (from, to, duration 0) and
  // stores the tween in `interpolation`. Throws std::invalid_argument when no operation has those
  // parameter kinds and std::runtime_error when the operation built no tween; nothing is stored then.
  Interpolable& CallNamed(const Target& target, const std::any& from, const std::any& to);
  // Stores a tween built directly; std::runtime_error (storing nothing) when there is none.
  Interpolable& Store(InterpolablePtr tween);
  std::string Describe() const;

 private:
  ComponentKind mComponent = ComponentKind::None;
  ExtensionClass mExtensionType = ExtensionClass::None;
  std::type_index mComponentType = typeid(void);
};

// A UI image: DOFade and DOFillAmount between startsValue and endsValue, DOColor between startsColor
// and finalColor, DOPickColor through `colors`. The camera, canvas group, sprite renderer, text and
// material components work the same way on their own targets.
class ImageInterpolation : public InterpolationComponent {
 public:
  float startsValue = 0;
  float endsValue = 0;
  Host::Color startsColor;
  Host::Color finalColor;
  // DOPickColor: the colours to pick from; when empty, Invoke fills it with 10 to 19 random
  // colours and logs a warning.
  List<Host::Color> colors;
  // DOPickColor: rest on each colour (real seconds) and the duration of each change.
  float pickInterval = 0;
  float pickDuration = 0;
  bool foldout = false;  // inspector state
  // The kinds of the last named call.
  std::type_index fromType = typeid(void);
  std::type_index toType = typeid(void);

  ComponentKind component() const override { return ComponentKind::Image; }
  using InterpolationComponent::Invoke;
  void Invoke() override;
  bool DrawOptions() const override { return methodType() != MethodType::DOPickColor; }
  ExtensionClass ExtensionType() const override { return ExtensionClass::ImageExtensions; }
  std::type_index ComponentType() const override { return typeid(Host::Image); }
};

class CameraInterpolation : public ImageInterpolation {
 public:
  ComponentKind component() const override { return ComponentKind::Camera; }
  List<std::string> ToExclude() const override {
    return {"DOFar", "DONear", "DOOrtho", "DOFieldOfView", "DOShakeRotation", "DOShakePosition", "DOShakeScale"};
  }
  ExtensionClass ExtensionType() const override { return ExtensionClass::CameraExtensions; }
  std::type_index ComponentType() const override { return typeid(Host::Camera); }
};

class CanvasGroupInterpolation : public ImageInterpolation {
 public:
  ComponentKind component() const override { return ComponentKind::CanvasGroup; }
  ExtensionClass ExtensionType() const override { return ExtensionClass::CanvasGroupExtensions; }
  std::type_index ComponentType() const override { return typeid(Host::CanvasGroup); }
};

class SpriteRendererInterpolation : public ImageInterpolation {
 public:
  ComponentKind component() const override { return ComponentKind::SpriteRenderer; }
  ExtensionClass ExtensionType() const override { return ExtensionClass::SpriteRendererExtensions; }
  std::type_index ComponentType() const override { return typeid(Host::SpriteRenderer); }
};

class TextInterpolation : public ImageInterpolation {
 public:
  ComponentKind component() const override { return ComponentKind::Text; }
  List<std::string> ToExclude() const override { return {"DOScore"}; }
  ExtensionClass ExtensionType() const override { return ExtensionClass::TextExtensions; }
  std::type_index ComponentType() const override { return typeid(Host::Label); }
};

// The material of the scene object's renderer (its own instance). DORandomColor cycles "_Color"
// endlessly with `interval` and `duration`; DOOffset slides the "_MainTex" offset to `offset` and
// jumps back, endlessly; the other methods work as for images.
class MaterialInterpolation : public ImageInterpolation {
 public:
  Host::Vector2 offset;
  float duration = 0;
  float interval = 0;

  ComponentKind component() const override { return ComponentKind::Material; }
  using InterpolationComponent::Invoke;
  void Invoke() override;
  bool DrawOptions() const override;
  ExtensionClass ExtensionType() const override { return ExtensionClass::MaterialExtensions; }
  std::type_index ComponentType() const override { return typeid(Host::Renderer); }

 protected:
  Target FindTarget() override;
};

// A transform, or a rect transform on UI objects. DORotate, DOScale and DOShake... always take the
// transform (TransformExtensions); the other methods take the rect transform when there is one
// (RectTransformExtensions), else the transform. Values: `from` and `to` (as Euler angles for
// DORotate, their x and y for methods ending in "2D"); shakes use shakeStrength and shakeAmout.
class TransformInterpolation : public InterpolationComponent {
 public:
  std::type_index fromType = typeid(void);
  std::type_index toType = typeid(void);
  Host::Vector3 from;
  Host::Vector3 to{1, 1, 1};
  Host::Vector3 shakeStrength{1, 1, 1};
  float shakeAmout = 1;
  RotationMode mode = RotationMode::Fast;

  ComponentKind component() const override;
  using InterpolationComponent::Invoke;
  void Invoke() override;
  List<std::string> ToExclude() const override { return {"DOSizeDelta"}; }
  ExtensionClass ExtensionType() const override;
  std::type_index ComponentType() const override;

 protected:
  bool UsesRectTransform() const;

 private:
  std::any mFirst, mSecond;  // the values of the last named call, kept for the next
};

// A rigid body through RigidBodyExtensions: the 2D body for methods ending in "2D", else the 3D one.
// DORotate2D turns from startsRotation to finalsRotation (degrees); the others take the values of
// TransformInterpolation.
class RigidbodyInterpolation : public TransformInterpolation {
 public:
  float startsRotation = 0;
  float finalsRotation = 0;

  ComponentKind component() const override;
  using InterpolationComponent::Invoke;
  void Invoke() override;
  ExtensionClass ExtensionType() const override { return ExtensionClass::RigidBodyExtensions; }
  std::type_index ComponentType() const override;
};

}  // namespace VantorEngine::Interpolations
