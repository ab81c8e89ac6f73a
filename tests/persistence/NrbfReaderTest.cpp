// Damaged or hostile preference data: every case is a clear error, never a crash, a hang or a huge
// allocation (the sanitizer build would report the latter two).

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "StoreTestSupport.h"
#include "persistence/Nrbf.h"
#include "persistence/PrefsText.h"

using namespace VantorEngine::Serialization;
using namespace PersistenceTest;

namespace {

// A store with one integer entry "BestScore" = 0, as our writer makes it (ids: entry 18, its
// PrefType 19, its key 20).
Bytes BestScoreFile() {
  std::vector<VP::PreferenceList> lists(11);
  lists[0].Add(std::make_unique<VP::Pref<int>>(PrefType::Integer, "BestScore", 0));
  return Nrbf::WritePreferences(VP::PreferenceLists(std::move(lists), 16, 11));
}

// A store with integer "a" = 1 and float "b" = 2 (list arrays 16 and 17, entries 19 and 20).
Bytes TwoListFile() {
  std::vector<VP::PreferenceList> lists(11);
  lists[0].Add(std::make_unique<VP::Pref<int>>(PrefType::Integer, "a", 1));
  lists[1].Add(std::make_unique<VP::Pref<float>>(PrefType::Float, "b", 2.0f));
  return Nrbf::WritePreferences(VP::PreferenceLists(std::move(lists), 16, 11));
}

std::string ErrorOf(const Bytes& data) {
  try {
    Nrbf::ReadPreferences(data);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no error)";
}

Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Prefix(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }

// Everything a read gives: the entries, the lists' sizes, capacities and versions, the error
// messages; or the error.
template <class Read>
std::string OutcomeOf(Read read) {
  try {
    VP::PreferenceLists lists = read();
    std::string out = FormatAsText(lists) + std::to_string(lists.Capacity()) + "/" + std::to_string(lists.Version());
    for (const auto& list : lists) {
      out += " " + std::to_string(list.Count()) + "/" + std::to_string(list.Capacity()) + "/" +
             std::to_string(list.Version());
      for (const auto& entry : list) out += entry->ErrorMessage() ? "[" + *entry->ErrorMessage() + "]" : "";
    }
    return out;
  } catch (const std::runtime_error& e) {
    return std::string("error: ") + e.what();
  }
}

// Entries of every value type, texts shared and with long lengths, error messages.
Bytes VariedFile() {
  std::vector<VP::PreferenceList> lists(11);
  for (int i = 0; i < 30; ++i) {
    lists[0].Add(std::make_unique<VP::Pref<int>>(PrefType::Integer, "key" + std::to_string(i), i * 37 - 500));
  }
  lists[0].Add(std::make_unique<VP::Pref<int>>(PrefType::Integer, std::string(200, 'k'), 1));
  lists[1].Add(std::make_unique<VP::Pref<float>>(PrefType::Float, "f", 0.25f));
  lists[2].Add(std::make_unique<VP::Pref<double>>(PrefType::Double, "d", -1e300));
  lists[3].Add(std::make_unique<VP::Pref<std::int64_t>>(PrefType::Long, "l", INT64_MIN));
  for (int i = 0; i < 12; ++i) {
    std::string value = i % 3 ? std::string(static_cast<std::size_t>(i * 25), 'v') : "same";
    lists[4].Add(std::make_unique<VP::Pref<std::string>>(PrefType::String, "s" + std::to_string(i), value));
  }
  lists[5].Add(std::make_unique<VP::Pref<bool>>(PrefType::Bool, "b", true));
  for (int i = 0; i < 6; ++i) {
    lists[10].Add(std::make_unique<VP::Pref<std::string>>(PrefType::Color, "c" + std::to_string(i), "NULL"));
    if (i % 2) lists[10][static_cast<std::size_t>(i)]->SetErrorMessage(i == 3 ? "" : "PREF_DUPLICATION_ERROR");
  }
  return Nrbf::WritePreferences(VP::PreferenceLists(std::move(lists), 16, 11));
}

}  // namespace

