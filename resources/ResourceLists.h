#pragma once
// The 18 entry lists that the registry (TeskResource) and the release database share, one per kind
// in the order of ResTypes, and their text form.
//
// Text form (XML). Each entry is an element named after its kind, with the entry's key in `name`
// and either `path`, the packaged resource it refers to (for object templates the registered
// template's name), or `value`:
//   <Sprite name="bomb" path="Sprites/bomb"/>
//   <ObjectTemplate name="WoodA" path="WoodA"/>
//   <Int32 name="Lives" value="3"/>           <Boolean name="Hard" value="true"/>
//   <Color name="Sky" value="0.2 0.3 0.8 1"/> <String name="Title" value="Skarvik"/>
//   <XmlDocument name="Panel" value="&lt;Panel/&gt;"/>
// An asset entry without `path` refers to nothing (a missing entry). Reading checks every element
// and value and throws std::runtime_error naming the first fault; references are loaded through
// the host's packaged resources (Host::Resources), whose own errors name any missing file.

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <pugixml.hpp>

#include "host/resources/XmlDocument.h"
#include "resources/KeyValue.h"
#include "resources/Res.h"

namespace VantorEngine::ResourceManagement {

// Per kind: the entry class and the type a lookup hands out (Find<T> with this T finds it).
template <Res R>
struct KindTraits;
#define VANTOR_KIND(Kind, EntryClass, ObjectType) \
  template <>                                     \
  struct KindTraits<Res::Kind> {                  \
    using Entry = EntryClass;                     \
    using Object = ObjectType;                    \
  }
VANTOR_KIND(AnimationClip, AnimationClipKV, Host::Ref<Host::AnimationClip>);
VANTOR_KIND(AudioClip, AudioClipKV, std::shared_ptr<Host::AudioClip>);
VANTOR_KIND(Font, FontKV, Host::Ref<Host::Font>);
VANTOR_KIND(ObjectTemplate, ObjectTemplateKV, std::shared_ptr<const Host::ObjectTemplate>);
VANTOR_KIND(UiSkin, UiSkinKV, Host::Ref<Host::GuiSkin>);
VANTOR_KIND(Material, MaterialKV, Host::Ref<Host::Material>);
VANTOR_KIND(Mesh, MeshKV, Host::Ref<Host::Mesh>);
VANTOR_KIND(PhysicsMaterial3D, PhysicsMaterial3DKV, Host::Ref<Host::PhysicsMaterial3D>);
VANTOR_KIND(Physics2DMaterial, Physics2DMaterialKV, Host::Ref<Host::Physics2DMaterial>);
VANTOR_KIND(Shader, ShaderKV, Host::Ref<Host::Shader>);
VANTOR_KIND(Sprite, SpriteKV, Host::Ref<Host::Sprite>);
VANTOR_KIND(TextResource, TextResourceKV, Host::Ref<Host::TextResource>);
VANTOR_KIND(Texture2D, Texture2DKV, Host::Ref<Host::Texture2D>);
VANTOR_KIND(String, StringKV, std::string);
VANTOR_KIND(Boolean, BoolKV, bool);
VANTOR_KIND(Color, ColorKV, Host::Color);
VANTOR_KIND(Int32, IntKV, std::int32_t);
// Stored as text; a lookup parses it into a new document.
VANTOR_KIND(XmlDocument, StringKV, std::shared_ptr<Host::XmlDocument>);
#undef VANTOR_KIND

using ResourceTable = std::vector<std::pair<Res, std::vector<std::shared_ptr<IKeyValue>>>>;

class ResourceLists {
 public:
  // Calls `f` with the typed list of kind `res` (a std::vector<std::shared_ptr<Entry>>&); false,
  // without calling, for None and values outside the enumeration.
  template <class F>
  bool Visit(Res res, F&& f) {
    return VisitImpl(*this, res, std::forward<F>(f));
  }
  template <class F>
  bool Visit(Res res, F&& f) const {
    return VisitImpl(*this, res, std::forward<F>(f));
  }

