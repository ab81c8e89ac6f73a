/*
 * Drives the settings store through its real file in the persistent folder. The fixture either
 * plants raw bytes and reloads, or saves and reads the bytes back, so a test can compare what the
 * store answers, what it logged and what lies on disk. Read faults, write faults and the folder
 * lock are set through static calls in Files and would outlive a test, so teardown clears the read
 * faults and the lock. The tests count on a reload reading nothing by itself: the file is read at
 * the first access after it, and whatever is arranged in between meets that read.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

#include "host/system/Files.h"
#include "support/HeadlessWorld.h"

using namespace Host;

class SettingsFile : public TestSupport::HeadlessWorldTest {
 protected:
  void WriteFile(const std::string& text) {
    // The folder may not exist yet, and an ofstream does not create one. The stream is a
    // temporary, closed at the end of its statement, so the bytes are in the file before the store
    // is told to reload.
    Files::CreateDirectories(PersistentDir());
    std::ofstream(Settings::FilePath(), std::ios::binary) << text;
    Settings::Reload();
  }
  // The fallback text keeps a file that gave nothing apart from an empty one in a failed
  // comparison.
  std::string ReadFile() { return Files::ReadText(Settings::FilePath()).value_or("<missing>"); }
  // Closing the descriptor drops the other copy's lock, as no other descriptor shares its open
  // file description. The base class goes last, once nothing here holds the folder.
  void TearDown() override {
    Files::FailNextReads(0);
    if (mOtherCopy >= 0) ::close(mOtherCopy);
    Files::ReleaseFolderLock();
    TestSupport::HeadlessWorldTest::TearDown();
  }
  // Another copy of the program holding the data folder: an open file description of its own.
  void LockAsAnotherCopy() {
    // flock locks belong to the open file description, so a second open conflicts with the
    // program's own lock even inside one process. LOCK_NB makes a folder that is already locked
    // fail the assertion instead of hanging the test, so call this before the access that loads
    // the settings.
    mOtherCopy = ::open(PersistentDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(mOtherCopy, 0);
    ASSERT_EQ(::flock(mOtherCopy, LOCK_EX | LOCK_NB), 0);
  }
  int mOtherCopy = -1;
};

TEST_F(SettingsFile, ValuesSurviveASaveAndAReload) {
  Settings::SetInt("___MUSIC_ON___", 1);
  // 0.1 has no exact binary form, so the later comparison holds only if the file keeps enough
  // digits to give back the same float.
  Settings::SetFloat("___MUSIC_VOLUME___", 0.1f);
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the "a"
  // of "ais" would join \xA7. Tab, line feed and backslash are the characters the file's own
  // format uses, so they must be escaped on saving.
  Settings::SetString("___APPLICATION_LANGUAGE___",
                      "Fran\xC3\xA7"
                      "ais\tand\nmore \\ text");
  // An empty value still counts as a stored key, and a tab inside the key must not be taken for
  // the separator after it.
  Settings::SetString("key with\ttab", "");
  ASSERT_TRUE(Settings::Save());
  Settings::Reload();
  EXPECT_EQ(Settings::GetInt("___MUSIC_ON___"), 1);
  EXPECT_EQ(Settings::GetFloat("___MUSIC_VOLUME___"), 0.1f);  // exact, not approximately
  EXPECT_EQ(Settings::GetString("___APPLICATION_LANGUAGE___"),
            "Fran\xC3\xA7"
            "ais\tand\nmore \\ text");
  EXPECT_TRUE(Settings::HasKey("key with\ttab"));
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
}

TEST_F(SettingsFile, AKeyHoldsOneKindAndOtherKindsReadTheDefault) {
  Settings::SetInt("k", 3);
  // The int 3 is not converted to "3" or 3.0: a read of another kind gives the caller's default.
  EXPECT_EQ(Settings::GetString("k", "d"), "d");
  EXPECT_EQ(Settings::GetFloat("k", 2.5f), 2.5f);
  // Setting another kind replaces the entry, so the int is gone and the next read gives -1.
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
  // One bad line empties the whole store; good entries before it are not kept. In the duplicate
  // case even the first k is dropped, and 99999999999 is beyond the 2147483647 a 32-bit int holds.
  const char* damaged[] = {
      "",                                           // empty
      "VantorSettings 1\ni\tcount\t12",             // truncated: last line incomplete
      "VantorSettings 1\ni\tcount\t99999999999\n",  // out of range
      "VantorSettings 1\nx\tkey\tvalue\n",          // unknown kind
      "VantorSettings 1\ns\tkey\tbad \\q escape\n",
      "VantorSettings 1\ni\tk\t1\ni\tk\t2\n",  // duplicate key
      "\x89PNG\r\n\x1a\n garbage",
      "VantorSettings 2\n",  // a format we do not know
  };
  for (const char* text : damaged) {
    SCOPED_TRACE(text);
    mLog.Clear();
    WriteFile(text);
    EXPECT_FALSE(Settings::HasKey("count"));
    EXPECT_FALSE(Settings::HasKey("k"));
    // Two lookups have run by now, yet the file was read and complained about only once.
    EXPECT_EQ(mLog.Count(LogLevel::Error), 1);
    Settings::SetInt("fresh", 5);
    ASSERT_TRUE(Settings::Save());
    Settings::Reload();
    EXPECT_EQ(Settings::GetInt("fresh"), 5);
    // The count is still 1 after the save and reload, so the file written over the damaged one
    // reads without complaint.
    EXPECT_EQ(mLog.Count(LogLevel::Error), 1);
  }
}

TEST_F(SettingsFile, AFailedSaveLeavesThePreviousFileIntact) {
  Settings::SetInt("score", 10);
  ASSERT_TRUE(Settings::Save());
  std::string before = ReadFile();
  // The new value makes a save that went through by mistake show up as changed bytes.
  Settings::SetInt("score", 20);
  for (Files::WriteFault fault :
       {Files::WriteFault::Create, Files::WriteFault::Write, Files::WriteFault::Flush, Files::WriteFault::Rename}) {
    mLog.Clear();
    // One fault is armed for each save, at a different step of writing: creating, writing,
    // flushing or renaming the temporary file.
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
  // Only the settings file itself may be counted; a temporary file left by one of the four failed
  // saves would make it 2.
  EXPECT_EQ(files, 1);
  // The failed saves did not lose the value in memory: 20 is still there to be written.
  ASSERT_TRUE(Settings::Save());
  Settings::Reload();
  EXPECT_EQ(Settings::GetInt("score"), 20);
}

TEST_F(SettingsFile, AFileThatCannotBeReadIsNeverSavedOver) {
  const std::string good = "VantorSettings 1\ni\tkept\t7\n";
  struct Case {
    const char* name;
    // Run after the good file is written and before the first access, so the store meets the
    // obstacle on its first read.
    std::function<void(const std::string& path)> make;
  };
  // The injected faults last for one read, which the store uses up, so ReadFile can check the
  // bytes afterwards.
  std::vector<Case> cases = {
      {"no read permission", [](const std::string&) { Files::FailNextReads(1, Files::ReadFault::Open); }},
      {"a failing device", [](const std::string&) { Files::FailNextReads(1, Files::ReadFault::Read); }},
      {"larger than the limit",
       [](const std::string& path) {
         // Truncating to a larger size extends the file, here to one byte over the limit.
         ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(SettingsStore::MaxFileSize + 1)), 0);
       }},
  };
  // Root reads a file of mode 000 all the same; the injected fault above stands in for it there.
  if (::geteuid() != 0)
    cases.push_back({"mode 000", [](const std::string& path) { ASSERT_EQ(::chmod(path.c_str(), 0), 0); }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mLog.Clear();
    WriteFile(good);
    c.make(Settings::FilePath());
    // Taken after the case has done its work, so the size compared later already includes the
    // extension.
    struct stat before {};
    ASSERT_EQ(::stat(Settings::FilePath().c_str(), &before), 0);
    EXPECT_FALSE(Settings::HasKey("kept"));
    EXPECT_EQ(mLog.Count(LogLevel::Error), 1);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "could not be read"));
    // The store still takes values in memory after a failed read; only the save is refused,
    // because it would replace settings that were never seen.
    Settings::SetInt("fresh", 1);
    EXPECT_FALSE(Settings::Save());
    EXPECT_EQ(mLog.Count(LogLevel::Error), 2) << "one error for the refused save";
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "The settings are not saved"));
    struct stat after {};
    ASSERT_EQ(::stat(Settings::FilePath().c_str(), &after), 0);
    // A save puts a new file in place by renaming, which would show as another inode even if the
    // size were equal.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(after.st_size, before.st_size);
    ::chmod(Settings::FilePath().c_str(), 0644);
    // The oversized file no longer holds just the good text, so its bytes are not compared. The
    // others are readable again, the mode having been restored.
    if (before.st_size == static_cast<off_t>(good.size())) {
      EXPECT_EQ(ReadFile(), good);
    }
  }
}

// A FIFO used to block the start for ever (the file was opened before its kind was checked).
TEST_F(SettingsFile, WhatIsNotARegularFileIsRefusedAtOnceAndKept) {
  Files::CreateDirectories(PersistentDir());
#ifdef __EMSCRIPTEN__
  // The web's file systems have no FIFOs (emscripten's mkfifo makes a regular file): only the folder.
  const std::vector<bool> kinds{false};
#else
  const std::vector<bool> kinds{true, false};
#endif
  for (bool fifo : kinds) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a directory");
    mLog.Clear();
    // Clears what the round before left, a FIFO or a folder; finding nothing there is no error.
    std::filesystem::remove_all(Settings::FilePath());
    if (fifo) ASSERT_EQ(::mkfifo(Settings::FilePath().c_str(), 0644), 0);
    else std::filesystem::create_directory(Settings::FilePath());
    Settings::Reload();
    EXPECT_FALSE(Settings::HasKey("anything"));
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "is not a regular file"));
    EXPECT_FALSE(Settings::Save());
    // One error comes from the refused load and one from the refused save.
    EXPECT_EQ(mLog.Count(LogLevel::Error), 2);
    struct stat st {};
    ASSERT_EQ(::lstat(Settings::FilePath().c_str(), &st), 0);
    EXPECT_TRUE(fifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode));
  }
}

TEST_F(SettingsFile, AnotherCopyOnTheSameFolderReadsButNeverWrites) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "a page is the only copy of the program on its file system, where flock locks nothing";
#endif
  const std::string good = "VantorSettings 1\ni\tkept\t7\n";
  WriteFile(good);
  // The name has the form of the store's own temporary files, which a load removes when no other
  // copy holds the folder.
  std::ofstream(Files::Join(PersistentDir(), ".settings.cfg.tmp99999_0")) << "the other copy's save in progress";
  LockAsAnotherCopy();
  EXPECT_EQ(Settings::GetInt("kept"), 7);
  Settings::SetInt("kept", 1);
  EXPECT_FALSE(Settings::Save());
  // A second refused save, to show that the warning is not repeated.
  EXPECT_FALSE(Settings::Save());
  EXPECT_EQ(ReadFile(), good);
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
  EXPECT_EQ(mLog.Count(LogLevel::Warning), 1) << "said once";
  EXPECT_TRUE(Files::Exists(Files::Join(PersistentDir(), ".settings.cfg.tmp99999_0")))
      << "a temporary file of the copy that holds the folder was removed";
}

TEST_F(SettingsFile, TemporaryFilesOfSavesCutShortAreRemovedOnLoad) {
  const std::string good = "VantorSettings 1\ni\tkept\t7\n";
  WriteFile(good);
  // Written after the reload in WriteFile, so the first access is the one that finds and removes
  // it. Here the folder is free to be locked, unlike in the test above.
  const std::string stale = Files::Join(PersistentDir(), ".settings.cfg.tmp4242_3");
  std::ofstream(stale) << "VantorSettings 1\ni\tkept";
  EXPECT_EQ(Settings::GetInt("kept"), 7);
  EXPECT_FALSE(Files::Exists(stale));
  EXPECT_EQ(ReadFile(), good);
  ASSERT_TRUE(Settings::Save());
  // Saving the loaded store gives the handwritten bytes again, which pins down the header, the
  // tabs and the final line feed.
  EXPECT_EQ(ReadFile(), good);
}
