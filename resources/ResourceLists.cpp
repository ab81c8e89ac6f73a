/*
 * Stores, looks up, reads and writes the keyed entries of every resource kind. Visit turns a
 * run-time kind into its typed list, and the generic lambdas passed to it recover the entry class
 * and value type from that list, so one body serves all kinds. Values arrive either as std::any
 * through Append or as XML through ReadEntries, which gathers a whole document in a scratch object
 * before adding anything. WriteEntries produces the form that ReadEntries accepts.
 */
#include "resources/ResourceLists.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "engine/core/Debugger.h"
#include "host/core/NumberText.h"
#include "host/core/TypeName.h"
#include "host/resources/Resources.h"

namespace VantorEngine::ResourceManagement {

namespace {

[[noreturn]] void TypeFault(Res kind, std::string_view key, const std::string& expected) {
  throw std::invalid_argument("A " + ToString(kind) + " entry holds a " + expected + "; the value given for \"" +
                              std::string(key) + "\" is of another type");
}

// Recovers the asset type A from a Host::Ref<A>, which Resolve needs to name the type it loads.
template <class T>
struct IsRef : std::false_type {};
template <class A>
struct IsRef<Host::Ref<A>> : std::true_type {
  using Asset = A;
};

// Unpacks a std::any into the entry's value type. any_cast matches exact types and converts
// nothing, so a double given for an Int32 entry ends in TypeFault, and each alternative accepted
// for texts and templates needs its own test.
template <class T>
T FromObject(const std::any& value, Res kind, std::string_view key) {
  if constexpr (EntryValue<T>::IsReference) {
    if (!value.has_value()) return T{};
  }
  if (const T* p = std::any_cast<T>(&value)) return *p;
  if constexpr (std::is_same_v<T, std::string>) {
    // A null pointer becomes an empty text, because building a std::string from null is undefined.
    if (auto* c = std::any_cast<const char*>(&value)) return *c ? std::string(*c) : std::string();
    if (auto* v = std::any_cast<std::string_view>(&value)) return std::string(*v);
  } else if constexpr (std::is_same_v<T, Host::TemplateRef>) {
    if (auto* t = std::any_cast<std::shared_ptr<const Host::ObjectTemplate>>(&value)) return Host::TemplateRef(*t);
    if (auto* t = std::any_cast<std::shared_ptr<Host::ObjectTemplate>>(&value)) return Host::TemplateRef(*t);
  }
  TypeFault(kind, key, Host::TypeName<T>());
}

[[noreturn]] void Fault(const pugi::xml_node& node, const std::string& what) {
  throw std::runtime_error("<" + std::string(node.name()) + "> at offset " + std::to_string(node.offset_debug()) +
                           ": " + what);
}

// Splits on spaces and tabs only. Empty or blank text gives an empty list, so the caller has to
// check the count.
std::vector<float> ParseFloats(const pugi::xml_node& node, std::string_view s) {
  std::vector<float> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i == s.size()) break;
    std::size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    float v = 0;
    auto [end, ec] = Host::NumberText::FromChars(s.data() + start, s.data() + i, v);
    // The number must fill its whole token: "0.5x" is refused rather than read as 0.5. Infinities
    // and NaN are refused too.
    if (ec != std::errc() || end != s.data() + i || !std::isfinite(v))
      Fault(node, "\"" + std::string(s.substr(start, i - start)) + "\" is not a number");
    out.push_back(v);
  }
  return out;
}

