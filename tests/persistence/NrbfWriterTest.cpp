// The bytes our writer produces, against records worked out by hand from the file's rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "persistence/Nrbf.h"

using namespace VantorEngine::Serialization;
using namespace PersistenceTest;

namespace {

constexpr std::string_view kIPref = "VantorEngine.Serialization.VP+IPref";
constexpr std::string_view kPrefType = "VantorEngine.Serialization.PrefType";

// Header, library, store, list of lists and its storage array (11 references, 5 nulls).
Record Head() {
  Record r;
  r.Byte(0).Int32(1).Int32(-1).Int32(1).Int32(0);
  r.Byte(12).Int32(2).Text("VantorEngine");
  r.Byte(5).Int32(1).Text("VantorEngine.Serialization.VP").Int32(1).Text("mPreferences").Byte(3).Text(L2()).Int32(2);
  r.Ref(3);
  r.Byte(4).Int32(3).Text(L2()).Int32(3).Text("_items").Text("_size").Text("_version").Byte(3).Byte(0).Byte(0);
  r.Text(L1() + "[]").Byte(8).Byte(8);
  r.Ref(4).Int32(11).Int32(11);
  r.Byte(7).Int32(4).Byte(0).Int32(1).Int32(16).Byte(3).Text(L1());
  for (int id = 5; id <= 15; ++id) r.Ref(id);
  r.Byte(13).Byte(5);
  return r;
}

// The 11 lists (ids 5 to 15) with their storage array ids, sizes and versions.
Record Lists(const std::int32_t (&arrays)[11], const std::int32_t (&sizes)[11]) {
  Record r;
  r.Byte(4).Int32(5).Text(L1()).Int32(3).Text("_items").Text("_size").Text("_version").Byte(4).Byte(0).Byte(0);
  r.Text(std::string(kIPref) + "[]").Int32(2).Byte(8).Byte(8);
  r.Ref(arrays[0]).Int32(sizes[0]).Int32(sizes[0]);
  for (int i = 1; i < 11; ++i) r.Byte(1).Int32(5 + i).Int32(5).Ref(arrays[i]).Int32(sizes[i]).Int32(sizes[i]);
  return r;
}

Record ArrayHead(std::int32_t id, std::int32_t length) {
  Record r;
  r.Byte(7).Int32(id).Byte(0).Int32(1).Int32(length).Byte(4).Text(kIPref).Int32(2);
  return r;
}

// The first entry of a class: its class record with members and types.
Record FirstEntryClass(std::int32_t id, std::string_view valueType, int valueBinaryType, int primitive) {
  Record r;
  r.Byte(5)
      .Int32(id)
      .Text(PrefClass(valueType))
      .Int32(4)
      .Text("mType")
      .Text("mKey")
      .Text("mValue")
      .Text("mErrorMessage");
  r.Byte(4).Byte(1).Byte(valueBinaryType).Byte(1).Text(kPrefType).Int32(2);
  if (primitive) r.Byte(primitive);
  r.Int32(2);
  return r;
}

Record FirstPrefType(std::int32_t id, std::int32_t value) {
  Record r;
  r.Byte(5).Int32(id).Text(kPrefType).Int32(1).Text("value__").Byte(0).Byte(8).Int32(2).Int32(value);
  return r;
}

Record LaterObject(std::int32_t id, std::int32_t metadata) {
  Record r;
  r.Byte(1).Int32(id).Int32(metadata);
  return r;
}

Record String(std::int32_t id, std::string_view s) {
  Record r;
  r.Byte(6).Int32(id).Text(s);
  return r;
}

}  // namespace

