// Files the platform's reader takes although the store never writes them: an entry whose mType
// names another list (or no PrefType at all), and an entry of another value type in a list. They
// load, stay where they are, read as the store says, and are saved back byte for byte.
//
// The files are built here by hand, record by record, with the choices our writer makes (so a save
// can be compared with them byte for byte); the first test checks that for an ordinary store.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <map>
#include <optional>
#include <variant>

#include "StoreTestSupport.h"
#include "persistence/Nrbf.h"
#include "persistence/PrefsText.h"

using namespace VantorEngine::Serialization;
using namespace PersistenceTest;
using Host::LogLevel;

namespace {

using Value = std::variant<int, float, double, std::int64_t, std::string, bool>;

struct Entry {
  std::int32_t type;  // mType as written
  std::string key;
  Value value;
  std::optional<std::string> error = std::nullopt;
};
using Lists = std::array<std::vector<Entry>, 11>;

constexpr const char* kValueTypes[] = {"System.Int32", "System.Single", "System.Double",
                                       "System.Int64", "System.String", "System.Boolean"};
constexpr int kPrimitives[] = {8, 11, 6, 9, 0, 1};

// The store file of `lists`, written the way our writer writes one: ids in the order objects are
// first met, the first object of a class with its members and types, equal texts written once.
Bytes StoreFile(const Lists& lists) {
  const std::string ipref = "VantorEngine.Serialization.VP+IPref";
  const std::string prefType = "VantorEngine.Serialization.PrefType";
  std::int32_t next = 1;
  Record r;
  auto nulls = [&](std::int32_t n) {
    if (n >= 3) r.Byte(13).Byte(n);
    for (int i = 0; n < 3 && i < n; ++i) r.Byte(10);
  };
  const std::int32_t root = next++, library = next++;
  r.Byte(0).Int32(root).Int32(-1).Int32(1).Int32(0);
  r.Byte(12).Int32(library).Text("VantorEngine");
  r.Byte(5).Int32(root).Text("VantorEngine.Serialization.VP").Int32(1).Text("mPreferences").Byte(3).Text(L2());
  r.Int32(library);
  const std::int32_t outer = next++;
  r.Ref(outer);
  r.Byte(4).Int32(outer).Text(L2()).Int32(3).Text("_items").Text("_size").Text("_version").Byte(3).Byte(0).Byte(0);
  r.Text(L1() + "[]").Byte(8).Byte(8);
  const std::int32_t outerArray = next++;
  r.Ref(outerArray).Int32(11).Int32(11);
  r.Byte(7).Int32(outerArray).Byte(0).Int32(1).Int32(16).Byte(3).Text(L1());
  std::int32_t listIds[11];
  for (std::int32_t& id : listIds) r.Ref(id = next++);
  nulls(5);

  // A list's capacity is what adding its entries one by one gives.
  auto capacity = [](std::size_t n) {
    std::int32_t c = 0;
    while (static_cast<std::size_t>(c) < n) c = c == 0 ? 4 : 2 * c;
    return c;
  };
  std::int32_t arrayIds[11] = {};
  std::int32_t sharedEmpty = 0;
  for (std::size_t i = 0; i < 11; ++i) {
    if (i == 0) {
      r.Byte(4).Int32(listIds[0]).Text(L1()).Int32(3).Text("_items").Text("_size").Text("_version");
      r.Byte(4).Byte(0).Byte(0).Text(ipref + "[]").Int32(library).Byte(8).Byte(8);
    } else {
      r.Byte(1).Int32(listIds[i]).Int32(listIds[0]);
    }
    if (lists[i].empty()) {
      if (sharedEmpty == 0) sharedEmpty = arrayIds[i] = next++;
      r.Ref(sharedEmpty);
    } else {
      r.Ref(arrayIds[i] = next++);
    }
    r.Int32(static_cast<std::int32_t>(lists[i].size())).Int32(static_cast<std::int32_t>(lists[i].size()));
  }
  // Entries take their ids as the storage arrays name them.
  std::int32_t entryId = next;
  for (std::size_t i = 0; i < 11; ++i) {
    if (arrayIds[i] == 0) continue;
    const std::int32_t cap = capacity(lists[i].size());
    r.Byte(7).Int32(arrayIds[i]).Byte(0).Int32(1).Int32(cap).Byte(4).Text(ipref).Int32(library);
    for (std::size_t k = 0; k < lists[i].size(); ++k) r.Ref(next++);
    nulls(cap - static_cast<std::int32_t>(lists[i].size()));
  }

  std::map<std::string, std::int32_t> texts;
  auto text = [&](const std::string& s) {
    if (auto it = texts.find(s); it != texts.end()) {
      r.Ref(it->second);
    } else {
      texts[s] = next;
      r.Byte(6).Int32(next++).Text(s);
    }
  };
  std::int32_t classIds[6] = {}, typeClass = 0;
  for (const auto& list : lists) {
    for (const Entry& e : list) {
      const auto kind = e.value.index();
      const std::int32_t id = entryId++;
      if (classIds[kind] == 0) {
        classIds[kind] = id;
        const bool isText = kind == 4;
        r.Byte(5).Int32(id).Text(PrefClass(kValueTypes[kind])).Int32(4);
        r.Text("mType").Text("mKey").Text("mValue").Text("mErrorMessage");
        r.Byte(4).Byte(1).Byte(isText ? 1 : 0).Byte(1).Text(prefType).Int32(library);
        if (!isText) r.Byte(kPrimitives[kind]);
        r.Int32(library);
        const std::int32_t typeId = next++;
        if (typeClass == 0) {
          typeClass = typeId;
          r.Byte(5).Int32(typeId).Text(prefType).Int32(1).Text("value__").Byte(0).Byte(8).Int32(library);
        } else {
          r.Byte(1).Int32(typeId).Int32(typeClass);
        }
      } else {
        r.Byte(1).Int32(id).Int32(classIds[kind]);
        r.Byte(1).Int32(next++).Int32(typeClass);
      }
      r.Int32(e.type);
      text(e.key);
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>) r.Int32(v);
            if constexpr (std::is_same_v<T, float>) r.Single(v);
            if constexpr (std::is_same_v<T, double>) r.Double(v);
            if constexpr (std::is_same_v<T, std::int64_t>) r.Int64(v);
            if constexpr (std::is_same_v<T, std::string>) text(v);
            if constexpr (std::is_same_v<T, bool>) r.Byte(v ? 1 : 0);
          },
          e.value);
      if (e.error) {
        text(*e.error);
      } else {
        r.Byte(10);
      }
    }
  }
  r.Byte(11);
  return r;
}

