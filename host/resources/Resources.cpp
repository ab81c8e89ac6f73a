/*
 * Finds packaged files by name and kind under the application's data directory and turns them into
 * assets of the current world. A load looks in the world's cache, then checks the name, tries the
 * kind's extensions in order, decodes the file and records the result under kind and name.
 * Failures are logged and come back as null instead of an exception. Sound clips have a cache of
 * their own, XML documents are parsed on every call, and object templates come from a registry
 * rather than from files. The caches also answer which name an asset was loaded from.
 */
#include "host/resources/Resources.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "host/audio/Audio.h"
#include "host/presentation/Asset.h"
#include "host/presentation/Font.h"
#include "host/presentation/Gui.h"
#include "host/presentation/Material.h"
#include "host/presentation/Sprite.h"
#include "host/presentation/Texture2D.h"
#include "host/resources/PackagedAssets.h"
#include "host/resources/ResourceFormats.h"
#include "host/resources/XmlDocument.h"
#include "host/scene/Template.h"
#include "host/scene/World.h"
#include "host/system/Application.h"
#include "host/system/Files.h"
#include "host/system/Log.h"

namespace fs = std::filesystem;

namespace Host {

namespace {

// What the current world has loaded, by kind and name, so that a name loads once per world and an
// asset can say which name it came from.
class ResourceCache final : public WorldService {
 public:
  static ResourceCache& Current() { return World::Current().GetService<ResourceCache>(); }
  // The kind is part of the key, so a texture and a sprite both called "Sprites/bomb" have
  // separate entries.
  static std::string Key(ResourceKind kind, std::string_view name) {
    return std::to_string(static_cast<int>(kind)) + ":" + std::string(name);
  }
  // Cuts at the first colon, which is always the one Key put in, since the number before it has
  // none. A name with a colon of its own survives: "3:ab:c" gives "ab:c".
  static std::string NameOfKey(const std::string& key) { return key.substr(key.find(':') + 1); }