  int Count(Res res) const;
  // The first entry of kind `res` whose key is exactly `key`, or nullptr. Valid until the lists change.
  const IKeyValue* FindEntry(Res res, std::string_view key) const;
  bool Contains(Res res, std::string_view key) const { return FindEntry(res, key) != nullptr; }
  // The entries of one kind, in order (empty for a value that is no kind).
  std::vector<std::shared_ptr<IKeyValue>> Entries(Res res) const;
  // A new list of the entries of kind `res` as T (an entry class or IKeyValue); nothing for None,
  // a value outside the enumeration, or a T the kind's entries are not (that is logged).
  template <class T>
  std::optional<std::vector<std::shared_ptr<T>>> EntriesAs(Res res) const {
    std::optional<std::vector<std::shared_ptr<T>>> out;
    Visit(res, [&](const auto& list) {
      using Entry = typename std::decay_t<decltype(list)>::value_type::element_type;
      if constexpr (std::is_base_of_v<T, Entry>) {
        out.emplace(list.begin(), list.end());
      } else {
        ReportWrongEntryType(res);
      }
    });
    return out;
  }
  // Appends an entry of kind `res` made from `value`, which must hold the kind's value type: the
  // entry's own value type or, for a reference kind, nothing (an entry that refers to nothing).
  // Texts may also come as const char* or std::string_view, object templates as the template
  // (std::shared_ptr<const Host::ObjectTemplate>). Throws std::invalid_argument for a value of another type; nothing is
  // added. None and values outside the enumeration add nothing.
  void Append(Res res, std::string key, const std::any& value);
  // Appends a copy of `entry` (same key and value); false when it is not of the kind's class.
  bool AppendCopy(Res res, const IKeyValue& entry);
  // What a lookup returns: the entry's object, or for XmlDocument a newly parsed document; nothing
  // when the key is absent (and, logged, when the stored XML cannot be parsed).
  std::any FindObject(Res res, std::string_view key) const;
  // Entries of the engine kinds whose reference is empty.
  int MissingCount() const;
  // Empties every list.
  void ClearLists();
  // The 18 kinds with their entries, in ResTypes order.
  ResourceTable Table() const;

  // Reads the entry elements below `root` (other elements go to `other`, which returns false for
  // elements it does not know either). With `uniqueKeys` a key a kind already holds is a fault.
  // Throws std::runtime_error naming the first fault; on a fault nothing is added.
  void ReadEntries(const pugi::xml_node& root, bool uniqueKeys,
                   const std::function<bool(const pugi::xml_node&)>& other = {});
  // Writes every entry below `root`. Entries whose asset did not come from packaged resources are
  // written without a path; their keys are added to `unnamed` when given.
  void WriteEntries(pugi::xml_node& root, std::vector<std::string>* unnamed = nullptr) const;

 protected:
  std::vector<std::shared_ptr<AnimationClipKV>> mAnimationClip;
  std::vector<std::shared_ptr<AudioClipKV>> mAudioClip;
  std::vector<std::shared_ptr<FontKV>> mFont;
  std::vector<std::shared_ptr<ObjectTemplateKV>> mObjectTemplate;
  std::vector<std::shared_ptr<UiSkinKV>> mUiSkin;
  std::vector<std::shared_ptr<MaterialKV>> mMaterial;
  std::vector<std::shared_ptr<MeshKV>> mMesh;
  std::vector<std::shared_ptr<PhysicsMaterial3DKV>> mPhysicsMaterial3D;
  std::vector<std::shared_ptr<Physics2DMaterialKV>> mPhysics2DMaterial;
  std::vector<std::shared_ptr<ShaderKV>> mShader;
  std::vector<std::shared_ptr<SpriteKV>> mSprite;
  std::vector<std::shared_ptr<TextResourceKV>> mTextResource;
  std::vector<std::shared_ptr<Texture2DKV>> mTexture2D;
  std::vector<std::shared_ptr<StringKV>> mString;
  std::vector<std::shared_ptr<BoolKV>> mBoolean;
  std::vector<std::shared_ptr<ColorKV>> mColor;
  std::vector<std::shared_ptr<IntKV>> mInt32;
  std::vector<std::shared_ptr<StringKV>> mXmlDocument;

 private:
  static void ReportWrongEntryType(Res res);
  template <class Self, class F>
  static bool VisitImpl(Self& self, Res res, F&& f) {
    switch (res) {
      case Res::AnimationClip: f(self.mAnimationClip); return true;
      case Res::AudioClip: f(self.mAudioClip); return true;
      case Res::Font: f(self.mFont); return true;
      case Res::ObjectTemplate: f(self.mObjectTemplate); return true;
      case Res::UiSkin: f(self.mUiSkin); return true;
      case Res::Material: f(self.mMaterial); return true;
      case Res::Mesh: f(self.mMesh); return true;
      case Res::PhysicsMaterial3D: f(self.mPhysicsMaterial3D); return true;
      case Res::Physics2DMaterial: f(self.mPhysics2DMaterial); return true;
      case Res::Shader: f(self.mShader); return true;
      case Res::Sprite: f(self.mSprite); return true;
      case Res::TextResource: f(self.mTextResource); return true;
      case Res::Texture2D: f(self.mTexture2D); return true;
      case Res::String: f(self.mString); return true;
      case Res::Boolean: f(self.mBoolean); return true;
      case Res::Color: f(self.mColor); return true;
      case Res::Int32: f(self.mInt32); return true;
      case Res::XmlDocument: f(self.mXmlDocument); return true;
      default: return false;
    }
  }
};

// The object held by `value` as T, or the empty T when it holds nothing or something else.
template <class T>
T ObjectAs(const std::any& value) {
  if (const T* p = std::any_cast<T>(&value)) return *p;
  return T{};
}

}  // namespace VantorEngine::ResourceManagement
