// The preference store through its public operations, with the file on disk as the witness.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <functional>

#include "StoreTestSupport.h"
#include "engine/core/Debugger.h"
#include "engine/core/PreferenceSeam.h"
#include "engine/core/Vantor.h"
#include "host/system/Files.h"
#include "persistence/Nrbf.h"
#include "persistence/PrefsText.h"

using namespace VantorEngine::Serialization;
using namespace PersistenceTest;
using Host::LogLevel;

namespace {

// Adds a decoded view of the saved file to the shared fixture. FileContents parses the bytes on
// disk and not the model in memory, so a test must call Save, or an operation that saves by
// itself, before it compares. The text has one line per entry, made of type, key and value with
// tabs between them, and an empty store gives an empty string.
class Store : public StoreTest {
 protected:
  // What the file on disk holds, in the text form.
  std::string FileContents() const { return FormatAsText(Nrbf::ReadPreferences(StoreBytes())); }
};

}  // namespace

TEST_F(Store, EveryPrimitiveGetterCreatesItsEntryWithTheDefault) {
  // Pairs one getter call with the single line that the file must hold afterwards.
  struct Case {
    std::function<void()> read;
    const char* line;
  } cases[] = {
      {[] { EXPECT_EQ(VP::GetInt("i"), 0); }, "Integer\ti\t0\n"},
      {[] { EXPECT_EQ(VP::GetInt("i2", -7), -7); }, "Integer\ti2\t-7\n"},
      {[] { EXPECT_EQ(VP::GetFloat("f", 0.25f), 0.25f); }, "Float\tf\t0.25\n"},
      {[] { EXPECT_EQ(VP::GetDouble("d"), 0.0); }, "Double\td\t0\n"},
      {[] { EXPECT_EQ(VP::GetLong("l", 1LL << 40), 1LL << 40); }, "Long\tl\t1099511627776\n"},
      {[] { EXPECT_EQ(VP::GetString("s"), ""); }, "String\ts\t\"\"\n"},
      {[] { EXPECT_EQ(VP::GetString("s2", "x"), "x"); }, "String\ts2\t\"x\"\n"},
      {[] { EXPECT_FALSE(VP::GetBool("b")); }, "Bool\tb\tfalse\n"},
      {[] { EXPECT_TRUE(VP::GetBool("b2", true)); }, "Bool\tb2\ttrue\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Empties the store so that the file ends up with just the entry this case creates. Without it
    // the lines of earlier cases would pile up and the whole-text comparison would fail.
    VP::DeleteAll();
    c.read();
    VP::Save();
    EXPECT_EQ(FileContents(), c.line);
  }
  // A present key keeps its value whatever default is asked for.
  VP::SetInt("n", 5);
  EXPECT_EQ(VP::GetInt("n", 9), 5);
}

TEST_F(Store, TheSameKeyUnderTwoTypesIsTwoEntries) {
  VP::SetInt("a", 1);
  VP::SetString("a", "x");
  EXPECT_TRUE(VP::HasKey(PrefType::Integer, "a"));
  EXPECT_TRUE(VP::HasKey(PrefType::String, "a"));
  EXPECT_FALSE(VP::HasKey(PrefType::Bool, "a"));
  // Keys are compared case by case, so "A" does not find "a".
  EXPECT_FALSE(VP::HasKey(PrefType::Integer, "A"));
  EXPECT_EQ(VP::GetInt("a"), 1);
  EXPECT_EQ(VP::GetString("a"), "x");
}

// A complex value lives in a String entry whose key is the user's key wrapped as
// ___HIDDEN_key_HIDDEN___. The entry under the value's own type is only a marker, which is why
// different complex types with the same key read and overwrite one text.
TEST_F(Store, ComplexValuesShareOneHiddenTextPerKey) {
  VP::SetVector3("p", {1, 2, 3});
  // No Vector2 was ever set under "p". The getter goes straight to the hidden text and takes the
  // first two of its three floats.
  EXPECT_EQ(VP::GetVector2("p"), Host::Vector2(1, 2));
  EXPECT_EQ(VP::GetVector4("p"), Host::Vector4::Zero());  // three floats are too few

  VP::SetVector2("k", {5, 6});
  // Replaces the two floats of the Vector2 with four. Both markers stay, so both HasKey calls
  // succeed, and the Vector2 read below gets the first two colour components instead of 5 and 6.
  VP::SetColor("k", {0.1f, 0.2f, 0.3f, 0.4f});
  EXPECT_TRUE(VP::HasKey(PrefType::Vector2, "k"));
  EXPECT_TRUE(VP::HasKey(PrefType::Color, "k"));
  EXPECT_EQ(VP::GetColor("k"), Host::Color(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(VP::GetVector2("k"), Host::Vector2(0.1f, 0.2f));

  VP::SetVector2("Pos", {1, 2});
  // The text is Base64 of one tag byte followed by four bytes per float: two floats make 9 bytes,
  // hence 12 characters without padding.
  EXPECT_EQ(VP::GetString("___HIDDEN_Pos_HIDDEN___"), "AAAAgD8AAABA");
  VP::SetQuaternion("q", Host::Quaternion(0.5f, -0.5f, 0.25f, 1));
  EXPECT_EQ(VP::GetQuaternion("q"), Host::Quaternion(0.5f, -0.5f, 0.25f, 1));
}

// Unlike the primitive getters, complex getters called without a default leave no entry behind, so
// the file is still empty after Save. The fallback is not all zeros for each type: Color and
// Quaternion have 1 as their last component.
TEST_F(Store, AbsentComplexKeysGiveTheirFallbacksAndCreateNothing) {
  EXPECT_EQ(VP::GetColor("c"), Host::Color(0, 0, 0, 1));
  EXPECT_EQ(VP::GetQuaternion("q"), Host::Quaternion(0, 0, 0, 1));
  EXPECT_EQ(VP::GetVector4("v"), Host::Vector4(0, 0, 0, 0));
  EXPECT_EQ(VP::GetVector2("v"), Host::Vector2(0, 0));
  EXPECT_EQ(VP::GetVector3("v"), Host::Vector3(0, 0, 0));
  VP::Save();
  EXPECT_EQ(FileContents(), "");
}

TEST_F(Store, ComplexGettersWithADefaultStoreItOnce) {
  EXPECT_EQ(VP::GetVector4("v", {1, 2, 3, 4}), Host::Vector4(1, 2, 3, 4));
  // The first call stored its default, so this one finds a value and ignores the nines.
  EXPECT_EQ(VP::GetVector4("v", {9, 9, 9, 9}), Host::Vector4(1, 2, 3, 4));
  VP::Save();
  // One complex value gives two lines: the hidden text in the String list, then the marker with
  // the fixed text "NULL" in the Vector4 list. Four floats and the tag make 17 bytes, so the
  // Base64 has 24 characters, one of them padding.
  EXPECT_EQ(FileContents(),
            "String\t___HIDDEN_v_HIDDEN___\t\"AAAAgD8AAABAAABAQAAAgEA=\"\n"
            "Vector4\tv\t\"NULL\"\n");

  // Quaternion defaults given as Euler angles or as four components.
  Host::Quaternion euler = Host::Quaternion::Euler(10, 20, 30);
  // The type of the default picks its meaning: a Vector3 is taken as Euler angles, a Vector4 as
  // the raw x, y, z and w.
  EXPECT_EQ(VP::GetQuaternion("e", Host::Vector3(10, 20, 30)), euler);
  EXPECT_EQ(VP::GetQuaternion("e"), euler);
  EXPECT_EQ(VP::GetQuaternion("w", Host::Vector4(0, 1, 0, 0)), Host::Quaternion(0, 1, 0, 0));
  EXPECT_EQ(VP::GetQuaternion("w", Host::Quaternion::Identity()), Host::Quaternion(0, 1, 0, 0));
  VP::SetQuaternion("s", Host::Vector3(0, 90, 0));
  EXPECT_EQ(VP::GetQuaternion("s"), Host::Quaternion::Euler(0, 90, 0));
  EXPECT_EQ(VP::GetColor("c", Host::Color::Red()), Host::Color::Red());
  EXPECT_EQ(VP::GetVector2("v2", {3, 4}), Host::Vector2(3, 4));
  EXPECT_EQ(VP::GetVector3("v3", {3, 4, 5}), Host::Vector3(3, 4, 5));
}

TEST_F(Store, DamagedHiddenTextsAreReportedAndReadAsEmpty) {
  struct Case {
    const char* text;
    const char* logged;  // nullptr: nothing is logged
  } cases[] = {
      {"AA==", nullptr},                                              // the tag alone: no floats
      {"", "Corrupt preference file for ___HIDDEN_k_HIDDEN___"},      // no tag
      {"AAAA", "Corrupt preference file for ___HIDDEN_k_HIDDEN___"},  // 3 bytes
      {"AQAAgD8AAABA", "___HIDDEN_k_HIDDEN___ is not a Float list"},  // tag 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Errors of the previous case would otherwise satisfy the Contains check or spoil the zero
    // count.
    mLog.Clear();
    // Writes the hidden text directly through the String setter. No Vector2 or Color marker
    // exists, and the getters still read the text.
    VP::SetString("___HIDDEN_k_HIDDEN___", c.text);
    EXPECT_EQ(VP::GetVector2("k"), Host::Vector2::Zero());
    EXPECT_EQ(VP::GetColor("k"), Host::Color::Black());
    if (c.logged) {
      EXPECT_TRUE(mLog.Contains(LogLevel::Error, c.logged));
    } else {
      EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
    }
  }
  // Not Base64 at all: the decoding error reaches the caller.
  VP::SetString("___HIDDEN_k_HIDDEN___", "not base64!");
  // This differs from the damaged texts above: those decode and are then rejected with a logged
  // error, while here nothing can be decoded and no fallback is returned.
  EXPECT_THROW(VP::GetVector2("k"), std::invalid_argument);
}

TEST_F(Store, KeyListingsLeaveOutHiddenKeys) {
  VP::SetVector2("Pos", {1, 2});
  VP::SetInt("___X", 1);
  VP::SetInt("___Y___", 2);
  VP::SetInt("score", 3);
  std::map<PrefType, std::vector<std::string>> keys = VP::GetAllKeys();
  // The map has an entry for each of the 11 types, with an empty vector where a type has no
  // visible key.
  ASSERT_EQ(keys.size(), 11u);
  // A key is hidden only when it both starts and ends with three underscores, so "___X" is listed
  // and "___Y___" is not.
  EXPECT_EQ(keys[PrefType::Integer], (std::vector<std::string>{"___X", "score"}));
  EXPECT_TRUE(keys[PrefType::String].empty());
  EXPECT_EQ(keys[PrefType::Vector2], (std::vector<std::string>{"Pos"}));
}

TEST_F(Store, DeletingAKeySavesAndTakesTheHiddenTextAlong) {
  // Deleting an absent key counts as success. The file is read right after with no Save in
  // between, because DeleteKey saves by itself.
  EXPECT_TRUE(VP::DeleteKey(PrefType::Integer, "missing"));
  EXPECT_EQ(FileContents(), "");

  VP::SetVector2("Pos", {1, 2});
  VP::SetInt("keep", 1);
  EXPECT_TRUE(VP::DeleteKey(PrefType::Vector2, "Pos"));
  EXPECT_FALSE(VP::HasKey(PrefType::Vector2, "Pos"));
  EXPECT_FALSE(VP::HasKey(PrefType::String, "___HIDDEN_Pos_HIDDEN___"));
  // "keep" was never saved explicitly. The save inside DeleteKey writes the whole model, so other
  // pending changes reach the disk with it.
  EXPECT_EQ(FileContents(), "Integer\tkeep\t1\n");

  mLog.Clear();
  // The number 42 matches no preference list, so the call reports failure and logs the key instead
  // of throwing.
  EXPECT_FALSE(VP::DeleteKey(static_cast<PrefType>(42), "keep"));
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "keep"));
}

TEST_F(Store, DeleteAllWritesElevenEmptyListsAtOnce) {
  VP::SetInt("a", 1);
  VP::Save();
  WriteFile(StorePath(), {0x00, 0x01, 0x02});  // even a damaged file goes
  VP::DeleteAll();
  VP::PreferenceLists lists = Nrbf::ReadPreferences(StoreBytes());
  ASSERT_EQ(lists.Count(), 11);
  // Emptied lists stay in the file: the reader gets 11 lists with no entries, not a shorter set.
  for (const auto& list : lists) EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(VP::GetInt("a"), 0);
}

TEST_F(Store, GenericAccessDispatchesOnTheValueType) {
  // Six primitive types can share the key "v" because each has its own list. The complex values
  // below need separate keys, since under one key they would overwrite each other's hidden text.
  VP::Set<bool>("v", true);
  VP::Set<int>("v", 12);
  VP::Set<float>("v", 1.5f);
  VP::Set<std::int64_t>("v", -(1LL << 50));
  VP::Set<double>("v", 2.25);
  VP::Set<std::string>("v", "text");
  VP::Set<Host::Vector2>("v2", {1, 2});
  VP::Set<Host::Vector3>("v3", {1, 2, 3});
  VP::Set<Host::Vector4>("v4", {1, 2, 3, 4});
  VP::Set<Host::Quaternion>("q", {0, 0, 1, 0});
  VP::Set<Host::Color>("c", {1, 0, 0, 1});
  EXPECT_TRUE(VP::Get<bool>("v"));
  EXPECT_EQ(VP::Get<int>("v"), 12);
  EXPECT_EQ(VP::Get<float>("v"), 1.5f);
  EXPECT_EQ(VP::Get<std::int64_t>("v"), -(1LL << 50));
  EXPECT_EQ(VP::Get<double>("v"), 2.25);
  EXPECT_EQ(VP::Get<std::string>("v"), "text");
  EXPECT_EQ(VP::Get<Host::Vector2>("v2"), Host::Vector2(1, 2));
  EXPECT_EQ(VP::Get<Host::Vector3>("v3"), Host::Vector3(1, 2, 3));
  EXPECT_EQ(VP::Get<Host::Vector4>("v4"), Host::Vector4(1, 2, 3, 4));
  EXPECT_EQ(VP::Get<Host::Quaternion>("q"), Host::Quaternion(0, 0, 1, 0));
  EXPECT_EQ(VP::Get<Host::Color>("c"), Host::Color(1, 0, 0, 1));
  for (PrefType t :
       {PrefType::Bool, PrefType::Integer, PrefType::Float, PrefType::Long, PrefType::Double, PrefType::String}) {
    EXPECT_TRUE(VP::HasKey(t, "v")) << ToString(t);
  }
  EXPECT_TRUE(VP::HasKey(PrefType::Quaternion, "q"));

  // Reading an absent key through the table still creates primitive entries.
  EXPECT_EQ(VP::Get<int>("absent"), 0);
  EXPECT_TRUE(VP::HasKey(PrefType::Integer, "absent"));

  // Other types are refused and change nothing.
  VP::Save();
  // Taken after a save, so the "absent" entry created above is already included and any later
  // difference could come only from the refused calls.
  const Bytes before = StoreBytes();
  // Caught by hand rather than with EXPECT_THROW because the message, which names the type, is
  // checked too.
  try {
    VP::Set<char>("x", 'x');
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()), "There is no preference of the type char");
  }
  EXPECT_THROW(VP::Get<unsigned>("x"), std::invalid_argument);
  VP::Save();
  EXPECT_EQ(StoreBytes(), before);
}

