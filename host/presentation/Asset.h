#pragma once
// Assets: textures, sprites, fonts, materials and GUI skins. They are not scene objects; the
// world's asset library owns them and everything else refers to them by handle (Ref<T>), so a
// destroyed asset reads as empty wherever it is still referred to.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/core/Math.h"
#include "host/objects/Object.h"
#include "host/scene/World.h"

namespace Host {

class Texture2D;
class Sprite;
class Font;
class Material;

class Asset : public Object {
 public:
  const std::string& Name() const { return mName; }
  void SetName(std::string name) { mName = std::move(name); }

 protected:
  explicit Asset(std::string name) : mName(std::move(name)) {}

 private:
  std::string mName;
};

// The world's assets. Files are loaded once per path (relative paths are inside the application data
// directory); a file that is missing or damaged gives a logged error and a visible placeholder.
class AssetLibrary : public WorldService {
 public:
  static AssetLibrary& Of(World& world) { return world.GetService<AssetLibrary>(); }
  static AssetLibrary& Current() { return Of(World::Current()); }

  template <class T>
  T& Adopt(std::unique_ptr<T> asset) {
    T& ref = *asset;
    mAssets.push_back(std::move(asset));
    return ref;
  }
  template <class T, class... A>
  T& Create(A&&... args) {
    return Adopt(std::make_unique<T>(std::forward<A>(args)...));
  }
  // Destroys the asset now; its handles read as empty from here on.
  void Destroy(ObjectId id);
  template <class T>
  void Destroy(const Ref<T>& asset) {
    Destroy(asset.Id());
  }
  int Count() const { return static_cast<int>(mAssets.size()); }

  Ref<Texture2D> LoadTexture(const std::string& path);
  Ref<Sprite> LoadSprite(const std::string& path, float pixelsPerUnit = 100, Vector2 pivot = {0.5f, 0.5f});
  Ref<Font> LoadFont(const std::string& path);
  // A font of the system by family name; every name maps onto the Noto families this host ships
  // with ("Arial" and "Sans" to Noto Sans, names with "Serif" or "Mono" to those families, DejaVu
  // where Noto is missing), each with the Thai, Devanagari, Bengali, Tamil and CJK faces as
  // fallbacks, read when a text first needs them.
  Ref<Font> OsFont(std::string_view name);
  // The font labels and GUI styles use when none is set.
  Ref<Font> DefaultFont() { return OsFont("Arial"); }
  Ref<Texture2D> WhiteTexture();
  // The magenta and black checker shown where an image could not be loaded.
  Ref<Texture2D> PlaceholderTexture();

  // `path` itself when absolute, else inside the application data directory.
  static std::string ResolvePath(const std::string& path);

 private:
  struct Cached {
    std::string key;
    ObjectId id;
  };
  ObjectId FindCached(const std::string& key) const;
  void Remember(std::string key, ObjectId id);

  std::vector<std::unique_ptr<Asset>> mAssets;
  std::vector<Cached> mCache;
  Ref<Texture2D> mWhite;
  Ref<Texture2D> mPlaceholder;
};

// Shorthands on the current world's library.
namespace Assets {
inline Ref<Texture2D> LoadTexture(const std::string& path) { return AssetLibrary::Current().LoadTexture(path); }
inline Ref<Sprite> LoadSprite(const std::string& path, float pixelsPerUnit = 100, Vector2 pivot = {0.5f, 0.5f}) {
  return AssetLibrary::Current().LoadSprite(path, pixelsPerUnit, pivot);
}
inline Ref<Font> LoadFont(const std::string& path) { return AssetLibrary::Current().LoadFont(path); }
inline Ref<Font> OsFont(std::string_view name) { return AssetLibrary::Current().OsFont(name); }
inline Ref<Font> DefaultFont() { return AssetLibrary::Current().DefaultFont(); }
}  // namespace Assets

}  // namespace Host
