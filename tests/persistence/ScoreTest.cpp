// The typed handles and the score helper over the store.

#include <gtest/gtest.h>

#include <climits>

#include "StoreTestSupport.h"
#include "persistence/Nrbf.h"
#include "persistence/PrefsText.h"
#include "persistence/R2.h"
#include "persistence/ScoreManager.h"

using namespace VantorEngine::Serialization;
using namespace PersistenceTest;
using VantorEngine::ScoreManager;

namespace {
// Drives the typed handles and ScoreManager over a fresh store per test, comparing the values in
// memory with those that reached the file. FileContents decodes the saved bytes anew, so a value
// that was set but not saved is seen by VP::GetInt and is absent there. Handle writes and
// ScoreManager::Get leave the file alone, while ScoreManager's Set, IncreaseValueOf and an
// accepted best score save the store.
class Scores : public StoreTest {
 protected:
  std::string FileContents() const { return FormatAsText(Nrbf::ReadPreferences(StoreBytes())); }
  bool FileExists() const { return std::filesystem::exists(StorePath()); }
};
}  // namespace

TEST_F(Scores, TheBestScoreHandleReadsZeroAndCreatesItsEntry) {
  EXPECT_STREQ(R2::integers::Names, "BestScore");
  EXPECT_STREQ(R2::colors::Names, "");
  EXPECT_EQ(R2::integers::BestScore.Key(), "BestScore");
  EXPECT_EQ(R2::integers::BestScore.Value(), 0);
  EXPECT_TRUE(VP::HasKey(PrefType::Integer, "BestScore"));
  R2::integers::BestScore.SetValue(41);
  EXPECT_EQ(VP::GetInt("BestScore"), 41);
  EXPECT_FALSE(FileExists());  // writing a handle does not save

  // Handles of the other value types dispatch to their lists.
  R2::PrefGetSet<Host::Color> tint("tint");
  // Reading an absent colour gives black, the handle's default here.
  EXPECT_EQ(tint.Value(), Host::Color::Black());
  tint.SetValue(Host::Color::Red());
  EXPECT_TRUE(VP::HasKey(PrefType::Color, "tint"));
  EXPECT_EQ(tint.Value(), Host::Color::Red());
}

TEST_F(Scores, BestScoresAreKeptWhenAtLeastTheStoredOne) {
  EXPECT_TRUE(ScoreManager::SetIFBestScore("BestScore", 0));  // absent counts as 0; equal is a new best
  EXPECT_EQ(FileContents(), "Integer\tBestScore\t0\n");

  ScoreManager::Set("k", 7);
  EXPECT_EQ(FileContents(), "Integer\tBestScore\t0\nInteger\tk\t7\n");
  // A marker set in memory only: it reaches the file with the next save, whoever asks for it. The
  // refused score 5 < 7 leaves it out; the accepted 7 >= 7 brings it in.
  VP::SetInt("unsaved", 1);
  EXPECT_FALSE(ScoreManager::SetIFBestScore("k", 5));
  EXPECT_EQ(VP::GetInt("k"), 7);
  EXPECT_EQ(FileContents(), "Integer\tBestScore\t0\nInteger\tk\t7\n");  // not saved

  EXPECT_TRUE(ScoreManager::SetIFBestScore("k", 7));
  EXPECT_EQ(FileContents(), "Integer\tBestScore\t0\nInteger\tk\t7\nInteger\tunsaved\t1\n");
}

TEST_F(Scores, IncreasesWrapAroundAndSave) {
  ScoreManager::Set("k", 10);
  ScoreManager::IncreaseValueOf("k", -3);
  EXPECT_EQ(VP::GetInt("k"), 7);
  ScoreManager::Set("max", INT_MAX);
  // INT_MAX + 1 comes out as INT_MIN.
  ScoreManager::IncreaseValueOf("max", 1);
  EXPECT_EQ(FileContents(), "Integer\tk\t7\nInteger\tmax\t" + std::to_string(INT_MIN) + "\n");
  ScoreManager::IncreaseValueOf("fresh", 2);  // absent counts as 0
  EXPECT_EQ(VP::GetInt("fresh"), 2);
}

TEST_F(Scores, GetCreatesWithTheDefaultWithoutSaving) {
  EXPECT_EQ(ScoreManager::Get("level", 3), 3);
  // The first call stored 3, so the default 9 is not used.
  EXPECT_EQ(ScoreManager::Get("level", 9), 3);
  EXPECT_FALSE(FileExists());
}
