// The game's app shell: the splash into the game, the back key's meanings, "swipe to start" on the
// title, the rate-us prompt after a few games, and pictures of the splash, a toast and the prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "content/scene/ShellContent.h"
#include "game/Bot.h"
#include "game/GameState.h"
#include "game/Shell.h"
#include "host/input/InputScript.h"
#include "host/movie/Movie.h"
#include "host/presentation/Canvas.h"
#include "host/presentation/RectTransform.h"
#include "host/render/OffscreenCapture.h"
#include "host/system/Settings.h"
#include "host/system/UrlOpener.h"
#include "ui/BackButtonManager.h"
#include "ui/RateUsManager.h"
#include "ui/Toast.h"
#include "ui/VideoPlayer.h"

namespace GameTest {
namespace {

using Host::InputScript;
using Host::InputScriptPlayer;
using VantorEngine::Toast;

int gStarts = 0;
void CountStart() { ++gStarts; }

// The game scene with input scripts fed frame by frame, the way a replayed run feeds them.
class Shell : public GameScene {
 protected:
  void SetUp() override {
    GameScene::SetUp();
    if (IsSkipped()) return;
    gStarts = 0;
    if (Skarvik::Controller::Instance()) Skarvik::Controller::RegisterEvent(Skarvik::GameEvent::Start, &CountStart);
  }
  void TearDown() override {
    Host::UrlOpener::SetOpener({});
    GameScene::TearDown();
  }

  // Plays `script` whose frames count from the next frame (1 is the next frame run), then runs
  // `extra` frames more. The script's screen line sets the screen.
  void Play(const std::string& script, int extra = 1) {
    const std::int64_t base = World().GetTime().frameCount;
    std::istringstream in(script);
    std::string line, shifted;
    int last = 0;
    while (std::getline(in, line)) {
      if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) {
        shifted += line + "\n";
        continue;
      }
      std::size_t space = line.find(' ');
      int frame = std::stoi(line.substr(0, space));
      last = std::max(last, frame);
      if (line.find(" swipe ") != std::string::npos) last = std::max(last, frame + std::stoi(line.substr(line.rfind(' '))));
      shifted += std::to_string(base + frame) + line.substr(space) + "\n";
    }
    InputScriptPlayer player(InputScript::Parse(shifted));
    for (int i = 0; i < last + extra; ++i) {
      player.FeedNextFrame(World());
      Step(1);
    }
  }

  std::string Screen() {
    std::string json = Skarvik::GameStateJson(1);
    std::size_t at = json.find("\"screen\":\"") + 10;
    return json.substr(at, json.find('"', at) - at);
  }

  static Host::Vector2 Centre(Host::SceneObject& o) {
    Host::Vector3 c[4];
    static_cast<Host::RectTransform&>(o.GetTransform()).GetWorldCorners(c);
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
  }
  // A player's click on a control: down and up at its centre.
  void Click(Host::SceneObject& o) {
    Press(Centre(o));
    Step(1);
    Release();
    Step(1);
  }

  // One game from the title or the end panel to its end panel, the panels' moves played out.
  void PlayOneGame() {
    Ctl().OnStart();
    Run(0.5f);
    Skarvik::Controller::EndGame();
    Run(1.5f);
  }

  Host::SceneObject* RatePopup() {
    auto* rate = Ctl().GetSceneObject().GetComponent<Skarvik::RatePrompt>();
    VantorEngine::RateUsManager* m = rate ? rate->Current().Get() : nullptr;
    return m ? &m->GetSceneObject() : nullptr;
  }
  bool PromptUp() {
    Host::SceneObject* popup = RatePopup();
    auto* group = popup ? popup->GetComponent<Host::CanvasGroup>() : nullptr;
    return popup && popup->ActiveInHierarchy() && group && group->Alpha() >= 1;
  }
  static int GamesCounted() { return Host::Settings::GetInt("___NUM_OF_LEVEL_PLAYED___", 0); }
};

// --- the splash ---

class Splash : public Shell {
 protected:
  const char* FirstScene() const override { return SkarvikContent::SplashScene; }
};

TEST_F(Splash, TheIntroPlaysToItsEndThenTheGameLoads) {
  // The movie is two seconds long on the virtual clock; the splash waits for all of it.
  EXPECT_EQ(Screen(), "splash");
  EXPECT_EQ(Skarvik::Controller::Instance(), nullptr);
  auto* player = World().FindObjectOfType<VantorEngine::VideoPlayer>();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->IsPlaying());
  Run(1.8f);
  EXPECT_EQ(Screen(), "splash");
  EXPECT_EQ(World().ActiveSceneName(), SkarvikContent::SplashScene);
  Run(0.5f);
  EXPECT_EQ(World().ActiveSceneName(), SkarvikContent::GameScene);
  ASSERT_NE(Skarvik::Controller::Instance(), nullptr);
  EXPECT_EQ(World().FindObjectOfType<Skarvik::Splash>(), nullptr);
  EXPECT_EQ(Screen(), "title");
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 0);
}

