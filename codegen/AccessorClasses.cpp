/*
 * Builds AccessorClass models from data texts and renders a model as a C++ header or as C# source.
 * The readers create the sections first, then append one member per entry through MemberOf, which
 * either makes an identifier or records why it could not. A structural problem, such as a repeated
 * registry name, throws at once, while naming problems stay in the model for FindFaults to
 * collect. The writers do not call FindFaults, so a caller has to run it before CppHeader,
 * CSharpSource or GenerateCSharp. Both writers walk the same sections and switch on SectionKind,
 * so a new kind needs a case in each.
 */
#include "codegen/AccessorClasses.h"

#include <cstdio>
#include <map>
#include <stdexcept>

#include "codegen/ClassGenerator.h"
#include "host/resources/XmlReading.h"
#include "localization/LocalizationTemplate.h"
#include "persistence/PrefType.h"
#include "resources/Res.h"

namespace VantorEngine::Serialization {

using ResourceManagement::Res;

namespace {

// --- Reading ---

class XmlFile {
 public:
  // `text` is kept as a view, because Where counts lines in it later, so the caller's buffer must
  // outlive this object. The nodes handed out belong to mDoc, which means the readers' maps of
  // seen nodes are valid just as long as their XmlFile.
  XmlFile(std::string_view text, std::string_view file, std::string_view root) : mText(text), mFile(file) {
    try {
      mRoot = Host::Xml::Parse(mDoc, text, {.root = root});
    } catch (const std::runtime_error& e) {
      // The parser is given the text but not its name, so the name is put in front here. Without
      // it nobody could tell which of the two files of ResourceAccessors was malformed.
      throw std::runtime_error(mFile + ": " + e.what());
    }
  }
  pugi::xml_node Root() const { return mRoot; }
  // "TeskResource.xml:12", the line of the element.
  std::string Where(const pugi::xml_node& node) const {
    std::ptrdiff_t offset = node.offset_debug();
    int line = 1;
    for (std::ptrdiff_t i = 0; i < offset && static_cast<std::size_t>(i) < mText.size(); ++i)
      line += mText[static_cast<std::size_t>(i)] == '\n';
    return mFile + ":" + std::to_string(line);
  }
  [[noreturn]] void Fault(const pugi::xml_node& node, const std::string& what) const {
    throw std::runtime_error(Where(node) + ": <" + node.name() + "> " + what);
  }
  // The attribute's text; a fault when it is missing or empty.
  std::string Required(const pugi::xml_node& node, const char* attribute) const {
    pugi::xml_attribute a = node.attribute(attribute);
    // A missing attribute tests false, and the second condition catches one that is present but
    // blank. Callers may therefore rely on a text of at least one character.
    if (!a || !*a.value()) Fault(node, std::string("has no ") + attribute);
    return a.value();
  }

