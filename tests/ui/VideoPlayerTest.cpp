/*
 * Checks a component that plays a movie, from its first frame until the movie ends, is found
 * missing or loses its player object. The fixture puts a movie file into the app data folder, and
 * each test makes a player, runs frames and compares the player's own flags with the state of the
 * world's movie service. The last test also reads the GUI commands to see what was drawn.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "host/movie/Movie.h"
#include "host/presentation/Gui.h"
#include "support/HeadlessWorld.h"
#include "ui/VideoPlayer.h"

using namespace Host;
using namespace VantorEngine;

namespace {

class VideoPlayerTest : public TestSupport::HeadlessWorldTest {
 protected:
  void SetUp() override {
    HeadlessWorldTest::SetUp();
    // The folder has to exist first, since copy_file makes none. Without an overwrite option it
    // also fails if the target is already there, so each test needs a data folder without the
    // movie.
    std::filesystem::create_directories(AppDataDir() + "/Movies");
    std::filesystem::copy_file(std::string(VANTOR_BUILT_CONTENT_DIR) + "/Movies/intro.webm",
                               AppDataDir() + "/Movies/intro.webm");
  }
  // The component exists as soon as AddComponent returns, so the name is set while the creation
  // batch is still open.
  Ref<VideoPlayer> Player(std::string video) {
    Host::World::CreationBatch batch(World());
    VideoPlayer& player = World().CreateSceneObject("splash").AddComponent<VideoPlayer>();
    player.videoName = std::move(video);
    return Ref<VideoPlayer>(player);
  }
};

TEST_F(VideoPlayerTest, WaitsForTheMovieToEnd) {
  Ref<VideoPlayer> player = Player("Movies/intro.webm");
  Step();
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_TRUE(MovieService::Of(World()).IsPlaying());
  Run(1.8f, 0.1f);
  EXPECT_TRUE(player->IsPlaying());  // a two-second movie: not over after one frame
  // 1.8 s plus 0.4 s makes 2.2 s, just past the end of the two-second movie.
  Run(0.4f, 0.1f);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_TRUE(player->HasPlayed());
  EXPECT_EQ(MovieService::Of(World()).State(), MovieState::Finished);
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
}

TEST_F(VideoPlayerTest, AMissingMovieIsLoggedAndSkipped) {
  Ref<VideoPlayer> player = Player("Movies/nothing.webm");
  Step(3);
  EXPECT_FALSE(player->IsPlaying());
  // HasPlayed stays false here, which tells a skipped movie from one that ran to its end.
  EXPECT_FALSE(player->HasPlayed());
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "Movies/nothing.webm"));
}

TEST_F(VideoPlayerTest, AGoneVideoPlayerStopsItsMovie) {
  Ref<VideoPlayer> player = Player("Movies/intro.webm");
  Step(5);
  ASSERT_TRUE(MovieService::Of(World()).IsPlaying());
  World().Destroy(player->GetSceneObject());
  Step();
  EXPECT_FALSE(MovieService::Of(World()).IsPlaying());
  Run(3, 0.1f);  // the movie's end finds nobody waiting
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
}

TEST_F(VideoPlayerTest, TheGuiPassDrawsTheDecodedPictureOnBlack) {
  MovieService::SetPlayback(MoviePlayback::Decode);
  World().GetInput().SetScreenSize(1280, 720);
  Ref<VideoPlayer> player = Player("Movies/intro.webm");
  // Twelve frames of 1/24 s make half a second, well inside the movie, so a picture is still
  // showing.
  Step(12, 1.0f / 24);
  Ref<Texture2D> picture = MovieService::Of(World()).Picture();
  ASSERT_TRUE(picture);
  // The last GUI pass: black over the whole screen, then the picture at its own size in the middle.
  const std::vector<GuiCommand>& drawn = GuiService::Of(World()).Commands();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].rect, Rect(0, 0, 1280, 720));
  ASSERT_TRUE(drawn[0].image);
  EXPECT_EQ(drawn[0].image->GetPixel(0, 0), Color::Black());
  EXPECT_EQ(drawn[1].image.Get(), picture.Get());
  // Centred: (1280 - 640) / 2 = 320 and (720 - 360) / 2 = 180.
  EXPECT_EQ(drawn[1].rect, Rect(320, 180, 640, 360));  // unscaled
  Run(2.5f, 0.1f);
  EXPECT_FALSE(player->IsPlaying());
  // One more frame, so that the commands read next come from a GUI pass made after the end.
  Step();
  EXPECT_TRUE(GuiService::Of(World()).Commands().empty());  // nothing drawn once it ended
  MovieService::SetPlayback(MoviePlayback::Clock);
}

}  // namespace
