#pragma once
// Registry entries: a key and a value. IKeyValue is an entry of any kind; KeyValue<T> holds a value
// of type T; the entry classes name the types the registry and its users store.
//
// `obj` is the value as a generic object (std::any): a copy for value types; for references to
// assets the reference itself, or nothing while it refers to nothing. An entry whose reference is
// empty is missing; value entries never are.

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "host/audio/Audio.h"
#include "host/core/Math.h"
#include "host/objects/Object.h"
#include "host/presentation/Font.h"
#include "host/presentation/Gui.h"
#include "host/presentation/Material.h"
#include "host/presentation/Sprite.h"
#include "host/presentation/Texture2D.h"
#include "host/resources/PackagedAssets.h"
#include "host/resources/TemplateRef.h"
#include "host/scene/Template.h"

namespace VantorEngine::ResourceManagement {

class IKeyValue {
 public:
  virtual ~IKeyValue() = default;
  virtual const std::string& key() const = 0;
  virtual void SetKey(std::string key) = 0;
  virtual std::any obj() const = 0;
  virtual bool isMissing() const = 0;
};

// How a stored value becomes an object. Value types: a copy, never missing.
template <class T>
struct EntryValue {
  static constexpr bool IsReference = false;
  static bool IsEmpty(const T&) { return false; }
  static std::any ToObject(const T& value) { return value; }
};
template <class A>
struct EntryValue<Host::Ref<A>> {
  static constexpr bool IsReference = true;
  static bool IsEmpty(const Host::Ref<A>& value) { return !value; }
  static std::any ToObject(const Host::Ref<A>& value) { return value ? std::any(value) : std::any(); }
};
template <class A>
struct EntryValue<std::shared_ptr<A>> {
  static constexpr bool IsReference = true;
  static bool IsEmpty(const std::shared_ptr<A>& value) { return !value; }
  static std::any ToObject(const std::shared_ptr<A>& value) { return value ? std::any(value) : std::any(); }
};
// An object template is named; as an object it is the template registered under the name now.
template <>
struct EntryValue<Host::TemplateRef> {
  static constexpr bool IsReference = true;
  static bool IsEmpty(const Host::TemplateRef& value) { return !value; }
  static std::any ToObject(const Host::TemplateRef& value) {
    auto tpl = value.Get();
    return tpl ? std::any(tpl) : std::any();
  }
};

template <class T>
class KeyValue : public IKeyValue {
 public:
  using ValueType = T;

  KeyValue(std::string key, T value) {
    KeyValue::SetKey(std::move(key));
    SetValue(std::move(value));
  }

  const std::string& key() const override { return _key; }
  void SetKey(std::string key) override { _key = std::move(key); }
  const T& value() const { return _value; }
  void SetValue(T value) { _value = std::move(value); }
  std::any obj() const override { return EntryValue<T>::ToObject(_value); }
  bool isMissing() const override { return EntryValue<T>::IsReference && EntryValue<T>::IsEmpty(_value); }
  operator T() const { return _value; }

 private:
  std::string _key;
  T _value{};
};

#define VANTOR_ENTRY_CLASS(Name, Type)                                                      \
  class Name : public KeyValue<Type> {                                                      \
   public:                                                                                  \
    Name(std::string key, Type value) : KeyValue<Type>(std::move(key), std::move(value)) {} \
  }

VANTOR_ENTRY_CLASS(IntKV, std::int32_t);
VANTOR_ENTRY_CLASS(FloatKV, float);
VANTOR_ENTRY_CLASS(LongKV, std::int64_t);
VANTOR_ENTRY_CLASS(BoolKV, bool);
VANTOR_ENTRY_CLASS(StringKV, std::string);
VANTOR_ENTRY_CLASS(Vector2KV, Host::Vector2);
VANTOR_ENTRY_CLASS(Vector3KV, Host::Vector3);
VANTOR_ENTRY_CLASS(Vector4KV, Host::Vector4);
VANTOR_ENTRY_CLASS(QuaternionKV, Host::Quaternion);
VANTOR_ENTRY_CLASS(ColorKV, Host::Color);
VANTOR_ENTRY_CLASS(AnimationClipKV, Host::Ref<Host::AnimationClip>);
VANTOR_ENTRY_CLASS(AudioClipKV, std::shared_ptr<Host::AudioClip>);
VANTOR_ENTRY_CLASS(FontKV, Host::Ref<Host::Font>);
VANTOR_ENTRY_CLASS(ObjectTemplateKV, Host::TemplateRef);
VANTOR_ENTRY_CLASS(UiSkinKV, Host::Ref<Host::GuiSkin>);
VANTOR_ENTRY_CLASS(MaterialKV, Host::Ref<Host::Material>);
VANTOR_ENTRY_CLASS(MeshKV, Host::Ref<Host::Mesh>);
VANTOR_ENTRY_CLASS(PhysicsMaterial3DKV, Host::Ref<Host::PhysicsMaterial3D>);
VANTOR_ENTRY_CLASS(Physics2DMaterialKV, Host::Ref<Host::Physics2DMaterial>);
VANTOR_ENTRY_CLASS(ShaderKV, Host::Ref<Host::Shader>);
VANTOR_ENTRY_CLASS(SpriteKV, Host::Ref<Host::Sprite>);
VANTOR_ENTRY_CLASS(TextResourceKV, Host::Ref<Host::TextResource>);
VANTOR_ENTRY_CLASS(Texture2DKV, Host::Ref<Host::Texture2D>);

#undef VANTOR_ENTRY_CLASS

}  // namespace VantorEngine::ResourceManagement
