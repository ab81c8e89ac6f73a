// The shared XML reading every reader goes through: the root element's name, the words and the
// exception type of a fault, and which files a bounded read refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "host/resources/XmlReading.h"
#include "support/HeadlessWorld.h"

namespace {

using namespace Host;

template <class E>
std::string FaultOf(std::string_view text, const Xml::Expect& expect) {
  pugi::xml_document doc;
  try {
    Xml::Parse<E>(doc, text, expect);
  } catch (const E& e) {
    return e.what();
  }
  return "read";
}

TEST(XmlReading, TheRootElementMustHaveTheExpectedName) {
  struct Case {
    const char* text;
    std::string_view root;
    const char* fault;
  };
  const Case cases[] = {
      {"<Sprite texture=\"a\"/>", "Sprite", "read"},
      {"<?xml version=\"1.0\"?><!-- made by hand --><Sprite/>", "Sprite", "read"},
      {"<Material/>", "Sprite", "the root element must be <Sprite>"},
      {"<sprite/>", "Sprite", "the root element must be <Sprite>"},  // names are case-sensitive
      {"<Sprites/>", "Sprite", "the root element must be <Sprite>"},
      {"<Spr/>", "Sprite", "the root element must be <Sprite>"},
      {"<Anything/>", "", "read"},  // no name asked for
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FaultOf<std::runtime_error>(c.text, {.root = c.root}), c.fault);
  }
  pugi::xml_document doc;
  pugi::xml_node root = Xml::Parse(doc, "<!-- x --><Sprite><Frame/></Sprite>", {.root = "Sprite"});
  EXPECT_STREQ(root.name(), "Sprite");
  EXPECT_TRUE(root.child("Frame"));
}

TEST(XmlReading, AFaultIsThrownInTheReadersWordsAndExceptionType) {
  // The resource readers' words by default; others put their own lead and offset word.
  EXPECT_EQ(FaultOf<std::invalid_argument>("<a", {}),
            "not well-formed XML: Error parsing start element tag at offset 1");
  EXPECT_EQ(FaultOf<std::runtime_error>("<a><b></a>", {.malformed = "damaged preference XML: ", .at = " at byte "}),
            "damaged preference XML: Start-end tags mismatch at byte 8");
  EXPECT_EQ(FaultOf<std::runtime_error>("", {.root = "Sprite", .malformed = "The file x is not XML: "}),
            "The file x is not XML: No document element found at offset 0");
  // The reader's exception type (neither is the other's kind), std::runtime_error by default.
  pugi::xml_document doc;
  EXPECT_THROW(Xml::Parse<std::invalid_argument>(doc, "<b/>", {.root = "a"}), std::invalid_argument);
  EXPECT_THROW(Xml::Parse(doc, "<b/>", {.root = "a"}), std::runtime_error);
}

class XmlFile : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = mDir.Path() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  TestSupport::TempDir mDir;
};

TEST_F(XmlFile, ABoundedReadTakesOnlyARegularFileWithinTheLimit) {
  const std::string text = "<VP><mPreferences/></VP>";
  const std::string file = Write("p.xml", text);
  const std::string folder = mDir.Path() + "/folder.xml";
  std::filesystem::create_directory(folder);
  struct Case {
    std::string path;
    std::uint64_t maxBytes;
    std::string error;  // empty: the file's text is read
  };
  const Case cases[] = {
      {file, text.size(), ""},
      {file, 0, ""},  // no limit
      {file, text.size() - 1, "\"" + file + "\" is too large (24 bytes, at most 23)"},
      {folder, 1024, "\"" + folder + "\" is not a file"},
      {"/dev/zero", 1024, "\"/dev/zero\" is not a file"},  // would never end
      {mDir.Path() + "/none.xml", 1024, "cannot open \"" + mDir.Path() + "/none.xml\": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " at most " + std::to_string(c.maxBytes));
    std::string error;
    std::optional<std::string> read = Xml::ReadFile(c.path, &error, c.maxBytes);
    if (c.error.empty()) {
      EXPECT_EQ(read, text);
    } else {
      EXPECT_FALSE(read);
      EXPECT_EQ(error, c.error);
    }
  }
  EXPECT_FALSE(Xml::ReadFile(folder, nullptr, 1024));  // no error asked for
}

}  // namespace