TEST(NrbfReader, DamagedDataGivesAClearError) {
  const Bytes good = BestScoreFile();
  const Bytes key = Record().Byte(6).Int32(20).Text("BestScore");
  struct Case {
    const char* what;
    Bytes data;
    const char* message;
  } cases[] = {
      {"empty", {}, "the data is empty"},
      {"not a header", Patched(good, {0x00, 0x01}, {0x01, 0x01}), "does not start with a serialization header"},
      {"another version", Patched(good, Record().Int32(-1).Int32(1), Record().Int32(-1).Int32(2)),
       "format version 2.0"},
      {"unknown record type", Patched(good, {0x0A, 0x0B}, {0x0A, 0x2A}), "record type 42 is not expected"},
      {"data after the end", Join(good, {0x00}), "1 bytes follow the end record"},
      {"a class that is not the store's",
       Patched(good, Record().Text("VantorEngine.Serialization.PrefType").Int32(1),
               Record().Text("System.Diagnostics.Process").Int32(1)),
       "the class 'System.Diagnostics.Process' is not one of the store's classes"},
      {"another library", Patched(good, Record().Text("VantorEngine").Byte(5), Record().Text("Evil.Payload").Byte(5)),
       "the library 'Evil.Payload' is not one the store uses"},
      {"a 2 GiB text in a short file",
       Join(Prefix(good, good.size() - 21),
            Record().Byte(6).Int32(20).Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(7)),
       "a text of 2147483647 bytes is longer than the 0 bytes left"},
      {"a text length past 31 bits",
       Join(Prefix(good, good.size() - 21),
            Record().Byte(6).Int32(20).Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(0x7F)),
       "does not fit in 31 bits"},
      {"text that is not UTF-8",
       Patched(good, Record().Text("BestScore"),
               Record().Text("Best\xC3\x28"
                             "core")),
       "a text is not valid UTF-8"},
      {"a dangling reference", Patched(good, Record().Ref(3), Record().Ref(999)),
       "a reference to object 999, which the data does not hold"},
      {"the store holding itself", Patched(good, Record().Ref(3), Record().Ref(1)), "is not what the store expects"},
      {"a list holding itself", Patched(good, Record().Ref(5), Record().Ref(3)), "is not what the store expects"},
      {"a reused id", Patched(good, key, Record().Byte(6).Int32(18).Text("BestScore")), "object id 18 is used twice"},
      {"an id of zero", Patched(good, key, Record().Byte(6).Int32(0).Text("BestScore")), "0 is not a valid id"},
      {"a list size beyond its elements", Patched(good, Record().Ref(4).Int32(11), Record().Ref(4).Int32(12)),
       "a list of size 12 has 11 elements"},
      {"an entry without a key", Patched(good, key, {0x0A}), "an entry has no key"},
      {"a null run past its array", Patched(good, {0x0D, 0x03}, {0x0D, 0x04}), "a run of nulls goes past the end"},
      {"a run of no nulls", Patched(good, {0x0D, 0x03}, {0x0D, 0x00}), "a run of 0 nulls"},
      {"an element after a null",
       Patched(good, Record().Ref(18).Byte(13).Byte(3), Record().Byte(10).Ref(18).Byte(10).Byte(10)),
       "an element after a null"},
      {"a negative array length",
       Patched(good, Record().Int32(4).Byte(4).Text("VantorEngine.Serialization.VP+IPref"),
               Record().Int32(-4).Byte(4).Text("VantorEngine.Serialization.VP+IPref")),
       "an array of length -4"},
      {"a class-with-id of no class",
       Patched(good, Record().Byte(1).Int32(6).Int32(5), Record().Byte(1).Int32(6).Int32(77)),
       "refers to object 77, which has not defined a class"},
      {"a member the class does not have", Patched(good, Record().Text("value__"), Record().Text("payload")),
       "has no member 'payload'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(ErrorOf(c.data).find(c.message), std::string::npos) << ErrorOf(c.data);
  }
}

TEST(NrbfReader, EveryTruncationIsAnError) {
  for (const Bytes& whole : {BestScoreFile(), ReadFixture("all.vp"), VariedFile()}) {
    for (std::size_t n = 0; n < whole.size(); ++n) {
      EXPECT_THROW(Nrbf::ReadPreferences(Prefix(whole, n)), std::runtime_error) << "first " << n << " bytes";
    }
  }
}

TEST(NrbfReader, AnEntrySitsInOneListOnly) {
  const Bytes good = TwoListFile();
  ASSERT_EQ(Nrbf::ReadPreferences(good)[1].Count(), 1);
  // List 1's storage pointing at the integer entry as well (an entry of another value type in a
  // list is no fault; see StrayEntriesTest.cpp).
  EXPECT_NE(ErrorOf(Patched(good, Record().Ref(20), Record().Ref(19))).find("entry 19 appears twice"),
            std::string::npos);
  EXPECT_NE(ErrorOf(Patched(good, Record().Ref(19), Record().Ref(20))).find("entry 20 appears twice"),
            std::string::npos);
}

TEST(NrbfReader, ListsHoldTheEntriesTheirArraysNameInThatOrder) {
  // Integer entries a = 1, b = 2, c = 3: the storage array names ids 18, 19, 20, and the entries
  // follow with those ids in that order (18 as the class record, the others as class-with-id
  // records of class 18).
  std::vector<VP::PreferenceList> lists(11);
  for (int i = 0; i < 3; ++i) {
    lists[0].Add(std::make_unique<VP::Pref<int>>(PrefType::Integer, std::string(1, static_cast<char>('a' + i)), i + 1));
  }
  const Bytes good = Nrbf::WritePreferences(VP::PreferenceLists(std::move(lists), 16, 11));
  auto keysAndValues = [](const Bytes& data) {
    VP::PreferenceLists read = Nrbf::ReadPreferences(data);
    std::string out;
    for (const auto& entry : read[0]) {
      out += entry->Key() + "=" + std::to_string(static_cast<const VP::Pref<int>&>(*entry).Value()) + " ";
    }
    return out;
  };
  ASSERT_EQ(keysAndValues(good), "a=1 b=2 c=3 ");

  // The array naming the last two the other way round.
  EXPECT_EQ(keysAndValues(Patched(good, Record().Ref(19).Ref(20), Record().Ref(20).Ref(19))), "a=1 c=3 b=2 ");

  // The records of b and c trading ids: made with ids 18, 20, 19, the array still naming 18, 19, 20.
  auto entryOf = [](std::int32_t id) { return Record().Byte(1).Int32(id).Int32(18); };
  Bytes traded = Patched(good, entryOf(19), entryOf(99));
  traded = Patched(traded, entryOf(20), entryOf(19));
  traded = Patched(traded, entryOf(99), entryOf(20));
  EXPECT_EQ(keysAndValues(traded), "a=1 c=3 b=2 ");
}

TEST(NrbfReader, NestingIsBoundedWithoutExhaustingTheStack) {
  // Entries written in place inside each other's mType, 100000 deep: a class record without member
  // types (every member a record), then class-with-id records of it.
  Record r;
  r.Byte(0).Int32(1).Int32(-1).Int32(1).Int32(0).Byte(12).Int32(2).Text("VantorEngine");
  r.Byte(3)
      .Int32(10)
      .Text(PrefClass("System.Int32"))
      .Int32(4)
      .Text("mType")
      .Text("mKey")
      .Text("mValue")
      .Text("mErrorMessage")
      .Int32(2);
  for (int i = 0; i < 100000; ++i) r.Byte(1).Int32(11 + i).Int32(10);
  EXPECT_NE(ErrorOf(r).find("nested more than 32 deep"), std::string::npos) << ErrorOf(r);
}

TEST(NrbfReader, AcceptsWhatOtherWritersMayChoose) {
  // Members without types (primitives as typed member records), a type given as a plain integer,
  // a key given as a reference to a text met earlier, negative ids and the full library name.
  Record r;
  r.Byte(0).Int32(1).Int32(-1).Int32(1).Int32(0);
  r.Byte(12).Int32(2).Text("VantorEngine, Version=9.9.9.9, Culture=neutral, PublicKeyToken=null");
  r.Byte(12).Int32(-3).Text("mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089");
  r.Byte(3).Int32(1).Text("VantorEngine.Serialization.VP").Int32(1).Text("mPreferences").Int32(2).Ref(4);
  r.Byte(6).Int32(-50).Text("shared key");
  // The list of lists as a library class of mscorlib, in another assembly version.
  r.Byte(3).Int32(4).Text(
      "System.Collections.Generic.List`1[[System.Collections.Generic.List`1[[VantorEngine.Serialization.VP+IPref, "
      "VantorEngine]], mscorlib, Version=4.0.0.0]]");
  r.Int32(3).Text("_version").Text("_size").Text("_items").Int32(-3);
  r.Byte(8).Byte(8).Int32(3).Byte(8).Byte(8).Int32(11).Ref(5);
  r.Byte(7).Int32(5).Byte(0).Int32(1).Int32(11).Byte(2);
  for (int i = 0; i < 11; ++i) r.Ref(6 + i);
  r.Byte(2)
      .Int32(6)
      .Text(L1())
      .Int32(3)
      .Text("_items")
      .Text("_size")
      .Text("_version")
      .Ref(20)
      .Byte(8)
      .Byte(8)
      .Int32(1)
      .Byte(8)
      .Byte(8)
      .Int32(1);
  for (int i = 1; i < 11; ++i)
    r.Byte(1).Int32(6 + i).Int32(6).Ref(21).Byte(8).Byte(8).Int32(0).Byte(8).Byte(8).Int32(0);
  r.Byte(7).Int32(20).Byte(0).Int32(1).Int32(1).Byte(4).Text("VantorEngine.Serialization.VP+IPref").Int32(2).Ref(30);
  r.Byte(7).Int32(21).Byte(0).Int32(1).Int32(0).Byte(2);
  r.Byte(5)
      .Int32(30)
      .Text(PrefClass("System.Int32"))
      .Int32(4)
      .Text("mKey")
      .Text("mValue")
      .Text("mType")
      .Text("mErrorMessage");
  r.Byte(1).Byte(0).Byte(0).Byte(1).Byte(8).Byte(8).Int32(2);
  r.Ref(-50).Int32(42).Int32(0).Byte(10);
  r.Byte(11);

  VP::PreferenceLists lists = Nrbf::ReadPreferences(r.Get());
  ASSERT_EQ(lists.Count(), 11);
  ASSERT_EQ(lists[0].Count(), 1);
  auto& entry = static_cast<VP::Pref<int>&>(*lists[0][0]);
  EXPECT_EQ(entry.Key(), "shared key");
  EXPECT_EQ(entry.Value(), 42);
  EXPECT_EQ(lists[0].Capacity(), 1);
  EXPECT_EQ(lists.Version(), 3);
}

TEST_F(StoreTest, AFileReadsTheSameInBlocksOfAnySize) {
  // Records that straddle the end of a block are decoded apart from the others; whatever the block
  // size, a file gives the store (or the error) its bytes give in memory.
  std::filesystem::create_directories(PersistentDir());
  const std::string path = PersistentDir() + "/blocks.vp";
  const Bytes varied = VariedFile();
  Bytes damaged = varied;
  damaged[damaged.size() - 40] ^= 0x5A;
  for (const Bytes& data : {varied, ReadFixture("all.vp"), Prefix(varied, varied.size() - 3), damaged}) {
    WriteFile(path, data);
    const std::string expected = OutcomeOf([&] { return Nrbf::ReadPreferences(data); });
    for (std::size_t block :
         {1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 16, 21, 22, 29, 31, 33, 47, 61, 64, 100, 127, 128, 255, 16384}) {
      SCOPED_TRACE("block size " + std::to_string(block));
      EXPECT_EQ(OutcomeOf([&] {
                  ByteSource in = ByteSource::OpenFile(path, 1u << 20, block);
                  return Nrbf::ReadPreferences(in);
                }),
                expected);
    }
  }
  EXPECT_EQ(OutcomeOf([&] { return Nrbf::ReadPreferences(varied); }).rfind("error", 0), std::string::npos);
}

TEST_F(StoreTest, ADamagedEntryReadsAsTheGeneralDecoderReadsIt) {
  // Runs of entries of each value type, whose later entries the reader takes by its quick paths,
  // with keys of unusual lengths and texts among them. A change to any byte of the entries must
  // give the outcome of a read in 29-byte blocks, shorter than any entry record, where only the
  // general decoder runs.
  std::vector<VP::PreferenceList> lists(11);
  const std::string keys[] = {"k0", "", "caf\xC3\xA9", std::string(130, 'k'), "key4"};
  for (int i = 0; i < 5; ++i) {
    const std::string& key = keys[i];
    lists[0].Add(std::make_unique<VP::Pref<int>>(PrefType::Integer, key, i * 1000 - 7));
    lists[1].Add(std::make_unique<VP::Pref<float>>(PrefType::Float, key, 0.5f * static_cast<float>(i)));
    lists[2].Add(std::make_unique<VP::Pref<double>>(PrefType::Double, key, -1e300 * i));
    lists[3].Add(std::make_unique<VP::Pref<std::int64_t>>(PrefType::Long, key, INT64_MIN + i));
    lists[4].Add(
        std::make_unique<VP::Pref<std::string>>(PrefType::String, key, std::string(static_cast<std::size_t>(i), 'v')));
    lists[5].Add(std::make_unique<VP::Pref<bool>>(PrefType::Bool, key, i % 2 == 0));
  }
  lists[0][2]->SetErrorMessage("PREF_DUPLICATION_ERROR");
  const Bytes good = Nrbf::WritePreferences(VP::PreferenceLists(std::move(lists), 16, 11));
  const Bytes firstEntryClass = Record().Text(PrefClass("System.Int32"));
  const auto entries = std::search(good.begin(), good.end(), firstEntryClass.begin(), firstEntryClass.end());
  ASSERT_NE(entries, good.end());

  std::filesystem::create_directories(PersistentDir());
  const std::string path = PersistentDir() + "/damaged.vp";
  auto inBlocks = [&](const Bytes& data) {
    WriteFile(path, data);
    return OutcomeOf([&] {
      ByteSource in = ByteSource::OpenFile(path, 1u << 20, 29);
      return Nrbf::ReadPreferences(in);
    });
  };
  ASSERT_EQ(OutcomeOf([&] { return Nrbf::ReadPreferences(good); }), inBlocks(good));
  ASSERT_EQ(inBlocks(good).rfind("error", 0), std::string::npos);
  for (auto at = static_cast<std::size_t>(entries - good.begin()); at < good.size(); ++at) {
    for (std::uint8_t change : {0x01, 0x80, 0xFF}) {
      Bytes damaged = good;
      damaged[at] ^= change;
      ASSERT_EQ(OutcomeOf([&] { return Nrbf::ReadPreferences(damaged); }), inBlocks(damaged))
          << "byte " << at << " changed by " << int{change};
    }
  }
}
