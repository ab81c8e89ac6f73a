#pragma once
// The authoring registry of resources: one list of named entries per kind, read in editor runs.
//
// In an editor run the registry is the packaged data asset "TeskResource" (TeskResource.xml in the
// application data directory; the text form is ResourceLists' with the authoring lists below),
// loaded on first use, or a new empty registry when there is none. On a device there is no registry
// and every lookup goes to the release database (ReleaseDatabase), as it does in the editor when
// `useReleaseDatabase` is set.
//
//   <TeskResource useReleaseDatabase="false">
//     <ResToInclude kind="Sprite"/>  <ResToExclude kind="Mesh"/>
//     <PathsToInclude path="Sprites"/>  <PathsToExclude path="Sprites/Old"/>
//     <Sprite name="bomb" path="Sprites/bomb"/>  ...
//   </TeskResource>
//
// The registry lives as long as the world it was loaded in (it is an asset of the world's library).
// Names are unique within a kind and case-sensitive. Editing (Add) is an authoring operation: it is
// refused once the world has run a frame, that is, while the application plays.

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/presentation/Asset.h"
#include "resources/ReleaseDatabase.h"
#include "resources/ResourceLists.h"

namespace VantorEngine::ResourceManagement {

class TeskResource : public Host::Asset, public ResourceLists {
 public:
  static constexpr const char* DataAssetName = "TeskResource";

  // Authoring setting: in the editor, answer lookups from the release database anyway.
  bool useReleaseDatabase = false;

  TeskResource();

  // The registry in an editor run (loaded or new), nullptr on a device. Valid for this call.
  static TeskResource* Instance();

  // Lookup by kind and exact name: the entry's object as T (KindTraits<kind>::Object), a new parsed
  // document for XmlDocument, or the empty T when nothing is found. Works everywhere.
  template <class T>
  static T Find(Res res, std::string_view name) {
    return ObjectAs<T>(Lookup(res, name));
  }
  static std::any Lookup(Res res, std::string_view name);

  // Appends an entry (editor only, before the world plays); false for None, a name the kind holds
  // already, on a device or while playing. A value of the wrong type for the kind throws
  // std::invalid_argument and adds nothing. A value outside the enumeration returns true and adds
  // nothing.
  static bool Add(Res res, std::string name, const std::any& value);
  static bool Contains(Res res, std::string_view name);
  static int Count(Res res);
  static int TotalResource();
  static int MissingResource();
  static bool TrueForAny(Res res, const std::function<bool(const IKeyValue&)>& predicate);
  // A new list of the entries of kind `type` as T (an entry class or IKeyValue); nothing for None,
  // values outside the enumeration and on a device.
  template <class T>
  static std::optional<std::vector<std::shared_ptr<T>>> GetResources(Res type) {
    TeskResource* self = Instance();
    if (!self) return std::nullopt;
    return self->EntriesAs<T>(type);
  }
  // Every kind of ResTypes with its entries (refreshed on each read); nothing on a device.
  static std::optional<ResourceTable> Resources();
  static void Clear();

  // The authoring lists. They need the registry: on a device reading logs an error and gives an
  // empty list, writing logs an error and changes nothing.
  static std::vector<std::string> PathsToInclude();
  static void SetPathsToInclude(std::vector<std::string> paths);
  static std::vector<std::string> PathsToExclude();
  static void SetPathsToExclude(std::vector<std::string> paths);
  static std::vector<Res> ResToInclude();
  static void SetResToInclude(std::vector<Res> kinds);
  static std::vector<Res> ResToExclude();
  static void SetResToExclude(std::vector<Res> kinds);

  // Authoring aid: logs, for each kind, the declaration of the registry's stored list of that kind.
  static void FieldDeclarationCode();

  // The first-use set-up of a new registry: empty lists, every kind excluded, no paths, release
  // database off. Does nothing once done.
  void Initialise();
  bool IsInitialised() const { return mInitialised; }
  // The text form. Parse throws std::runtime_error naming the first fault.
  static std::unique_ptr<TeskResource> Parse(std::string_view text);
  std::string ToText() const;

 private:
  static TeskResource* Require(const char* what);

  bool mInitialised = false;
  std::vector<Res> mResToInclude;
  std::vector<Res> mResToExclude;
  std::vector<std::string> mPathsToInclude;
  std::vector<std::string> mPathsToExclude;
  ResourceTable mResources;
};

}  // namespace VantorEngine::ResourceManagement
