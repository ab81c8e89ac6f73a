// The game's state as the web page's tests read it (Module.SkarvikState() in the web build): the
// screen, the counters, the items and the controls, with positions in CSS pixels. The positions are
// checked the way a page test uses them: a press where the state says a control is presses it, a
// swipe through where it says a log is cuts that log.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "game/GameState.h"
#include "game/Hud.h"

using namespace GameTest;
using Skarvik::GameItem;

namespace {

struct Item {
  float x, y;
  std::string kind;
  bool cut;
};

// The fields of one state text. The text is checked whole against the shape it must have, so a
// field that goes missing or a stray character fails here rather than in the page.
struct State {
  std::string screen;
  int score = -1, best = -1, lives = -1;
  long long frame = -1;
  std::vector<Item> items;
  std::optional<Host::Vector2> play, pause;

  static State Parse(const std::string& json) {
    const std::string num = R"re((-?[0-9]+(?:\.[0-9]+)?))re";
    const std::string item =
        R"re(\{"x":-?[0-9.]+,"y":-?[0-9.]+,"kind":"(?:log|bigLog|bomb)","cut":(?:true|false)\})re";
    const std::string point = R"re((?:\{"x":-?[0-9.]+,"y":-?[0-9.]+\}|null))re";
    const std::regex whole(R"re(\{"screen":"(title|playing|paused|end)","score":([0-9]+),"best":([0-9]+),)re"
                           R"re("lives":([0-9]+),"frame":([0-9]+),"items":\[((?:)re" +
                           item + "(?:," + item + R"re()*)?)\],"buttons":\{"play":()re" + point +
                           R"re(),"pause":()re" + point + R"re()\}\})re");
    State s;
    std::smatch m;
    EXPECT_TRUE(std::regex_match(json, m, whole)) << json;
    if (m.empty()) return s;
    s.screen = m[1];
    s.score = std::stoi(m[2]);
    s.best = std::stoi(m[3]);
    s.lives = std::stoi(m[4]);
    s.frame = std::stoll(m[5]);
    const std::string items = m[6];
    const std::regex one(R"re(\{"x":)re" + num + R"re(,"y":)re" + num + R"re(,"kind":"(\w+)","cut":(true|false)\})re");
    for (std::sregex_iterator i(items.begin(), items.end(), one), end; i != end; ++i)
      s.items.push_back({std::stof((*i)[1]), std::stof((*i)[2]), (*i)[3], (*i)[4] == "true"});
    const std::regex onePoint(R"re(\{"x":)re" + num + R"re(,"y":)re" + num + R"re(\})re");
    auto pointOf = [&](const std::string& text) -> std::optional<Host::Vector2> {
      std::smatch p;
      if (!std::regex_match(text, p, onePoint)) return std::nullopt;
      return Host::Vector2(std::stof(p[1]), std::stof(p[2]));
    };
    s.play = pointOf(m[7]);
    s.pause = pointOf(m[8]);
    return s;
  }
};

class GameStateTest : public GameScene {
 protected:
  // A phone-like screen: 1600 x 900 buffer pixels on a page of 800 x 450 CSS pixels.
  static constexpr float kRatio = 2;
  static constexpr int kWidth = 1600, kHeight = 900;

  void BeforeScene() override { World().GetInput().SetScreenSize(kWidth, kHeight); }

  State Now() { return State::Parse(Skarvik::GameStateJson(kRatio)); }

  // Where a touch at a CSS point lands in the host's screen pixels (what the web backend does).
  static Host::Vector2 ToScreen(Host::Vector2 css) { return {css.x * kRatio, kHeight - css.y * kRatio}; }

