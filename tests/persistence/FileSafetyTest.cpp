// The preference store and its file: what a load that fails says about the file, a store kept in
// memory only, symbolic links, the temporary files of saves cut short, and two copies of the
// program on one data folder.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "StoreTestSupport.h"
#include "host/system/Files.h"
#include "support/FileState.h"

using namespace VantorEngine::Serialization;
using namespace PersistenceTest;
using Host::LogLevel;
namespace fs = std::filesystem;

namespace {

using TestSupport::FileState;
using TestSupport::StateOf;

bool IsLink(const std::string& path) { return StateOf(path).kind == S_IFLNK; }

class FileSafety : public StoreTest {
 protected:
  void TearDown() override {
    Host::Files::FailNextReads(0);
    if (mOtherCopy >= 0) ::close(mOtherCopy);
    Host::Files::ReleaseFolderLock();
    StoreTest::TearDown();
  }
  // Another copy of the program holding the data folder: an open file description of its own.
  void LockAsAnotherCopy() {
    mOtherCopy = ::open(PersistentDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(mOtherCopy, 0);
    ASSERT_EQ(::flock(mOtherCopy, LOCK_EX | LOCK_NB), 0);
  }
  // The name a save of this process in progress would have.
  std::string TemporaryPath(int n) const {
    return PersistentDir() + "/.visualprefs.vp.tmp" + std::to_string(::getpid()) + "_" + std::to_string(n);
  }
  int mOtherCopy = -1;
};

TEST_F(FileSafety, AFailedLoadSaysWhetherTheFileIsDamagedOrCouldNotBeRead) {
  enum Kind { Damaged, Unreadable };
  struct Case {
    const char* name;
    Kind kind;
    std::function<void(const std::string& path)> make;
  };
  const Bytes game = ReadFixture("game.vp");
  const std::vector<Case> cases = {
      {"cut in half", Damaged,
       [&](const std::string& p) { WriteFile(p, Bytes(game.begin(), game.begin() + game.size() / 2)); }},
      {"not a preference file", Damaged,
       [](const std::string& p) {
         WriteFile(p, Bytes{'h', 'e', 'l', 'l', 'o'});
       }},
      {"no read permission", Unreadable,
       [&](const std::string& p) {
         WriteFile(p, game);
         Host::Files::FailNextReads(1, Host::Files::ReadFault::Open);
       }},
      {"a failing device", Unreadable,
       [&](const std::string& p) {
         WriteFile(p, game);
         Host::Files::FailNextReads(1, Host::Files::ReadFault::Read);
       }},
      {"larger than the limit", Unreadable,
       [](const std::string& p) {
         WriteFile(p, {});
         ASSERT_EQ(::truncate(p.c_str(), static_cast<off_t>(Serializer::MaxFileSize + 1)), 0);
       }},
#ifndef __EMSCRIPTEN__  // the web's file systems have no FIFOs (emscripten's mkfifo makes a regular file)
      {"a FIFO", Unreadable, [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
#endif
      {"a directory", Unreadable, [](const std::string& p) { fs::create_directory(p); }},
      {"a link loop", Unreadable,
       [](const std::string& p) {
         fs::create_symlink(p + ".other", p);
         fs::create_symlink(p, p + ".other");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VP::Reload();
    fs::remove(StorePath() + ".other");
    fs::remove_all(StorePath());
    c.make(StorePath());
    const FileState before = StateOf(StorePath());
    bool damaged = false, unreadable = false;
    try {
      VP::GetInt("BestScore");
    } catch (const DamagedFile& e) {
      damaged = true;
      EXPECT_NE(std::string(e.what()).find(StorePath()), std::string::npos) << e.what();
    } catch (const UnreadableFile& e) {
      unreadable = true;
      EXPECT_NE(std::string(e.what()).find(StorePath()), std::string::npos) << e.what();
    }
    EXPECT_EQ(damaged, c.kind == Damaged);
    EXPECT_EQ(unreadable, c.kind == Unreadable);
    EXPECT_EQ(StateOf(StorePath()), before) << "the file was touched";
  }
}

TEST_F(FileSafety, AStoreKeptInMemoryNeverTouchesItsFile) {
  Bytes damaged = ReadFixture("game.vp");
  damaged.resize(damaged.size() / 2);
  WriteFile(StorePath(), damaged);
  EXPECT_THROW(VP::GetInt("BestScore"), DamagedFile);

  VP::KeepInMemory("the file could not be loaded");
  EXPECT_EQ(VP::GetInt("BestScore"), 0);
  VP::SetInt("BestScore", 5);
  EXPECT_EQ(VP::GetInt("BestScore"), 5);
  try {
    VP::Save();
    ADD_FAILURE() << "the save was not refused";
  } catch (const SaveRefused& e) {
    EXPECT_FALSE(e.Reported());
    EXPECT_EQ(std::string(e.what()), "The preferences are not saved: the file could not be loaded");
  }
  EXPECT_THROW(VP::DeleteAll(), SaveRefused);
  EXPECT_FALSE(VP::DeleteKey(PrefType::Integer, "BestScore")) << "deleting saves, which is refused";
  EXPECT_EQ(StoreBytes(), damaged);

  // Reload ends it: the next operation reads the file again.
  VP::Reload();
  EXPECT_THROW(VP::GetInt("BestScore"), DamagedFile);
  InstallFixture("game.vp");
  EXPECT_EQ(VP::GetInt("BestScore"), 137);
  VP::Save();
}

TEST_F(FileSafety, ASaveThroughALinkReplacesTheFileItPointsTo) {
  fs::create_directories(PersistentDir() + "/real");
  const std::string real = PersistentDir() + "/real/prefs.vp";
  WriteFile(real, ReadFixture("game.vp"));
  fs::create_symlink("real/prefs.vp", StorePath());

  EXPECT_EQ(VP::GetInt("BestScore"), 137);
  VP::SetInt("BestScore", 200);
  VP::Save();
  EXPECT_TRUE(IsLink(StorePath())) << "the link was replaced by a file";
  VP::Reload();
  EXPECT_EQ(VP::GetInt("BestScore"), 200);

  VP::DeleteAll();
  EXPECT_TRUE(IsLink(StorePath()));
  EXPECT_EQ(ReadFile(real), ReadFile(StorePath()));
  VP::Reload();
  EXPECT_FALSE(VP::HasKey(PrefType::Integer, "BestScore"));
  for (const auto& e : fs::directory_iterator(PersistentDir() + "/real"))
    EXPECT_EQ(e.path().filename(), "prefs.vp") << "left beside the file";
}

TEST_F(FileSafety, TemporaryFilesOfSavesCutShortAreRemovedWhenTheStoreLoads) {
  InstallFixture("game.vp");
  const Bytes game = ReadFixture("game.vp");
  // What a save killed half-way leaves: the first part of the new file under its temporary name.
  WriteFile(TemporaryPath(0), Bytes(game.begin(), game.begin() + 100));
  WriteFile(PersistentDir() + "/.visualprefs.vp.tmp1_12", {});
  EXPECT_EQ(VP::GetInt("BestScore"), 137);
  EXPECT_FALSE(fs::exists(TemporaryPath(0)));
  EXPECT_FALSE(fs::exists(PersistentDir() + "/.visualprefs.vp.tmp1_12"));
  EXPECT_EQ(StoreBytes(), game);
}

TEST_F(FileSafety, AnotherCopyOnTheSameFolderReadsTheStoreButNeverWritesIt) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "a page is the only copy of the program on its file system, where flock locks nothing";
#endif
  InstallFixture("game.vp");
  const Bytes game = ReadFixture("game.vp");
  // The other copy's save in progress must not be removed under it.
  WriteFile(TemporaryPath(1), {1, 2, 3});
  LockAsAnotherCopy();
  EXPECT_EQ(VP::GetInt("BestScore"), 137);
  VP::SetInt("BestScore", 1);
  try {
    VP::Save();
    ADD_FAILURE() << "the save was not refused";
  } catch (const SaveRefused& e) {
    EXPECT_TRUE(e.Reported());
    EXPECT_NE(std::string(e.what()).find("another copy of the program"), std::string::npos) << e.what();
  }
  EXPECT_THROW(VP::DeleteAll(), SaveRefused);
  EXPECT_EQ(StoreBytes(), game);
  EXPECT_TRUE(fs::exists(TemporaryPath(1)));
  EXPECT_EQ(mLog.Count(LogLevel::Warning), 1);
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
}

// Two processes: the child loads first and so holds the folder; the parent loads while it does.
// Whatever order they save in, the parent's smaller best never replaces the child's larger one.
TEST_F(FileSafety, TwoProcessesOnOneFolderKeepTheBestOfTheOneHoldingIt) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the web has no fork, and a page is the only copy of the program on its file system";
#endif
  VP::SetInt("BestScore", 100);
  VP::Save();
  VP::Reload();
  Host::Files::ReleaseFolderLock();

  int toParent[2], toChild[2];
  ASSERT_EQ(::pipe(toParent), 0);
  ASSERT_EQ(::pipe(toChild), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 0;
    try {
      char c = 0;
      if (VP::GetInt("BestScore") != 100) code = 1;
      if (::write(toParent[1], "l", 1) != 1 || ::read(toChild[0], &c, 1) != 1) code = 2;
      VP::SetInt("BestScore", 150);
      VP::Save();
    } catch (...) {
      code = 3;
    }
    if (::write(toParent[1], "s", 1) != 1) code = 4;
    ::_exit(code);
  }
  char c = 0;
  ASSERT_EQ(::read(toParent[0], &c, 1), 1);  // the child has loaded
  EXPECT_EQ(VP::GetInt("BestScore"), 100);
  VP::SetInt("BestScore", 120);
  ASSERT_EQ(::write(toChild[1], "g", 1), 1);
  ASSERT_EQ(::read(toParent[0], &c, 1), 1);  // the child has saved
  EXPECT_THROW(VP::Save(), SaveRefused);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);

  VP::Reload();
  EXPECT_EQ(VP::GetInt("BestScore"), 150);
}

}  // namespace
