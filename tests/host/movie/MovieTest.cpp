/*
 * Plays a short intro movie through MovieService in a headless world and checks its state, its
 * picture and its end callback. Under Clock playback nothing is decoded and the movie ends when
 * its length has passed; under Decode the pictures are produced as well. Time moves only through
 * Run, so the tests choose durations just before and just after the two-second length. The
 * playback mode is shared by all tests, which is why the fixture puts it back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/movie/Movie.h"
#include "host/presentation/Gui.h"
#include "support/HeadlessWorld.h"

using namespace Host;

namespace {

const std::string kIntro = std::string(VANTOR_BUILT_CONTENT_DIR) + "/Movies/intro.webm";

class MovieTest : public TestSupport::HeadlessWorldTest {
 protected:
  void SetUp() override {
    HeadlessWorldTest::SetUp();
    // copy_file throws when its target exists, so this relies on a data directory that does not
    // hold the intro yet.
    std::filesystem::create_directories(AppDataDir() + "/Movies");
    std::filesystem::copy_file(kIntro, AppDataDir() + "/Movies/intro.webm");
  }
  void TearDown() override {
    // The mode is static and would otherwise carry over from a Decode test into the next one.
    MovieService::SetPlayback(MoviePlayback::Clock);
    HeadlessWorldTest::TearDown();
  }
  MovieService& Movies() { return MovieService::Of(World()); }
  // A copy of the intro cut after `bytes` bytes, or `bytes` bytes of noise.
  void WriteDamaged(const std::string& name, std::size_t bytes, bool noise) {
    std::ifstream in(kIntro, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The minimum keeps resize from padding a short file with zeros.
    data.resize(std::min(bytes, data.size()));
    // The noise comes from arithmetic on the index, so it is the same in each run: the first bytes
    // are 13 and 252.
    if (noise)
      for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7919u + 13u) & 0xff);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Play opens it.
    std::ofstream(AppDataDir() + "/" + name, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
  }
  struct Ends {
    int count = 0;
    bool played = false;
  };
  // The callback keeps a reference, so the Ends must outlive the movie it is given to.
  MovieService::Ended Count(Ends& ends) {
    return [&ends](bool played) {
      ++ends.count;
      ends.played = played;
    };
  }
};

TEST_F(MovieTest, TheHeaderGivesTheIntrosSizeAndLength) {
  MovieInfo info;
  std::string error;
  ASSERT_TRUE(MovieService::ReadInfo(kIntro, info, error)) << error;
  EXPECT_EQ(info.width, 640);
  EXPECT_EQ(info.height, 360);
  EXPECT_NEAR(info.length, 2.0, 0.05);
}

TEST_F(MovieTest, AHeadlessMoviePlaysToItsEndOnTheVirtualClock) {
  Ends ends;
  ASSERT_TRUE(Movies().Play("Movies/intro.webm", Count(ends)));
  EXPECT_TRUE(Movies().IsPlaying());
  Run(1.9f, 0.1f);
  EXPECT_TRUE(Movies().IsPlaying());
  EXPECT_EQ(ends.count, 0);
  // This brings the total to 2.1 seconds, past the end at about 2.0.
  Run(0.2f, 0.1f);
  EXPECT_EQ(Movies().State(), MovieState::Finished);
  EXPECT_EQ(ends.count, 1);
  EXPECT_TRUE(ends.played);
  Run(1, 0.1f);
  EXPECT_EQ(ends.count, 1);  // told once
  EXPECT_FALSE(Movies().Picture());  // nothing decoded
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
}

TEST_F(MovieTest, ThePausedGameDoesNotHoldTheMovie) {
  Time::SetTimeScale(0);
  ASSERT_TRUE(Movies().Play("Movies/intro.webm"));
  // The movie ends after 2.1 seconds although scaled time stands still, so it must run on unscaled
  // time.
  Run(2.1f, 0.1f);
  Time::SetTimeScale(1);
  EXPECT_EQ(Movies().State(), MovieState::Finished);
}

TEST_F(MovieTest, AMovieThatCannotPlayIsLoggedAndEndsAtOnce) {
  WriteDamaged("noise.webm", 4000, true);
  WriteDamaged("empty.webm", 0, false);
  // A folder with a movie's name exists on disk but is still no file to play.
  std::filesystem::create_directories(AppDataDir() + "/folder.webm");
  struct Case {
    const char* name;
    const char* logged;
  };
  // The first four names pass the path check and fail at the file. The last three are refused for
  // the path itself: empty, climbing out, absolute.
  const Case cases[] = {
      {"Movies/missing.webm", "there is no such file"},
      {"noise.webm", "not a movie"},
      {"empty.webm", "not a movie"},
      {"folder.webm", "there is no such file"},
      {"", "must be a file in the application data directory"},
      {"../outside.webm", "must be a file in the application data directory"},
      {"/etc/passwd", "must be a file in the application data directory"},
  };
  for (const Case& c : cases) {
    // Several cases expect the same message, so an entry left from an earlier case would satisfy a
    // later one.
    mLog.Clear();
    Ends ends;
    EXPECT_FALSE(Movies().Play(c.name, Count(ends))) << c.name;
    EXPECT_EQ(Movies().State(), MovieState::Failed) << c.name;
    EXPECT_EQ(ends.count, 1) << c.name;
    EXPECT_FALSE(ends.played) << c.name;
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, c.logged)) << c.name;
  }
}

TEST_F(MovieTest, PlayingAnotherStopsTheFirst) {
  Ends first, second;
  ASSERT_TRUE(Movies().Play("Movies/intro.webm", Count(first)));
  Run(1, 0.1f);
  ASSERT_TRUE(Movies().Play("Movies/intro.webm", Count(second)));
  EXPECT_EQ(first.count, 1);
  EXPECT_FALSE(first.played);
  // 2.5 seconds have now passed since the first Play but 1.5 since the second.
  Run(1.5f, 0.1f);
  EXPECT_EQ(second.count, 0);  // its own length, from its own start
  Run(0.6f, 0.1f);
  EXPECT_EQ(second.count, 1);
  EXPECT_TRUE(second.played);
}

TEST_F(MovieTest, DecodedPicturesFollowTheClockAndTheMovieEnds) {
  MovieService::SetPlayback(MoviePlayback::Decode);
  Ends ends;
  ASSERT_TRUE(Movies().Play("Movies/intro.webm", Count(ends)));
  // The picture exists before any time has run, and this same texture is read again later as the
  // movie advances.
  Ref<Texture2D> picture = Movies().Picture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 640);
  EXPECT_EQ(picture->Height(), 360);
  auto brightness = [&] {
    double sum = 0;
    for (std::uint8_t v : picture->Pixels()) sum += v;
    return sum / static_cast<double>(picture->Pixels().size());
  };
  const double faded = brightness();  // the first picture is still faded in from black
  Run(1.0f, 1.0f / 24);
  const double middle = brightness();
  EXPECT_GT(middle, faded + 20);
  EXPECT_EQ(picture->GetPixel(0, 0).a, 1.0f);
  // The log crosses the screen: the picture a moment later differs.
  const std::vector<std::uint8_t> before = picture->Pixels();
  Run(0.25f, 1.0f / 24);
  // The earlier pixels are a copy, because the texture changes in place and would compare equal to
  // itself.
  EXPECT_NE(picture->Pixels(), before);
  Run(1.0f, 1.0f / 24);
  EXPECT_EQ(Movies().State(), MovieState::Finished);
  EXPECT_EQ(ends.count, 1);
  EXPECT_TRUE(ends.played);
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
}

TEST_F(MovieTest, ADecodedMovieCutShortIsAnError) {
  MovieService::SetPlayback(MoviePlayback::Decode);
  WriteDamaged("cut.webm", 3000, false);
  Ends ends;
  // The result is not checked here: wherever the cut is noticed, the callback must come once with
  // false.
  Movies().Play("cut.webm", Count(ends));
  Run(3, 0.1f);
  EXPECT_EQ(ends.count, 1);
  EXPECT_FALSE(ends.played);
  EXPECT_EQ(Movies().State(), MovieState::Failed);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "cannot"));
}

}  // namespace
