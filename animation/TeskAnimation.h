#pragma once
// Animation records: one tween of one aspect (position, rotation, scale, opacity) of one target,
// described as plain data. A sequence (TeskSequence.h) owns its four records and starts them; a
// record never plays by itself. Records read and write their own XML element of a sequence file.
//
//   TeskScale scale(panel.GetTransform());
//   scale.SetStartValue(Host::Vector3(0, 0, 0));
//   scale.SetEndValue(Host::Vector3(1, 1, 1));
//   scale.SetDuration(0.3f);
//   scale.Start();

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include <pugixml.hpp>

#include "animation/detail/WeakSelf.h"
#include "host/core/AnimationCurve.h"
#include "host/core/Math.h"
#include "host/objects/Object.h"
#include "host/scene/SceneObject.h"
#include "tween/Easing.h"
#include "tween/Interpolation.h"

namespace Host {
class AudioClip;
class RectTransform;
}  // namespace Host

namespace VantorEngine {

enum class TeskAnimationType : std::int32_t { Translation = 0, Rotation = 1, Scale = 2, Fade = 3 };

// Which component of the target a fade drives; None disables the fade.
enum class FadableComponent : std::int32_t { None = 0, CanvasGroup = 1, Text = 2, SpriteRenderer = 3, Image = 4 };

// Member names, as the XML form writes them (a value outside the enumeration gives its number).
std::string ToString(TeskAnimationType type);
std::string ToString(FadableComponent kind);
std::optional<TeskAnimationType> ParseTeskAnimationType(std::string_view name);
std::optional<FadableComponent> ParseFadableComponent(std::string_view name);

class TeskAnimation {
 public:
  using Curve = std::shared_ptr<Host::AnimationCurve>;
  using Clip = std::shared_ptr<Host::AudioClip>;

  virtual ~TeskAnimation() = default;
  TeskAnimation(const TeskAnimation&) = delete;
  TeskAnimation& operator=(const TeskAnimation&) = delete;

  // ---- properties ----
  TeskAnimationType AnimationType() const { return mAnimationType; }
  void SetAnimationType(TeskAnimationType type) { mAnimationType = type; }
  Host::Ref<Host::Transform> transform() const { return mTransform; }
  void SetTransform(Host::Ref<Host::Transform> target) { mTransform = target; }
  float Duration() const { return mDuration; }
  void SetDuration(float value) { mDuration = value < 0 ? 0 : value; }
  float Delay() const { return mDelay; }
  void SetDelay(float value) { mDelay = value < 0 ? 0 : value; }
  int Repeat() const { return mRepeat; }
  void SetRepeat(int value) { mRepeat = value < -1 ? -1 : value; }
  float RepeatInterval() const { return mRepeatInterval; }
  void SetRepeatInterval(float value) { mRepeatInterval = value < 0 ? 0 : value; }
  Interpolations::LoopType loopType() const { return mLoopType; }
  void SetLoopType(Interpolations::LoopType value) { mLoopType = value; }
  Interpolations::EaseType Ease() const { return mEase; }
  void SetEase(Interpolations::EaseType value) { mEase = value; }
  // The custom easing curve, shared (not copied) between records that copy each other.
  const Curve& Motion() const { return mMotion; }
  void SetMotion(Curve curve) { mMotion = std::move(curve); }
  bool DisableOnHide() const { return mDisableOnHide; }
  void SetDisableOnHide(bool value) { mDisableOnHide = value; }
  bool DisableOnPause() const { return mDisableOnPause; }
  void SetDisableOnPause(bool value) { mDisableOnPause = value; }
  FadableComponent FadableComponentType() const { return mFadableType; }
  void SetFadableComponentType(FadableComponent value) { mFadableType = value; }
  Interpolations::RotationMode RotationMode() const { return mRotationMode; }
  void SetRotationMode(Interpolations::RotationMode value) { mRotationMode = value; }
  const Clip& OnStartSound() const { return mOnStartSound; }
  void SetOnStartSound(Clip clip) { mOnStartSound = std::move(clip); }
  const Clip& OnCompleteSound() const { return mOnCompleteSound; }
  void SetOnCompleteSound(Clip clip) { mOnCompleteSound = std::move(clip); }
  bool Foldout() const { return mFoldout; }
  void SetFoldout(bool value) { mFoldout = value; }

