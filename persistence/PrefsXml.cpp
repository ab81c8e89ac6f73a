// The XML form of the store (Serializer's XmlFile format). Nothing in the game stores its
// preferences this way; it is offered for tools and for people who want to read or edit a store.
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <VP>
//     <mPreferences>
//       <ArrayOfIPref type="Integer">            one per PrefType, in value order
//         <PrefOfInt32>                          PrefOf + Int32, Single, Double, Int64, String, Boolean
//           <mType>Integer</mType>
//           <mKey>BestScore</mKey>
//           <mValue>12</mValue>
//           <mErrorMessage>...</mErrorMessage>   only when the entry has one
//         </PrefOfInt32>
//       </ArrayOfIPref>
//       ...
//     </mPreferences>
//   </VP>
//
// The element names follow the fields of the stored classes. Numbers are written in their shortest
// round-trip form ("INF", "-INF" and "NaN" for the special values), booleans as "true"/"false",
// texts as element content. A list read back gets the capacity that adding its entries one by one
// gives (the XML form does not keep capacities). Texts that XML 1.0 cannot carry (control characters
// other than tab, line feed and carriage return) cannot be written.

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <pugixml.hpp>

#include "host/core/NumberText.h"
#include "host/resources/XmlReading.h"
#include "persistence/VP.h"
#include "persistence/detail/Utf8.h"

namespace VantorEngine::Serialization {

namespace {

using IPref = VP::IPref;

constexpr std::string_view kEntryElements[] = {"PrefOfInt32", "PrefOfSingle", "PrefOfDouble",
                                               "PrefOfInt64", "PrefOfString", "PrefOfBoolean"};
constexpr int ValueKindOfList(std::size_t list) { return list < 6 ? static_cast<int>(list) : 4; }

[[noreturn]] void Bad(const std::string& what) { throw std::runtime_error("damaged preference XML: " + what); }

void CheckText(std::string_view s) {
  if (!IsValidUtf8(s)) throw std::invalid_argument("A key or text of the store is not valid UTF-8");
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      throw std::invalid_argument("A key or text of the store holds a control character XML cannot carry");
    }
  }
}

template <class F>
std::string Number(F v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  char buf[64];
  auto r = Host::NumberText::ToChars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

template <class T>
T ParseNumber(std::string_view s, const char* what) {
  if constexpr (std::is_floating_point_v<T>) {
    if (s == "NaN") return std::numeric_limits<T>::quiet_NaN();
    if (s == "INF") return std::numeric_limits<T>::infinity();
    if (s == "-INF") return -std::numeric_limits<T>::infinity();
  }
  T v{};
  auto r = Host::NumberText::FromChars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) Bad(std::string(what) + " '" + std::string(s) + "'");
  return v;
}

void AddText(pugi::xml_node parent, const char* name, std::string_view text) {
  CheckText(text);
  parent.append_child(name).append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
}

// The text content of a child element that must be there.
std::string ChildText(pugi::xml_node parent, const char* name) {
  pugi::xml_node child = parent.child(name);
  if (!child) Bad(std::string("an entry has no ") + name);
  return child.text().get();
}

void WriteEntry(pugi::xml_node list, std::size_t index, const IPref& entry) {
  const int kind = ValueKindOfList(index);
  pugi::xml_node e = list.append_child(std::string(kEntryElements[kind]).c_str());
  AddText(e, "mType", ToString(entry.Type()));
  AddText(e, "mKey", entry.Key());
  auto as = [&]<class T>(T*) -> const VP::Pref<T>& {
    if (typeid(entry) != typeid(VP::Pref<T>)) throw std::invalid_argument("A list holds an entry of another type");
    return static_cast<const VP::Pref<T>&>(entry);
  };
  switch (kind) {
    case 0: AddText(e, "mValue", std::to_string(as(static_cast<int*>(nullptr)).Value())); break;
    case 1: AddText(e, "mValue", Number(as(static_cast<float*>(nullptr)).Value())); break;
    case 2: AddText(e, "mValue", Number(as(static_cast<double*>(nullptr)).Value())); break;
    case 3: AddText(e, "mValue", std::to_string(as(static_cast<std::int64_t*>(nullptr)).Value())); break;
    case 4: AddText(e, "mValue", as(static_cast<std::string*>(nullptr)).Value()); break;
    default: AddText(e, "mValue", as(static_cast<bool*>(nullptr)).Value() ? "true" : "false"); break;
  }
  if (std::optional<std::string> error = entry.ErrorMessage()) AddText(e, "mErrorMessage", *error);
}

