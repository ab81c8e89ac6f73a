// The file front end: binary and XML forms, locations, and the text forms of a store.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "StoreTestSupport.h"
#include "persistence/Nrbf.h"
#include "persistence/PrefsText.h"
#include "persistence/Serializer.h"
#include "persistence/detail/Base64.h"

using namespace VantorEngine::Serialization;
using namespace PersistenceTest;

namespace {

// A store object built from lists, as the store's own reader builds it.
std::unique_ptr<VP> StoreOf(VP::PreferenceLists lists) {
  // The lists are encoded and decoded again, so every store used below has already passed through
  // the binary form once.
  Bytes bytes = Nrbf::WritePreferences(lists);
  ByteSource in(bytes);
  return BinaryGraph<VP>::Read(in);
}

// Values that a text form easily loses, each in the list of its type: 0 Integer, 1 Float, 2
// Double, 3 Long, 4 String, 5 Bool, 6 Vector2. Lists 7 to 10 stay empty. The tests reach entries
// by position, so reordering the lines below breaks them.
VP::PreferenceLists Sample() {
  std::vector<VP::PreferenceList> lists(11);
  lists[0].Add(std::make_unique<VP::Pref<int>>(PrefType::Integer, "BestScore", -5));
  lists[1].Add(std::make_unique<VP::Pref<float>>(PrefType::Float, "nan", std::numeric_limits<float>::quiet_NaN()));
  // Rounds to the smallest positive float, a subnormal, which is lost if a conversion flushes it
  // to zero or prints too few digits.
  lists[1].Add(std::make_unique<VP::Pref<float>>(PrefType::Float, "tiny", 1e-45f));
  lists[2].Add(std::make_unique<VP::Pref<double>>(PrefType::Double, "inf", -std::numeric_limits<double>::infinity()));
  lists[2].Add(std::make_unique<VP::Pref<double>>(PrefType::Double, "pi", 3.141592653589793));
  lists[3].Add(std::make_unique<VP::Pref<std::int64_t>>(PrefType::Long, "big", INT64_MIN));
  // Empty text, outer spaces, a line break with a carriage return, markup characters and
  // multi-byte UTF-8. XML parsers turn a literal CR LF into LF, so the carriage return survives
  // only when it is escaped. The key is "s" plus the text, which puts keys through the same cases.
  for (const char* text : {"", "  padded  ", "line\r\nbreak\ttab", "<&\"'>", "h\xC3\xA9llo \xE2\x98\x83"}) {
    lists[4].Add(std::make_unique<VP::Pref<std::string>>(PrefType::String, std::string("s") + text, text));
  }
  lists[4].Add(std::make_unique<VP::Pref<std::string>>(PrefType::String, "___HIDDEN_Pos_HIDDEN___", "AAAAgD8AAABA"));
  lists[5].Add(std::make_unique<VP::Pref<bool>>(PrefType::Bool, "on", true));
  lists[6].Add(std::make_unique<VP::Pref<std::string>>(PrefType::Vector2, "Pos", "NULL"));
  // The one entry with an error message; the others check that a message which is absent stays
  // absent.
  lists[6][0]->SetErrorMessage("PREF_DUPLICATION_ERROR");
  return VP::PreferenceLists(std::move(lists), 16, 11);
}

}  // namespace