  // True when the target is present; otherwise logs that no rect transform is attached.
  bool HasTransform() const;
  bool IsPlaying() const { return mIsPlaying; }
  // HasTransform and the target is a rect transform.
  bool IsUIAnimation() const;
  // The tween's completed part while playing (after its start callback ran); otherwise 0.
  float CompletingPercent() const;

  // ---- operations ----
  // A new element named `rootName`, appended at the end of `doc` for the caller to move where it
  // belongs (xml_node::append_move): pugixml creates no node outside a tree.
  virtual pugi::xml_node Save(pugi::xml_document& doc, const std::string& rootName) const;
  // Reads the element `rootName` under the document's "root" element; false (and logged) when it
  // is missing or malformed. Nothing is stored then, except a well-read "Type".
  virtual bool Load(const pugi::xml_document& doc, const std::string& rootName);
  // Copies the settings of `other` (delay, duration, repeat, interval, loop type, ease, curve, hide
  // and pause behaviour, fadable kind, sounds), then its start and end values, which need a record
  // of the same family (vector records among themselves, fades among themselves). From another
  // family the settings are copied and then std::invalid_argument is thrown; the values stay.
  virtual void Copy(const TeskAnimation& other);
  virtual void Start() = 0;
  virtual void Reset() = 0;
  // Reads the target's current state into the start value (isFrom) or the end value.
  virtual void CopyTransformValues(bool isFrom) { (void)isFrom; }

  void PlayStartSound();
  void PlayCompleteSound();
  // Terminates the last tween built, if any; its terminate callback plays the complete sound.
  void Stop();
  // Repeat 1, interval 0, Restart, without clamping.
  void ResetLoop();

  // Typed access to the start and end values: float for fades, Vector3 for vector records. Any
  // other type throws std::invalid_argument.
  template <class T>
  T GetStartValue() const {
    return Unwrap<T>(StartValue(), "GetStartValue");
  }
  template <class T>
  T GetEndValue() const {
    return Unwrap<T>(EndValue(), "GetEndValue");
  }
  template <class T>
  void SetStartValue(const T& t) {
    CheckValueType(typeid(T), "SetStartValue");
    if constexpr (IsValueType<T>) StoreStartValue(std::any(t));
  }
  template <class T>
  void SetEndValue(const T& t) {
    CheckValueType(typeid(T), "SetEndValue");
    if constexpr (IsValueType<T>) StoreEndValue(std::any(t));
  }

  // A weak reference that reads as empty once this record is destroyed.
  WeakRef<TeskAnimation> Handle() const { return mSelf.Ref(); }

 protected:
  explicit TeskAnimation(Host::Ref<Host::Transform> target);

  virtual std::any StartValue() const = 0;
  virtual std::any EndValue() const = 0;
  virtual void StoreStartValue(const std::any& value) = 0;
  virtual void StoreEndValue(const std::any& value) = 0;
  virtual const std::type_info& ValueType() const = 0;
  // Whether `other` is of this record's family, for Copy.
  virtual bool SameFamily(const TeskAnimation& other) const = 0;

  // Configures and starts a freshly built tween (the steps every record shares).
  void Launch(std::shared_ptr<Interpolations::Interpolable> tween, bool withRotationMode);
  Host::Transform* Target() const { return mTransform.Get(); }

  std::shared_ptr<Interpolations::Interpolable> interpolation;

 private:
  void CheckValueType(const std::type_info& given, const char* operation) const;
  // The two value types a record can hold; anything else is refused before a value is made.
  template <class T>
  static constexpr bool IsValueType = std::is_same_v<T, float> || std::is_same_v<T, Host::Vector3>;
  template <class T>
  T Unwrap(const std::any& value, const char* operation) const {
    CheckValueType(typeid(T), operation);
    if constexpr (IsValueType<T>) {
      return std::any_cast<T>(value);
    } else {
      throw std::logic_error("unreachable");  // CheckValueType has thrown
    }
  }

