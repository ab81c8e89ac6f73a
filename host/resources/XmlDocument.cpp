/*
 * Turns text into a shared pugixml document and back, leaving fault checks to Xml::Parse.
 */
#include "host/resources/XmlDocument.h"

#include <sstream>
#include <stdexcept>

#include "host/resources/XmlReading.h"

namespace Host {

std::shared_ptr<XmlDocument> XmlDocument::Parse(std::string_view text) {
  auto doc = std::make_shared<XmlDocument>();
  // parse_default drops the XML declaration; keeping it lets OuterXml write its attributes back.
  Xml::Parse<std::invalid_argument>(doc->mDocument, text,
                                    {.options = pugi::parse_default | pugi::parse_declaration, .malformed = "XML: "});
  return doc;
}

std::string XmlDocument::OuterXml() const {
  std::ostringstream out;
  mDocument.save(out, "  ");
  return out.str();
}

}  // namespace Host
