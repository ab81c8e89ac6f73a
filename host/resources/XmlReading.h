#pragma once
// Reading XML the same way in every reader: a file read whole (bounded, where the file comes from
// the user's disk), its text parsed with pugixml and the root element checked, each fault in the
// reader's own words and exception type.
//
//   pugi::xml_document doc;
//   pugi::xml_node root = Host::Xml::Parse(doc, text, {.root = "TeskResource"});

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace Host::Xml {

// What a reader expects of its text, and how it words a text that is not XML. The defaults are
// the resource readers'.
struct Expect {
  // The name the root element must have ("the root element must be <name>"); empty takes any.
  std::string_view root = {};
  unsigned options = pugi::parse_default;
  pugi::xml_encoding encoding = pugi::encoding_auto;
  // A text that is not well-formed: `malformed`, the parser's description, `at`, the offset.
  std::string malformed = "not well-formed XML: ";
  std::string_view at = " at offset ";
};

// Why `text` cannot be read into `doc` as `expect` says, or empty when it can.
std::string Fault(pugi::xml_document& doc, std::string_view text, const Expect& expect);

// Parses `text` into `doc` and returns its root element; throws E naming the fault otherwise.
template <class E = std::runtime_error>
pugi::xml_node Parse(pugi::xml_document& doc, std::string_view text, const Expect& expect = {}) {
  if (std::string fault = Fault(doc, text, expect); !fault.empty()) throw E(fault);
  return doc.document_element();
}

// The whole of a file as text; nothing when it cannot be read, `error` (if given) saying why. With
// `maxBytes` (0: none) only a regular file of at most that size is read: a device or a pipe could
// give bytes for ever, and a huge file would all be held in memory.
std::optional<std::string> ReadFile(const std::string& path, std::string* error = nullptr, std::uint64_t maxBytes = 0);

}  // namespace Host::Xml