 private:
  pugi::xml_document mDoc;
  pugi::xml_node mRoot;
  std::string_view mText;
  std::string mFile;
};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string Lower(std::string_view text) {
  std::string out(text);
  // Maps ASCII capitals alone, independent of the locale: "AudioClip" becomes "audioclip", and the
  // bytes of other characters stay as they are.
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

// A member named after `text`: the capitalised fixed name, or the plain fixed name.
AccessorMember MemberOf(std::string text, std::string origin, bool capitalised) {
  AccessorMember m;
  try {
    // The two-argument form throws for a text without an ASCII letter, the other replaces
    // characters and does not. A resource named "123" therefore gets a refusal here, while a
    // preference key "123" keeps "123" as its identifier and is left for FindFaults to judge.
    m.identifier = capitalised ? ClassField::FixName(text, false) : ClassField::FixName(text);
  } catch (const std::invalid_argument& e) {
    m.refusal = e.what();
  }
  // The moves come last because FixName above still reads `text`.
  m.text = std::move(text);
  m.origin = std::move(origin);
  return m;
}

// Two entries of one list with one name, as the registry refuses them.
void CheckUnique(const XmlFile& file, std::map<std::string, pugi::xml_node>& seen, const std::string& key,
                 const pugi::xml_node& node, const std::string& what) {
  // emplace leaves an existing entry alone, so `at->second` is the first node with this key and
  // its line can be quoted. Keys are compared exactly: "wood" and "Wood" both pass here, and a
  // clash of their identifiers is left to FindFaults.
  auto [at, added] = seen.emplace(key, node);
  if (!added)
    file.Fault(node, "is a second " + what + " " + Quoted(key) + " (the first is at " + file.Where(at->second) + ")");
}

std::string SectionNameOf(Res kind) {
  // "string" is one of ClassField's built-in words, and the ClassGenerator constructor throws for
  // a class of that name, so this section takes the plural.
  if (kind == Res::String) return "strings";
  return Lower(ResourceManagement::ToString(kind));
}

// Indexed like PrefTypeNames: PreferenceAccessors pairs the two by position and later finds a
// section by the type's index. Reordering one list alone would put keys under the wrong type.
const char* PrefSectionNames[PrefTypeCount] = {"integers", "floats",   "doubles",  "longs",       "strings", "bools",
                                               "vector2s", "vector3s", "vector4s", "quaternions", "colors"};

// --- Writing ---

std::string CppType(const AccessorSection& s) {
  static const std::map<std::string, std::string> prefTypes = {
      {"Integer", "int"},           {"Float", "float"},
      {"Double", "double"},         {"Long", "std::int64_t"},
      {"String", "std::string"},    {"Bool", "bool"},
      {"Vector2", "Host::Vector2"}, {"Vector3", "Host::Vector3"},
      {"Vector4", "Host::Vector4"}, {"Quaternion", "Host::Quaternion"},
      {"Color", "Host::Color"}};
  // at() throws std::out_of_range for a type name that is not in the table, so a new value type of
  // the store needs an entry here as well as a section name above.
  if (s.kind == SectionKind::Preference) return prefTypes.at(s.typeName);
  return "KindTraits<Res::" + s.typeName + ">::Object";
}

std::string CSharpType(const AccessorSection& s) {
  static const std::map<std::string, std::string> types = {
      {"Integer", "int"},    {"Float", "float"},      {"Double", "double"}, {"Long", "long"},
      {"String", "string"},  {"Bool", "bool"},        {"Boolean", "bool"},  {"Int32", "int"},
      {"strings", "string"}, {"audios", "AudioClip"}, {"sprites", "Sprite"}};
  // The table is searched with names of three origins: preference types, resource kinds and
  // localization section names, as in "audios" to AudioClip. A name without an entry is written
  // unchanged, so "Vector2" stays "Vector2".
  auto it = types.find(s.typeName);
  return it != types.end() ? it->second : s.typeName;
}

// Goes by the section's name; whatever is neither "audios" nor "sprites" falls through to the text
// lookup.
const char* LocalizationLookup(const AccessorSection& s) {
  if (s.name == "audios") return "GetAudio";
  if (s.name == "sprites") return "GetSprite";
  return "GetValueOf";
}

bool Has(const AccessorClass& a, SectionKind kind) {
  // Localization sections count when they have members, so an R3 without keys does not include the
  // localization header. The other kinds count even when empty, because a resource section still
  // writes its Type alias and needs the include for it.
  for (const AccessorSection& s : a.sections)
    if (s.kind == kind && (kind != SectionKind::Localization || !s.members.empty())) return true;
  return false;
}

// Each line of `text` as a "// " comment line.
std::string CppComment(std::string_view text, std::string_view indent) {
  std::string out;
  std::size_t start = 0;
  // The comparison includes the end of the text, so an empty text gives one bare "//" line and a
  // final line break gives one more. "a\n\nb" becomes "// a", "//" and "// b".
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    out += std::string(indent) + (line.empty() ? "//" : "// " + std::string(line)) + "\n";
    start = end + 1;
  }
  return out;
}

constexpr const char* kGeneratedNote =
    "Written by the build (tools/accessorgen) from the project's data files; edit those, not this file.";

}  // namespace

std::string AccessorSection::Names() const {
  std::string names;
  for (std::size_t i = 0; i < members.size(); ++i) names += (i ? "," : "") + members[i].text;
  return names;
}

// --- Readers ---

AccessorClass ResourceAccessors(std::string_view registryText, std::string_view registryFile,
                                std::string_view layersAndTagsText, std::string_view layersAndTagsFile) {
  AccessorClass r;
  r.name = "R";
  r.classNamespace = "VantorEngine.ResourceManagement";
  r.commentary =
      "The accessor class of the resource registry: one section per kind, each with the registered names\n"
      "joined by commas (Names) and one read-only property per name, a lookup by kind and exact name. A\n"
      "property whose resource is not found reads as empty. Also the layers' masks and the tags by name.";
  r.cppUsage =
      "  std::shared_ptr<const Host::ObjectTemplate> wood = R::objecttemplate::WoodA();\n"
      "  Host::Ref<Host::Sprite> heart = R::sprite::LifeEmpty();\n"
      "  int items = R::layers::GameItem;";
  // Creates one section per kind in the order of ResTypes, before anything is read. Entries are
  // filed below by KindIndex, so that index has to match the position in this list, and a kind
  // without entries still has a section.
  for (Res kind : ResourceManagement::ResTypes)
    r.sections.push_back({SectionNameOf(kind), SectionKind::Resource, ResourceManagement::ToString(kind), {}});

  XmlFile registry(registryText, registryFile, "TeskResource");
  std::map<Res, std::map<std::string, pugi::xml_node>> seen;
  for (pugi::xml_node node : registry.Root().children()) {
    if (node.type() != pugi::node_element) continue;
    std::string_view element = node.name();
    std::optional<Res> kind = ResourceManagement::ParseRes(element);
    if (!kind || *kind == Res::None) {
      // These four elements may stand in the registry without naming a resource, so they are
      // passed over. Other unknown elements, and Res::None, which is no kind to file an entry
      // under, end in the fault.
      if (element == "ResToInclude" || element == "ResToExclude" || element == "PathsToInclude" ||
          element == "PathsToExclude")
        continue;
      registry.Fault(node, "is no kind of resource");
    }
    std::string name = registry.Required(node, "name");
    // There is one map per kind, so a sprite and an audio clip may share a name while two sprites
    // may not.
    CheckUnique(registry, seen[*kind], name, node, std::string(element) + " entry named");
    r.sections[static_cast<std::size_t>(ResourceManagement::KindIndex(*kind))].members.push_back(
        MemberOf(name, std::string(element) + " " + Quoted(name) + " (" + registry.Where(node) + ")", true));
  }

  XmlFile names(layersAndTagsText, layersAndTagsFile, "LayersAndTags");
  AccessorSection layers{"layers", SectionKind::Layers, "", {}};
  AccessorSection tags{"tags", SectionKind::Tags, "", {}};
  std::map<std::string, pugi::xml_node> seenLayers, seenTags, seenIndices;
  for (pugi::xml_node node : names.Root().children()) {
    if (node.type() != pugi::node_element) continue;
    std::string_view element = node.name();
    std::string name = names.Required(node, "name");
    std::string origin = std::string(element) + " " + Quoted(name) + " (" + names.Where(node) + ")";
    if (element == "Layer") {
      CheckUnique(names, seenLayers, name, node, "layer named");
      std::string index = names.Required(node, "index");
      int value = -1;
      // With at most two characters, all digits, stoi can neither overflow nor meet a sign. "07"
      // gives 7, "+5" and "100" leave -1, and "32" is converted but fails the range test that
      // follows.
      if (index.size() <= 2 && index.find_first_not_of("0123456789") == std::string::npos) value = std::stoi(index);
      if (value < 0 || value > 31) names.Fault(node, "has the index " + Quoted(index) + ", not one of 0 to 31");
      // The key is the converted number and not the attribute's text, so "7" and "07" count as the
      // same index.
      CheckUnique(names, seenIndices, std::to_string(value), node, "layer with the index");
      AccessorMember m = MemberOf(name, origin, false);
      // The layer's bit: index 5 gives 32. The shift is done on an unsigned one because index 31
      // reaches the top bit, which becomes -2147483648 as an int.
      m.mask = static_cast<int>(1u << value);
      layers.members.push_back(std::move(m));
    } else if (element == "Tag") {
      CheckUnique(names, seenTags, name, node, "tag named");
      tags.members.push_back(MemberOf(name, origin, false));
    } else {
      names.Fault(node, "is neither a Layer nor a Tag");
    }
  }
  // Appended after the kinds, so the positions that KindIndex refers to do not shift.
  r.sections.push_back(std::move(layers));
  r.sections.push_back(std::move(tags));
  return r;
}

AccessorClass PreferenceAccessors(std::string_view keysText, std::string_view keysFile) {
  AccessorClass r2;
  r2.name = "R2";
  r2.classNamespace = "VantorEngine.Serialization";
  r2.commentary =
      "Named, typed handles on the preference store's keys, one section per value type, so game code\n"
      "names a preference by its handle instead of repeating a key and its type. Reading an absent key\n"
      "gives the type's zero value (and creates the entry for the primitive types); writing changes\n"
      "memory only, so the caller saves the store.";
  r2.cppUsage =
      "  int best = R2::integers::BestScore.Value();\n"
      "  R2::integers::BestScore.SetValue(best + 1);  // then VP::Save()";
  // Each type gets its section up front, so the generated class has the same sections whichever
  // keys the file holds.
  for (int i = 0; i < PrefTypeCount; ++i)
    r2.sections.push_back(
        {PrefSectionNames[i], SectionKind::Preference, std::string(PrefTypeNames[static_cast<std::size_t>(i)]), {}});

  XmlFile keys(keysText, keysFile, "PreferenceKeys");
  std::map<PrefType, std::map<std::string, pugi::xml_node>> seen;
  for (pugi::xml_node node : keys.Root().children()) {
    if (node.type() != pugi::node_element) continue;
    std::optional<PrefType> type = ParsePrefType(node.name());
    if (!type) keys.Fault(node, "is no value type of the preference store");
    std::string key = keys.Required(node, "key");
    // Uniqueness holds within one value type: an Integer and a String may both use the key "Best",
    // since they land in different sections.
    CheckUnique(keys, seen[*type], key, node, std::string(node.name()) + " key");
    r2.sections[IndexOf(*type)].members.push_back(
        MemberOf(key, std::string(node.name()) + " " + Quoted(key) + " (" + keys.Where(node) + ")", false));
  }
  return r2;
}

AccessorClass LocalizationAccessors(const std::vector<std::string>& strings, const std::vector<std::string>& audios,
                                    const std::vector<std::string>& sprites) {
  // classNamespace and cppUsage stay empty, so CppHeader puts R3 at global scope and leaves out
  // the usage block.
  AccessorClass r3;
  r3.name = "R3";
  r3.commentary =
      "The localization manager's keys, one section per catalogue (texts, sounds, pictures), each\n"
      "property the manager's lookup of its key in the current language.";
  // The section's name doubles as its typeName. CSharpType finds the property type by the latter,
  // and LocalizationLookup chooses the manager's method by the former.
  auto section = [](const char* name, const std::vector<std::string>& keys) {
    AccessorSection s{name, SectionKind::Localization, name, {}};
    for (const std::string& key : keys)
      s.members.push_back(MemberOf(key, std::string(name) + " key " + Quoted(key), false));
    return s;
  };
  r3.sections = {section("strings", strings), section("audios", audios), section("sprites", sprites)};
  return r3;
}

AccessorClass LocalizationAccessors(std::string_view templateText, std::string_view templateFile) {
  Localization::LocalizationTemplateText t;
  try {
    t = Localization::ReadLocalizationTemplate(templateText);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(std::string(templateFile) + ": " + e.what());
  }
  // Empty lists give the three sections with their names and types already set. The members are
  // added here instead of being passed in, because the other overload has no line numbers to put
  // into their origins.
  AccessorClass r3 = LocalizationAccessors({}, {}, {});
  // In the same order as r3.sections, which the loop indexes in parallel. Repeated keys are not
  // looked for here; two equal keys make one identifier, which FindFaults reports.
  const std::vector<Localization::TemplateKey>* catalogues[] = {&t.stringKeys, &t.audioKeys, &t.spriteKeys};
  for (std::size_t i = 0; i < 3; ++i) {
    AccessorSection& s = r3.sections[i];
    for (const Localization::TemplateKey& k : *catalogues[i])
      s.members.push_back(MemberOf(k.name,
                                   s.name + " key " + Quoted(k.name) + " (" + std::string(templateFile) + ":" +
                                       std::to_string(k.line) + ")",
                                   false));
  }
  return r3;
}

// --- Checks ---

bool IsCppReservedName(std::string_view id) {
  static constexpr std::string_view keywords[] = {
      "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch", "char",
      "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr", "constinit",
      "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete", "do", "double",
      "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if",
      "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or",
      "or_eq", "private", "protected", "public", "register", "reinterpret_cast", "requires", "return", "short",
      "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch", "template", "this",
      "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual",
      "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
      // Macros of the standard headers the generated headers include.
      "NULL", "EOF", "errno", "assert", "stdin", "stdout", "stderr", "EXIT_SUCCESS", "EXIT_FAILURE", "RAND_MAX"};
  for (std::string_view k : keywords)
    if (k == id) return true;
  if (id.find("__") != std::string_view::npos) return true;
  // This also catches names that FixName has prefixed. The key "List" is a built-in word, becomes
  // "_List" and is refused here for the capital after the underscore, whereas "int" becomes "_int"
  // and passes.
  return id.size() >= 2 && id[0] == '_' && id[1] >= 'A' && id[1] <= 'Z';
}

std::vector<std::string> FindFaults(const AccessorClass& accessors) {
  std::vector<std::string> faults;
  for (const AccessorSection& s : accessors.sections) {
    std::string where = accessors.name + "::" + s.name;
    // Starts afresh for each section, since each is written as its own struct and two sections may
    // use the same identifier. The pointers refer to members of `accessors`, which stays unchanged
    // here.
    std::map<std::string, const AccessorMember*> taken;
    std::vector<std::string> own = {"Names"};
    // Names the writers themselves declare in a section. Type and Kind come from CppHeader and
    // just for resources, so a tag called "Kind" is allowed.
    if (s.kind == SectionKind::Resource) own = {"Names", "Type", "Kind"};
    for (const AccessorMember& m : s.members) {
      // A refused member has no identifier, so the later tests would report it again for the wrong
      // reason. Each failed test ends the member's turn: it yields one fault and does not occupy a
      // name in `taken`.
      if (!m.refusal.empty()) {
        faults.push_back(m.origin + ": no member of " + where + " can be named after it: " + m.refusal);
        continue;
      }
      std::string id = Quoted(m.identifier);
      if (std::optional<std::string> error = ClassField::FindErrorInFieldName(m.identifier)) {
        faults.push_back(m.origin + ": the member " + id + " of " + where + " is no valid name (" + *error + ")");
        continue;
      }
      if (IsCppReservedName(m.identifier)) {
        faults.push_back(m.origin + ": the member " + id + " of " + where + " is a name C++ reserves");
        continue;
      }
      bool owned = false;
      for (const std::string& o : own) owned = owned || o == m.identifier;
      if (owned) {
        faults.push_back(m.origin + ": the member " + id + " of " + where + " is the name of the section's own " +
                         m.identifier);
        continue;
      }
      // The first member keeps the name and later ones are reported against it. In R, "wood a" and
      // "wood_a" both become "Wood_a", and so give one fault that quotes both origins.
      auto [at, added] = taken.emplace(m.identifier, &m);
      if (!added)
        faults.push_back(at->second->origin + " and " + m.origin + " both become the member " + id + " of " + where);
    }
  }
  return faults;
}

// --- Literals ---

std::string CppStringLiteral(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    // Where char is signed, a UTF-8 byte from 0x80 up would be negative and pass the test for
    // control characters below. As an unsigned value it falls through and is copied as it stands.
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          // Three octal digits always end the escape, whatever follows.
          char octal[5];
          // Five bytes hold the backslash, three digits and the terminator. 0x01 is written as
          // \001 and 0x7F as \177.
          std::snprintf(octal, sizeof octal, "\\%03o", c);
          out += octal;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

std::string CSharpStringLiteral(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char unit[7];
          std::snprintf(unit, sizeof unit, "\\u%04X", c);
          out += unit;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

// --- C++ ---

std::string CppHeader(const AccessorClass& a) {
  std::string h = "#pragma once\n";
  h += CppComment(a.commentary, "");
  if (!a.cppUsage.empty()) h += "//\n" + CppComment(a.cppUsage, "");
  h += "//\n" + CppComment(kGeneratedNote, "") + "\n";
  // The includes follow from the section kinds present. Layers and tags are grouped with the
  // resources, with which ResourceAccessors delivers them.
  bool resources = Has(a, SectionKind::Resource) || Has(a, SectionKind::Layers) || Has(a, SectionKind::Tags);
  bool preferences = Has(a, SectionKind::Preference);
  bool localization = Has(a, SectionKind::Localization);
  if (preferences) h += "#include <cstdint>\n#include <string>\n#include <utility>\n\n#include \"host/core/Math.h\"\n";
  if (preferences) h += "#include \"persistence/VP.h\"\n";
  if (resources) h += "#include \"resources/TeskResource.h\"\n";
  if (localization) h += "#include \"localization/TeskLocalization.h\"\n";
  if (preferences || resources || localization) h += "\n";

  std::string ns = a.classNamespace;
  // Ends because the replacement holds no dot: "VantorEngine.Serialization" becomes
  // "VantorEngine::Serialization" after one round.
  for (std::size_t at; (at = ns.find('.')) != std::string::npos;) ns.replace(at, 1, "::");
  if (!ns.empty()) h += "namespace " + ns + " {\n\n";
  h += "class " + a.name + " {\n public:\n";
  if (preferences) {
    // Written ahead of the sections because their handles are declared with this type. A handle
    // stores just the key, so Value and SetValue go to the store on each call and no copy can
    // become stale.
    h += "  // One preference of value type T, named by its key.\n"
         "  template <class T>\n"
         "  class PrefGetSet {\n"
         "   public:\n"
         "    explicit PrefGetSet(std::string key) : mKey(std::move(key)) {}\n"
         "    const std::string& Key() const { return mKey; }\n"
         "    T Value() const { return VP::Get<T>(mKey); }\n"
         "    void SetValue(const T& value) const { VP::Set<T>(mKey, value); }\n"
         "\n"
         "   private:\n"
         "    std::string mKey;\n"
         "  };\n\n";
  }
  for (const AccessorSection& s : a.sections) {
    h += "  struct " + s.name + " {\n";
    if (s.kind == SectionKind::Resource) {
      // Type and Kind must precede the members, whose return type is Type and whose lookup passes
      // Kind.
      h += "    using Type = " + CppType(s) + ";\n";
      h += "    static constexpr Res Kind = Res::" + s.typeName + ";\n";
    }
    h += "    static constexpr const char* Names = " + CppStringLiteral(s.Names()) + ";\n";
    for (const AccessorMember& m : s.members) {
      std::string key = CppStringLiteral(m.text);
      switch (s.kind) {
        case SectionKind::Resource:
          h += "    static Type " + m.identifier + "() { return TeskResource::Find<Type>(Kind, " + key + "); }\n";
          break;
        case SectionKind::Layers:
          h += "    static constexpr int " + m.identifier + " = " + std::to_string(m.mask) + ";\n";
          break;
        case SectionKind::Tags: h += "    static constexpr const char* " + m.identifier + " = " + key + ";\n"; break;
        case SectionKind::Preference:
          // `inline` lets the header be included by several source files and still define one
          // handle. The handle owns a std::string, so it cannot be constexpr like the layers and
          // tags.
          h += "    static inline const PrefGetSet<" + CppType(s) + "> " + m.identifier + "{" + key + "};\n";
          break;
        case SectionKind::Localization:
          // The return type is deduced, so the header need not spell out what each of the three
          // lookups gives. The leading "::" makes the name resolve from the global scope whatever
          // namespace the class is in.
          h += "    static auto " + m.identifier +
               "() { return ::VantorEngine::Localization::TeskLocalization::" + LocalizationLookup(s) + "(" + key +
               "); }\n";
          break;
      }
    }
    h += "  };\n";
  }
  h += "};\n";
  if (!ns.empty()) h += "\n}  // namespace " + ns + "\n";
  return h;
}

// --- C# ---

namespace {

// Used by both CSharpSource and GenerateCSharp, so the returned text and the written file have the
// same header. The constructor throws std::invalid_argument when the class name is refused.
ClassGenerator CSharpGenerator(const AccessorClass& a) {
  ClassGenerator g(a.name, ClassType::Class, ClassVisibility::PUBLIC_STATIC);
  g.classNamespace = a.classNamespace;
  g.ClassCommentary = a.commentary;
  return g;
}

void WriteCSharpBody(const AccessorClass& a, CodeWriter& w) {
  if (Has(a, SectionKind::Preference)) {
    ClassField prefGetSet;
    // The whole struct is passed as the declaration code of a single field, which WriteField
    // prints unchanged under its summary comment.
    prefGetSet.InitializeLikeObject(
        "PrefGetSet",
        "public struct PrefGetSet<T> { private string mKey; public PrefGetSet(string key) { mKey = key; } "
        "public string Key { get { return mKey; } } public T Value { get { return VP.Get<T>(mKey); } "
        "set { VP.Set<T>(mKey, value); } } }",
        "One preference of value type T, named by its key.");
    ClassGenerator::WriteField({prefGetSet}, w);
    w.WriteLine();
  }
  for (const AccessorSection& s : a.sections) {
    ClassGenerator section(s.name, ClassType::Class, ClassVisibility::PUBLIC_STATIC);
    // WriteSubClass writes the section's opening and closing lines and raises the indentation in
    // between. Its callback takes no writer, so the lambda captures `w`.
    ClassGenerator::WriteSubClass(section, w, [&] {
      // The first slot is reserved for Names, so the list stands ahead of the members, as in the
      // C++ header.
      std::vector<ClassField> fields(1);
      fields[0].InitializeLikeObject("Names", "public const string Names = " + CSharpStringLiteral(s.Names()) + ";",
                                     "");
      for (const AccessorMember& m : s.members) {
        std::string key = CSharpStringLiteral(m.text);
        std::string type = CSharpType(s);
        std::string code;
        switch (s.kind) {
          case SectionKind::Resource:
            code = "public static " + type + " " + m.identifier + " { get { return TeskResource.Find<" + type +
                   ">(Res." + s.typeName + ", " + key + "); } }";
            break;
          case SectionKind::Layers:
            code = "public const int " + m.identifier + " = " + std::to_string(m.mask) + ";";
            break;
          case SectionKind::Tags: code = "public const string " + m.identifier + " = " + key + ";"; break;
          case SectionKind::Preference:
            code = "public static PrefGetSet<" + type + "> " + m.identifier + " = new PrefGetSet<" + type + ">(" + key +
                   ");";
            break;
          case SectionKind::Localization:
            code = "public static " + type + " " + m.identifier + " { get { return TeskLocalization." +
                   LocalizationLookup(s) + "(" + key + "); } }";
            break;
        }
        ClassField f;
        // A refused identifier leaves the field invalid, and WriteField then logs it and drops the
        // member. Running FindFaults first turns such a silent gap into a reported fault.
        f.InitializeLikeObject(m.identifier, code, "");
        fields.push_back(std::move(f));
      }
      ClassGenerator::WriteField(fields, w);
    });
  }
}

}  // namespace

std::string CSharpSource(const AccessorClass& a) {
  return CSharpGenerator(a).Text([&](CodeWriter& w) { WriteCSharpBody(a, w); });
}

void GenerateCSharp(const AccessorClass& a, const std::string& directory) {
  // Generate joins path and class name without a separator, so the slash has to be added here.
  CSharpGenerator(a).Generate(directory + "/", [&](CodeWriter& w) { WriteCSharpBody(a, w); });
}

}  // namespace VantorEngine::Serialization
