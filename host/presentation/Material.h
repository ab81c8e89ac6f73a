#pragma once
// Materials: a shader name and named properties (colours, floats, vectors, textures with offset and
// scale). The built-in shaders declare their properties with defaults; setting a property a shader
// does not declare adds it. A property block carries per-renderer overrides without a new material.
//
// What the renderer reads: "_Color" tints, "_MainTex" supplies the texture of lines and trails and
// its offset and scale move the texture coordinates of everything drawn with the material. The sky
// backdrop (shader "Skybox/Panoramic") reads "_MainTex", "_Tint", "_Exposure" and "_Rotation".

#include <string>
#include <string_view>
#include <vector>

#include "host/presentation/Asset.h"

namespace Host {

enum class MaterialPropertyType { Color, Float, Vector, Texture };

class MaterialProperties {
 public:
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  bool Has(std::string_view name, MaterialPropertyType type) const;
  Color GetColor(std::string_view name) const;
  void SetColor(std::string_view name, Color c);
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float v);
  Vector4 GetVector(std::string_view name) const;
  void SetVector(std::string_view name, Vector4 v);
  Ref<Texture2D> GetTexture(std::string_view name) const;
  void SetTexture(std::string_view name, Ref<Texture2D> texture);
  Vector2 GetTextureOffset(std::string_view name) const;
  void SetTextureOffset(std::string_view name, Vector2 offset);
  Vector2 GetTextureScale(std::string_view name) const;
  void SetTextureScale(std::string_view name, Vector2 scale);
  std::vector<std::string> Names() const;
  bool Empty() const { return mProps.empty(); }
  void Clear() { mProps.clear(); }

 private:
  struct Property {
    std::string name;
    MaterialPropertyType type;
    Vector4 value;  // colour, float (x) or vector
    Ref<Texture2D> texture;
    Vector2 offset;
    Vector2 scale{1, 1};
  };
  const Property* Find(std::string_view name) const;
  Property& Slot(std::string_view name, MaterialPropertyType type);
  std::vector<Property> mProps;
};

class Material : public Asset {
 public:
  explicit Material(std::string name = "Material", std::string shader = "Sprites/Default");
  // A material owned by the current world's asset library.
  static Ref<Material> Create(std::string name = "Material", std::string shader = "Sprites/Default");
  // A copy (shader and properties) owned by the current world's asset library.
  static Ref<Material> Instantiate(const Material& source);

  const std::string& Shader() const { return mShader; }
  // Changing the shader adds the properties it declares that the material lacks.
  void SetShader(std::string shader);

  bool HasProperty(std::string_view name) const { return mProps.Has(name); }
  Color GetColor(std::string_view name) const { return mProps.GetColor(name); }
  void SetColor(std::string_view name, Color c) { mProps.SetColor(name, c); }
  float GetFloat(std::string_view name) const { return mProps.GetFloat(name); }
  void SetFloat(std::string_view name, float v) { mProps.SetFloat(name, v); }
  Vector4 GetVector(std::string_view name) const { return mProps.GetVector(name); }
  void SetVector(std::string_view name, Vector4 v) { mProps.SetVector(name, v); }
  Ref<Texture2D> GetTexture(std::string_view name) const { return mProps.GetTexture(name); }
  void SetTexture(std::string_view name, Ref<Texture2D> t) { mProps.SetTexture(name, t); }
  Vector2 GetTextureOffset(std::string_view name) const { return mProps.GetTextureOffset(name); }
  void SetTextureOffset(std::string_view name, Vector2 o) { mProps.SetTextureOffset(name, o); }
  Vector2 GetTextureScale(std::string_view name) const { return mProps.GetTextureScale(name); }
  void SetTextureScale(std::string_view name, Vector2 s) { mProps.SetTextureScale(name, s); }
  std::vector<std::string> PropertyNames() const { return mProps.Names(); }

  // The main colour ("_Color") and main texture ("_MainTex").
  Color GetColor() const { return GetColor("_Color"); }
  void SetColor(Color c) { SetColor("_Color", c); }
  Ref<Texture2D> MainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(Ref<Texture2D> t) { SetTexture("_MainTex", t); }
  Vector2 MainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void SetMainTextureOffset(Vector2 o) { SetTextureOffset("_MainTex", o); }

  const MaterialProperties& Properties() const { return mProps; }
  // Takes the shader and every property of `other`.
  void CopyPropertiesFrom(const Material& other) {
    mShader = other.mShader;
    mProps = other.mProps;
  }

 private:
  std::string mShader;
  MaterialProperties mProps;
};

// Per-renderer property overrides ("_Color" tints on top of the material).
class MaterialPropertyBlock {
 public:
  bool IsEmpty() const { return mProps.Empty(); }
  void Clear() { mProps.Clear(); }
  bool HasProperty(std::string_view name) const { return mProps.Has(name); }
  Color GetColor(std::string_view name) const { return mProps.GetColor(name); }
  void SetColor(std::string_view name, Color c) { mProps.SetColor(name, c); }
  float GetFloat(std::string_view name) const { return mProps.GetFloat(name); }
  void SetFloat(std::string_view name, float v) { mProps.SetFloat(name, v); }
  Vector4 GetVector(std::string_view name) const { return mProps.GetVector(name); }
  void SetVector(std::string_view name, Vector4 v) { mProps.SetVector(name, v); }
  Ref<Texture2D> GetTexture(std::string_view name) const { return mProps.GetTexture(name); }
  void SetTexture(std::string_view name, Ref<Texture2D> t) { mProps.SetTexture(name, t); }
  const MaterialProperties& Properties() const { return mProps; }

 private:
  MaterialProperties mProps;
};

}  // namespace Host
