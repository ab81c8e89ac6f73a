// Files on disk: atomic replacement through symbolic links, files that are not regular, moving a
// file aside without replacing another, the temporary files a cut-short save leaves, and the lock
// on a data folder.
#include "host/system/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/system/Log.h"
#include "support/HeadlessWorld.h"

using namespace Host;
namespace fs = std::filesystem;

namespace {

std::string Slurp(const std::string& path) { return Files::ReadText(path).value_or("<unreadable>"); }

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Every name in `dir` that begins with a dot and holds ".tmp" (what WriteAtomic writes first).
std::vector<std::string> Temporaries(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.front() == '.' && name.find(".tmp") != std::string::npos) found.push_back(name);
  }
  return found;
}

class FilesOnDisk : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetConsoleEnabled(false); }
  void TearDown() override {
    Log::SetConsoleEnabled(true);
    Files::FailNextWrites(0);
    Files::FailNextReads(0);
    Files::ReleaseFolderLock();
  }
  std::string At(const std::string& name) const { return mDir.Path() + "/" + name; }
  TestSupport::TempDir mDir;
};

TEST_F(FilesOnDisk, AWriteThroughALinkReplacesTheFileItPointsToAndKeepsTheLink) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link name -> what it names
    std::string file;                                        // the file that must receive the bytes
  };
  fs::create_directories(At("real"));
  const std::vector<Case> cases = {
      {"absolute", {{"prefs", At("real/a.vp")}}, "real/a.vp"},
      {"relative, into another folder", {{"prefs", "real/b.vp"}}, "real/b.vp"},
      {"a chain of two links", {{"prefs", "middle"}, {"middle", "real/c.vp"}}, "real/c.vp"},
      {"a link to nothing yet", {{"prefs", "real/new.vp"}}, "real/new.vp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(At("prefs"));
    fs::remove(At("middle"));
    if (c.file != "real/new.vp") Put(At(c.file), "old");
    for (const auto& [link, target] : c.links) fs::create_symlink(target, At(link));

    std::string error;
    ASSERT_TRUE(Files::WriteAtomic(At("prefs"), std::string("new bytes"), &error)) << error;
    EXPECT_TRUE(IsLink(At("prefs"))) << "the link itself was replaced";
    EXPECT_EQ(Slurp(At(c.file)), "new bytes");
    EXPECT_EQ(Slurp(At("prefs")), "new bytes");
    EXPECT_TRUE(Temporaries(mDir.Path()).empty());
    EXPECT_TRUE(Temporaries(At("real")).empty());
  }
}