TEST_F(StoreTest, TheXmlFormKeepsEveryValue) {
  std::unique_ptr<VP> store = StoreOf(Sample());
  // Taken before the XML is written, as the reference for the store read back. Comparing texts
  // also lets the NaN entry match, since NaN never equals itself.
  const std::string text = FormatAsText(store->Preferences());
  Serializer::Serialize(*store, "prefs.xml", Serializer::Location::PersistentDataPath, Serializer::Format::XmlFile);
  const std::string xml = ReadTextFile(PersistentDir() + "/prefs.xml");
  EXPECT_NE(xml.find("<PrefOfInt32>"), std::string::npos);
  // XML Schema spells negative infinity -INF, unlike the -inf that C++ streams print.
  EXPECT_NE(xml.find("<mValue>-INF</mValue>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<mErrorMessage>PREF_DUPLICATION_ERROR</mErrorMessage>"), std::string::npos);

  std::unique_ptr<VP> back =
      Serializer::Deserialize<VP>("prefs.xml", Serializer::Location::PersistentDataPath, Serializer::Format::XmlFile);
  ASSERT_TRUE(back);
  EXPECT_EQ(FormatAsText(back->Preferences()), text);
  EXPECT_EQ(back->Preferences()[6][0]->ErrorMessage(), "PREF_DUPLICATION_ERROR");
  EXPECT_FALSE(back->Preferences()[0][0]->ErrorMessage());
  // The cast is unchecked and relies on Sample putting Pref<float> entries in list 1, with "tiny"
  // second.
  auto& tiny = static_cast<const VP::Pref<float>&>(*back->Preferences()[1][1]);
  EXPECT_EQ(tiny.Value(), 1e-45f);

  // Damaged XML is an error for the caller.
  WriteFile(PersistentDir() + "/bad.xml", Bytes{'<', 'V', 'P', '>'});
  EXPECT_THROW(
      Serializer::Deserialize<VP>("bad.xml", Serializer::Location::PersistentDataPath, Serializer::Format::XmlFile),
      std::runtime_error);
  std::string wrongList = xml;
  // The first replacement removes the first match, so the second finds the next one: the opening
  // and closing tags of the single Integer entry change together. The XML stays well formed but
  // holds a Long entry in the Integer list, so the refusal comes from the type and not from the
  // syntax.
  wrongList.replace(wrongList.find("PrefOfInt32"), 11, "PrefOfInt64");
  wrongList.replace(wrongList.find("PrefOfInt32"), 11, "PrefOfInt64");
  WriteFile(PersistentDir() + "/bad.xml", Bytes(wrongList.begin(), wrongList.end()));
  EXPECT_THROW(
      Serializer::Deserialize<VP>("bad.xml", Serializer::Location::PersistentDataPath, Serializer::Format::XmlFile),
      std::runtime_error);
}

TEST_F(StoreTest, TheXmlFormRefusesControlCharacters) {
  std::vector<VP::PreferenceList> lists(11);
  // The explicit length 2 covers "a" and U+0001. XML 1.0 has no way to write that character, not
  // even as a character reference, while the binary form used by StoreOf takes it.
  lists[4].Add(std::make_unique<VP::Pref<std::string>>(PrefType::String, "k", std::string("a\x01", 2)));
  std::unique_ptr<VP> store = StoreOf(VP::PreferenceLists(std::move(lists), 16, 11));
  EXPECT_THROW(
      Serializer::Serialize(*store, "p.xml", Serializer::Location::PersistentDataPath, Serializer::Format::XmlFile),
      std::invalid_argument);
  // A refused store must not leave a partial file behind.
  EXPECT_FALSE(std::filesystem::exists(PersistentDir() + "/p.xml"));
}

TEST_F(StoreTest, TheSerializerWritesWhereAndHowItIsAsked) {
  std::unique_ptr<VP> store = StoreOf(Sample());
  std::filesystem::create_directories(AppDataDir());
  Serializer::Serialize(*store, "p.vp", Serializer::Location::DataPath, Serializer::Format::BinaryFile);
  // The binary file is exactly what WritePreferences returns, with nothing added around it.
  EXPECT_EQ(ReadFile(AppDataDir() + "/p.vp"), Nrbf::WritePreferences(store->Preferences()));
  std::unique_ptr<VP> back =
      Serializer::Deserialize<VP>("p.vp", Serializer::Location::DataPath, Serializer::Format::BinaryFile);
  ASSERT_TRUE(back);
  EXPECT_EQ(FormatAsText(back->Preferences()), FormatAsText(store->Preferences()));

  // An unknown format does nothing.
  const auto unknown = static_cast<Serializer::Format>(7);
  Serializer::Serialize(*store, "q.vp", Serializer::Location::DataPath, unknown);
  EXPECT_FALSE(std::filesystem::exists(AppDataDir() + "/q.vp"));
  // p.vp exists at this point, so the null result comes from the format and not from a missing
  // file.
  EXPECT_EQ(Serializer::Deserialize<VP>("p.vp", Serializer::Location::DataPath, unknown), nullptr);
  // A missing file is an error.
  EXPECT_THROW(Serializer::Deserialize<VP>("none.vp", Serializer::Location::DataPath, Serializer::Format::BinaryFile),
               std::runtime_error);
}