TEST_F(Splash, AMissingMovieIsLoggedAndTheGameLoadsAnyway) {
  World().RegisterScene("BrokenSplash", [](Host::World& w) {
    SkarvikContent::BuildSplashScene(w);
    w.FindObjectOfType<VantorEngine::VideoPlayer>()->videoName = "Movies/no-such-movie.webm";
  });
  World().LoadScene("BrokenSplash");
  Step(8);
  EXPECT_EQ(World().ActiveSceneName(), SkarvikContent::GameScene);
  EXPECT_NE(Skarvik::Controller::Instance(), nullptr);
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 1);
}

TEST_F(Splash, TheBackKeyOnTheSplashAsksBeforeItQuits) {
  Play("1 back");
  EXPECT_TRUE(Toast::IsVisible());
  EXPECT_FALSE(Host::Application::IsQuitRequested());
  Play("1 back");
  EXPECT_TRUE(Host::Application::IsQuitRequested());
}

TEST_F(Splash, ABotMadeBeforeTheGameSceneCountsItsGamesAndQuits) {
  // As the app does: the bot is made on the splash and kept across the load into the game.
  auto& bot = World().CreateSceneObject("Bot").AddComponent<Skarvik::Bot>();
  bot.skill = 0.2f;
  bot.maxGames = 1;
  World().DontDestroyOnLoad(bot.GetSceneObject());
  Host::Ref<Skarvik::Bot> ref(bot);
  for (int frame = 0; frame < 60'000 && !Host::Application::IsQuitRequested(); ++frame) Step(1);
  EXPECT_TRUE(Host::Application::IsQuitRequested());
  ASSERT_NE(ref.Get(), nullptr);
  EXPECT_EQ(ref.Get()->GamesFinished(), 1);
}

// --- the back key ---

TEST_F(Shell, TheBackKeyOnTheTitleAsksOnceThenQuits) {
  Play("1 back");
  EXPECT_TRUE(Toast::IsVisible());
  EXPECT_EQ(Toast::Instance()->Text(), "Press again to Quit !");
  EXPECT_FALSE(Host::Application::IsQuitRequested());
  Play("30 back");
  EXPECT_TRUE(Host::Application::IsQuitRequested());
}

TEST_F(Shell, PressesFurtherApartThanTheWindowAskAgain) {
  Play("1 back");
  Run(VantorEngine::BackButtonManager::Instance()->resetInterval + 0.5f);
  Play("1 back");
  EXPECT_FALSE(Host::Application::IsQuitRequested());
  EXPECT_TRUE(Toast::IsVisible());
}

TEST_F(Shell, TheBackKeyInAGamePausesAndResumesAndNeverCountsTowardQuitting) {
  Ctl().OnStart();
  Run(0.5f);
  Play("1 back");
  EXPECT_TRUE(Game().isPaused);
  EXPECT_EQ(Screen(), "paused");
  Play("1 back");
  EXPECT_FALSE(Game().isPaused);
  EXPECT_TRUE(Game().isPlaying);
  Play("1 back");
  EXPECT_TRUE(Game().isPaused);
  EXPECT_FALSE(Toast::IsVisible());
  EXPECT_FALSE(Host::Application::IsQuitRequested());
  // Three presses within the window, then the game ends: the end panel asks before quitting.
  Play("1 back");
  Skarvik::Controller::EndGame();
  Run(1.0f);
  Play("1 back");
  EXPECT_FALSE(Host::Application::IsQuitRequested());
  EXPECT_TRUE(Toast::IsVisible());
  Play("1 back");
  EXPECT_TRUE(Host::Application::IsQuitRequested());
}

// --- swipe to start ---

struct SwipeCase {
  const char* name;
  const char* script;
  bool starts;
};

class SwipeToStart : public Shell, public ::testing::WithParamInterface<SwipeCase> {};

// The screen is 1280 x 720: the shortest swipe is 144 pixels. Away from the Play control.
const SwipeCase kSwipes[] = {
    {"TouchUp", "screen 1280 720\n1 touch-down 0 150 100\n2 touch-move 0 150 250\n3 touch-up 0 150 400", true},
    {"TouchDown", "screen 1280 720\n1 touch-down 0 150 500\n2 touch-move 0 150 300\n3 touch-up 0 150 200", true},
    {"TouchLeft", "screen 1280 720\n1 touch-down 0 1100 100\n3 touch-up 0 800 100", true},
    {"TouchRight", "screen 1280 720\n1 touch-down 0 100 60\n3 touch-up 0 400 60", true},
    {"SecondFinger",
     "screen 1280 720\n1 touch-down 0 100 60\n2 touch-down 1 1100 600\n3 touch-up 1 1100 300\n4 touch-up 0 110 60",
     true},
    {"MouseDrag", "screen 1280 720\n1 swipe 1100 80 700 80 6", true},
    {"ShortTouch", "screen 1280 720\n1 touch-down 0 150 100\n3 touch-up 0 150 230", false},
    {"ShortMouseDrag", "screen 1280 720\n1 swipe 1100 80 980 80 6", false},
    {"Tap", "screen 1280 720\n1 touch-down 0 150 100\n3 touch-up 0 150 100", false},
};

TEST_P(SwipeToStart, OnTheTitle) {
  ASSERT_EQ(Screen(), "title");
  Play(GetParam().script);
  EXPECT_EQ(Game().isPlaying, GetParam().starts);
  EXPECT_EQ(gStarts, GetParam().starts ? 1 : 0);
  EXPECT_EQ(Screen(), GetParam().starts ? "playing" : "title");
}

INSTANTIATE_TEST_SUITE_P(Shell, SwipeToStart, ::testing::ValuesIn(kSwipes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shell, ASwipeInAGameOrOnTheEndPanelStartsNothing) {
  Ctl().OnStart();
  Run(0.5f);
  int before = gStarts;
  Play("screen 1280 720\n1 touch-down 0 150 100\n3 touch-up 0 150 400");
  EXPECT_EQ(gStarts, before);
  Skarvik::Controller::EndGame();
  Run(1.5f);
  Play("screen 1280 720\n1 touch-down 0 150 100\n3 touch-up 0 150 400\n5 swipe 1100 80 700 80 6");
  EXPECT_FALSE(Game().isPlaying);
  EXPECT_EQ(gStarts, before);
  EXPECT_EQ(Screen(), "end");
}

// --- the rate-us prompt ---

TEST_F(Shell, TheRatePromptComesAfterThreeGamesAndYesOpensTheStoreSetting) {
  std::vector<std::string> opened;
  Host::UrlOpener::SetOpener([&opened](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  Host::Settings::SetString(Skarvik::RatePrompt::StoreUrlKey, "https://example.org/skarvik?from=game");
  for (int game = 1; game < Skarvik::RatePrompt::GamesBeforePrompt; ++game) {
    PlayOneGame();
    EXPECT_EQ(GamesCounted(), game);
    ASSERT_NE(RatePopup(), nullptr);
    EXPECT_FALSE(RatePopup()->ActiveInHierarchy()) << "game " << game;
  }
  PlayOneGame();
  EXPECT_TRUE(PromptUp());
  // The prompt waits for an answer: Play again is under it.
  EXPECT_NE(Skarvik::GameStateJson(1).find("\"play\":null"), std::string::npos);
  Click(*World().Find("RateYesButton"));
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/skarvik?from=game"});
  EXPECT_EQ(GamesCounted(), VantorEngine::RateUsManager::NeverAskAgain);
  Run(1.2f);
  EXPECT_FALSE(RatePopup()->ActiveInHierarchy());
  for (int game = 0; game < 4; ++game) {
    PlayOneGame();
    EXPECT_FALSE(RatePopup()->ActiveInHierarchy());
  }
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 0);
}

TEST_F(Shell, WithNoSettingYesOpensTheHttpsStorePage) {
  std::vector<std::string> opened;
  Host::UrlOpener::SetOpener([&opened](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  for (int game = 0; game < Skarvik::RatePrompt::GamesBeforePrompt; ++game) PlayOneGame();
  ASSERT_TRUE(PromptUp());
  Click(*World().Find("RateYesButton"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], Skarvik::RatePrompt::DefaultStoreUrl);
  EXPECT_EQ(opened[0].rfind("https://", 0), 0u);
}

TEST_F(Shell, LaterAsksAgainThreeGamesOnAndThePopupsDoNotPileUp) {
  for (int game = 0; game < Skarvik::RatePrompt::GamesBeforePrompt; ++game) PlayOneGame();
  ASSERT_TRUE(PromptUp());
  Click(*World().Find("RateLaterButton"));
  Run(1.2f);
  EXPECT_FALSE(RatePopup()->ActiveInHierarchy());
  EXPECT_EQ(GamesCounted(), 0);
  for (int game = 1; game < Skarvik::RatePrompt::GamesBeforePrompt; ++game) PlayOneGame();
  EXPECT_FALSE(RatePopup()->ActiveInHierarchy());
  PlayOneGame();
  EXPECT_TRUE(PromptUp());
  // Each game's end made one; the earlier ones are gone.
  EXPECT_EQ(World().FindObjectsOfType<VantorEngine::RateUsManager>(true).size(), 1u);
}

// --- pictures ---

// Draws the world offscreen as a player sees it; nothing where EGL cannot be had.
class ShellPictures : public Shell {
 protected:
  static constexpr int W = 1280, H = 720;
  void SetUp() override {
    Shell::SetUp();
    if (IsSkipped()) return;
    World().GetInput().SetScreenSize(W, H);
    mCapture = Host::OffscreenCapture::Create(World(), W, H);
    if (!mCapture) GTEST_SKIP() << "no offscreen drawing here (EGL with Mesa's surfaceless platform)";
  }
  void TearDown() override {
    mCapture.reset();
    Host::MovieService::SetPlayback(Host::MoviePlayback::Clock);
    Shell::TearDown();
  }
  Host::CapturedImage Picture(const std::string& name) {
    Host::CapturedImage img = mCapture->Capture(World());
    std::string dir = std::string(VANTOR_TEST_ARTEFACTS_DIR) + "/shell";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(img.SavePng(dir + "/" + name + ".png"));
    return img;
  }
  static float Difference(Host::Color a, Host::Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  }
  std::unique_ptr<Host::OffscreenCapture> mCapture;
};

TEST_F(ShellPictures, TheBackKeysToastOverTheTitle) {
  Run(0.2f);
  Host::CapturedImage before = mCapture->Capture(World());
  Play("1 back", 3);
  ASSERT_TRUE(Toast::IsVisible());
  Host::CapturedImage after = Picture("toast-on-title");
  // The toast's box (GUI coordinates, top down) is drawn over the title.
  Host::Rect box = Toast::Instance()->Box();
  int x = static_cast<int>(box.x + box.width / 2), y = H - 1 - static_cast<int>(box.y + box.height / 2);
  EXPECT_GT(box.width, 100);
  EXPECT_GT(Difference(before.At(x, y), after.At(x, y)), 0.1f);
}

TEST_F(ShellPictures, TheRatePromptOverTheEndPanel) {
  for (int game = 0; game < Skarvik::RatePrompt::GamesBeforePrompt; ++game) PlayOneGame();
  ASSERT_TRUE(PromptUp());
  Host::CapturedImage img = Picture("rate-us-popup");
  // The board in the middle, its colour over the dimmed end panel.
  Host::Color c = img.At(W / 2, H / 2 - 20);  // between the question and the buttons
  EXPECT_LT(Difference(c, Host::Color(0.2f, 0.12f, 0.08f)), 0.15f) << c.r << " " << c.g << " " << c.b;
}

class SplashPicture : public ShellPictures {
 protected:
  void BeforeScene() override { Host::MovieService::SetPlayback(Host::MoviePlayback::Decode); }
  const char* FirstScene() const override { return SkarvikContent::SplashScene; }
};

TEST_F(SplashPicture, TheIntroOnBlack) {
  Run(1.0f);
  ASSERT_EQ(Screen(), "splash");
  Host::CapturedImage img = Picture("splash");
  // The 640 x 360 movie in the middle of the 1280 x 720 screen, black round it.
  EXPECT_LT(Difference(img.At(20, 20), Host::Color(0, 0, 0)), 0.05f);
  EXPECT_LT(Difference(img.At(W - 20, H - 20), Host::Color(0, 0, 0)), 0.05f);
  EXPECT_GT(Difference(img.At(W / 2, H / 2), Host::Color(0, 0, 0)), 0.2f);
  Run(1.5f);
  EXPECT_EQ(Screen(), "title");
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 0);
}

}  // namespace
}  // namespace GameTest