  bool mFoldout = false;
  TeskAnimationType mAnimationType = TeskAnimationType::Translation;
  Host::Ref<Host::Transform> mTransform;
  float mDuration = 1;
  float mDelay = 0;
  int mRepeat = 1;
  float mRepeatInterval = 0;
  Interpolations::LoopType mLoopType = Interpolations::LoopType::Restart;
  Interpolations::EaseType mEase = Interpolations::EaseType::Linear;
  Curve mMotion;
  bool mDisableOnHide = false;
  bool mDisableOnPause = false;
  FadableComponent mFadableType = FadableComponent::None;
  Interpolations::RotationMode mRotationMode = Interpolations::RotationMode::Fast;
  Clip mOnStartSound;
  Clip mOnCompleteSound;
  bool mIsPlaying = false;
  WeakSelf<TeskAnimation> mSelf{this};
};

// The base of the translation, rotation and scale records: a start and an end 3-vector.
class TeskVectorAnimation : public TeskAnimation {
 public:
  pugi::xml_node Save(pugi::xml_document& doc, const std::string& rootName) const override;
  bool Load(const pugi::xml_document& doc, const std::string& rootName) override;
  void Copy(const TeskAnimation& other) override;
  void Start() override {}
  void Reset() override {}

 protected:
  explicit TeskVectorAnimation(Host::Ref<Host::Transform> target) : TeskAnimation(target) {}

  std::any StartValue() const override { return from; }
  std::any EndValue() const override { return to; }
  void StoreStartValue(const std::any& value) override {
    if (auto* v = std::any_cast<Host::Vector3>(&value)) from = *v;
  }
  void StoreEndValue(const std::any& value) override {
    if (auto* v = std::any_cast<Host::Vector3>(&value)) to = *v;
  }
  const std::type_info& ValueType() const override { return typeid(Host::Vector3); }
  bool SameFamily(const TeskAnimation& other) const override;

  Host::Vector3 from;
  Host::Vector3 to;
};

// Moves the anchored 3D position of a UI element, otherwise the local position.
class TeskTranslation final : public TeskVectorAnimation {
 public:
  explicit TeskTranslation(Host::Ref<Host::Transform> target);
  void Start() override;
  void Reset() override;
  void CopyTransformValues(bool isFrom) override;

 private:
  Host::Ref<Host::RectTransform> rectTransform;
};

// Turns the world rotation between two sets of Euler angles in degrees.
class TeskRotation final : public TeskVectorAnimation {
 public:
  explicit TeskRotation(Host::Ref<Host::Transform> target);
  void Start() override;
  void Reset() override;
  void CopyTransformValues(bool isFrom) override;
};

// Scales the local scale.
class TeskScale final : public TeskVectorAnimation {
 public:
  explicit TeskScale(Host::Ref<Host::Transform> target);
  void Start() override;
  void Reset() override;
  void CopyTransformValues(bool isFrom) override;
};

// Fades the alpha of the component chosen by FadableComponentType.
class TeskFade final : public TeskAnimation {
 public:
  explicit TeskFade(Host::Ref<Host::Transform> target);
  pugi::xml_node Save(pugi::xml_document& doc, const std::string& rootName) const override;
  bool Load(const pugi::xml_document& doc, const std::string& rootName) override;
  void Copy(const TeskAnimation& other) override;
  void Start() override;
  void Reset() override;
  void CopyTransformValues(bool isFrom) override;

 protected:
  std::any StartValue() const override { return from; }
  std::any EndValue() const override { return to; }
  void StoreStartValue(const std::any& value) override {
    if (auto* v = std::any_cast<float>(&value)) from = *v;
  }
  void StoreEndValue(const std::any& value) override {
    if (auto* v = std::any_cast<float>(&value)) to = *v;
  }
  const std::type_info& ValueType() const override { return typeid(float); }
  bool SameFamily(const TeskAnimation& other) const override;

  float from = 0;
  float to = 0;
};

}  // namespace VantorEngine