std::unique_ptr<IPref> ReadEntry(pugi::xml_node e, std::size_t index) {
  const int kind = ValueKindOfList(index);
  if (std::string_view(e.name()) != kEntryElements[kind]) {
    Bad("the " + ToString(static_cast<PrefType>(index)) + " list holds a <" + e.name() + ">");
  }
  std::optional<PrefType> type = ParsePrefType(ChildText(e, "mType"));
  if (!type || IndexOf(*type) != index)
    Bad("an entry of the " + ToString(static_cast<PrefType>(index)) + " list has the wrong mType");
  std::string key = ChildText(e, "mKey");
  std::string value = ChildText(e, "mValue");
  std::unique_ptr<IPref> made;
  switch (kind) {
    case 0: made = std::make_unique<VP::Pref<int>>(*type, key, ParseNumber<int>(value, "integer")); break;
    case 1: made = std::make_unique<VP::Pref<float>>(*type, key, ParseNumber<float>(value, "float")); break;
    case 2: made = std::make_unique<VP::Pref<double>>(*type, key, ParseNumber<double>(value, "double")); break;
    case 3:
      made = std::make_unique<VP::Pref<std::int64_t>>(*type, key, ParseNumber<std::int64_t>(value, "long"));
      break;
    case 4: made = std::make_unique<VP::Pref<std::string>>(*type, key, value); break;
    default:
      if (value != "true" && value != "false") Bad("boolean '" + value + "'");
      made = std::make_unique<VP::Pref<bool>>(*type, key, value == "true");
      break;
  }
  if (pugi::xml_node error = e.child("mErrorMessage")) made->SetErrorMessage(std::string(error.text().get()));
  return made;
}

}  // namespace

std::string XmlGraph<VP>::Write(const VP& store) {
  const VP::PreferenceLists& lists = store.mPreferences;
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  pugi::xml_node prefs = doc.append_child("VP").append_child("mPreferences");
  for (std::size_t i = 0; i < static_cast<std::size_t>(lists.Count()); ++i) {
    pugi::xml_node list = prefs.append_child("ArrayOfIPref");
    list.append_attribute("type") = ToString(static_cast<PrefType>(i)).c_str();
    for (const auto& entry : lists[i]) WriteEntry(list, i, *entry);
  }
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
  return out.str();
}

std::unique_ptr<VP> XmlGraph<VP>::Read(std::string_view text) {
  pugi::xml_document doc;
  // Keep carriage returns and blank-only texts as they were written.
  const unsigned options = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;
  Host::Xml::Parse(doc, text,
                   {.options = options,
                    .encoding = pugi::encoding_utf8,
                    .malformed = "damaged preference XML: ",
                    .at = " at byte "});
  pugi::xml_node prefs = doc.child("VP").child("mPreferences");
  if (!prefs) Bad("no <VP><mPreferences>");
  VP::PreferenceLists lists;
  for (pugi::xml_node list : prefs.children()) {
    if (list.type() != pugi::node_element) continue;
    if (std::string_view(list.name()) != "ArrayOfIPref") Bad(std::string("unexpected <") + list.name() + ">");
    const auto index = static_cast<std::size_t>(lists.Count());
    if (index >= static_cast<std::size_t>(PrefTypeCount)) Bad("more than 11 lists");
    VP::PreferenceList entries;
    for (pugi::xml_node e : list.children()) {
      if (e.type() == pugi::node_element) entries.Add(ReadEntry(e, index));
    }
    lists.Add(std::move(entries));
  }
  if (lists.Count() != PrefTypeCount) Bad(std::to_string(lists.Count()) + " lists instead of 11");
  return std::make_unique<VP>(VP::ConstructionKey{}, std::move(lists));
}

}  // namespace VantorEngine::Serialization