TEST_F(Store, ValuesReachTheFileOnlyWhenSaved) {
  VP::SetInt("kept", 1);
  VP::Save();
  VP::SetInt("lost", 2);
  // Drops the model in memory, so the next access reads the file again and the unsaved entry is
  // gone.
  VP::Reload();
  EXPECT_EQ(VP::GetInt("kept"), 1);
  EXPECT_FALSE(VP::HasKey(PrefType::Integer, "lost"));
}

TEST_F(Store, AFailedSaveKeepsThePreviousFileAndTheModel) {
  VP::SetString("s", std::string(100, 'a'));
  VP::Save();
  const Bytes before = StoreBytes();
  // 5000 characters take the new file well over the 2048-byte limit set below, while the 100
  // characters saved first give the old contents to compare with.
  VP::SetString("s", std::string(5000, 'b'));

  bool threw = false;
#ifdef __EMSCRIPTEN__
  // The web has no file size limit (emscripten ignores setrlimit): the host's injected write fault
  // stands for a full store.
  Host::Files::FailNextWrites(1, Host::Files::WriteFault::Write);
  try {
    VP::Save();
  } catch (const std::runtime_error&) {
    threw = true;
  }
  // Clears the injected fault so that the second Save further down can succeed.
  Host::Files::FailNextWrites(0);
#else
  // A file size limit below the new file's size makes the write fail part-way, as a full disk would.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the write
  // return an error, which Save turns into an exception.
  auto previousHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered. The hard limit keeps its value, so an unprivileged process can
  // raise the soft one back afterwards.
  small.rlim_cur = 2048;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  try {
    VP::Save();
  } catch (const std::runtime_error&) {
    threw = true;
  }
  // The limit must be restored before the second Save below, which writes the same large text and
  // would fail again.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previousHandler);
#endif

  EXPECT_TRUE(threw);
  EXPECT_EQ(StoreBytes(), before);
  // The failed save did not roll the model back, so saving again works without setting the value a
  // second time.
  EXPECT_EQ(VP::GetString("s"), std::string(5000, 'b'));
  // No temporary file is left beside it.
  std::size_t files = 0;
  // Adds 1 for each regular file; the store itself must be the only one.
  for (const auto& e : std::filesystem::directory_iterator(PersistentDir())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
  VP::Save();
  VP::Reload();
  EXPECT_EQ(VP::GetString("s"), std::string(5000, 'b'));
}

TEST_F(Store, ADamagedFileFailsTheOperationAndIsLeftAlone) {
  InstallFixture("game.vp");
  Bytes damaged = ReadFixture("game.vp");
  damaged.resize(damaged.size() / 2);
  WriteFile(StorePath(), damaged);

  // Reading, writing and saving all need the model, and loading it from half a file throws. Save
  // therefore fails before it can replace the damaged bytes, which the comparison below confirms.
  EXPECT_THROW(VP::GetInt("BestScore"), std::runtime_error);
  EXPECT_THROW(VP::SetInt("BestScore", 1), std::runtime_error);
  EXPECT_THROW(VP::Save(), std::runtime_error);
  EXPECT_EQ(StoreBytes(), damaged);

  // Nothing was kept: once the file is whole again, the next operation reads it.
  InstallFixture("game.vp");
  EXPECT_EQ(VP::GetInt("BestScore"), 137);
}

TEST_F(Store, AChangedPersistentDirectoryGetsItsOwnStore) {
  VP::SetInt("here", 1);
  VP::Save();
  TestSupport::TempDir other;
  Host::ApplicationSettings s;
  s.persistentDataPath = other.Path();
  s.isEditor = true;
  Host::Application::Configure(s);
  // No Reload is called: the store notices by itself that the configured directory has changed and
  // does not answer from the model of the old one.
  EXPECT_FALSE(VP::HasKey(PrefType::Integer, "here"));
  EXPECT_EQ(VP::FilePath(), other.Path() + "/visualprefs.vp");
}

TEST_F(Store, TheEngineLoggingSwitchLivesInTheStore) {
  using VantorEngine::Debugger;
  using VantorEngine::Vantor;
  ASSERT_NE(VantorEngine::GetBoolPreferences(), nullptr);  // installed without any call

  EXPECT_TRUE(Vantor::EnableLog());
  EXPECT_TRUE(VP::HasKey(PrefType::Bool, "BRELMO_ENABLE_LOG"));  // read with its default, so created
  // The switch follows the model in memory, so the change takes effect without a save.
  VP::SetBool("BRELMO_ENABLE_LOG", false);
  EXPECT_FALSE(Vantor::EnableLog());
  mLog.Clear();
  Debugger::LogError("hidden");
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
  Vantor::SetEnableLog(true);
  EXPECT_TRUE(VP::GetBool("BRELMO_ENABLE_LOG"));

  // With a damaged file the switch answers its default, and logging neither throws nor recurses.
  VP::Reload();
  WriteFile(StorePath(), {0x00, 0x01});
  mLog.Clear();
  EXPECT_NO_THROW(Debugger::LogError("still shown"));
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "still shown"));
  // Only the logging switch swallows the load error; a direct read of the same key still throws.
  EXPECT_THROW(VP::GetBool("BRELMO_ENABLE_LOG"), std::runtime_error);
}

