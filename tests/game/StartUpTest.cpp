// The game's start-up with a preference file that cannot be loaded, and with another copy of the
// game on the same data folder: the game always plays, and no file holding a best score is lost.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "game/GamePreferences.h"
#include "host/system/Files.h"
#include "host/system/Settings.h"
#include "persistence/R2.h"
#include "support/FileState.h"

using namespace GameTest;
using Skarvik::Controller;
using Skarvik::GamePreferences;
using VantorEngine::Serialization::VP;
namespace fs = std::filesystem;

namespace {

using TestSupport::FileState;
using TestSupport::StateOf;

void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Names in the persistent folder that begin with "visualprefs.vp." (files moved aside).
std::vector<std::string> MovedAside(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.rfind("visualprefs.vp.", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct BadFile {
  const char* name;
  // Makes the preference file at `path` in `dir`; runs before the scene is built.
  std::function<void(const std::string& dir, const std::string& path)> make;
  const char* logged;  // what the start-up error says
};

void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }

std::string PrintName(const ::testing::TestParamInfo<BadFile>& info) {
  std::string n;
  for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
}

constexpr const char* kGood = "a preference file the player may still want";
// Every read of the file fails, as for a real file without read permission: the store is tried by
// others (the logging switch) before the game's start-up.
constexpr int kAlways = 1 << 20;

// Files the game must neither move nor save over: it cannot read them, so it cannot know they are
// damaged.
std::vector<BadFile> UnreadableFiles() {
  std::vector<BadFile> cases = {
      {"no read permission",
       [](const std::string&, const std::string& path) {
         Put(path, kGood);
         Host::Files::FailNextReads(kAlways, Host::Files::ReadFault::Open, path);
       },
       "Permission denied"},
      {"a failing device",
       [](const std::string&, const std::string& path) {
         Put(path, kGood);
         Host::Files::FailNextReads(kAlways, Host::Files::ReadFault::Read, path);
       },
       "Input/output error"},
      {"larger than the limit",
       [](const std::string&, const std::string& path) {
         Put(path, "");
         ASSERT_EQ(
             ::truncate(path.c_str(), static_cast<off_t>(VantorEngine::Serialization::Serializer::MaxFileSize + 1)), 0);
       },
       "is too large"},
      {"a FIFO", [](const std::string&, const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
       "is not a regular file"},
      {"a directory", [](const std::string&, const std::string& path) { fs::create_directory(path); },
       "is not a regular file"},
      {"a link loop",
       [](const std::string&, const std::string& path) {
         fs::create_symlink(path + ".loop", path);
         fs::create_symlink(path, path + ".loop");
       },
       "Too many levels of symbolic links"},
  };
  // Root reads a file of mode 000 all the same; the injected fault above stands in for it there.
  if (::geteuid() != 0)
    cases.push_back({"mode 000",
                     [](const std::string&, const std::string& path) {
                       Put(path, kGood);
                       ASSERT_EQ(::chmod(path.c_str(), 0), 0);
                     },
                     "Permission denied"});
  return cases;
}

// Damaged files in a folder where they cannot be moved aside.
std::vector<BadFile> DamagedFilesThatCannotMove() {
  std::vector<BadFile> cases = {
      {"renaming fails",
       [](const std::string&, const std::string& path) {
         Put(path, "damaged, and the old best is in there somewhere");
         Host::Files::FailNextWrites(1, Host::Files::WriteFault::MoveAside);
       },
       "could not be moved aside"},
  };
  // Root writes into a folder of mode 0555 all the same; the injected fault stands in for it.
  if (::geteuid() != 0)
    cases.push_back({"a read-only folder",
                     [](const std::string& dir, const std::string& path) {
                       Put(path, "damaged, and the old best is in there somewhere");
                       ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
                     },
                     "could not be moved aside"});
  return cases;
}

class StartUpWith : public GameScene, public ::testing::WithParamInterface<BadFile> {
 protected:
  void BeforeScene() override {
    fs::create_directories(PersistentDir());
    GetParam().make(PersistentDir(), VP::FilePath());
    mBefore = StateOf(VP::FilePath());
  }
  void TearDown() override {
    ::chmod(PersistentDir().c_str(), 0755);
    ::chmod(VP::FilePath().c_str(), 0644);
    Host::Files::FailNextReads(0);
    Host::Files::FailNextWrites(0);
    GameScene::TearDown();
  }
  // Two games end; neither may throw, and neither may touch the file.
  void PlayTwoGames() {
    for (int game = 0; game < 2; ++game) {
      Ctl().OnStart();
      Step(3);
      Game().score = 40 + game;
      Controller::EndGame();
      EXPECT_EQ(VantorEngine::Serialization::R2::integers::BestScore.Value(), 40 + game) << "kept in memory";
    }
  }
  FileState mBefore;
};

class UnreadableAtStartUp : public StartUpWith {};
class DamagedAndStuckAtStartUp : public StartUpWith {};

TEST_P(UnreadableAtStartUp, TheGamePlaysWithoutSavingAndTheFileStaysWhereItIs) {
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 1);
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "cannot be read"));
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, GetParam().logged));
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "left as it is"));
  EXPECT_EQ(Game().bestScore(), 0);
  PlayTwoGames();
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 3) << "one error for each refused save";
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "The preferences are not saved"));
  EXPECT_EQ(StateOf(VP::FilePath()), mBefore) << "the file was moved or replaced";
  EXPECT_TRUE(GamePreferences::MovedAsidePath().empty());
  for (const std::string& name : MovedAside(PersistentDir())) EXPECT_EQ(name, "visualprefs.vp.loop");
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableAtStartUp, ::testing::ValuesIn(UnreadableFiles()), PrintName);

