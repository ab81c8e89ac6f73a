#include "host/resources/XmlDocument.h"

#include <sstream>
#include <stdexcept>

namespace Host {

std::shared_ptr<XmlDocument> XmlDocument::Parse(std::string_view text) {
  auto doc = std::make_shared<XmlDocument>();
  pugi::xml_parse_result result =
      doc->mDocument.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration);
  if (!result)
    throw std::invalid_argument(std::string("XML: ") + result.description() + " at offset " +
                                std::to_string(result.offset));
  if (!doc->mDocument.document_element()) throw std::invalid_argument("XML: the document has no element");
  return doc;
}

std::string XmlDocument::OuterXml() const {
  std::ostringstream out;
  mDocument.save(out, "  ");
  return out.str();
}

}  // namespace Host