// An entry checks its key without being added to the store, and IsValid is true exactly when there
// is no error message. The rules are those of identifiers, and reserved words match by case:
// "class" is refused and "Class" accepted.
TEST_F(Store, EntriesCheckTheirKeysLikeGeneratedNames) {
  struct Case {
    const char* key;
    std::optional<std::string> error;
  } cases[] = {
      {"BestScore", std::nullopt},
      {"_2x", std::nullopt},
      {"x\xD9\xA3", std::nullopt},  // an Arabic-Indic digit is a digit
      {"Class", std::nullopt},
      {"", "EMPTY_FIELD_NAME_ERROR"},
      {"my name", "SPACE_ERROR"},
      {"2x", "UNAUTHORIZED__START_CHAR_ERROR"},
      {"a-b", "UNAUTHORIZED_CHAR_ERROR"},
      {"caf\xC3\xA9", "UNAUTHORIZED_CHAR_ERROR"},
      {"class", "CSHARP_RESERVED_WORD_ERROR"},
  };
  for (const Case& c : cases) {
    VP::Pref<int> entry(PrefType::Integer, c.key, 0);
    EXPECT_EQ(entry.IsValid(), !c.error) << c.key;
    EXPECT_EQ(entry.ErrorMessage(), c.error) << c.key;
  }
  // A key another entry of the same list already has.
  VP::SetInt("taken", 1);
  // The twin is never added to the store. It is compared with the stored entries of the list its
  // type names, where "taken" already exists.
  VP::Pref<int> twin(PrefType::Integer, "taken", 2);
  EXPECT_FALSE(twin.IsValid());
  EXPECT_EQ(twin.ErrorMessage(), "PREF_DUPLICATION_ERROR");
  // The list is chosen by the PrefType argument and not by the C++ value type: this Pref<int> is
  // checked against the Bool list, which has no "taken".
  VP::Pref<int> otherList(PrefType::Bool, "taken", 2);
  EXPECT_TRUE(otherList.IsValid());

  EXPECT_EQ(VP::Pref<int>(PrefType::Integer, "BestScore", 12).ToString(), "Type Integer Key : BestScore  Value : 12");
  EXPECT_EQ(VP::Pref<bool>(PrefType::Bool, "on", true).ToString(), "Type Bool Key : on  Value : True");
  // Three underscores alone count as hidden, since the same characters serve as both start and
  // end.
  EXPECT_TRUE(VP::Pref<int>(PrefType::Integer, "___", 0).IsHiddenPref());
  EXPECT_FALSE(VP::Pref<int>(PrefType::Integer, "___X", 0).IsHiddenPref());
}