// The game's end used to rethrow the first load's error here, and the program ended.
TEST_P(DamagedAndStuckAtStartUp, TheGamePlaysWithoutSavingAndTheFileStaysWhereItIs) {
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 1);
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "is damaged"));
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, GetParam().logged));
  PlayTwoGames();
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 3);
  EXPECT_EQ(StateOf(VP::FilePath()), mBefore);
  EXPECT_TRUE(MovedAside(PersistentDir()).empty());
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedAndStuckAtStartUp, ::testing::ValuesIn(DamagedFilesThatCannotMove()), PrintName);

class DamagedAgain : public GameScene {
 protected:
  void BeforeScene() override {
    fs::create_directories(PersistentDir());
    Put(VP::FilePath() + ".damaged", "moved aside by an earlier start, with the old best score");
    Put(VP::FilePath() + ".damaged.1", "and another");
    Put(VP::FilePath(), "damaged once more");
  }
};

TEST_F(DamagedAgain, AnEarlierMovedAsideFileIsNeverReplaced) {
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 1);
  EXPECT_EQ(GamePreferences::MovedAsidePath(), VP::FilePath() + ".damaged.2");
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "visualprefs.vp.damaged.2"));
  EXPECT_EQ(StateOf(VP::FilePath() + ".damaged").text, "moved aside by an earlier start, with the old best score");
  EXPECT_EQ(StateOf(VP::FilePath() + ".damaged.1").text, "and another");
  EXPECT_EQ(StateOf(VP::FilePath() + ".damaged.2").text, "damaged once more");
  Ctl().OnStart();
  Game().score = 12;
  Controller::EndGame();
  VP::Reload();
  EXPECT_EQ(VantorEngine::Serialization::R2::integers::BestScore.Value(), 12) << "the new file is good";
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 1);
}

// A second copy of the game on the same data folder: the first copy holds the folder (an open file
// description of its own on it), has stored a best of 300 when this one starts and stores 500 while
// this one plays. This copy scores 400 and must not write its smaller best over the larger one.
class SecondCopy : public GameScene {
 protected:
  void BeforeScene() override {
    VP::SetInt("BestScore", 500);
    VP::Save();
    mLater = Host::Files::ReadBytes(VP::FilePath()).value_or(std::vector<std::uint8_t>{});
    VP::SetInt("BestScore", 300);
    VP::Save();
    VP::Reload();
    Host::Files::ReleaseFolderLock();
    mFirstCopy = ::open(PersistentDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(mFirstCopy, 0);
    ASSERT_EQ(::flock(mFirstCopy, LOCK_EX | LOCK_NB), 0);
  }
  void TearDown() override {
    if (mFirstCopy >= 0) ::close(mFirstCopy);
    Host::Files::ReleaseFolderLock();
    GameScene::TearDown();
  }
  int mFirstCopy = -1;
  std::vector<std::uint8_t> mLater;
};

TEST_F(SecondCopy, PlaysWithTheStoredBestButSavesNothingAndSaysSoOnce) {
  EXPECT_EQ(Game().bestScore(), 300);
  ASSERT_TRUE(Host::Files::WriteAtomic(VP::FilePath(), mLater));  // the first copy's save
  for (int game = 0; game < 2; ++game) {
    Ctl().OnStart();
    Step(3);
    Game().score = 400;
    Controller::EndGame();
  }
  World().SendApplicationQuit();  // the sound manager saves the settings on quit
  EXPECT_EQ(Host::Files::ReadBytes(VP::FilePath()), mLater) << "the smaller best replaced the larger";
  EXPECT_FALSE(Host::Files::Exists(Host::Settings::FilePath())) << "the settings were saved";
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 0);
  EXPECT_EQ(mLog.Count(Host::LogLevel::Warning), 1);
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Warning, "Another copy of the program is using the data folder"));
}

}  // namespace
