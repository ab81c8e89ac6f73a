// Entries of a loaded store share the blocks the reader placed them in, while entries made by the
// store's operations come from the heap. Both must be owned alike: kept after their lists, their
// store and the reader are gone, removed and replaced in any order, mixed in one list, and written
// back to the same bytes as a store made entry by entry. The sanitizer build reports any entry used
// after its memory went, or any block never given back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "persistence/Nrbf.h"

using namespace VantorEngine::Serialization;
using namespace PersistenceTest;

namespace {

// Integers, texts (values longer than the inline room of a text), doubles and an error message.
VP::PreferenceLists MixedStore(int n) {
  std::vector<VP::PreferenceList> lists(11);
  for (int i = 0; i < n; ++i) {
    lists[0].Add(std::make_unique<VP::Pref<int>>(PrefType::Integer, "i" + std::to_string(i), i * 3));
    lists[2].Add(std::make_unique<VP::Pref<double>>(PrefType::Double, "d" + std::to_string(i), i / 4.0));
    lists[4].Add(std::make_unique<VP::Pref<std::string>>(
        PrefType::String, "s" + std::to_string(i), "a text value longer than sixteen bytes " + std::to_string(i)));
  }
  if (n > 0) lists[0][0]->SetErrorMessage(std::string("PREF_DUPLICATION_ERROR"));
  return VP::PreferenceLists(std::move(lists), 16, 11);
}

const VP::Pref<int>& AsInt(const VP::IPref& e) { return dynamic_cast<const VP::Pref<int>&>(e); }
const VP::Pref<std::string>& AsText(const VP::IPref& e) { return dynamic_cast<const VP::Pref<std::string>&>(e); }

}  // namespace

TEST(EntryMemory, LoadedEntriesOutliveTheirListsAndTheReader) {
  const Bytes data = Nrbf::WritePreferences(MixedStore(300));
  std::unique_ptr<VP::IPref> first, middle, text;
  {
    VP::PreferenceLists lists = Nrbf::ReadPreferences(data);
    first = std::move(lists[0][0]);
    middle = std::move(lists[0][150]);
    text = std::move(lists[4][299]);
  }
  // Everything else of that load is gone; these three still hold their values.
  EXPECT_EQ(first->Key(), "i0");
  EXPECT_EQ(first->ErrorMessage().value_or(""), "PREF_DUPLICATION_ERROR");
  EXPECT_EQ(AsInt(*middle).Value(), 450);
  EXPECT_EQ(AsText(*text).Value(), "a text value longer than sixteen bytes 299");
  middle.reset();
  EXPECT_EQ(AsInt(*first).Value(), 0);
  EXPECT_EQ(text->Key(), "s299");
}

TEST(EntryMemory, LoadedAndMadeEntriesMixInOneList) {
  const Bytes data = Nrbf::WritePreferences(MixedStore(40));
  VP::PreferenceLists lists = Nrbf::ReadPreferences(data);
  VP::PreferenceList& ints = lists[0];
  // Remove loaded entries from both ends and the middle, replace one, and add made ones.
  ints.RemoveAt(0);
  ints.RemoveAt(static_cast<std::size_t>(ints.Count() - 1));
  ints.RemoveAt(10);
  ints[5] = std::make_unique<VP::Pref<int>>(PrefType::Integer, "replaced", -1);
  ints.Add(std::make_unique<VP::Pref<int>>(PrefType::Integer, "made", 7));
  ints[0]->SetKey("a key too long for the inline room of a text");

  // The same list made from the heap only.
  VP::PreferenceList want;
  for (int i = 1; i < 39; ++i) {
    if (i == 11) continue;
    want.Add(std::make_unique<VP::Pref<int>>(PrefType::Integer, "i" + std::to_string(i), i * 3));
  }
  want[5] = std::make_unique<VP::Pref<int>>(PrefType::Integer, "replaced", -1);
  want.Add(std::make_unique<VP::Pref<int>>(PrefType::Integer, "made", 7));
  want[0]->SetKey("a key too long for the inline room of a text");

  ASSERT_EQ(ints.Count(), want.Count());
  for (int i = 0; i < ints.Count(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    EXPECT_EQ(ints[k]->Key(), want[k]->Key()) << i;
    EXPECT_EQ(AsInt(*ints[k]).Value(), AsInt(*want[k]).Value()) << i;
  }
  // The mixed store writes, and what it wrote reads back to the same bytes.
  const Bytes once = Nrbf::WritePreferences(lists);
  EXPECT_EQ(Nrbf::WritePreferences(Nrbf::ReadPreferences(once)), once);
}

TEST(EntryMemory, AReadStoreWritesTheSameBytesAsTheStoreItWasWrittenFrom) {
  for (int n : {0, 1, 5, 700}) {
    const Bytes data = Nrbf::WritePreferences(MixedStore(n));
    EXPECT_EQ(Nrbf::WritePreferences(Nrbf::ReadPreferences(data)), data) << n << " entries per list";
  }
}

TEST(EntryMemory, ADamagedFileGivesBackWhatItsReadMade) {
  // Cut inside the entries: the entries made before the cut go with the error (the sanitizer build
  // reports them otherwise).
  const Bytes data = Nrbf::WritePreferences(MixedStore(200));
  for (std::size_t cut : {data.size() / 2, data.size() - 40, data.size() - 1}) {
    const Bytes part(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_THROW(Nrbf::ReadPreferences(part), std::runtime_error) << cut;
  }
}