// Everything a read gives, with each entry's value type and its type as held.
std::string Outcome(const VP::PreferenceLists& lists) {
  std::string out = FormatAsText(lists);
  for (const auto& list : lists) {
    out += "|";
    for (const auto& entry : list) {
      const VP::IPref& e = *entry;
      out += std::string(typeid(e).name()) + ":" + std::to_string(static_cast<std::int32_t>(e.Type())) + " ";
    }
  }
  return out;
}

// Ordinary entries around the stray ones, so that the reader's quick paths meet them too.
Lists Ordinary() {
  Lists lists;
  for (int i = 0; i < 3; ++i) lists[0].push_back({0, "i" + std::to_string(i), i * 10});
  lists[1].push_back({1, "f", 0.5f});
  lists[4].push_back({4, "name", std::string("Ada")});
  lists[4].push_back({4, "___HIDDEN_Pos_HIDDEN___", std::string("AAAAgD8AAABA")});
  lists[5].push_back({5, "on", true});
  lists[6].push_back({6, "Pos", std::string("NULL"), std::string("PREF_DUPLICATION_ERROR")});
  return lists;
}

class StrayEntries : public StoreTest {
 protected:
  void Install(const Bytes& file) {
    std::filesystem::create_directories(PersistentDir());
    WriteFile(StorePath(), file);
  }
};

}  // namespace

