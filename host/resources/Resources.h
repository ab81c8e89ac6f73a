#pragma once
// Packaged resources: the files shipped with the application, loaded by name.
//
//   Host::Ref<Host::Sprite> bomb = Host::Resources::Load<Host::Sprite>("Sprites/bomb");
//   std::shared_ptr<Host::AudioClip> music = Host::Resources::Load<Host::AudioClip>("Audio/Music");
//
// A name is a path inside the application data directory without the file's extension; each kind
// looks for its own extensions, in this order:
//   Texture2D          .png .jpg .jpeg .bmp .tga
//   Sprite             .sprite (a texture's rectangle, below), else the texture's own image files
//   Font               .ttf .otf
//   AudioClip          .wav .ogg
//   Material           .mat          (XML, ResourceFormats.cpp)
//   GuiSkin            .guiskin      (XML)
//   Mesh               .obj          (Wavefront OBJ)
//   Shader             .shader       (source text)
//   AnimationClip      .anim         (XML)
//   PhysicsMaterial3D  .physicsmaterial    (XML)
//   Physics2DMaterial  .physicsmaterial2d  (XML)
//   TextResource       .txt .xml .json .csv .bytes .yaml .yml .html .htm .md
//   XmlDocument        .xml          (a new parsed document on every load)
//   ObjectTemplate     no file: the template registered under the name (host/scene/Template.h)
// A sprite file names its texture and its rectangle in texture pixels (origin bottom left):
//   <Sprite texture="Sprites/atlas" x="0" y="0" width="64" height="64" pivotX="0.5" pivotY="0.5"
//           pixelsPerUnit="100"/>
// every attribute optional (the texture defaults to the sprite's own name, the rectangle to the whole
// texture, the pivot to the centre, 100 pixels per unit). Without a sprite file a sprite is its
// whole image.
//
// Names are case-sensitive. A name that would leave the data directory (absolute, with a ".."
// part, a backslash, or reaching through a link to outside) is refused. Assets are kept per world:
// loading a name again gives the same asset while it lives. A missing, refused or damaged file logs
// an error naming the resource and the file, and gives an empty handle; nothing throws.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/objects/Object.h"

namespace Host {

class Texture2D;
class Sprite;
class Font;
class Material;
class GuiSkin;
class Mesh;
class Shader;
class AnimationClip;
class PhysicsMaterial3D;
class Physics2DMaterial;
class TextResource;
class AudioClip;
class ObjectTemplate;
class XmlDocument;

// What Load<T> hands out: a handle for the assets the world's library owns, shared ownership for
// clips, templates and XML documents.
template <class T>
struct ResourceHandle {
  using Type = Ref<T>;
};
template <>
struct ResourceHandle<AudioClip> {
  using Type = std::shared_ptr<AudioClip>;
};
template <>
struct ResourceHandle<ObjectTemplate> {
  using Type = std::shared_ptr<const ObjectTemplate>;
};
template <>
struct ResourceHandle<XmlDocument> {
  using Type = std::shared_ptr<XmlDocument>;
};

enum class ResourceKind {
  Texture2D,
  Sprite,
  Font,
  AudioClip,
  Material,
  GuiSkin,
  Mesh,
  Shader,
  AnimationClip,
  PhysicsMaterial3D,
  Physics2DMaterial,
  TextResource,
  XmlDocument,
  ObjectTemplate,
};

template <class T>
inline constexpr bool kNotAResource = false;

class Resources {
 public:
  template <class T>
  static typename ResourceHandle<T>::Type Load(std::string_view name) {
    constexpr ResourceKind kind = KindOf<T>();
    if constexpr (kind == ResourceKind::AudioClip) return LoadAudioClip(name);
    else if constexpr (kind == ResourceKind::ObjectTemplate) return LoadTemplate(name);
    else if constexpr (kind == ResourceKind::XmlDocument) return LoadXml(name);
    else return Ref<T>(static_cast<T*>(LoadAsset(kind, name)));
  }

  // Whether a file of kind T exists under the name (a registered template for ObjectTemplate).
  // Loads and logs nothing.
  template <class T>
  static bool Exists(std::string_view name) {
    return Exists(KindOf<T>(), name);
  }
  static bool Exists(ResourceKind kind, std::string_view name);

  // The file a name stands for, inside the application data directory: the first existing file
  // with one of the kind's extensions. Nothing when there is none or the name is refused; `error`
  // then says which.
  static std::optional<std::string> Locate(ResourceKind kind, std::string_view name, std::string* error = nullptr);
  // Nothing for a name that would leave the data directory, with the reason.
  static bool IsAcceptableName(std::string_view name, std::string* reason = nullptr);
  static const std::vector<std::string_view>& Extensions(ResourceKind kind);
  static std::string_view KindName(ResourceKind kind);

  // The name an asset (or clip) was loaded under in the current world; empty when it did not come
  // from packaged resources.
  static std::string NameOf(ObjectId asset);
  static std::string NameOf(const AudioClip* clip);

  template <class T>
  static constexpr ResourceKind KindOf() {
    if constexpr (std::is_same_v<T, Texture2D>) return ResourceKind::Texture2D;
    else if constexpr (std::is_same_v<T, Sprite>) return ResourceKind::Sprite;
    else if constexpr (std::is_same_v<T, Font>) return ResourceKind::Font;
    else if constexpr (std::is_same_v<T, AudioClip>) return ResourceKind::AudioClip;
    else if constexpr (std::is_same_v<T, Material>) return ResourceKind::Material;
    else if constexpr (std::is_same_v<T, GuiSkin>) return ResourceKind::GuiSkin;
    else if constexpr (std::is_same_v<T, Mesh>) return ResourceKind::Mesh;
    else if constexpr (std::is_same_v<T, Shader>) return ResourceKind::Shader;
    else if constexpr (std::is_same_v<T, AnimationClip>) return ResourceKind::AnimationClip;
    else if constexpr (std::is_same_v<T, PhysicsMaterial3D>) return ResourceKind::PhysicsMaterial3D;
    else if constexpr (std::is_same_v<T, Physics2DMaterial>) return ResourceKind::Physics2DMaterial;
    else if constexpr (std::is_same_v<T, TextResource>) return ResourceKind::TextResource;
    else if constexpr (std::is_same_v<T, XmlDocument>) return ResourceKind::XmlDocument;
    else if constexpr (std::is_same_v<T, ObjectTemplate>) return ResourceKind::ObjectTemplate;
    else static_assert(kNotAResource<T>, "not a kind of packaged resource");
  }

 private:
  // The asset of a library-owned kind (nullptr on failure, after logging).
  static Object* LoadAsset(ResourceKind kind, std::string_view name);
  static std::shared_ptr<AudioClip> LoadAudioClip(std::string_view name);
  static std::shared_ptr<const ObjectTemplate> LoadTemplate(std::string_view name);
  static std::shared_ptr<XmlDocument> LoadXml(std::string_view name);
};

}  // namespace Host
