// What a player sees of the splash movie: the decoded picture drawn offscreen by the GUI pass.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/movie/Movie.h"
#include "host/render/OffscreenCapture.h"
#include "host/render/SceneRenderer.h"
#include "host/system/Files.h"
#include "support/HeadlessWorld.h"
#include "ui/VideoPlayer.h"

using namespace Host;
using namespace VantorEngine;

namespace {

class MovieScreenTest : public TestSupport::HeadlessWorldTest {
 protected:
  static constexpr int W = 800, H = 450;  // larger than the movie: black shows round it
  void SetUp() override {
    HeadlessWorldTest::SetUp();
    std::filesystem::create_directories(AppDataDir() + "/Movies");
    std::filesystem::copy_file(std::string(VANTOR_BUILT_CONTENT_DIR) + "/Movies/intro.webm",
                               AppDataDir() + "/Movies/intro.webm");
    World().GetInput().SetScreenSize(W, H);
    mCapture = OffscreenCapture::Create(World(), W, H);
    ASSERT_TRUE(mCapture) << "offscreen rendering needs EGL with Mesa (libegl1-mesa-dev, libgl1-mesa-dri)";
    MovieService::SetPlayback(MoviePlayback::Decode);
  }
  void TearDown() override {
    MovieService::SetPlayback(MoviePlayback::Clock);
    mCapture.reset();
    HeadlessWorldTest::TearDown();
  }
  static float Brightness(Color c) { return (c.r + c.g + c.b) / 3; }
  std::unique_ptr<OffscreenCapture> mCapture;
};

TEST_F(MovieScreenTest, TheSplashMovieShowsUnscaledOnBlack) {
  {
    Host::World::CreationBatch batch(World());
    World().CreateSceneObject("splash").AddComponent<VideoPlayer>().videoName = "Movies/intro.webm";
  }
  Run(1.0f, 1.0f / 24);
  CapturedImage img = mCapture->Capture(World());
  ASSERT_EQ(img.width, W);
  // Outside the movie's 640 x 360 pixels, centred: black.
  for (auto [x, y] : {std::pair{5, 5}, {W - 5, H - 5}, {79, 225}, {720, 225}, {400, 44}, {400, 405}})
    EXPECT_LT(Brightness(img.At(x, y)), 0.02f) << x << "," << y;
  // Inside: the backdrop of the movie, well lit in the middle of its run.
  int lit = 0;
  for (int y = 50; y < 400; y += 10)
    for (int x = 85; x < 715; x += 10) lit += Brightness(img.At(x, y)) > 0.1f;
  EXPECT_GT(lit, 36 * 63 * 3 / 4);
  EXPECT_GT(Brightness(img.At(81, 225)), 0.05f);  // the movie's own edge, not scaled in
  const std::string dir = std::string(VANTOR_TEST_ARTEFACTS_DIR);
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(img.SavePng(dir + "/splash-movie.png"));
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
}

}  // namespace
