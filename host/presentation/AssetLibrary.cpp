/*
 * Loads textures, sprites and fonts by path or name and keeps the created objects for the world.
 * Each load builds a text key, asks FindCached for a live asset, and otherwise creates one and
 * records it through Remember. The cache holds ids only, while mAssets owns the objects, so
 * Destroy clears both. A file that cannot be read still yields an asset: a placeholder texture, or
 * a font without a face of its own. System fonts are put together from files found in several
 * folders.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

#include "host/presentation/Asset.h"
#include "host/presentation/Font.h"
#include "host/presentation/Sprite.h"
#include "host/presentation/Texture2D.h"
#include "host/system/Application.h"
#include "host/system/Files.h"
#include "host/system/Log.h"

namespace Host {

namespace {
std::string Lower(std::string_view s) {
  std::string out(s);
  // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
  // above 127 become where char is signed.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}
// Gives the asset its name: "ui/icon.big.png" becomes "icon.big", and a name whose only dot comes
// first, such as ".png", is kept whole.
std::string FileStem(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
// Folders searched for the system fonts, in order: the packaged fonts (on the web, the subset
// fonts) come before Debian's.
std::vector<std::string> FontFolders() {
  std::vector<std::string> dirs;
  // A folder named by the environment is searched before the others; an empty value counts as
  // unset.
  if (const char* env = std::getenv("VANTOR_FONT_DIR"); env && *env) dirs.emplace_back(env);
  dirs.push_back(Files::Join(Application::DataPath(), "fonts"));
  dirs.emplace_back("/usr/share/fonts/truetype/noto");
  dirs.emplace_back("/usr/share/fonts/opentype/noto");
  dirs.emplace_back("/usr/share/fonts/truetype/dejavu");
  return dirs;
}

// A face in a file: the first of its candidate names found is used.
struct FaceFile {
  const char* file;
  // Which face to take from a file that holds several; 0 for a file with just one.
  int index;
};
using Candidates = std::vector<FaceFile>;

// Candidates are the outer loop, so a preferred file in the last folder beats a second choice in
// the first. If nothing is found the result is empty and index keeps its old value.
std::string FindFont(const std::vector<std::string>& dirs, const Candidates& candidates, int& index) {
  for (const FaceFile& c : candidates)
    for (auto& dir : dirs) {
      std::string p = Files::Join(dir, c.file);
      if (Files::Exists(p)) {
        index = c.index;
        return p;
      }
    }
  return {};
}

// The fallbacks of every family, by weight (0 regular, 1 bold): the scripts Noto Sans lacks. The
// CJK collection's third face is Simplified Chinese (it holds the Japanese kana too); the web
// ships that face alone, cut down, as an OpenType file.
std::vector<Candidates> Fallbacks(int weight) {
  const bool bold = weight == 1;
  return {
      {{bold ? "NotoSansThai-Bold.ttf" : "NotoSansThai-Regular.ttf", 0}},
      {{bold ? "NotoSansDevanagari-Bold.ttf" : "NotoSansDevanagari-Regular.ttf", 0}},
      {{bold ? "NotoSansBengali-Bold.ttf" : "NotoSansBengali-Regular.ttf", 0}},
      {{bold ? "NotoSansTamil-Bold.ttf" : "NotoSansTamil-Regular.ttf", 0}},
      {{bold ? "NotoSansCJKsc-Bold.otf" : "NotoSansCJKsc-Regular.otf", 0},
       {bold ? "NotoSansCJK-Bold.ttc" : "NotoSansCJK-Regular.ttc", 2}},
  };
}
}  // namespace

std::string AssetLibrary::ResolvePath(const std::string& path) {
  // An empty path stays empty instead of turning into the data directory itself.
  if (path.empty() || path.front() == '/') return path;
  return Files::Join(Application::DataPath(), path);
}

ObjectId AssetLibrary::FindCached(const std::string& key) const {
  // An entry whose asset is gone is passed over, so the caller loads the file anew.
  for (auto& c : mCache)
    if (c.key == key && detail::ResolveObject(c.id)) return c.id;
  return {};
}

void AssetLibrary::Remember(std::string key, ObjectId id) {
  // Entries with the same key go first, including stale ones that FindCached skipped, so a key
  // appears at most once.
  mCache.erase(std::remove_if(mCache.begin(), mCache.end(), [&](const Cached& c) { return c.key == key; }),
               mCache.end());
  mCache.push_back({std::move(key), id});
}

void AssetLibrary::Destroy(ObjectId id) {
  if (id.IsNull()) return;
  // One asset may be cached under several keys, so every entry with this id is removed.
  mCache.erase(std::remove_if(mCache.begin(), mCache.end(), [&](const Cached& c) { return c.id == id; }), mCache.end());
  auto it = std::find_if(mAssets.begin(), mAssets.end(), [&](const auto& a) { return a->Id() == id; });
  if (it == mAssets.end()) return;
  std::unique_ptr<Asset> doomed = std::move(*it);  // erase first: the destructor may look at the library
  mAssets.erase(it);
}

Ref<Texture2D> AssetLibrary::LoadTexture(const std::string& path) {
  std::string full = ResolvePath(path);
  std::string key = "texture:" + full;
  if (ObjectId id = FindCached(key); !id.IsNull())
    return Ref<Texture2D>(static_cast<Texture2D*>(detail::ResolveObject(id)));
  // The reference stays valid while mAssets grows, because the vector moves the owning pointers
  // and not the textures.
  auto& tex = Create<Texture2D>(FileStem(path), 1, 1);
  std::string error;
  auto bytes = Files::ReadBytes(full, &error);
  if (!bytes) {
    Log::Error("Image \"" + path + "\" cannot be loaded: " + (error.empty() ? "the file cannot be read" : error) +
               "; a placeholder is shown instead");
    tex.MakePlaceholder();
  } else if (!tex.LoadImage(*bytes)) {
    Log::Error("Image \"" + path + "\" is damaged; a placeholder is shown instead");
    tex.MakePlaceholder();
  }
  // Remembered after a failure too: the next call for this path returns the placeholder without
  // reading the file or logging again, until the asset is destroyed.
  Remember(key, tex.Id());
  return Ref<Texture2D>(tex);
}

Ref<Sprite> AssetLibrary::LoadSprite(const std::string& path, float pixelsPerUnit, Vector2 pivot) {
  // Scale and pivot are part of the key, so one image can back several sprites. With the defaults
  // it ends in ":100.000000:0.500000,0.500000".
  std::string key = "sprite:" + ResolvePath(path) + ":" + std::to_string(pixelsPerUnit) + ":" +
                    std::to_string(pivot.x) + "," + std::to_string(pivot.y);
  if (ObjectId id = FindCached(key); !id.IsNull()) return Ref<Sprite>(static_cast<Sprite*>(detail::ResolveObject(id)));
  // Sprites of the same path share one texture through its own cache entry.
  Ref<Texture2D> tex = LoadTexture(path);
  Rect rect(0, 0, static_cast<float>(tex->Width()), static_cast<float>(tex->Height()));
  // A placeholder keeps the size a small sprite would have, so that it stays visible.
  float ppu = tex->IsPlaceholder() ? 8.0f : pixelsPerUnit;
  auto& sprite = Create<Sprite>(FileStem(path), tex, rect, pivot, ppu);
  Remember(key, sprite.Id());
  return Ref<Sprite>(sprite);
}

Ref<Font> AssetLibrary::LoadFont(const std::string& path) {
  std::string full = ResolvePath(path);
  std::string key = "font:" + full;
  if (ObjectId id = FindCached(key); !id.IsNull()) return Ref<Font>(static_cast<Font*>(detail::ResolveObject(id)));
  auto& font = Create<Font>(FileStem(path));
  std::string error;
  auto bytes = Files::ReadBytes(full, &error);
  if (!bytes) {
    Log::Error("Font \"" + path + "\" cannot be loaded: " + (error.empty() ? "the file cannot be read" : error) +
               "; text in it is drawn as boxes");
  } else if (!font.LoadFace(FontStyle::Normal, std::move(*bytes), path)) {
    Log::Error("Font \"" + path + "\" is damaged; text in it is drawn as boxes");
  }
  Remember(key, font.Id());
  return Ref<Font>(font);
}

Ref<Font> AssetLibrary::OsFont(std::string_view name) {
  std::string lower = Lower(name);
  // Each style's own face: Noto first, DejaVu where Noto is not installed.
  const char* family = "NotoSans";
  // Indexed by the numeric value of FontStyle in the loop below, so the rows must keep the order
  // regular, bold, italic, bold italic.
  std::array<Candidates, 4> own = {
      Candidates{{"NotoSans-Regular.ttf", 0}, {"DejaVuSans.ttf", 0}},
      Candidates{{"NotoSans-Bold.ttf", 0}, {"DejaVuSans-Bold.ttf", 0}},
      Candidates{{"NotoSans-Italic.ttf", 0}, {"DejaVuSans-Oblique.ttf", 0}},
      Candidates{{"NotoSans-BoldItalic.ttf", 0}, {"DejaVuSans-BoldOblique.ttf", 0}},
  };
  // Mono is tested first, so "Serif Mono" gets the mono family. "Sans Serif" contains both words
  // and therefore keeps the sans default.
  if (lower.find("mono") != std::string::npos || lower.find("courier") != std::string::npos) {
    family = "NotoSansMono";
    own = {Candidates{{"NotoSansMono-Regular.ttf", 0}, {"DejaVuSansMono.ttf", 0}},
           Candidates{{"NotoSansMono-Bold.ttf", 0}, {"DejaVuSansMono-Bold.ttf", 0}},
           Candidates{{"DejaVuSansMono-Oblique.ttf", 0}}, Candidates{{"DejaVuSansMono-BoldOblique.ttf", 0}}};
  } else if (lower.find("serif") != std::string::npos && lower.find("sans") == std::string::npos) {
    family = "NotoSerif";
    own = {Candidates{{"NotoSerif-Regular.ttf", 0}, {"DejaVuSerif.ttf", 0}},
           Candidates{{"NotoSerif-Bold.ttf", 0}, {"DejaVuSerif-Bold.ttf", 0}},
           Candidates{{"NotoSerif-Italic.ttf", 0}, {"DejaVuSerif-Italic.ttf", 0}},
           Candidates{{"NotoSerif-BoldItalic.ttf", 0}, {"DejaVuSerif-BoldItalic.ttf", 0}}};
  }
  // Keyed by family and not by the requested name: "Arial" and "Verdana" share one font, which
  // bears whichever name was asked for first.
  std::string key = std::string("osfont:") + family;
  if (ObjectId id = FindCached(key); !id.IsNull()) return Ref<Font>(static_cast<Font*>(detail::ResolveObject(id)));
  auto& font = Create<Font>(std::string(name.empty() ? family : name));
  auto dirs = FontFolders();
  std::string lacking;
  for (int s = 0; s < 4; ++s) {
    auto style = static_cast<FontStyle>(s);
    int index = 0;
    std::string p = FindFont(dirs, own[static_cast<std::size_t>(s)], index);
    if (!p.empty())
      if (FontBytes bytes = ReadFontFile(p)) font.LoadFace(style, std::move(bytes), p, index);
    // The other scripts' faces are read when a text first needs them.
    for (const Candidates& c : Fallbacks(style == FontStyle::Bold || style == FontStyle::BoldAndItalic ? 1 : 0)) {
      // Reusing index is fine here, as the style's own face has already been loaded with its
      // value.
      std::string f = FindFont(dirs, c, index);
      if (!f.empty()) font.AddFallbackFile(style, f, index);
      else if (s == 0) lacking += std::string(lacking.empty() ? "" : ", ") + c.back().file;
    }
  }
  // The folder list is only text for the messages below. Missing fallbacks are gathered for the
  // regular style alone, so each script is named once and not four times.
  std::string where;
  for (auto& d : dirs) where += (where.empty() ? "" : ", ") + d;
  if (!font.HasFace(FontStyle::Normal))
    Log::Error("System font " + std::string(own[0].front().file) + " was not found (looked in " + where +
               "); text is drawn as boxes");
  if (!lacking.empty())
    Log::Warning("Fonts " + lacking + " were not found (looked in " + where +
                 "); text in their scripts is drawn as boxes");
  Remember(key, font.Id());
  return Ref<Font>(font);
}

Ref<Texture2D> AssetLibrary::WhiteTexture() {
  // The handle reads as empty before the first call and after the texture is destroyed; both cases
  // create a new one.
  if (!mWhite) mWhite = Ref<Texture2D>(Create<Texture2D>("White", 4, 4, Color::White()));
  return mWhite;
}

Ref<Texture2D> AssetLibrary::PlaceholderTexture() {
  // Kept in a member instead of the cache, so no key is needed. Failed loads do not use this
  // texture; they turn their own into a placeholder.
  if (!mPlaceholder) {
    auto& t = Create<Texture2D>("Placeholder", 8, 8);
    t.MakePlaceholder();
    mPlaceholder = Ref<Texture2D>(t);
  }
  return mPlaceholder;
}

}  // namespace Host