TEST_F(StoreTest, AFirstReadBestScoreIsWrittenAsOneIntegerEntry) {
  EXPECT_EQ(VP::GetInt("BestScore", 0), 0);
  VP::Save();

  Record expected = Head();
  // List 0 has its own array (capacity 4); the others share the empty one met next.
  expected.Append(Lists({16, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  expected.Append(ArrayHead(16, 4)).Ref(18).Byte(13).Byte(3);
  expected.Append(ArrayHead(17, 0));
  expected.Append(FirstEntryClass(18, "System.Int32", 0, 8));
  expected.Append(FirstPrefType(19, 0)).Append(String(20, "BestScore")).Int32(0).Byte(10);
  expected.Byte(11);
  EXPECT_EQ(StoreBytes(), expected.Get());
}

TEST_F(StoreTest, ComplexValuesWriteTheirHiddenTextsAndShareTheNullMarker) {
  VP::SetVector2("Pos", {1, 2});
  VP::SetVector3("p3", {1, 2, 3});
  VP::Save();

  Record expected = Head();
  // Arrays in order of first reference: the shared empty one (list 0), then String, Vector2, Vector3.
  expected.Append(Lists({16, 16, 16, 16, 17, 16, 18, 19, 16, 16, 16}, {0, 0, 0, 0, 2, 0, 1, 1, 0, 0, 0}));
  expected.Append(ArrayHead(16, 0));
  expected.Append(ArrayHead(17, 4)).Ref(20).Ref(21).Byte(10).Byte(10);
  expected.Append(ArrayHead(18, 4)).Ref(22).Byte(13).Byte(3);
  expected.Append(ArrayHead(19, 4)).Ref(23).Byte(13).Byte(3);
  // Entries list by list; each entry's PrefType, key and value follow it.
  expected.Append(FirstEntryClass(20, "System.String", 1, 0)).Append(FirstPrefType(24, 4));
  expected.Append(String(25, "___HIDDEN_Pos_HIDDEN___")).Append(String(26, "AAAAgD8AAABA")).Byte(10);
  expected.Append(LaterObject(21, 20)).Append(LaterObject(27, 24)).Int32(4);
  expected.Append(String(28, "___HIDDEN_p3_HIDDEN___")).Append(String(29, "AAAAgD8AAABAAABAQA==")).Byte(10);
  expected.Append(LaterObject(22, 20)).Append(LaterObject(30, 24)).Int32(6);
  expected.Append(String(31, "Pos")).Append(String(32, "NULL")).Byte(10);
  // The second "NULL" is a reference to the first.
  expected.Append(LaterObject(23, 20)).Append(LaterObject(33, 24)).Int32(7);
  expected.Append(String(34, "p3")).Ref(32).Byte(10);
  expected.Byte(11);
  EXPECT_EQ(StoreBytes(), expected.Get());
}

TEST(NrbfWriter, NullRunsTakeTheRecordTheirLengthCallsFor) {
  struct Case {
    std::int32_t entries, capacity;
    Bytes nulls;
  } cases[] = {
      {1, 1, {}},           {1, 2, {0x0A}},         {1, 3, {0x0A, 0x0A}},
      {1, 4, {0x0D, 0x03}}, {1, 256, {0x0D, 0xFF}}, {1, 257, {0x0E, 0x00, 0x01, 0x00, 0x00}},
      {0, 4, {0x0D, 0x04}},  // emptied, not shared: its own array of nulls
  };
  for (const Case& c : cases) {
    std::vector<VP::PreferenceList> lists(11);
    std::vector<std::unique_ptr<VP::IPref>> entries;
    for (int i = 0; i < c.entries; ++i) entries.push_back(std::make_unique<VP::Pref<int>>(PrefType::Integer, "k", 7));
    lists[0] = VP::PreferenceList(std::move(entries), c.capacity, 9);
    Bytes written = Nrbf::WritePreferences(VP::PreferenceLists(std::move(lists), 16, 11));

    // List 0's array is met first (id 16), the shared empty one next (17), so the entry is 18.
    Record array = ArrayHead(16, c.capacity);
    if (c.entries) array.Ref(18);
    array.Append(c.nulls);
    EXPECT_TRUE(Contains(written, Record(array).Append(ArrayHead(17, 0)))) << "capacity " << c.capacity;
    EXPECT_EQ(Nrbf::ReadPreferences(written)[0].Capacity(), c.capacity);
  }
}

TEST(NrbfWriter, RefusesTextThatCouldNotBeReadBack) {
  std::vector<VP::PreferenceList> lists(11);
  lists[4].Add(std::make_unique<VP::Pref<std::string>>(PrefType::String, "k", std::string("\xC3\x28")));
  EXPECT_THROW(Nrbf::WritePreferences(VP::PreferenceLists(std::move(lists), 16, 11)), std::invalid_argument);
}

TEST(NrbfWriter, AnErrorMessageIsSharedWithAnEqualTextAfterIt) {
  std::vector<VP::PreferenceList> lists(11);
  lists[4].Add(std::make_unique<VP::Pref<std::string>>(PrefType::String, "a", "x"));
  lists[4][0]->SetErrorMessage("PREF_DUPLICATION_ERROR");
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    lists[4].Add(std::make_unique<VP::Pref<std::string>>(PrefType::String, "k" + n, "v" + n));
  }
  lists[4].Add(std::make_unique<VP::Pref<std::string>>(PrefType::String, "b", "PREF_DUPLICATION_ERROR"));
  const Bytes written = Nrbf::WritePreferences(VP::PreferenceLists(std::move(lists), 16, 11));

  const Bytes text = Record().Text("PREF_DUPLICATION_ERROR");
  auto first = std::search(written.begin(), written.end(), text.begin(), text.end());
  ASSERT_NE(first, written.end());
  EXPECT_EQ(std::search(first + 1, written.end(), text.begin(), text.end()), written.end()) << "written twice";
  VP::PreferenceLists back = Nrbf::ReadPreferences(written);
  EXPECT_EQ(back[4][0]->ErrorMessage(), "PREF_DUPLICATION_ERROR");
  EXPECT_EQ(static_cast<const VP::Pref<std::string>&>(*back[4][41]).Value(), "PREF_DUPLICATION_ERROR");
}

TEST(NrbfWriter, WritingIntoAUsedBufferGivesTheSameBytes) {
  auto store = [](int entries) {
    std::vector<VP::PreferenceList> lists(11);
    for (int i = 0; i < entries; ++i)
      lists[0].Add(std::make_unique<VP::Pref<int>>(PrefType::Integer, "key" + std::to_string(i), i));
    return VP::PreferenceLists(std::move(lists), 16, 11);
  };
  // A buffer left larger and full of other bytes by an earlier save, then one too small.
  Bytes buffer(200000, 0xAB);
  for (int entries : {3, 1000, 0}) {
    const VP::PreferenceLists lists = store(entries);
    Nrbf::WritePreferences(lists, buffer);
    EXPECT_EQ(buffer, Nrbf::WritePreferences(lists)) << entries << " entries";
  }
}

namespace {

// A store whose Integer list holds `keys` in order, entry i with the value i and, where given, the
// error message messages[i].
VP::PreferenceLists IntegerEntries(const std::vector<std::string>& keys, const std::vector<std::string>& messages) {
  std::vector<VP::PreferenceList> lists(11);
  std::vector<std::unique_ptr<VP::IPref>> entries;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    entries.push_back(std::make_unique<VP::Pref<int>>(PrefType::Integer, keys[i], static_cast<int>(i)));
    if (i < messages.size()) entries.back()->SetErrorMessage(messages[i]);
  }
  const auto n = static_cast<std::int32_t>(keys.size());
  lists[0] = VP::PreferenceList(std::move(entries), n, n);
  return VP::PreferenceLists(std::move(lists), 16, 11);
}

// Its file, worked out record by record: list 0's array is 16, the shared empty one 17, the entries
// 18 on; each entry's PrefType and new texts take the next ids, and a text met before is a
// reference to its first record.
Bytes IntegerEntriesFile(const std::vector<std::string>& keys, const std::vector<std::string>& messages) {
  const auto n = static_cast<std::int32_t>(keys.size());
  Record r = Head();
  r.Append(Lists({16, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17}, {n, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  r.Append(ArrayHead(16, n));
  for (std::int32_t i = 0; i < n; ++i) r.Ref(18 + i);
  r.Append(ArrayHead(17, 0));
  const std::int32_t typeClass = 18 + n;
  std::int32_t next = typeClass;
  std::map<std::string, std::int32_t> textIds;
  auto text = [&](const std::string& s) {
    if (auto earlier = textIds.find(s); earlier != textIds.end()) {
      r.Ref(earlier->second);
    } else {
      textIds[s] = next;
      r.Append(String(next++, s));
    }
  };
  for (std::int32_t i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (i == 0) r.Append(FirstEntryClass(18, "System.Int32", 0, 8)).Append(FirstPrefType(next++, 0));
    else r.Append(LaterObject(18 + i, 18)).Append(LaterObject(next++, typeClass)).Int32(0);
    text(keys[k]);
    r.Int32(i);
    if (k < messages.size()) text(messages[k]);
    else r.Byte(10);
  }
  r.Byte(11);
  return r;
}

}  // namespace

TEST(NrbfWriter, TextsOfEveryShapeAreWrittenOnceAndThenReferenced) {
  struct Case {
    const char* name;
    std::vector<std::string> keys, messages;
  };
  std::vector<Case> cases;
  // Keys around every length the writer treats apart (under 4, 4 to 7, 8 to 16 bytes, longer, a
  // length of two bytes), ASCII or not, each written again later.
  const std::string longKey(200, 'q');
  const std::string euro16 =
      "\xE2\x82\xAC"
      "abcdefghijklm";
  cases.push_back({"keys",
                   {"first",
                    "",
                    "a",
                    "abc",
                    "abcd",
                    "abce",
                    "abcdefg",
                    "abcdefgh",
                    "abcdefgi",
                    "abcdefghijklmnop",
                    "abcdefghijklmnoq",
                    "abcdefghijklmnopq",
                    longKey,
                    "cl\xC3\xA9s",
                    "\xE2\x82\xAC",
                    euro16,
                    "abcd",
                    "abcdefghijklmnop",
                    "cl\xC3\xA9s",
                    "",
                    longKey,
                    "abcdefgi",
                    euro16,
                    "a",
                    "first"},
                   {}});
  // More texts than the table is sized for: each third message is new, each third the key of the
  // next entry, each third the key of the entry as far from the end as this one is from the start,
  // so texts written after the table grew refer to texts written before.
  Case many{"many", {}, {}};
  constexpr int kMany = 30000;
  auto key = [](int i) { return "<k" + std::to_string(i) + ">"; };
  for (int i = 0; i < kMany; ++i) {
    many.keys.push_back(key(i));
    many.messages.push_back(i % 3 == 0 ? "<m" + std::to_string(i) + ">" : i % 3 == 1 ? key(i + 1) : key(kMany - 1 - i));
  }
  cases.push_back(many);
  // Keys alone, so many that the table outgrows the second-level cache while the common entries
  // are written (their slots are then fetched ahead); written after the cases above, the thread's
  // kept table is one grown for another store.
  Case plain{"plain", {}, {}};
  for (int i = 0; i < 40000; ++i) plain.keys.push_back(key(i));
  cases.push_back(plain);

  for (const Case& c : cases) {
    const Bytes expected = IntegerEntriesFile(c.keys, c.messages);
    const VP::PreferenceLists store = IntegerEntries(c.keys, c.messages);
    // The same bytes whatever the thread wrote before (its table is kept from write to write).
    for (const Case& before : cases) {
      Nrbf::WritePreferences(IntegerEntries(before.keys, before.messages));
      EXPECT_EQ(Nrbf::WritePreferences(store), expected) << c.name << " after " << before.name;
    }
    VP::PreferenceLists back = Nrbf::ReadPreferences(expected);
    ASSERT_EQ(back[0].Count(), static_cast<std::int32_t>(c.keys.size())) << c.name;
    for (std::size_t i = 0; i < c.keys.size(); ++i) EXPECT_EQ(back[0][i]->Key(), c.keys[i]) << c.name << " " << i;
  }

  // Keys that are not UTF-8, of every length the writer treats apart, first or after another.
  for (const std::string bad : {"\xC3\x28", "ab\xC3\x28",
                                "\xC0\x80"
                                "abcd",
                                "abcdef\xFF", "abcdefg\xC3", "abcdefghijklmno\x80", "abcdefghijklmnop\xED\xA0\x80"}) {
    EXPECT_THROW(Nrbf::WritePreferences(IntegerEntries({bad}, {})), std::invalid_argument);
    EXPECT_THROW(Nrbf::WritePreferences(IntegerEntries({"first", bad}, {})), std::invalid_argument);
  }
}
