// Faults met by the store's operations: a key or text the file cannot hold, damaged hidden texts
// on a device, a complex key whose hidden text cannot be deleted.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "StoreTestSupport.h"
#include "engine/core/Vantor.h"
#include "host/system/Files.h"
#include "persistence/Nrbf.h"
#include "persistence/PrefsText.h"

using namespace VantorEngine::Serialization;
using namespace PersistenceTest;
using Host::LogLevel;

namespace {

const std::string kBad = "caf\xC3";             // a lead byte without its continuation
const std::string kSurrogate = "\xED\xA0\x80";  // U+D800, which UTF-8 may not carry

class StoreFaults : public StoreTest {
 protected:
  // Write faults a test asked for and did not use must not reach the next test.
  void TearDown() override {
    Host::Files::FailNextWrites(0);
    StoreTest::TearDown();
  }
  std::string FileContents() const { return FormatAsText(Nrbf::ReadPreferences(StoreBytes())); }
};

// A normal run on a device, where the framework's log wrapper is silent.
class StoreFaultsOnADevice : public StoreFaults {
 protected:
  bool Editor() const override { return false; }
};

}  // namespace

TEST_F(StoreFaults, AKeyOrTextThatIsNotUtf8IsRefusedAndLaterSavesStillWork) {
  struct Case {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"SetString text", [] { VP::SetString("name", kBad); }},
      {"SetString surrogate", [] { VP::SetString("name", kSurrogate); }},
      {"SetString key", [] { VP::SetString(kBad, "x"); }},
      {"Set<std::string> text", [] { VP::Set<std::string>("name", kBad); }},
      {"SetInt key", [] { VP::SetInt(kBad, 1); }},
      {"SetFloat key", [] { VP::SetFloat(kBad, 1); }},
      {"SetDouble key", [] { VP::SetDouble(kBad, 1); }},
      {"SetLong key", [] { VP::SetLong(kBad, 1); }},
      {"SetBool key", [] { VP::SetBool(kBad, true); }},
      {"GetInt of a new key", [] { EXPECT_EQ(VP::GetInt(kBad, 4), 4); }},
      {"GetString with a default text", [] { EXPECT_EQ(VP::GetString("fresh", kBad), kBad); }},
      {"SetVector2 key",
       [] {
         VP::SetVector2(kBad, {1, 2});
       }},
      {"SetQuaternion key", [] { VP::SetQuaternion(kBad, Host::Vector3(0, 90, 0)); }},
      {"GetColor with a default", [] { EXPECT_EQ(VP::GetColor(kBad, Host::Color::Red()), Host::Color::Red()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VP::DeleteAll();
    VP::SetString("name", "Ada");
    VantorEngine::Vantor::EnableLog();  // the switch the log wrapper reads is made before the comparison
    VP::Save();
    const Bytes before = StoreBytes();

    mLog.Clear();
    c.call();
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "not valid UTF-8 text"));
    EXPECT_EQ(VP::GetString("name"), "Ada");
    EXPECT_NO_THROW(VP::Save());
    EXPECT_EQ(StoreBytes(), before);

    // The store goes on taking values and saving them.
    VP::SetString("name", "caf\xC3\xA9");
    EXPECT_NO_THROW(VP::Save());
    EXPECT_EQ(VP::GetString("name"), "caf\xC3\xA9");
  }
}

TEST_F(StoreFaultsOnADevice, DamagedHiddenTextsAreReportedInTheEngineLog) {
  struct Case {
    const char* text;
    const char* logged;
  } cases[] = {
      {"", "Corrupt preference file for ___HIDDEN_k_HIDDEN___"},
      {"AAAAAA==", "Corrupt preference file for ___HIDDEN_k_HIDDEN___"},
      {"AQAAgD8AAABA", "___HIDDEN_k_HIDDEN___ is not a Float list"},
  };
  ASSERT_FALSE(Host::Application::IsEditor());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VP::SetString("___HIDDEN_k_HIDDEN___", c.text);
    mLog.Clear();
    EXPECT_EQ(VP::GetVector3("k"), Host::Vector3::Zero());
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, c.logged));
  }

  // So is an entry of another value type that a file put in a list.
  std::vector<VP::PreferenceList> lists(11);
  lists[0].Add(std::make_unique<VP::Pref<std::string>>(PrefType::Integer, "BestScore", "12"));
  std::filesystem::create_directories(PersistentDir());
  WriteFile(StorePath(), Nrbf::WritePreferences(VP::PreferenceLists(std::move(lists), 16, 11)));
  VP::Reload();
  mLog.Clear();
  EXPECT_EQ(VP::GetInt("BestScore"), 0);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "The Integer preference BestScore holds a String value"));
}

TEST_F(StoreFaults, DeletingAComplexKeyGoesOnWhenItsHiddenTextCannotBeDeleted) {
  VantorEngine::Vantor::EnableLog();  // the switch the log wrapper reads is in the file from here on
  VP::SetVector2("Pos", {1, 2});
  VP::SetInt("keep", 1);
  VP::Save();

  // The hidden text's own deletion saves first, and that save fails; the deletion goes on, saves
  // again and succeeds.
  mLog.Clear();
  Host::Files::FailNextWrites(1);
  EXPECT_TRUE(VP::DeleteKey(PrefType::Vector2, "Pos"));
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "___HIDDEN_Pos_HIDDEN___"));
  EXPECT_FALSE(VP::HasKey(PrefType::Vector2, "Pos"));
  EXPECT_FALSE(VP::HasKey(PrefType::String, "___HIDDEN_Pos_HIDDEN___"));
  EXPECT_EQ(FileContents(), "Integer\tkeep\t1\nBool\tBRELMO_ENABLE_LOG\ttrue\n");

  // When the last save fails too, the result is false; what was removed stays removed.
  VP::SetColor("tint", Host::Color::Red());
  VP::Save();
  const Bytes before = StoreBytes();
  Host::Files::FailNextWrites(2);
  EXPECT_FALSE(VP::DeleteKey(PrefType::Color, "tint"));
  EXPECT_FALSE(VP::HasKey(PrefType::Color, "tint"));
  EXPECT_FALSE(VP::HasKey(PrefType::String, "___HIDDEN_tint_HIDDEN___"));
  EXPECT_EQ(StoreBytes(), before);
}