  // Ids rather than pointers, so an asset destroyed in the meantime shows up as an id that no
  // longer resolves. The clips below are held by shared_ptr, so the cache itself keeps them alive.
  std::map<std::string, ObjectId, std::less<>> assets;
  std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips;
};

const std::vector<std::string_view> kImageExtensions = {".png", ".jpg", ".jpeg", ".bmp", ".tga"};

// "Sprites/bomb" names its asset "bomb".
std::string LastPart(std::string_view name) {
  auto slash = name.find_last_of('/');
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

std::string Describe(ResourceKind kind, std::string_view name) {
  return "Packaged " + std::string(Resources::KindName(kind)) + " \"" + std::string(name) + "\"";
}

void Damaged(ResourceKind kind, std::string_view name, const std::string& file, const std::string& reason) {
  Log::Error(Describe(kind, name) + " cannot be loaded: the file " + file + " is damaged (" + reason + ")");
}

// Compares real locations, since weakly_canonical follows symbolic links: a link inside the
// directory that points elsewhere counts as outside. For /data, the file /data/a/b.png gives
// "a/b.png" and passes, while /other/b.png gives "../other/b.png" and fails. A path that cannot be
// resolved counts as outside too.
bool InsideDirectory(const std::string& file, const std::string& directory) {
  std::error_code ec1, ec2;
  fs::path f = fs::weakly_canonical(file, ec1);
  fs::path d = fs::weakly_canonical(directory, ec2);
  if (ec1 || ec2) return false;
  fs::path rel = f.lexically_relative(d);
  // Compares the whole first part, so a file called "..x" is not mistaken for a step upwards. An
  // empty result means that no relative path exists.
  return !rel.empty() && *rel.begin() != "..";
}

// Shared route for assets made from text: read the file, create an empty T, let parse fill it,
// then give it to the library.
template <class T, class Parse>
Object* ParsedAsset(ResourceKind kind, std::string_view name, const std::string& file, Parse parse) {
  std::string error;
  auto text = Files::ReadText(file, &error);
  if (!text) {
    Damaged(kind, name, file, error.empty() ? "it cannot be read" : error);
    return nullptr;
  }
  // Held by unique_ptr until parsing is done, so when parse throws, the half-filled asset is
  // destroyed and never reaches the library.
  auto asset = std::make_unique<T>(LastPart(name));
  try {
    parse(*text, *asset);
  } catch (const std::exception& e) {
    Damaged(kind, name, file, e.what());
    return nullptr;
  }
  return &AssetLibrary::Current().Adopt(std::move(asset));
}

// Takes two routes: an image file becomes a sprite through the library, while a ".sprite" file
// describes a texture, rectangle and pivot that are put together here.
Object* LoadSprite(std::string_view name, const std::string& file) {
  AssetLibrary& lib = AssetLibrary::Current();
  // The length test comes first because size() - 7 would wrap around for a shorter path.
  if (file.size() < 7 || file.compare(file.size() - 7, 7, ".sprite") != 0) {
    Ref<Sprite> sprite = lib.LoadSprite(file);
    if (!sprite || !sprite->GetTexture() || sprite->GetTexture()->IsPlaceholder()) {
      Damaged(ResourceKind::Sprite, name, file, "the image cannot be decoded");
      return nullptr;
    }
    return sprite.Get();
  }
  std::string error;
  auto text = Files::ReadText(file, &error);
  if (!text) {
    Damaged(ResourceKind::Sprite, name, file, error.empty() ? "it cannot be read" : error);
    return nullptr;
  }
  ResourceFormats::SpriteSheet sheet;
  try {
    sheet = ResourceFormats::ParseSprite(*text);
  } catch (const std::exception& e) {
    Damaged(ResourceKind::Sprite, name, file, e.what());
    return nullptr;
  }
  // By default the texture has the sprite's full name: "Sprites/bomb.sprite" uses the image
  // "Sprites/bomb". This cannot lead back to the sprite file, because ".sprite" is not among the
  // texture extensions.
  std::string textureName = sheet.texture.empty() ? std::string(name) : sheet.texture;
  Ref<Texture2D> texture = Resources::Load<Texture2D>(textureName);
  if (!texture) {
    Log::Error(Describe(ResourceKind::Sprite, name) + " cannot be loaded: its texture \"" + textureName +
               "\" cannot be loaded");
    return nullptr;
  }
  // Without a rectangle the sprite covers the whole texture, which is why the texture must be
  // loaded before this point.
  Rect rect = sheet.hasRect ? sheet.rect
                            : Rect(0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
  // Only the far edges are compared; ParseSprite has already refused negative coordinates and
  // empty sizes. An edge exactly at the texture's width or height is allowed.
  if (rect.XMax() > static_cast<float>(texture->Width()) || rect.YMax() > static_cast<float>(texture->Height())) {
    Damaged(ResourceKind::Sprite, name, file,
            "its rectangle reaches outside the " + std::to_string(texture->Width()) + " x " +
                std::to_string(texture->Height()) + " texture");
    return nullptr;
  }
  return &lib.Create<Sprite>(LastPart(name), texture, rect, sheet.pivot, sheet.pixelsPerUnit);
}

// Decodes the file without looking at the cache; LoadAsset does that before and stores the result
// after. The kinds that reach default have loaders of their own and give null here.
Object* LoadFresh(ResourceKind kind, std::string_view name, const std::string& file) {
  AssetLibrary& lib = AssetLibrary::Current();
  switch (kind) {
    case ResourceKind::Texture2D: {
      Ref<Texture2D> t = lib.LoadTexture(file);
      if (!t || t->IsPlaceholder()) {
        Damaged(kind, name, file, "the image cannot be decoded");
        return nullptr;
      }
      return t.Get();
    }
    case ResourceKind::Sprite: return LoadSprite(name, file);
    case ResourceKind::Font: {
      Ref<Font> f = lib.LoadFont(file);
      if (!f || f->IsPlaceholder()) {
        Damaged(kind, name, file, "it is not a usable TrueType or OpenType font");
        return nullptr;
      }
      return f.Get();
    }
    case ResourceKind::Material:
      return ParsedAsset<Material>(kind, name, file,
                                   [](const std::string& t, Material& m) { ResourceFormats::ParseMaterial(t, m); });
    case ResourceKind::GuiSkin:
      return ParsedAsset<GuiSkin>(kind, name, file,
                                  [](const std::string& t, GuiSkin& s) { ResourceFormats::ParseGuiSkin(t, s); });
    case ResourceKind::Mesh:
      return ParsedAsset<Mesh>(kind, name, file, [](const std::string& t, Mesh& m) { Mesh::ParseObj(t, m); });
    case ResourceKind::AnimationClip:
      return ParsedAsset<AnimationClip>(
          kind, name, file, [](const std::string& t, AnimationClip& c) { ResourceFormats::ParseAnimationClip(t, c); });
    case ResourceKind::PhysicsMaterial3D:
      return ParsedAsset<PhysicsMaterial3D>(kind, name, file, [](const std::string& t, PhysicsMaterial3D& m) {
        ResourceFormats::ParsePhysicsMaterial3D(t, m);
      });
    case ResourceKind::Physics2DMaterial:
      return ParsedAsset<Physics2DMaterial>(kind, name, file, [](const std::string& t, Physics2DMaterial& m) {
        ResourceFormats::ParsePhysics2DMaterial(t, m);
      });
    case ResourceKind::Shader:
    case ResourceKind::TextResource: {
      std::string error;
      auto text = Files::ReadText(file, &error);
      if (!text) {
        Damaged(kind, name, file, error.empty() ? "it cannot be read" : error);
        return nullptr;
      }
      // Shader source and text resources are kept as read, with no parsing, so only a failed read
      // can stop them here.
      if (kind == ResourceKind::Shader) return &lib.Create<Shader>(LastPart(name), std::move(*text));
      return &lib.Create<TextResource>(LastPart(name), std::move(*text));
    }
    default: return nullptr;
  }
}

// Has to run before ResourceCache::Current(), which goes through World::Current() and so depends
// on there being a world.
bool NeedsWorld(ResourceKind kind, std::string_view name) {
  if (World::HasCurrent()) return true;
  Log::Error(Describe(kind, name) + " cannot be loaded: there is no world to own it");
  return false;
}

}  // namespace

// These words go into log messages through Describe. The return after the switch covers a value
// that is none of the enumerators.
std::string_view Resources::KindName(ResourceKind kind) {
  switch (kind) {
    case ResourceKind::Texture2D: return "texture";
    case ResourceKind::Sprite: return "sprite";
    case ResourceKind::Font: return "font";
    case ResourceKind::AudioClip: return "audio clip";
    case ResourceKind::Material: return "material";
    case ResourceKind::GuiSkin: return "GUI skin";
    case ResourceKind::Mesh: return "mesh";
    case ResourceKind::Shader: return "shader";
    case ResourceKind::AnimationClip: return "animation clip";
    case ResourceKind::PhysicsMaterial3D: return "3D physics material";
    case ResourceKind::Physics2DMaterial: return "2D physics material";
    case ResourceKind::TextResource: return "text resource";
    case ResourceKind::XmlDocument: return "XML document";
    case ResourceKind::ObjectTemplate: return "object template";
  }
  return "resource";
}

// The order is the order in which Locate tries files, so the first match wins. The lists are
// static, so the returned reference stays valid after the call.
const std::vector<std::string_view>& Resources::Extensions(ResourceKind kind) {
  static const std::vector<std::string_view> kSprite = [] {
    // ".sprite" stands before the image types, so when both bomb.sprite and bomb.png exist, the
    // description is used and not the bare image.
    std::vector<std::string_view> v{".sprite"};
    v.insert(v.end(), kImageExtensions.begin(), kImageExtensions.end());
    return v;
  }();
  static const std::vector<std::string_view> kFont{".ttf", ".otf"};
  static const std::vector<std::string_view> kAudio{".wav", ".ogg"};
  static const std::vector<std::string_view> kMaterial{".mat"};
  static const std::vector<std::string_view> kSkin{".guiskin"};
  static const std::vector<std::string_view> kMesh{".obj"};
  static const std::vector<std::string_view> kShader{".shader"};
  static const std::vector<std::string_view> kAnim{".anim"};
  static const std::vector<std::string_view> kPhys3D{".physicsmaterial"};
  static const std::vector<std::string_view> kPhys2D{".physicsmaterial2d"};
  static const std::vector<std::string_view> kText{".txt",  ".xml", ".json", ".csv", ".bytes",
                                                   ".yaml", ".yml", ".html", ".htm", ".md"};
  static const std::vector<std::string_view> kXml{".xml"};
  static const std::vector<std::string_view> kNone;
  switch (kind) {
    case ResourceKind::Texture2D: return kImageExtensions;
    case ResourceKind::Sprite: return kSprite;
    case ResourceKind::Font: return kFont;
    case ResourceKind::AudioClip: return kAudio;
    case ResourceKind::Material: return kMaterial;
    case ResourceKind::GuiSkin: return kSkin;
    case ResourceKind::Mesh: return kMesh;
    case ResourceKind::Shader: return kShader;
    case ResourceKind::AnimationClip: return kAnim;
    case ResourceKind::PhysicsMaterial3D: return kPhys3D;
    case ResourceKind::Physics2DMaterial: return kPhys2D;
    case ResourceKind::TextResource: return kText;
    case ResourceKind::XmlDocument: return kXml;
    // Templates have no files, so Locate finds nothing for this kind, and Exists asks the registry
    // instead.
    case ResourceKind::ObjectTemplate: return kNone;
  }
  return kNone;
}

// Looks at the text alone and never at the disk. The reason may be null when the caller needs just
// the answer, and it is written only on refusal.
bool Resources::IsAcceptableName(std::string_view name, std::string* reason) {
  auto refuse = [&](const char* why) {
    if (reason) *reason = why;
    return false;
  };
  if (name.empty()) return refuse("the name is empty");
  // Functions that take C strings stop at a NUL, so the name checked here and the file opened
  // could differ.
  if (name.find('\0') != std::string_view::npos) return refuse("the name holds a NUL character");
  if (name.find('\\') != std::string_view::npos) return refuse("the name holds a backslash; parts are separated by /");
  // Refuses "/a" and drive forms such as "C:a"; any single letter followed by a colon counts as a
  // drive. The cast is needed because isalpha is undefined for negative char values.
  if (name.front() == '/' || (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':'))
    return refuse("the name is an absolute path");
  std::size_t start = 0;
  // Checks each part between slashes as a whole, so "a/../b" is refused while "a..b" passes. The
  // <= lets a name ending in a slash reach its empty last part, where the loop stops.
  while (start <= name.size()) {
    auto slash = name.find('/', start);
    std::string_view part =
        name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part == "..") return refuse("the name leaves the application data directory");
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

// Tries the name with each extension of the kind and returns the first regular match; on failure
// error, if given, receives the reason.
std::optional<std::string> Resources::Locate(ResourceKind kind, std::string_view name, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::string> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::string reason;
  if (!IsAcceptableName(name, &reason)) return fail("the name is refused: " + reason);
  const std::string& dir = Application::DataPath();
  for (std::string_view ext : Extensions(kind)) {
    std::string file = Files::Join(dir, std::string(name) + std::string(ext));
    // A directory that happens to be called "bomb.png" is passed over, and the next extension is
    // tried.
    if (!Files::Exists(file) || Files::IsDirectory(file)) continue;
    // The name check cannot see symbolic links, so the file found is checked as well. A file
    // outside ends the search at once, even if a later extension would match.
    if (!InsideDirectory(file, dir))
      return fail("the file " + file + " lies outside the application data directory " + dir);
    return file;
  }
  std::string tried;
  for (std::string_view ext : Extensions(kind)) tried += (tried.empty() ? "" : ", ") + std::string(ext);
  return fail("there is no file " + std::string(name) + " with the extension " + tried + " in " + dir);
}

bool Resources::Exists(ResourceKind kind, std::string_view name) {
  if (kind == ResourceKind::ObjectTemplate) return ObjectTemplates::Find(name) != nullptr;
  return Locate(kind, name).has_value();
}

// The first successful load of a name fixes its asset for this world; later calls return the same
// object for as long as it exists.
Object* Resources::LoadAsset(ResourceKind kind, std::string_view name) {
  if (!NeedsWorld(kind, name)) return nullptr;
  ResourceCache& cache = ResourceCache::Current();
  std::string key = ResourceCache::Key(kind, name);
  if (auto it = cache.assets.find(key); it != cache.assets.end()) {
    // An entry whose object is gone is dropped, and the file is loaded again as if for the first
    // time.
    if (Object* o = detail::ResolveObject(it->second)) return o;
    cache.assets.erase(it);
  }
  std::string error;
  auto file = Locate(kind, name, &error);
  if (!file) {
    Log::Error(Describe(kind, name) + " cannot be loaded: " + error);
    return nullptr;
  }
  Object* asset = LoadFresh(kind, name, *file);
  // Only successes are stored, so a failed name is tried again, and logged again, on the next
  // call. Storing comes after LoadFresh, which may itself load other resources, such as a sprite's
  // texture.
  if (asset) cache.assets[key] = asset->Id();
  return asset;
}

std::shared_ptr<AudioClip> Resources::LoadAudioClip(std::string_view name) {
  constexpr ResourceKind kind = ResourceKind::AudioClip;
  if (!NeedsWorld(kind, name)) return nullptr;
  ResourceCache& cache = ResourceCache::Current();
  std::string key = ResourceCache::Key(kind, name);
  // No check for a stale entry is needed, unlike in LoadAsset, because the cache shares ownership
  // of the clip.
  if (auto it = cache.clips.find(key); it != cache.clips.end()) return it->second;
  std::string error;
  auto file = Locate(kind, name, &error);
  if (!file) {
    Log::Error(Describe(kind, name) + " cannot be loaded: " + error);
    return nullptr;
  }
  auto bytes = Files::ReadBytes(*file, &error);
  std::shared_ptr<AudioClip> clip = bytes ? AudioClip::FromBytes(LastPart(name), *bytes) : nullptr;
  if (!clip) {
    // Tells the two failures apart: bytes without a clip means the decoding failed, and no bytes
    // means the read did, with its reason in error.
    Damaged(kind, name, *file, bytes ? "the sound cannot be decoded" : error);
    return nullptr;
  }
  cache.clips[key] = clip;
  return clip;
}

std::shared_ptr<const ObjectTemplate> Resources::LoadTemplate(std::string_view name) {
  auto tpl = ObjectTemplates::Find(name);
  if (!tpl)
    Log::Error(Describe(ResourceKind::ObjectTemplate, name) +
               " cannot be loaded: no template is registered under that name");
  return tpl;
}

// Needs no world and uses no cache: each call reads the file again and parses it into a document
// of its own.
std::shared_ptr<XmlDocument> Resources::LoadXml(std::string_view name) {
  constexpr ResourceKind kind = ResourceKind::XmlDocument;
  std::string error;
  auto file = Locate(kind, name, &error);
  if (!file) {
    Log::Error(Describe(kind, name) + " cannot be loaded: " + error);
    return nullptr;
  }
  auto text = Files::ReadText(*file, &error);
  if (!text) {
    Damaged(kind, name, *file, error);
    return nullptr;
  }
  try {
    return XmlDocument::Parse(*text);
  } catch (const std::exception& e) {
    Damaged(kind, name, *file, e.what());
    return nullptr;
  }
}

// Searches the cache entry by entry, so the cost grows with the number of loaded assets. An asset
// that did not come through LoadAsset in this world gives an empty name, as does a world that has
// no cache.
std::string Resources::NameOf(ObjectId asset) {
  if (asset.IsNull() || !World::HasCurrent()) return {};
  if (auto* cache = World::Current().FindService<ResourceCache>())
    for (auto& [key, id] : cache->assets)
      if (id == asset) return ResourceCache::NameOfKey(key);
  return {};
}

// Compares by address, so a second clip made from the same file does not count as the cached one.
std::string Resources::NameOf(const AudioClip* clip) {
  if (!clip || !World::HasCurrent()) return {};
  if (auto* cache = World::Current().FindService<ResourceCache>())
    for (auto& [key, c] : cache->clips)
      if (c.get() == clip) return ResourceCache::NameOfKey(key);
  return {};
}

}  // namespace Host