TEST_F(FilesOnDisk, ALinkLoopIsAClearErrorAndStaysALoop) {
  fs::create_symlink("b", At("a"));
  fs::create_symlink("a", At("b"));
  std::string error;
  EXPECT_FALSE(Files::WriteAtomic(At("a"), std::string("x"), &error));
  EXPECT_NE(error.find("loop"), std::string::npos) << error;
  EXPECT_TRUE(IsLink(At("a")));
  EXPECT_TRUE(IsLink(At("b")));
  EXPECT_TRUE(Temporaries(mDir.Path()).empty());
  // Reading the loop reports it too, and the loop is not taken for a missing file.
  EXPECT_FALSE(Files::IsMissing(At("a")));
  EXPECT_FALSE(Files::ReadBytes(At("a"), &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

// Reading a FIFO used to wait for a writer for ever; a test of it hangs instead of failing.
TEST_F(FilesOnDisk, WhatIsNotARegularFileIsRefusedAtOnceAndLeftAsItIs) {
#ifdef __EMSCRIPTEN__
  // The web's file systems have no FIFOs (emscripten's mkfifo makes a regular file): only the folder.
  const std::vector<const char*> names{"folder"};
#else
  ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0644), 0);
  const std::vector<const char*> names{"fifo", "folder"};
#endif
  fs::create_directories(At("folder"));
  for (const char* name : names) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(Files::ReadBytes(At(name), &error));
    EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
    std::uint64_t size = 0;
    EXPECT_EQ(Files::OpenForReading(At(name), Files::NoSizeLimit, &size, &error), -1);
    error.clear();
    EXPECT_FALSE(Files::WriteAtomic(At(name), std::string("x"), &error));
    EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
  }
#ifndef __EMSCRIPTEN__
  struct stat st {};
  ASSERT_EQ(::lstat(At("fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
#endif
  EXPECT_TRUE(fs::is_directory(At("folder")));
  EXPECT_TRUE(Temporaries(mDir.Path()).empty());
}

TEST_F(FilesOnDisk, ReadsRefuseFilesOverTheLimitAndReportInjectedFaults) {
  Put(At("f"), "0123456789");
  std::string error;
  EXPECT_TRUE(Files::ReadBytes(At("f"), &error, 10));
  EXPECT_FALSE(Files::ReadBytes(At("f"), &error, 9));
  EXPECT_NE(error.find("is too large (10 bytes, at most 9)"), std::string::npos) << error;

  Files::FailNextReads(1, Files::ReadFault::Open);
  EXPECT_FALSE(Files::ReadBytes(At("f"), &error));
  EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
  Files::FailNextReads(1, Files::ReadFault::Read);
  EXPECT_FALSE(Files::ReadBytes(At("f"), &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
  EXPECT_EQ(Slurp(At("f")), "0123456789") << "one fault each";
}

TEST_F(FilesOnDisk, MovingAsideNeverReplacesAnEarlierFile) {
  Put(At("prefs"), "third");
  Put(At("prefs.damaged"), "first");
  Put(At("prefs.damaged.1"), "second");
  std::string error;
  std::optional<std::string> aside = Files::MoveAside(At("prefs"), ".damaged", &error);
  ASSERT_TRUE(aside) << error;
  EXPECT_EQ(*aside, At("prefs.damaged.2"));
  EXPECT_EQ(Slurp(At("prefs.damaged")), "first");
  EXPECT_EQ(Slurp(At("prefs.damaged.1")), "second");
  EXPECT_EQ(Slurp(At("prefs.damaged.2")), "third");
  EXPECT_TRUE(Files::IsMissing(At("prefs")));

  // Through a link the file it points to moves; the link stays, for the next write to go through.
  Put(At("target"), "linked");
  fs::create_symlink("target", At("prefs"));
  aside = Files::MoveAside(At("prefs"), ".damaged", &error);
  ASSERT_TRUE(aside) << error;
  EXPECT_EQ(*aside, At("target.damaged"));
  EXPECT_TRUE(IsLink(At("prefs")));
  EXPECT_EQ(Slurp(At("target.damaged")), "linked");

  // A folder where nothing can be renamed (injected: root renames anywhere).
  Put(At("stuck"), "stays");
  Files::FailNextWrites(1, Files::WriteFault::MoveAside);
  EXPECT_FALSE(Files::MoveAside(At("stuck"), ".damaged", &error));
  EXPECT_NE(error.find("cannot move aside"), std::string::npos) << error;
  EXPECT_EQ(Slurp(At("stuck")), "stays");
  EXPECT_TRUE(Files::IsMissing(At("stuck.damaged")));
}

TEST_F(FilesOnDisk, StaleTemporariesOfOneFileAreRemovedAndNothingElse) {
  Put(At("settings.cfg"), "kept");
  Put(At(".settings.cfg.tmp4242_0"), "half a save");
  Put(At(".settings.cfg.tmp4242_1"), "another");
  Put(At(".visualprefs.vp.tmp4242_0"), "another file's");
  Put(At("settings.cfg.damaged"), "kept too");
  fs::create_directories(At(".settings.cfg.tmpfolder"));
  EXPECT_EQ(Files::RemoveStaleTemporaries(At("settings.cfg")), 2);
  EXPECT_EQ(Slurp(At("settings.cfg")), "kept");
  EXPECT_EQ(Slurp(At("settings.cfg.damaged")), "kept too");
  EXPECT_TRUE(fs::exists(At(".visualprefs.vp.tmp4242_0")));
  EXPECT_TRUE(fs::is_directory(At(".settings.cfg.tmpfolder")));
  EXPECT_FALSE(fs::exists(At(".settings.cfg.tmp4242_0")));
  EXPECT_FALSE(fs::exists(At(".settings.cfg.tmp4242_1")));
}

// Another copy of the program is another open file description on the folder: flock takes it
// apart even in this process.
int LockAsAnotherCopy(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TEST_F(FilesOnDisk, AFolderIsHeldByOneCopyAtATime) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "a page is the only copy of the program on its file system, where flock locks nothing "
                  "(ThePageOwnsEveryFolderItHas pins the web's answer)";
#endif
  LogCapture log;
  EXPECT_EQ(Files::LockFolder(mDir.Path()), Files::FolderLock::Owned);
  EXPECT_EQ(Files::LockFolder(mDir.Path()), Files::FolderLock::Owned);
  EXPECT_EQ(LockAsAnotherCopy(mDir.Path()), -1) << "the folder is not really locked";
  Files::ReleaseFolderLock();

  int other = LockAsAnotherCopy(mDir.Path());
  ASSERT_GE(other, 0);
  EXPECT_EQ(Files::LockFolder(mDir.Path()), Files::FolderLock::Taken);
  EXPECT_EQ(Files::LockFolder(mDir.Path()), Files::FolderLock::Taken);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "said once";
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Another copy of the program is using the data folder"));
  ::close(other);
  // The answer stays for the process: what it read while the other copy wrote may be old.
  EXPECT_EQ(Files::LockFolder(mDir.Path()), Files::FolderLock::Taken);
  // A folder that does not exist cannot be locked, and nothing stops a write there either.
  EXPECT_EQ(Files::LockFolder(At("missing")), Files::FolderLock::Unlocked);
  // Asking for another folder lets the first one go.
  Files::ReleaseFolderLock();
  TestSupport::TempDir second;
  EXPECT_EQ(Files::LockFolder(mDir.Path()), Files::FolderLock::Owned);
  EXPECT_EQ(Files::LockFolder(second.Path()), Files::FolderLock::Owned);
  other = LockAsAnotherCopy(mDir.Path());
  EXPECT_GE(other, 0);
  if (other >= 0) ::close(other);
}

#ifdef __EMSCRIPTEN__
// The web: no other copy can hold a folder of the page, so every folder it has is its own.
TEST_F(FilesOnDisk, ThePageOwnsEveryFolderItHas) {
  LogCapture log;
  EXPECT_EQ(Files::LockFolder(mDir.Path()), Files::FolderLock::Owned);
  EXPECT_EQ(Files::LockFolder(mDir.Path()), Files::FolderLock::Owned);
  TestSupport::TempDir second;
  EXPECT_EQ(Files::LockFolder(second.Path()), Files::FolderLock::Owned);
  EXPECT_EQ(Files::LockFolder(At("missing")), Files::FolderLock::Unlocked);
  Put(At("file"), "not a folder");
  EXPECT_EQ(Files::LockFolder(At("file")), Files::FolderLock::Unlocked);
  EXPECT_EQ(Files::LockFolder(mDir.Path()), Files::FolderLock::Owned);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}
#endif

}  // namespace