std::string FloatText(float v) {
  char buf[32];
  auto [end, ec] = Host::NumberText::ToChars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// A value kind's stored value from its text.
template <class T>
T ParseValue(const pugi::xml_node& node, std::string_view text) {
  if constexpr (std::is_same_v<T, std::string>) {
    return std::string(text);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (text == "true" || text == "True") return true;
    if (text == "false" || text == "False") return false;
    Fault(node, "a Boolean value is true or false, not \"" + std::string(text) + "\"");
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    std::int32_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars skips no blanks and takes no plus sign, so "+3" fails at once, "3 " fails because
    // a character is left over, and 2147483648 fails as out of range.
    if (ec != std::errc() || end != text.data() + text.size())
      Fault(node, "\"" + std::string(text) + "\" is not a 32-bit integer");
    return v;
  } else if constexpr (std::is_same_v<T, Host::Color>) {
    auto c = ParseFloats(node, text);
    if (c.size() != 3 && c.size() != 4) Fault(node, "a colour is three or four numbers (r g b [a])");
    // Three numbers mean an opaque colour: "0.2 0.3 0.8" gives an alpha of 1.
    return Host::Color(c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.0f);
  } else {
    static_assert(sizeof(T) == 0, "no text form");
  }
}

template <class T>
std::string ValueText(const T& v) {
  if constexpr (std::is_same_v<T, std::string>) return v;
  else if constexpr (std::is_same_v<T, bool>) return v ? "true" : "false";
  else if constexpr (std::is_same_v<T, std::int32_t>) return std::to_string(v);
  else if constexpr (std::is_same_v<T, Host::Color>)
    return FloatText(v.r) + " " + FloatText(v.g) + " " + FloatText(v.b) + " " + FloatText(v.a);
  else static_assert(sizeof(T) == 0, "no text form");
}

// A reference kind's value from the packaged name it refers to.
template <class T>
T Resolve(const std::string& path) {
  // An object template is referred to by its name, while the other reference kinds are loaded from
  // the packaged resources here.
  if constexpr (std::is_same_v<T, Host::TemplateRef>) return Host::TemplateRef(path);
  else if constexpr (std::is_same_v<T, std::shared_ptr<Host::AudioClip>>)
    return Host::Resources::Load<Host::AudioClip>(path);
  else return Host::Resources::Load<typename IsRef<T>::Asset>(path);
}

// The packaged name a reference came from; empty when it refers to nothing or to an asset made in
// code.
template <class T>
std::string ReferenceText(const T& v) {
  if constexpr (std::is_same_v<T, Host::TemplateRef>) return v.Name();
  else if constexpr (std::is_same_v<T, std::shared_ptr<Host::AudioClip>>) return Host::Resources::NameOf(v.get());
  else return v ? Host::Resources::NameOf(v.Id()) : std::string();
}

// Rejecting unknown attributes catches misspellings. A sprite with "pth" instead of "path" would
// otherwise pass as an entry that refers to nothing.
void OnlyAttributes(const pugi::xml_node& node, const char* second) {
  for (pugi::xml_attribute a : node.attributes()) {
    std::string_view n = a.name();
    if (n != "name" && n != second) Fault(node, "unknown attribute \"" + std::string(n) + "\"");
  }
}

}  // namespace

void ResourceLists::ReportWrongEntryType(Res res) {
  Debugger::LogError("The entries of kind " + ToString(res) + " are not of the entry class asked for");
}

int ResourceLists::Count(Res res) const {
  int n = 0;
  // For a value that is no kind the lambda is not called, and n stays 0.
  Visit(res, [&](const auto& list) { n = static_cast<int>(list.size()); });
  return n;
}

const IKeyValue* ResourceLists::FindEntry(Res res, std::string_view key) const {
  const IKeyValue* found = nullptr;
  Visit(res, [&](const auto& list) {
    for (auto& e : list)
      if (e->key() == key) {
        found = e.get();
        // Leaves only the lambda, but that also ends the scan, so with duplicate keys the earliest
        // entry wins.
        return;
      }
  });
  return found;
}

std::vector<std::shared_ptr<IKeyValue>> ResourceLists::Entries(Res res) const {
  std::vector<std::shared_ptr<IKeyValue>> out;
  // The vector is new but its pointers share the entry objects with the list. Later appends don't
  // show up in it, and the entries outlive a ClearLists.
  Visit(res, [&](const auto& list) { out.assign(list.begin(), list.end()); });
  return out;
}

void ResourceLists::Append(Res res, std::string key, const std::any& value) {
  Visit(res, [&](auto& list) {
    using Entry = typename std::decay_t<decltype(list)>::value_type::element_type;
    using T = typename Entry::ValueType;
    // Converted before the push, so a throw leaves the list as it was, and before `key` is moved
    // from, because the error message quotes it.
    T v = FromObject<T>(value, res, key);
    list.push_back(std::make_shared<Entry>(std::move(key), std::move(v)));
  });
}

bool ResourceLists::AppendCopy(Res res, const IKeyValue& entry) {
  bool done = false;
  Visit(res, [&](auto& list) {
    using Entry = typename std::decay_t<decltype(list)>::value_type::element_type;
    // The test is on the entry class, not the kind. String and XmlDocument both use StringKV, so
    // an entry of one is accepted into the list of the other.
    if (auto* e = dynamic_cast<const Entry*>(&entry)) {
      // A new entry object is made, so the two lists don't share one.
      list.push_back(std::make_shared<Entry>(*e));
      done = true;
    }
  });
  return done;
}