  // A tap: down on one frame, up on the next.
  void Tap(Host::Vector2 css) {
    Press(ToScreen(css));
    Step(1);
    Release();
    Step(1);
  }
  // Frames until a control named by the state can be pressed.
  std::optional<Host::Vector2> WaitFor(std::optional<Host::Vector2> State::*button) {
    std::optional<Host::Vector2> at;
    RunUntil([&] { return (at = Now().*button).has_value(); }, 3);
    return at;
  }
};

TEST(GameStateConversion, ScreenPixelsBecomeCssPixelsFromTheTopLeft) {
  struct Case {
    Host::Vector2 screen;
    int height;
    float ratio;
    Host::Vector2 css;
  } cases[] = {
      {{0, 0}, 900, 2, {0, 450}},          // bottom left
      {{1600, 900}, 900, 2, {800, 0}},     // top right
      {{300, 600}, 720, 1, {300, 120}},    // one pixel per CSS pixel
      {{300, 600}, 720, 1.5f, {200, 80}},  // a fractional ratio
      {{300, 600}, 720, 0, {300, 120}},    // no ratio counts as 1
      {{300, 600}, 720, -2, {300, 120}},
      {{300, 600}, 720, std::numeric_limits<float>::quiet_NaN(), {300, 120}},
      {{300, 600}, 720, std::numeric_limits<float>::infinity(), {300, 120}},
  };
  for (const Case& c : cases) {
    Host::Vector2 got = Skarvik::ScreenToCssPixels(c.screen, c.height, c.ratio);
    EXPECT_FLOAT_EQ(got.x, c.css.x) << c.ratio;
    EXPECT_FLOAT_EQ(got.y, c.css.y) << c.ratio;
  }
}

TEST_F(GameStateTest, TheTitleOffersPlayAndATapThereStartsTheGame) {
  State s = Now();
  EXPECT_EQ(s.screen, "title");
  EXPECT_EQ(s.score, 0);
  EXPECT_EQ(s.lives, Game().life);
  EXPECT_EQ(s.frame, Host::Time::FrameCount());
  EXPECT_TRUE(s.items.empty());
  EXPECT_FALSE(s.pause) << "the pause control is hidden before a game";
  ASSERT_TRUE(s.play);
  // The start control sits in the middle of the screen, below the title.
  EXPECT_NEAR(s.play->x, kWidth / kRatio / 2, 1);
  EXPECT_GT(s.play->y, kHeight / kRatio / 2);
  EXPECT_LT(s.play->y, kHeight / kRatio);

  Tap(*s.play);
  ASSERT_TRUE(Game().isPlaying);
  s = Now();
  EXPECT_EQ(s.screen, "playing");
  EXPECT_EQ(s.lives, 3);
  EXPECT_FALSE(s.play);
  // The pause control is in the top right corner.
  ASSERT_TRUE(s.pause = WaitFor(&State::pause));
  EXPECT_GT(s.pause->x, kWidth / kRatio * 0.8f);
  EXPECT_LT(s.pause->y, kHeight / kRatio * 0.2f);
}

TEST_F(GameStateTest, ItemsSitWhereTheCameraShowsThemAndASwipeThereCutsThem) {
  StartWithoutWaves();
  GameItem& log = LaunchItem("WoodA", 2.2f, 0.3f, -1.0f);
  GameItem& bomb = LaunchItem("bomb", 2.0f, -0.2f, 1.2f);
  GameItem& big = LaunchItem("BigWood", 1.8f, 0, 0.2f);
  Step(20);

  State s = Now();
  EXPECT_EQ(s.screen, "playing");
  ASSERT_EQ(s.items.size(), 3u);
  const char* kinds[] = {"log", "bomb", "bigLog"};
  GameItem* items[] = {&log, &bomb, &big};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(kinds[i]);
    EXPECT_EQ(s.items[i].kind, kinds[i]);
    EXPECT_FALSE(s.items[i].cut);
    Host::Vector2 screen = ScreenOf(*items[i]);
    EXPECT_NEAR(s.items[i].x, screen.x / kRatio, 0.01f);
    EXPECT_NEAR(s.items[i].y, (kHeight - screen.y) / kRatio, 0.01f);
    // Inside the page.
    EXPECT_GT(s.items[i].x, 0);
    EXPECT_LT(s.items[i].x, kWidth / kRatio);
    EXPECT_GT(s.items[i].y, 0);
    EXPECT_LT(s.items[i].y, kHeight / kRatio);
  }
  // Left of the middle in the world is left of the middle on the page, higher is nearer the top.
  EXPECT_LT(s.items[0].x, s.items[1].x);
  EXPECT_EQ(s.items[0].y < s.items[2].y, log.GetTransform().Position().y > big.GetTransform().Position().y);

