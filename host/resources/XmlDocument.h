#pragma once
// An XML document in memory, read and written with pugixml. Documents are parsed from text and
// handed out as separate objects, so a caller may change its copy freely.

#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace Host {

class XmlDocument {
 public:
  XmlDocument() = default;
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // A new document from text. Throws std::invalid_argument naming the fault and its character
  // offset when the text is not well-formed XML or holds no element.
  static std::shared_ptr<XmlDocument> Parse(std::string_view text);

  pugi::xml_document& Document() { return mDocument; }
  const pugi::xml_document& Document() const { return mDocument; }
  // The root element (empty node for an empty document).
  pugi::xml_node DocumentElement() const { return mDocument.document_element(); }
  // The document as text, indented.
  std::string OuterXml() const;

 private:
  pugi::xml_document mDocument;
};

}  // namespace Host