std::any ResourceLists::FindObject(Res res, std::string_view key) const {
  const IKeyValue* entry = FindEntry(res, key);
  if (!entry) return {};
  if (res != Res::XmlDocument) return entry->obj();
  // The cast holds because the XmlDocument list can contain only StringKV entries.
  const auto& text = static_cast<const StringKV*>(entry)->value();
  try {
    // Parsed again on each lookup, so every caller gets its own document and pays for the parsing.
    return Host::XmlDocument::Parse(text);
  } catch (const std::exception& e) {
    Debugger::LogError("The XML document \"" + std::string(key) +
                       "\" of the resource registry cannot be read: " + e.what());
    return {};
  }
}

int ResourceLists::MissingCount() const {
  int n = 0;
  // Only reference kinds are counted; an empty text or a zero is a legitimate value.
  for (Res kind : EngineResTypes)
    Visit(kind, [&](const auto& list) {
      for (auto& e : list) n += e->isMissing() ? 1 : 0;
    });
  return n;
}

void ResourceLists::ClearLists() {
  for (Res kind : ResTypes) Visit(kind, [](auto& list) { list.clear(); });
}

ResourceTable ResourceLists::Table() const {
  ResourceTable table;
  for (Res kind : ResTypes) table.emplace_back(kind, Entries(kind));
  return table;
}

void ResourceLists::ReadEntries(const pugi::xml_node& root, bool uniqueKeys,
                                const std::function<bool(const pugi::xml_node&)>& other) {
  // Everything is read into this scratch object first, so a fault in a late element leaves the
  // lists of this object untouched.
  ResourceLists read;
  for (pugi::xml_node node : root.children()) {
    // Comments and text between the elements are skipped.
    if (node.type() != pugi::node_element) continue;
    std::optional<Res> kind = ParseRes(node.name());
    // ParseRes accepts the name "None", which has no list, so it is treated like an unknown
    // element.
    if (!kind || *kind == Res::None) {
      // `other` runs during the reading, before the elements after this one have been checked.
      if (other && other(node)) continue;
      Fault(node, "this element is no kind of resource");
    }
    pugi::xml_attribute nameAttr = node.attribute("name");
    if (!nameAttr || !*nameAttr.value()) Fault(node, "the entry has no name");
    std::string key = nameAttr.value();
    // Both places are searched: this object for keys held before the call, and `read` for repeats
    // inside the same document. The same key under two different kinds is allowed.
    if (uniqueKeys && (Contains(*kind, key) || read.Contains(*kind, key)))
      Fault(node, "a second " + ToString(*kind) + " entry named \"" + key + "\"");
    read.Visit(*kind, [&](auto& list) {
      using Entry = typename std::decay_t<decltype(list)>::value_type::element_type;
      using T = typename Entry::ValueType;
      if constexpr (EntryValue<T>::IsReference) {
        OnlyAttributes(node, "path");
        pugi::xml_attribute path = node.attribute("path");
        // An absent path and an empty one both give an empty reference, and nothing is loaded.
        list.push_back(std::make_shared<Entry>(key, path && *path.value() ? Resolve<T>(path.value()) : T{}));
      } else {
        OnlyAttributes(node, "value");
        pugi::xml_attribute value = node.attribute("value");
        // Only a missing attribute is a fault here. value="" passes on to ParseValue, which
        // accepts it for texts and refuses it for the other value kinds.
        if (!value) Fault(node, "the entry has no value");
        list.push_back(std::make_shared<Entry>(key, ParseValue<T>(node, value.value())));
      }
    });
  }
  // Reached only when the whole document was read without a fault. Entries follow those already
  // present and keep their document order within each kind.
  for (Res kind : ResTypes)
    for (auto& e : read.Entries(kind)) AppendCopy(kind, *e);
}

void ResourceLists::WriteEntries(pugi::xml_node& root, std::vector<std::string>* unnamed) const {
  for (Res kind : ResTypes) {
    // The element name is the one ParseRes recognises, so written entries can be read back.
    std::string kindName = ToString(kind);
    Visit(kind, [&](const auto& list) {
      for (auto& e : list) {
        using Entry = typename std::decay_t<decltype(list)>::value_type::element_type;
        using T = typename Entry::ValueType;
        pugi::xml_node node = root.append_child(kindName.c_str());
        node.append_attribute("name") = e->key().c_str();
        if constexpr (EntryValue<T>::IsReference) {
          std::string path = ReferenceText(e->value());
          if (!path.empty()) node.append_attribute("path") = path.c_str();
          else if (unnamed && !EntryValue<T>::IsEmpty(e->value())) unnamed->push_back(kindName + " " + e->key());
        } else {
          node.append_attribute("value") = ValueText(e->value()).c_str();
        }
      }
    });
  }
}

}  // namespace VantorEngine::ResourceManagement