  // A fast swipe through the log's point, in CSS pixels turned back into a touch, cuts it.
  Host::Vector2 at = ToScreen({s.items[0].x, s.items[0].y});
  Press(at - Host::Vector2(90, 0));
  Step(1);
  for (int i = 0; i < 6; ++i) {
    Move(at + Host::Vector2(-60.0f + 30.0f * static_cast<float>(i), 0));
    Step(1);
  }
  Release();
  Step(1);
  ASSERT_TRUE(log.isTouched) << "the swipe at the reported place missed the log";
  s = Now();
  ASSERT_FALSE(s.items.empty());
  EXPECT_EQ(s.items[0].kind, "log");
  EXPECT_TRUE(s.items[0].cut);
  EXPECT_GT(s.score, 0);
  EXPECT_EQ(s.score, Game().score);
}

TEST_F(GameStateTest, PauseThenResumeThroughTheReportedControls) {
  Ctl().OnStart();
  std::optional<Host::Vector2> pause = WaitFor(&State::pause);
  ASSERT_TRUE(pause);
  Tap(*pause);
  ASSERT_TRUE(Game().isPaused);
  State s = Now();
  EXPECT_EQ(s.screen, "paused");
  EXPECT_TRUE(s.pause) << "the corner control stays: it toggles the pause";
  std::optional<Host::Vector2> resume = WaitFor(&State::play);
  ASSERT_TRUE(resume) << "the resume control never became pressable";
  Tap(*resume);
  EXPECT_TRUE(Game().isPlaying);
  EXPECT_EQ(Now().screen, "playing");
}

TEST_F(GameStateTest, TheEndOffersPlayAgainOnceItsPanelIsIn) {
  Ctl().OnStart();
  Game().score = 7;
  Skarvik::Controller::EndGame();
  Run(1);
  State s = Now();
  EXPECT_EQ(s.screen, "end");
  EXPECT_EQ(s.score, 7);
  EXPECT_EQ(s.best, 7);
  EXPECT_EQ(s.best, Game().bestScore());
  EXPECT_FALSE(s.pause);
  std::optional<Host::Vector2> again = WaitFor(&State::play);
  ASSERT_TRUE(again);
  Tap(*again);
  EXPECT_TRUE(Game().isPlaying) << "the play-again control is where the state says";
  EXPECT_EQ(Now().screen, "playing");
}

TEST_F(GameStateTest, TheAdvertCardHidesTheControls) {
  auto& hud = *Ctl().GetSceneObject().GetComponent<Skarvik::Hud>();
  ASSERT_TRUE(Now().play);
  hud.advertCard.Get()->SetActive(true);
  State s = Now();
  EXPECT_FALSE(s.play);
  EXPECT_FALSE(s.pause);
}

class NoGame : public TestSupport::HeadlessWorldTest {};

TEST_F(NoGame, BeforeTheSceneTheStateIsAnEmptyTitle) {
  State s = State::Parse(Skarvik::GameStateJson(1));
  EXPECT_EQ(s.screen, "title");
  EXPECT_EQ(s.score, 0);
  EXPECT_TRUE(s.items.empty());
  EXPECT_FALSE(s.play);
  EXPECT_FALSE(s.pause);
}

TEST(GameStateWithoutAWorld, IsAnEmptyTitle) {
  State s = State::Parse(Skarvik::GameStateJson(1));
  EXPECT_EQ(s.screen, "title");
  EXPECT_EQ(s.frame, 0);
  EXPECT_TRUE(s.items.empty());
  EXPECT_FALSE(s.play);
}

}  // namespace