TEST_F(StrayEntries, TheHandBuiltFileOfAnOrdinaryStoreIsWhatOurWriterWrites) {
  const Bytes file = StoreFile(Ordinary());
  EXPECT_EQ(Nrbf::WritePreferences(Nrbf::ReadPreferences(file)), file);
  Install(file);
  EXPECT_EQ(VP::GetInt("i2"), 20);
  EXPECT_EQ(VP::GetVector2("Pos"), Host::Vector2(1, 2));
  VP::Save();
  EXPECT_EQ(StoreBytes(), file);
}

TEST_F(StrayEntries, LoadInTheirListsAndAreSavedBackUnchanged) {
  struct Case {
    const char* what;
    std::size_t list, at;
    Entry entry;
  } cases[] = {
      {"an integer entry typed Bool", 0, 1, {5, "BestScore", 7}},
      {"an integer entry whose type names no PrefType", 0, 1, {42, "BestScore", 7}},
      {"a negative type", 0, 3, {-1, "BestScore", 7}},
      {"the largest type", 2, 0, {INT_MAX, "d", 2.5}},
      {"the smallest type", 5, 1, {INT_MIN, "off", false}},
      {"a text in the Integer list", 0, 1, {0, "BestScore", std::string("12")}},
      {"a text typed String in the Integer list", 0, 3, {4, "BestScore", std::string("12"), std::string("e")}},
      {"an integer in the String list", 4, 0, {4, "___HIDDEN_Pos_HIDDEN___", 3}},
      {"a double in the Bool list", 5, 0, {5, "on", 1.5}},
      {"a boolean marker in the Vector2 list", 6, 0, {6, "Pos", true}},
      {"a long in the Color list typed Long", 10, 0, {3, "tint", std::int64_t{1} << 40}},
      {"a float in the Long list before any float", 3, 0, {1, "x", 0.25f}},
  };
  std::filesystem::create_directories(PersistentDir());
  const std::string blocksPath = PersistentDir() + "/blocks.vp";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Lists lists = Ordinary();
    auto& list = lists[c.list];
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(c.at, list.size())), c.entry);
    const Bytes file = StoreFile(lists);

    // Read as found: in its list, at its place, with its type as written; whatever the block size,
    // the reader's quick paths and its general decoder read the same.
    const VP::PreferenceLists read = Nrbf::ReadPreferences(file);
    const VP::IPref& stray = *read[c.list][std::min(c.at, list.size() - 1)];
    EXPECT_EQ(stray.Key(), c.entry.key);
    EXPECT_EQ(static_cast<std::int32_t>(stray.Type()), c.entry.type);
    const std::string expected = Outcome(read);
    WriteFile(blocksPath, file);
    for (std::size_t block : {1, 5, 13, 29, 64, 255, 4096}) {
      ByteSource in = ByteSource::OpenFile(blocksPath, 1u << 20, block);
      EXPECT_EQ(Outcome(Nrbf::ReadPreferences(in)), expected) << "block size " << block;
    }

    // Through the store, and back to the file byte for byte.
    VP::Reload();
    Install(file);
    EXPECT_TRUE(VP::HasKey(static_cast<PrefType>(c.list), c.entry.key));
    VP::Save();
    EXPECT_EQ(StoreBytes(), file);
  }
}

