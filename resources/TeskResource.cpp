/*
 * Keeps the resource registry of an editor run and answers lookups by kind and name from it or
 * from the release database. The static queries go through Instance(), which loads the packaged
 * asset on first use, hands it to the world's asset library and remembers it by reference. On a
 * device Instance() gives null and the queries come back empty, except Lookup, which turns to the
 * release database. Parse and ToText convert between the registry and its XML form, so they must
 * agree on element and attribute names.
 */
#include "resources/TeskResource.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "engine/core/Debugger.h"
#include "host/resources/Resources.h"
#include "host/resources/XmlReading.h"
#include "host/scene/Time.h"
#include "host/system/Application.h"
#include "host/system/Log.h"

namespace VantorEngine::ResourceManagement {

namespace {

// Does not own the registry: once the world's library lets it go, Get() gives null and Instance()
// loads again.
Host::Ref<TeskResource>& Loaded() {
  static Host::Ref<TeskResource> registry;
  return registry;
}

// The registry of this run: the packaged data asset, or a new one when it is missing or damaged.
std::unique_ptr<TeskResource> LoadRegistry() {
  // Kept for the error message below; the load itself goes by asset name.
  std::string file;
  if (auto located = Host::Resources::Locate(Host::ResourceKind::TextResource, TeskResource::DataAssetName)) {
    file = *located;
    if (Host::Ref<Host::TextResource> text = Host::Resources::Load<Host::TextResource>(TeskResource::DataAssetName)) {
      // A fault thrown by Parse ends here, so a damaged file costs its entries but does not stop
      // the run.
      try {
        return TeskResource::Parse(text->Text());
      } catch (const std::exception& e) {
        Host::Log::Error("The resource registry \"" + std::string(TeskResource::DataAssetName) + "\" (" + file +
                         ") is damaged: " + e.what() + "; an empty registry is used");
      }
    }
  }
  // Reached after a missing asset, a failed load and a parse fault alike. This registry excludes
  // every kind, whereas a parsed one has just the exclusions its file lists.
  auto fresh = std::make_unique<TeskResource>();
  fresh->Initialise();
  return fresh;
}

bool IsPlaying() { return Host::Time::FrameCount() > 0; }

}  // namespace

TeskResource::TeskResource() : Host::Asset(DataAssetName) {}

void TeskResource::Initialise() {
  // Parse sets the flag too, so a call on a loaded registry cannot wipe its entries.
  if (mInitialised) return;
  ClearLists();
  mPathsToInclude.clear();
  mPathsToExclude.clear();
  mResToExclude.assign(ResTypes.begin(), ResTypes.end());
  mResToInclude.clear();
  useReleaseDatabase = false;
  mInitialised = true;
}

TeskResource* TeskResource::Instance() {
  if (!Host::Application::IsEditor()) return nullptr;
  if (TeskResource* r = Loaded().Get()) return r;
  // The library takes ownership; the reference is then made from the adopted object, so later
  // calls find the same registry.
  TeskResource& adopted = Host::AssetLibrary::Current().Adopt(LoadRegistry());
  Loaded() = Host::Ref<TeskResource>(adopted);
  return &adopted;
}

std::any TeskResource::Lookup(Res res, std::string_view name) {
  if (res == Res::None) return {};
  TeskResource* self = Instance();
  // The flag redirects lookups alone: Contains, Count and TrueForAny still read the registry's own
  // lists.
  if (!self || self->useReleaseDatabase) return ReleaseDatabase::Lookup(res, name);
  return self->FindObject(res, name);
}

bool TeskResource::Add(Res res, std::string name, const std::any& value) {
  TeskResource* self = Instance();
  // The null test must come first because the last test uses self. The name is checked here,
  // before it is moved from below.
  if (!self || IsPlaying() || res == Res::None || self->ResourceLists::Contains(res, name)) return false;
  self->Append(res, std::move(name), value);
  return true;
}

bool TeskResource::Contains(Res res, std::string_view name) {
  TeskResource* self = Instance();
  // The qualification is needed: a plain self->Contains would pick this static method again and
  // recurse without end.
  return self && self->ResourceLists::Contains(res, name);
}

int TeskResource::Count(Res res) {
  TeskResource* self = Instance();
  return self ? self->ResourceLists::Count(res) : 0;
}

int TeskResource::TotalResource() {
  int total = 0;
  // Each Count asks Instance() again, so on a device the sum is made of zeros.
  for (Res kind : ResTypes) total += Count(kind);
  return total;
}

int TeskResource::MissingResource() {
  TeskResource* self = Instance();
  return self ? self->MissingCount() : 0;
}

bool TeskResource::TrueForAny(Res res, const std::function<bool(const IKeyValue&)>& predicate) {
  TeskResource* self = Instance();
  // An empty std::function would throw when called, so it counts as no match.
  if (!self || !predicate) return false;
  for (auto& e : self->Entries(res))
    if (predicate(*e)) return true;
  return false;
}

std::optional<ResourceTable> TeskResource::Resources() {
  TeskResource* self = Instance();
  if (!self) return std::nullopt;
  // The table is rebuilt from the current lists, and the caller gets a copy that later edits do
  // not resize.
  self->mResources = self->Table();
  return self->mResources;
}

void TeskResource::Clear() {
  // Empties the entry lists but keeps the authoring lists, the release database setting and the
  // initialised flag.
  if (TeskResource* self = Instance()) self->ClearLists();
}

// Gives the registry or logs an error and returns null, so callers must test the result. The
// setters pass the same name as their getters, so both log the same text.
TeskResource* TeskResource::Require(const char* what) {
  TeskResource* self = Instance();
  if (!self)
    Debugger::LogError(std::string("TeskResource::") + what +
                       " needs the resource registry, which exists only in editor runs");
  return self;
}

std::vector<std::string> TeskResource::PathsToInclude() {
  TeskResource* self = Require("PathsToInclude");
  return self ? self->mPathsToInclude : std::vector<std::string>{};
}
void TeskResource::SetPathsToInclude(std::vector<std::string> paths) {
  // Replaces the whole list; duplicates are kept as given.
  if (TeskResource* self = Require("PathsToInclude")) self->mPathsToInclude = std::move(paths);
}
std::vector<std::string> TeskResource::PathsToExclude() {
  TeskResource* self = Require("PathsToExclude");
  return self ? self->mPathsToExclude : std::vector<std::string>{};
}
void TeskResource::SetPathsToExclude(std::vector<std::string> paths) {
  if (TeskResource* self = Require("PathsToExclude")) self->mPathsToExclude = std::move(paths);
}
std::vector<Res> TeskResource::ResToInclude() {
  TeskResource* self = Require("ResToInclude");
  return self ? self->mResToInclude : std::vector<Res>{};
}
void TeskResource::SetResToInclude(std::vector<Res> kinds) {
  if (TeskResource* self = Require("ResToInclude")) self->mResToInclude = std::move(kinds);
}
std::vector<Res> TeskResource::ResToExclude() {
  TeskResource* self = Require("ResToExclude");
  return self ? self->mResToExclude : std::vector<Res>{};
}
void TeskResource::SetResToExclude(std::vector<Res> kinds) {
  if (TeskResource* self = Require("ResToExclude")) self->mResToExclude = std::move(kinds);
}

void TeskResource::FieldDeclarationCode() {
  // Matched to ResTypes and ResNames by index, so a new kind needs its class at the same position,
  // and there must be a class for each kind or the loop reads past the end.
  static constexpr std::string_view kClasses[] = {"AnimationClipKV",
                                                  "AudioClipKV",
                                                  "FontKV",
                                                  "ObjectTemplateKV",
                                                  "UiSkinKV",
                                                  "MaterialKV",
                                                  "MeshKV",
                                                  "PhysicsMaterial3DKV",
                                                  "Physics2DMaterialKV",
                                                  "ShaderKV",
                                                  "SpriteKV",
                                                  "TextResourceKV",
                                                  "Texture2DKV",
                                                  "StringKV",
                                                  "BoolKV",
                                                  "ColorKV",
                                                  "IntKV",
                                                  "StringKV"};
  // For i = 0 the line starts with std::vector<std::shared_ptr<AnimationClipKV>> m, followed by
  // ResNames[0].
  for (std::size_t i = 0; i < ResTypes.size(); ++i)
    Debugger::Log("std::vector<std::shared_ptr<" + std::string(kClasses[i]) + ">> m" + std::string(ResNames[i]) +
                  ";  // stored with the registry, hidden from the inspector");
}

std::unique_ptr<TeskResource> TeskResource::Parse(std::string_view text) {
  pugi::xml_document doc;
  pugi::xml_node root = Host::Xml::Parse(doc, text, {.root = DataAssetName});
  auto registry = std::make_unique<TeskResource>();
  // The attribute may be absent, which leaves the default false. Matching is exact: "True" or "1"
  // is a fault.
  for (pugi::xml_attribute a : root.attributes()) {
    std::string_view n = a.name(), v = a.value();
    if (n != "useReleaseDatabase")
      throw std::runtime_error("<TeskResource>: unknown attribute \"" + std::string(n) + "\"");
    if (v != "true" && v != "false")
      throw std::runtime_error("<TeskResource>: useReleaseDatabase must be true or false");
    registry->useReleaseDatabase = v == "true";
  }
  // Handles the authoring elements during ReadEntries. Returning true marks the element as dealt
  // with; false leaves it to ReadEntries.
  auto authoring = [&](const pugi::xml_node& node) {
    std::string_view n = node.name();
    // Always throws, so the code after a call to it can rely on the condition that was tested.
    auto fault = [&](const std::string& what) {
      throw std::runtime_error("<" + std::string(n) + "> at offset " + std::to_string(node.offset_debug()) + ": " +
                               what);
    };
    if (n == "ResToInclude" || n == "ResToExclude") {
      std::optional<Res> kind = ParseRes(node.attribute("kind").value());
      // Past this line kind holds a value other than None, which makes the dereference below
      // valid.
      if (!kind || *kind == Res::None) fault("\"" + std::string(node.attribute("kind").value()) + "\" is no kind");
      (n == "ResToInclude" ? registry->mResToInclude : registry->mResToExclude).push_back(*kind);
      return true;
    }
    if (n == "PathsToInclude" || n == "PathsToExclude") {
      // Tests that the attribute is present, not what it holds, so path="" is accepted.
      if (!node.attribute("path")) fault("the element has no path");
      (n == "PathsToInclude" ? registry->mPathsToInclude : registry->mPathsToExclude)
          .emplace_back(node.attribute("path").value());
      return true;
    }
    return false;
  };
  registry->ReadEntries(root, true, authoring);
  // Set last, after the entries are read; without it a later Initialise would clear them and
  // exclude every kind.
  registry->mInitialised = true;
  return registry;
}

std::string TeskResource::ToText() const {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child(DataAssetName);
  root.append_attribute("useReleaseDatabase") = useReleaseDatabase ? "true" : "false";
  // The text from ToString lives until the end of the statement, and pugixml copies it into the
  // document on assignment. List order is kept, so Parse reads the kinds back in the same
  // sequence.
  for (Res r : mResToInclude) root.append_child("ResToInclude").append_attribute("kind") = ToString(r).c_str();
  for (Res r : mResToExclude) root.append_child("ResToExclude").append_attribute("kind") = ToString(r).c_str();
  for (auto& p : mPathsToInclude) root.append_child("PathsToInclude").append_attribute("path") = p.c_str();
  for (auto& p : mPathsToExclude) root.append_child("PathsToExclude").append_attribute("path") = p.c_str();
  WriteEntries(root);
  std::ostringstream out;
  // Indents by two spaces; pugixml also writes an XML declaration, as the document has none of its
  // own.
  doc.save(out, "  ");
  return out.str();
}

}  // namespace VantorEngine::ResourceManagement
