// Files written by an independent serializer load with exactly their listed contents, and what our
// writer makes of them loads back the same.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "StoreTestSupport.h"
#include "persistence/Nrbf.h"
#include "persistence/PrefsText.h"

using namespace VantorEngine::Serialization;
using namespace PersistenceTest;

namespace {

class Fixtures : public StoreTest, public ::testing::WithParamInterface<const char*> {};

// The store's view of one listed entry matches the line.
void ExpectStoreHolds(const std::string& line) {
  std::istringstream in(line);
  std::string type, key, value;
  std::getline(in, type, '\t');
  std::getline(in, key, '\t');
  std::getline(in, value);
  std::optional<PrefType> t = ParsePrefType(type);
  ASSERT_TRUE(t) << line;
  EXPECT_TRUE(VP::HasKey(*t, key)) << line;
  auto text = [&] { return value.substr(1, value.size() - 2); };
  switch (*t) {
    case PrefType::Integer: EXPECT_EQ(VP::GetInt(key), std::stoi(value)) << line; break;
    case PrefType::Float: EXPECT_EQ(VP::GetFloat(key), std::stof(value)) << line; break;
    case PrefType::Double: EXPECT_EQ(VP::GetDouble(key), std::stod(value)) << line; break;
    case PrefType::Long: EXPECT_EQ(VP::GetLong(key), std::stoll(value)) << line; break;
    case PrefType::String: EXPECT_EQ(VP::GetString(key), text()) << line; break;
    case PrefType::Bool: EXPECT_EQ(VP::GetBool(key), value == "true") << line; break;
    default: EXPECT_EQ(value, "\"NULL\"") << line; break;
  }
}

}  // namespace

TEST_P(Fixtures, LoadWithTheirListedContentsAndSurviveOurRewrite) {
  const std::string name = GetParam();
  const std::string listed = ReadFixtureText(name + ".txt");
  const Bytes original = ReadFixture(name + ".vp");
  ASSERT_FALSE(original.empty());

  // The file as read, entry by entry and in order.
  EXPECT_EQ(FormatAsText(Nrbf::ReadPreferences(original)), listed);

  // Through the store: every listed entry reads back, and nothing else is listed.
  InstallFixture(name + ".vp");
  std::map<PrefType, std::vector<std::string>> visible;
  for (PrefType t : VP::AllTypes) visible[t];
  std::istringstream lines(listed);
  for (std::string line; std::getline(lines, line);) {
    ExpectStoreHolds(line);
    std::string type = line.substr(0, line.find('\t'));
    std::string key = line.substr(type.size() + 1, line.find('\t', type.size() + 1) - type.size() - 1);
    bool hidden = key.size() >= 3 && key.starts_with("___") && key.ends_with("___");
    if (!hidden) visible[*ParsePrefType(type)].push_back(key);
  }
  EXPECT_EQ(VP::GetAllKeys(), visible);

  // Reading changed nothing, so the rewrite lists the same entries; rewriting our own file again
  // gives the same bytes.
  VP::Save();
  const Bytes ours = StoreBytes();
  EXPECT_EQ(FormatAsText(Nrbf::ReadPreferences(ours)), listed);
  VP::Reload();
  VP::Save();
  EXPECT_EQ(StoreBytes(), ours);
}

INSTANTIATE_TEST_SUITE_P(Prefs, Fixtures, ::testing::Values("empty", "bestscore", "game", "all", "many"));

TEST_F(StoreTest, ComplexValuesOfTheIndependentFileDecode) {
  InstallFixture("all.vp");
  EXPECT_EQ(VP::GetVector2("Pos"), Host::Vector2(1, 2));
  EXPECT_EQ(VP::GetVector3("p3"), Host::Vector3(1, 2, 3));
  EXPECT_EQ(VP::GetVector4("p4"), Host::Vector4(-1, 0.5f, 1.0000000116860974e-07f, 3.3999999521443642e+38f));
  EXPECT_EQ(VP::GetQuaternion("rot"), Host::Quaternion(0, 0.70710677f, 0, 0.70710677f));
  EXPECT_EQ(VP::GetColor("tint"), Host::Color(1, 128 / 255.0f, 0, 1));
  EXPECT_EQ(VP::GetString("name"), "h\xC3\xA9llo w\xC3\xB6rld \xE2\x98\x83");
}

TEST_F(StoreTest, OurEmptyStoreIsTheIndependentOneWithTheShortLibraryName) {
  // The independent writer differs only in the library record's name.
  Bytes expected = Patched(ReadFixture("empty.vp"),
                           Record().Text("VantorEngine, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"),
                           Record().Text("VantorEngine"));
  VP::DeleteAll();
  EXPECT_EQ(StoreBytes(), expected);
}
