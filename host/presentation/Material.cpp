/*
 * Stores material properties as a flat list searched by name, and seeds it with the defaults of
 * the chosen shader. Reads go through a lookup that may find nothing and then return a fallback,
 * while writes go through a slot that is created on demand. Materials created or instantiated here
 * belong to the current world's asset library.
 */
#include "host/presentation/Material.h"

#include "host/presentation/Texture2D.h"

namespace Host {

namespace {
// A float default sits in the x of the value; a texture default leaves the value unused.
struct Declared {
  const char* name;
  MaterialPropertyType type;
  Vector4 value;
};
// The properties each built-in shader declares, with their defaults.
std::vector<Declared> DeclaredBy(std::string_view shader) {
  using T = MaterialPropertyType;
  // Names must match exactly, including case.
  if (shader == "Sprites/Default" || shader == "UI/Default" || shader == "Unlit/Transparent Colored")
    return {{"_Color", T::Color, {1, 1, 1, 1}}, {"_MainTex", T::Texture, {}}};
  if (shader == "Unlit/Texture" || shader == "Unlit/Transparent") return {{"_MainTex", T::Texture, {}}};
  if (shader == "Unlit/Color") return {{"_Color", T::Color, {1, 1, 1, 1}}};
  if (shader == "Skybox/Panoramic")
    return {{"_Tint", T::Color, {0.5f, 0.5f, 0.5f, 0.5f}},
            {"_Exposure", T::Float, {1, 0, 0, 0}},
            {"_Rotation", T::Float, {0, 0, 0, 0}},
            {"_MainTex", T::Texture, {}}};
  // An unknown shader declares nothing, which is no error: the material keeps what it has, and
  // setters can still add properties.
  return {};
}
}  // namespace

// The pointer refers into the vector, so adding or clearing properties invalidates it.
const MaterialProperties::Property* MaterialProperties::Find(std::string_view name) const {
  for (auto& p : mProps)
    if (p.name == name) return &p;
  return nullptr;
}

bool MaterialProperties::Has(std::string_view name, MaterialPropertyType type) const {
  const Property* p = Find(name);
  return p && p->type == type;
}

// Finds the property or appends it, keeping names unique. An existing entry takes the new type but
// keeps its other fields. The reference lasts only until the next append, so callers write through
// it at once.
MaterialProperties::Property& MaterialProperties::Slot(std::string_view name, MaterialPropertyType type) {
  for (auto& p : mProps)
    if (p.name == name) {
      p.type = type;
      return p;
    }
  mProps.push_back(Property{std::string(name), type, {}, {}, {}, {1, 1}});
  return mProps.back();
}

Color MaterialProperties::GetColor(std::string_view name) const {
  const Property* p = Find(name);
  // The getters do not check the type: reading a colour of (0.5, 0, 0, 1) as a float gives its x,
  // 0.5.
  return p ? Color(p->value.x, p->value.y, p->value.z, p->value.w) : Color();
}
void MaterialProperties::SetColor(std::string_view name, Color c) {
  Slot(name, MaterialPropertyType::Color).value = {c.r, c.g, c.b, c.a};
}
float MaterialProperties::GetFloat(std::string_view name) const {
  const Property* p = Find(name);
  return p ? p->value.x : 0.0f;
}
void MaterialProperties::SetFloat(std::string_view name, float v) {
  Slot(name, MaterialPropertyType::Float).value = {v, 0, 0, 0};
}
Vector4 MaterialProperties::GetVector(std::string_view name) const {
  const Property* p = Find(name);
  return p ? p->value : Vector4();
}
void MaterialProperties::SetVector(std::string_view name, Vector4 v) {
  Slot(name, MaterialPropertyType::Vector).value = v;
}
Ref<Texture2D> MaterialProperties::GetTexture(std::string_view name) const {
  const Property* p = Find(name);
  return p ? p->texture : Ref<Texture2D>();
}
void MaterialProperties::SetTexture(std::string_view name, Ref<Texture2D> t) {
  Slot(name, MaterialPropertyType::Texture).texture = t;
}
Vector2 MaterialProperties::GetTextureOffset(std::string_view name) const {
  const Property* p = Find(name);
  return p ? p->offset : Vector2();
}
void MaterialProperties::SetTextureOffset(std::string_view name, Vector2 o) {
  // Setting an offset or scale on a missing name creates a texture property whose texture is
  // empty.
  Slot(name, MaterialPropertyType::Texture).offset = o;
}
Vector2 MaterialProperties::GetTextureScale(std::string_view name) const {
  const Property* p = Find(name);
  // The fallback is 1, not 0, because a zero scale would collapse the texture coordinates.
  return p ? p->scale : Vector2(1, 1);
}
void MaterialProperties::SetTextureScale(std::string_view name, Vector2 s) {
  Slot(name, MaterialPropertyType::Texture).scale = s;
}
std::vector<std::string> MaterialProperties::Names() const {
  std::vector<std::string> out;
  for (auto& p : mProps) out.push_back(p.name);
  return out;
}

Material::Material(std::string name, std::string shader) : Asset(std::move(name)) { SetShader(std::move(shader)); }

void Material::SetShader(std::string shader) {
  mShader = std::move(shader);
  // Reads the member, since the parameter has been moved from.
  for (auto& d : DeclaredBy(mShader)) {
    // Values already set survive a shader change. A red "_Color" set under "Unlit/Color" stays red
    // under "Sprites/Default", which then adds just "_MainTex". Properties the new shader does not
    // declare also remain.
    if (mProps.Has(d.name)) continue;
    switch (d.type) {
      case MaterialPropertyType::Color:
        mProps.SetColor(d.name, Color(d.value.x, d.value.y, d.value.z, d.value.w));
        break;
      case MaterialPropertyType::Float: mProps.SetFloat(d.name, d.value.x); break;
      case MaterialPropertyType::Vector: mProps.SetVector(d.name, d.value); break;
      // Even an empty texture creates the entry, so the property is reported as present.
      case MaterialPropertyType::Texture: mProps.SetTexture(d.name, {}); break;
    }
  }
}

Ref<Material> Material::Create(std::string name, std::string shader) {
  return Ref<Material>(AssetLibrary::Current().Create<Material>(std::move(name), std::move(shader)));
}

Ref<Material> Material::Instantiate(const Material& source) {
  auto& m = AssetLibrary::Current().Create<Material>(source.Name() + " (Instance)", source.Shader());
  // Replaces the defaults the constructor filled in, so the copy has exactly the source's
  // properties. Textures are held by reference and stay shared with the source.
  m.CopyPropertiesFrom(source);
  return Ref<Material>(m);
}

}  // namespace Host
