// Faults met by the store's operations: a key or text the file cannot hold.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/core/Vantor.h"
#include "host/Files.h"
#include "persistence/Nrbf.h"
#include "persistence/PrefsText.h"
#include "StoreTestSupport.h"

using namespace VantorEngine::Serialization;
using namespace PersistenceTest;
using Host::LogLevel;

namespace {

const std::string kBad = "caf\xC3";           // a lead byte without its continuation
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
      {"SetVector2 key", [] { VP::SetVector2(kBad, {1, 2}); }},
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