TEST_F(StrayEntries, AnEntryTypedForAnotherListReadsAsAnEntryOfItsOwnList) {
  // The list decides what an entry is (the type doubles as the index of the list): an integer in
  // the Integer list is that list's integer, whatever its mType says.
  Lists lists = Ordinary();
  lists[0].push_back({5, "BestScore", 7});
  lists[0].push_back({99, "Odd", 8});
  const Bytes file = StoreFile(lists);
  Install(file);
  EXPECT_EQ(VP::GetInt("BestScore"), 7);
  EXPECT_EQ(VP::GetInt("Odd", 1), 8);
  EXPECT_FALSE(VP::HasKey(PrefType::Bool, "BestScore"));
  EXPECT_EQ(VP::GetAllKeys()[PrefType::Integer], (std::vector<std::string>{"i0", "i1", "i2", "BestScore", "Odd"}));
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);

  // Setting it changes the value and keeps the type as written.
  VP::SetInt("BestScore", 9);
  VP::Save();
  lists[0][3].value = 9;
  EXPECT_EQ(StoreBytes(), StoreFile(lists));
}

TEST_F(StrayEntries, AnEntryOfAnotherValueTypeReadsAsTheDefaultAndIsNeverOverwritten) {
  // The Integer list holds the text "12" under "BestScore"; the String list holds an integer as
  // the hidden text of "Pos"; the Vector2 list holds a boolean marker "Mark" whose hidden text is
  // sound. The platform's getter could only fail on such an entry (it cannot be the value asked
  // for); ours says so in the engine log and answers the default, and creates nothing, since
  // the key is taken. A setter leaves the entry as it is.
  Lists lists = Ordinary();
  lists[0].push_back({0, "BestScore", std::string("12")});
  lists[4][1].value = 3;
  lists[4].push_back({4, "___HIDDEN_Mark_HIDDEN___", std::string("AAAAQEAAAIBA")});
  lists[6].push_back({6, "Mark", true});
  lists[5].push_back({5, "BRELMO_ENABLE_LOG", true});  // the log wrapper's switch, so logging adds nothing
  const Bytes file = StoreFile(lists);
  Install(file);

  mLog.Clear();
  EXPECT_EQ(VP::GetInt("BestScore"), 0);
  EXPECT_EQ(VP::GetInt("BestScore", 5), 5);
  EXPECT_EQ(VP::Get<int>("BestScore"), 0);
  EXPECT_TRUE(
      mLog.Contains(LogLevel::Error, "The Integer preference BestScore holds a String value; it reads as the default"));
  mLog.Clear();
  VP::SetInt("BestScore", 3);
  VP::Set<int>("BestScore", 4);
  EXPECT_TRUE(
      mLog.Contains(LogLevel::Error, "The Integer preference BestScore holds a String value; it is left unchanged"));
  EXPECT_EQ(VP::GetString("BestScore", "none"), "none");  // the String list has no such key: created

  mLog.Clear();
  EXPECT_EQ(VP::GetVector2("Pos"), Host::Vector2::Zero());
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "Corrupt preference file for ___HIDDEN_Pos_HIDDEN___"));
  EXPECT_EQ(VP::GetVector2("Pos", {5, 5}), Host::Vector2::Zero());  // the marker is there
  mLog.Clear();
  VP::SetVector2("Pos", {3, 4});
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "The String preference ___HIDDEN_Pos_HIDDEN___ holds a Int32 value"));

  // A marker of another value type still marks the key; its hidden text reads, but a new value is
  // refused as a whole, the hidden text included.
  EXPECT_TRUE(VP::HasKey(PrefType::Vector2, "Mark"));
  EXPECT_EQ(VP::GetVector2("Mark"), Host::Vector2(3, 4));
  VP::SetVector2("Mark", {7, 7});
  EXPECT_EQ(VP::GetVector2("Mark"), Host::Vector2(3, 4));

  lists[4].push_back({4, "BestScore", std::string("none")});
  VP::Save();
  EXPECT_EQ(StoreBytes(), StoreFile(lists));

  // Deleting the key is the way to give it a value of its list's type.
  EXPECT_TRUE(VP::DeleteKey(PrefType::Integer, "BestScore"));
  VP::SetInt("BestScore", 3);
  EXPECT_EQ(VP::GetInt("BestScore"), 3);
}