TEST(PrefsText, TextAndJsonShowWhatIsStored) {
  std::vector<VP::PreferenceList> lists(11);
  lists[0].Add(std::make_unique<VP::Pref<int>>(PrefType::Integer, "BestScore", 3));
  // Floats are printed with 9 significant digits and doubles with 17, enough to read back the same
  // value: 1.0f / 3 gives 0.333333343.
  lists[1].Add(std::make_unique<VP::Pref<float>>(PrefType::Float, "third", 1.0f / 3));
  lists[2].Add(std::make_unique<VP::Pref<double>>(PrefType::Double, "pi", 3.141592653589793));
  // The tab in the key must come out escaped, because a raw tab separates the fields of a text
  // line. Keys are escaped but not quoted there, while string values get both.
  lists[4].Add(std::make_unique<VP::Pref<std::string>>(PrefType::String, "say\t", "\"hi\"\n"));
  lists[4].Add(std::make_unique<VP::Pref<std::string>>(PrefType::String, "___HIDDEN_Pos_HIDDEN___", "AAAAgD8AAABA"));
  lists[6].Add(std::make_unique<VP::Pref<std::string>>(PrefType::Vector2, "Pos", "NULL"));
  VP::PreferenceLists store(std::move(lists), 16, 11);
  EXPECT_EQ(FormatAsText(store),
            "Integer\tBestScore\t3\n"
            "Float\tthird\t0.333333343\n"
            "Double\tpi\t3.1415926535897931\n"
            "String\tsay\\t\t\"\\\"hi\\\"\\n\"\n"
            "String\t___HIDDEN_Pos_HIDDEN___\t\"AAAAgD8AAABA\"\n"
            "Vector2\tPos\t\"NULL\"\n");
  // Unlike the text form, JSON also lists the empty types, as []. The components of Pos come from
  // its hidden String entry, whose nine bytes are a 0 followed by the little-endian floats 1 and
  // 2; the entry's own value is just "NULL".
  EXPECT_EQ(FormatAsJson(store),
            "{\n"
            "  \"Integer\": [\n    {\"key\": \"BestScore\", \"value\": 3}\n  ],\n"
            "  \"Float\": [\n    {\"key\": \"third\", \"value\": 0.333333343}\n  ],\n"
            "  \"Double\": [\n    {\"key\": \"pi\", \"value\": 3.1415926535897931}\n  ],\n"
            "  \"Long\": [],\n"
            "  \"String\": [\n    {\"key\": \"say\\t\", \"value\": \"\\\"hi\\\"\\n\"},\n"
            "    {\"key\": \"___HIDDEN_Pos_HIDDEN___\", \"value\": \"AAAAgD8AAABA\"}\n  ],\n"
            "  \"Bool\": [],\n"
            "  \"Vector2\": [\n    {\"key\": \"Pos\", \"value\": \"NULL\", \"components\": [1, 2]}\n  ],\n"
            "  \"Vector3\": [],\n  \"Vector4\": [],\n  \"Quaternion\": [],\n  \"Color\": []\n"
            "}\n");
}

TEST(Base64, EncodesAndDecodesTheStandardAlphabet) {
  struct Case {
    Bytes bytes;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{0}, "AA=="},
      {{0xFF, 0xFE}, "//4="},
      {{'a', 'b', 'c'}, "YWJj"},
      {{0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40}, "AAAAgD8AAABA"},
      {{0xFB, 0xFF, 0xBF}, "+/+/"},
  };
  // The cases cover the three possible tails: one byte left over gives two padding signs, two
  // bytes give one, and a full group gives none. The bytes FB FF BF split into the 6-bit values
  // 62, 63, 62, 63 and so reach the last two characters, + and /.
  for (const Case& c : cases) {
    EXPECT_EQ(Base64::Encode(c.bytes), c.text);
    EXPECT_EQ(Base64::Decode(c.text), c.bytes) << c.text;
  }
  EXPECT_EQ(Base64::Decode(" YW\r\nJj\t"), (Bytes{'a', 'b', 'c'}));  // white space is skipped
  // Incomplete groups, too much padding, padding before data, a character of the URL alphabet, and
  // padding after a full group. The last text is four bytes long, so its length passes and only
  // the alphabet check can refuse it.
  for (const char* bad : {"A", "AAA", "A===", "====", "AA=A", "=AAA", "YW-j", "YWJj=", "\xC3\xA9\xC3\xA9"}) {
    EXPECT_THROW(Base64::Decode(bad), std::invalid_argument) << bad;
  }
}
