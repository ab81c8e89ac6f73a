#pragma once
// Type objects of the host by name: the table that turns a kind's name into the type that holds
// its assets or values (Extensions::ToSystemType), and a small value that names a C++ type.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "host/core/TypeName.h"

namespace VantorEngine {

// A type as a value: its identity and its simple name (no namespaces; the framework's names for
// the built-in types: Boolean, Int32, Int64, Single, Double, String).
class SystemType {
 public:
  SystemType() = default;
  template <class T>
  static SystemType Of() {
    return SystemType(typeid(T), SimpleName<T>());
  }

  std::string_view Name() const { return mName; }
  const std::type_info* Info() const { return mInfo; }
  template <class T>
  bool Is() const {
    return mInfo && *mInfo == typeid(T);
  }
  explicit operator bool() const { return mInfo != nullptr; }
  bool operator==(const SystemType& o) const { return mInfo == o.mInfo || (mInfo && o.mInfo && *mInfo == *o.mInfo); }

 private:
  SystemType(const std::type_info& info, std::string name) : mInfo(&info), mName(std::move(name)) {}
  template <class T>
  static std::string SimpleName() {
    if constexpr (std::is_same_v<T, bool>) return "Boolean";
    else if constexpr (std::is_same_v<T, std::int32_t>) return "Int32";
    else if constexpr (std::is_same_v<T, std::int64_t>) return "Int64";
    else if constexpr (std::is_same_v<T, float>) return "Single";
    else if constexpr (std::is_same_v<T, double>) return "Double";
    else if constexpr (std::is_same_v<T, std::string>) return "String";
    else {
      std::string full = Host::TypeName<T>();
      auto lt = full.find('<');
      auto colon = full.rfind("::", lt);
      return colon == std::string::npos ? full : full.substr(colon + 2);
    }
  }

  const std::type_info* mInfo = nullptr;
  std::string mName;
};

// The host's types by name. The component types the host does not have (mesh renderer, the
// legacy animation and animator components) have no entry.
class TypeOF {
 public:
  static const SystemType Object;
  static const SystemType Boolean;
  static const SystemType Int32;
  static const SystemType Long;
  static const SystemType Double;
  static const SystemType Float;
  static const SystemType String;
  static const SystemType Vector2;
  static const SystemType Vector3;
  static const SystemType Vector4;
  static const SystemType Quaternion;
  static const SystemType Color;
  static const SystemType Rect;
  static const SystemType RectOffset;
  static const SystemType SceneObject;
  static const SystemType Transform;
  static const SystemType RectTransform;
  static const SystemType Rigidbody;
  static const SystemType Rigidbody2D;
  static const SystemType Label;
  static const SystemType CanvasGroup;
  static const SystemType Canvas;
  static const SystemType SpriteRenderer;
  static const SystemType Mesh;
  static const SystemType Light;
  static const SystemType LineRenderer;
  static const SystemType TrailRenderer;
  static const SystemType Camera;
  static const SystemType Image;
  static const SystemType Texture2D;
  static const SystemType UiSkin;
  static const SystemType Font;
  static const SystemType AudioClip;
  static const SystemType TextResource;
  static const SystemType Material;
  static const SystemType Sprite;
  static const SystemType Shader;
  static const SystemType AnimationClip;
  static const SystemType PhysicsMaterial3D;
  static const SystemType Physics2DMaterial;
  static const SystemType ObjectTemplate;
  static const SystemType XmlDocument;
  static const SystemType Res;
  static const SystemType PrefType;

  // The type of the first entry named exactly `name`, or nothing.
  static std::optional<SystemType> Find(std::string_view name);
};

}  // namespace VantorEngine
