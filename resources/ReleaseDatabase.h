#pragma once
// The release database: the registry's lists on a scene object, which answers every lookup on a
// device. It is a single-instance behaviour; its content is shipped as the packaged object template
// "TeskResourceTemplate" (TeskResourceTemplate.xml in the application data directory), written at
// build time by the `releasedb` tool from the registry with CreateTemplate. The first lookup of a run
// instantiates the template; the single-instance base then keeps the object across scene loads.
//
// Template text: the entries in ResourceLists' form under a <TeskResourceTemplate> root.

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Singleton.h"
#include "resources/ResourceLists.h"

namespace VantorEngine::ResourceManagement {

class ReleaseDatabase : public DesignPatterns::Singleton<ReleaseDatabase>, public ResourceLists {
 public:
  static constexpr const char* PrebaName = "TeskResourceTemplate";

  // Makes sure a release database is in the scene: true when one is active, or once the packaged
  // template has been instantiated; false (error logged) when the template is missing or damaged.
  static bool FindTemplate();

  // Lookup by kind and exact name, as TeskResource::Find; loads the template on first use.
  template <class T>
  static T Find(Res res, std::string_view name) {
    return ObjectAs<T>(Lookup(res, name));
  }
  static std::any Lookup(Res res, std::string_view name);

  // Appends an entry to the current instance (no duplicate test). A value of the wrong type for
  // the kind throws std::invalid_argument; None and values outside the enumeration add nothing.
  static void Add(Res res, std::string name, const std::any& value);
  // A new list of the entries of kind `type` of the database in the scene, as T. Nothing for None
  // and values outside the enumeration. It loads no template and creates no database: without one
  // the list is empty.
  template <class T>
  static std::optional<std::vector<std::shared_ptr<T>>> GetResources(Res type) {
    if (!IsKind(type)) return std::nullopt;
    if (IsMissingInScene()) return std::vector<std::shared_ptr<T>>{};
    return Instance()->EntriesAs<T>(type);
  }

  // Authoring step (editor): a new scene object "TeskResourceTemplate" with a release database
  // holding a copy of every registry entry, kind by kind in ResTypes order. Each entry's value is
  // copied as the registry holds it (an object template by its registered name).
  static void CreateTemplate();

  // The template's text; the keys of entries that refer to assets made in code (which have no
  // packaged name and are written as missing) are added to `unnamed` when given.
  std::string TemplateText(std::vector<std::string>* unnamed = nullptr) const;
  // Reads template text into `into`. Throws std::runtime_error naming the first fault.
  static void ReadTemplate(std::string_view text, ResourceLists& into);
};

}  // namespace VantorEngine::ResourceManagement
