/*
 * Answers resource lookups from a database component in the scene, building it from a packaged XML
 * text when the scene has none. Lookup goes through FindTemplate, which reads the text with
 * ReadTemplate and instantiates a template around the lists. In the other direction,
 * CreateTemplate fills a database from the registry and TemplateText writes its lists as XML under
 * the root name that ReadTemplate requires.
 */
#include "resources/ReleaseDatabase.h"

#include <sstream>
#include <stdexcept>

#include "engine/core/Debugger.h"
#include "host/resources/Resources.h"
#include "host/resources/XmlReading.h"
#include "host/scene/Template.h"
#include "host/scene/World.h"
#include "host/system/Log.h"
#include "resources/TeskResource.h"

namespace VantorEngine::ResourceManagement {

// True means a database was present or has just been made. A failure is logged but not remembered
// here, so a later call tries again.
bool ReleaseDatabase::FindTemplate() {
  if (!IsMissingInScene()) return true;
  // The host logs which file it looked for when there is none.
  Host::Ref<Host::TextResource> text = Host::Resources::Load<Host::TextResource>(PrebaName);
  if (!text) {
    Debugger::LogError(std::string("The release database's object template \"") + PrebaName +
                       "\" has not been created");
    return false;
  }
  // The text is read in full before any object is created, so a damaged one leaves the scene
  // unchanged.
  ResourceLists lists;
  try {
    ReadTemplate(text->Text(), lists);
  } catch (const std::exception& e) {
    std::string file = Host::Resources::Locate(Host::ResourceKind::TextResource, PrebaName).value_or(PrebaName);
    Host::Log::Error(std::string("The release database's object template \"") + PrebaName + "\" (" + file +
                     ") is damaged: " + e.what());
    return false;
  }
  // The lambda refers to the local lists and moves them out, so this template serves for one
  // instantiation, within this call.
  Host::ObjectTemplate tpl(PrebaName, [&lists](Host::SceneObject& root) {
    auto& db = root.AddComponent<ReleaseDatabase>();
    // The cast limits the assignment to the ResourceLists part of the component.
    static_cast<ResourceLists&>(db) = std::move(lists);
  });
  tpl.Instantiate();
  return true;
}

std::any ReleaseDatabase::Lookup(Res res, std::string_view name) {
  // Res::None returns first, so it never causes a database to be built.
  if (res == Res::None || !FindTemplate()) return {};
  ReleaseDatabase* self = Instance();
  return self ? self->FindObject(res, name) : std::any();
}

// Unlike Lookup, this does not build a database: with no instance the value is dropped.
void ReleaseDatabase::Add(Res res, std::string name, const std::any& value) {
  if (!IsKind(res)) return;
  if (ReleaseDatabase* self = Instance()) self->Append(res, std::move(name), value);
}

void ReleaseDatabase::CreateTemplate() {
  std::optional<ResourceTable> table = TeskResource::Resources();
  if (!table) {
    Debugger::LogError("ReleaseDatabase::CreateTemplate needs the resource registry, which exists only in editor runs");
    return;
  }
  Host::SceneObject& object = Host::World::Current().CreateSceneObject(PrebaName);
  auto& db = object.AddComponent<ReleaseDatabase>();
  db.ClearLists();
  // Straight into the new database: another one may already be the scene's instance.
  for (auto& [kind, entries] : *table)
    for (auto& e : entries) db.AppendCopy(kind, *e);
}

std::string ReleaseDatabase::TemplateText(std::vector<std::string>* unnamed) const {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child(PrebaName);
  WriteEntries(root, unnamed);
  std::ostringstream out;
  doc.save(out, "  ");
  return out.str();
}

// Errors leave as exceptions, which FindTemplate catches and logs.
void ReleaseDatabase::ReadTemplate(std::string_view text, ResourceLists& into) {
  pugi::xml_document doc;
  pugi::xml_node root = Host::Xml::Parse(doc, text, {.root = PrebaName});
  if (root.first_attribute()) throw std::runtime_error(std::string("<") + PrebaName + "> takes no attributes");
  into.ReadEntries(root, false);
}

}  // namespace VantorEngine::ResourceManagement
