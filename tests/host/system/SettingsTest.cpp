#include <gtest/gtest.h>

#include <fstream>

#include "host/system/Files.h"
#include "support/HeadlessWorld.h"

using namespace Host;

class SettingsFile : public TestSupport::HeadlessWorldTest {
 protected:
  void WriteFile(const std::string& text) {
    Files::CreateDirectories(PersistentDir());
    std::ofstream(Settings::FilePath(), std::ios::binary) << text;
    Settings::Reload();
  }
  std::string ReadFile() { return Files::ReadText(Settings::FilePath()).value_or("<missing>"); }
};

TEST_F(SettingsFile, ValuesSurviveASaveAndAReload) {
  Settings::SetInt("___MUSIC_ON___", 1);
  Settings::SetFloat("___MUSIC_VOLUME___", 0.1f);
  Settings::SetString("___APPLICATION_LANGUAGE___", "Fran\xC3\xA7" "ais\tand\nmore \\ text");
  Settings::SetString("key with\ttab", "");
  ASSERT_TRUE(Settings::Save());
  Settings::Reload();
  EXPECT_EQ(Settings::GetInt("___MUSIC_ON___"), 1);
  EXPECT_EQ(Settings::GetFloat("___MUSIC_VOLUME___"), 0.1f);  // exact, not approximately
  EXPECT_EQ(Settings::GetString("___APPLICATION_LANGUAGE___"), "Fran\xC3\xA7" "ais\tand\nmore \\ text");
  EXPECT_TRUE(Settings::HasKey("key with\ttab"));
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
}

TEST_F(SettingsFile, AKeyHoldsOneKindAndOtherKindsReadTheDefault) {
  Settings::SetInt("k", 3);
  EXPECT_EQ(Settings::GetString("k", "d"), "d");
  EXPECT_EQ(Settings::GetFloat("k", 2.5f), 2.5f);
  Settings::SetString("k", "x");
  EXPECT_EQ(Settings::GetInt("k", -1), -1);
  Settings::DeleteKey("k");
  EXPECT_FALSE(Settings::HasKey("k"));
  Settings::SetInt("a", 1);
  Settings::DeleteAll();
  EXPECT_FALSE(Settings::HasKey("a"));
}

TEST_F(SettingsFile, AMissingFileIsAnEmptyStoreWithoutComplaint) {
  EXPECT_FALSE(Settings::HasKey("anything"));
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
}

TEST_F(SettingsFile, ADamagedFileStartsEmptyWithOneErrorAndIsReplacedOnSave) {
  const char* damaged[] = {
      "",                                        // empty
      "VantorSettings 1\ni\tcount\t12",          // truncated: last line incomplete
      "VantorSettings 1\ni\tcount\t99999999999\n",  // out of range
      "VantorSettings 1\nx\tkey\tvalue\n",       // unknown kind
      "VantorSettings 1\ns\tkey\tbad \\q escape\n",
      "VantorSettings 1\ni\tk\t1\ni\tk\t2\n",    // duplicate key
      "\x89PNG\r\n\x1a\n garbage",
      "VantorSettings 2\n",                      // a format we do not know
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    mLog.Clear();
    WriteFile(text);
    EXPECT_FALSE(Settings::HasKey("count"));
    EXPECT_FALSE(Settings::HasKey("k"));
    EXPECT_EQ(mLog.Count(LogLevel::Error), 1);
    Settings::SetInt("fresh", 5);
    ASSERT_TRUE(Settings::Save());
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("fresh"), 5);
    EXPECT_EQ(mLog.Count(LogLevel::Error), 1);
  }
}

TEST_F(SettingsFile, AFailedSaveLeavesThePreviousFileIntact) {
  Settings::SetInt("score", 10);
  ASSERT_TRUE(Settings::Save());
  std::string before = ReadFile();
  Settings::SetInt("score", 20);
  for (Files::WriteFault fault : {Files::WriteFault::Create, Files::WriteFault::Write, Files::WriteFault::Flush,
                                  Files::WriteFault::Rename}) {
    mLog.Clear();
    Files::FailNextWrites(1, fault);
    EXPECT_FALSE(Settings::Save());
    EXPECT_EQ(mLog.Count(LogLevel::Error), 1);
    EXPECT_EQ(ReadFile(), before);
  }
  // No temporary files are left behind.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(PersistentDir())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
  ASSERT_TRUE(Settings::Save());
  Settings::Reload();
  EXPECT_EQ(Settings::GetInt("score"), 20);
}
