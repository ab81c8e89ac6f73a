// The game at every shape of screen a player brings: phones held either way (16:9 to 21:9), a
// desktop window, a 4:3 tablet. The camera shows all of the throws, items fly in from just below the
// bottom edge and never leave the view at the sides, the backdrop covers the screen, the HUD keeps to the
// corners with a margin and the panels fit between. Pictures of each size stay in the build tree
// (tests/game/artefacts/layout) to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "game/Bot.h"
#include "game/Hud.h"
#include "game/Playfield.h"
#include "host/presentation/Canvas.h"
#include "host/presentation/Graphic.h"
#include "host/presentation/RectTransform.h"
#include "host/presentation/Renderer.h"
#include "host/render/OffscreenCapture.h"

using namespace GameTest;
using Skarvik::GameItem;

namespace {

struct ScreenSize {
  int width, height;
  std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

const ScreenSize kScreens[] = {{390, 844}, {844, 390}, {1280, 720}, {2400, 1080}, {1080, 2400}, {1024, 768}};

// Screen rectangles, in pixels (origin bottom left).
struct Box {
  float x0, y0, x1, y1;
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  bool Inside(float left, float bottom, float right, float top, float slack = 0.01f) const {
    return x0 >= left - slack && y0 >= bottom - slack && x1 <= right + slack && y1 <= top + slack;
  }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.x0 << ", " << b.y0 << ") to (" << b.x1 << ", " << b.y1 << ")";
}

class Layout : public GameScene, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  void BeforeScene() override { World().GetInput().SetScreenSize(GetParam().width, GetParam().height); }

  float Width() const { return static_cast<float>(GetParam().width); }
  float Height() const { return static_cast<float>(GetParam().height); }
  float ShortSide() const { return std::min(Width(), Height()); }

  Host::SceneObject& Named(const char* name) {
    Host::SceneObject* o = World().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  // A part of the UI by its path under the canvas, shown or not.
  Host::SceneObject& Ui(const char* path) {
    Host::Transform* t = Named("Canvas").GetTransform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t->GetSceneObject();
  }
  // The screen box of a UI element: the overlay canvas lies on the screen in pixels, so its world
  // corners are screen points (a rotated element's box holds all four).
  static Box ScreenBox(Host::SceneObject& o) {
    auto* rt = dynamic_cast<Host::RectTransform*>(&o.GetTransform());
    EXPECT_NE(rt, nullptr) << o.Name();
    Host::Vector3 c[4];
    rt->GetWorldCorners(c);
    Box b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const auto& p : c) {
      b.x0 = std::min(b.x0, p.x);
      b.y0 = std::min(b.y0, p.y);
      b.x1 = std::max(b.x1, p.x);
      b.y1 = std::max(b.y1, p.y);
    }
    return b;
  }
  Host::Canvas& HudCanvas() { return *Named("Canvas").GetComponent<Host::Canvas>(); }
  // The margin the layout keeps from the screen's edges, in pixels.
  float Margin() { return SkarvikContent::UiMargin * HudCanvas().PixelsPerUnit(); }

  // The HUD's elements that show while a game is played.
  std::vector<Host::SceneObject*> Hud() {
    return {&Ui("ScoreIcon"), &Ui("Score"), &Ui("Best"), &Ui("Lives"), &Ui("PauseButton")};
  }
  // Every label under `root` that shows text: its font drawn large enough to read, and its text
  // whole (wrapped lines all within the rect's height; single words within its width).
  void ExpectReadable(Host::SceneObject& root, float minPixels) {
    std::vector<Host::Label*> labels;
    std::vector<Host::Transform*> todo{&root.GetTransform()};
    while (!todo.empty()) {
      Host::Transform* t = todo.back();
      todo.pop_back();
      if (!t->GetSceneObject().ActiveInHierarchy()) continue;
      if (auto* l = t->GetSceneObject().GetComponent<Host::Label>(); l && !l->Text().empty()) labels.push_back(l);
      for (int i = 0; i < t->ChildCount(); ++i) todo.push_back(t->GetChild(i));
    }
    for (Host::Label* l : labels) {
      SCOPED_TRACE(l->GetSceneObject().Name() + " \"" + l->Text() + "\"");
      Host::Rect r = static_cast<Host::RectTransform&>(l->GetTransform()).GetRect();
      EXPECT_GE(static_cast<float>(l->DrawnFontSize()) * HudCanvas().PixelsPerUnit(), minPixels);
      EXPECT_LE(l->PreferredHeight(), r.height + 0.5f) << "a line of it would be cut off";
      if (l->Text().find(' ') == std::string::npos) {
        EXPECT_LE(l->PreferredWidth(), r.width + 0.5f) << "it sticks out of its rect";
      }
    }
  }
  // Whether `a` overlaps any of `others` that shows; the names in `why`.
  static void ExpectApart(const std::vector<Host::SceneObject*>& elements, const std::vector<Host::SceneObject*>& others) {
    for (Host::SceneObject* a : elements) {
      if (!a->ActiveInHierarchy()) continue;
      for (Host::SceneObject* b : others) {
        if (a == b || !b->ActiveInHierarchy()) continue;
        EXPECT_FALSE(ScreenBox(*a).Overlaps(ScreenBox(*b)))
            << a->Name() << " " << ScreenBox(*a) << " overlaps " << b->Name() << " " << ScreenBox(*b);
      }
    }
  }
  void ExpectInsideWithMargin(const std::vector<Host::SceneObject*>& elements) {
    float m = Margin();
    for (Host::SceneObject* e : elements) {
      if (!e->ActiveInHierarchy()) continue;
      EXPECT_TRUE(ScreenBox(*e).Inside(m, m, Width() - m, Height() - m))
          << e->Name() << " " << ScreenBox(*e) << " on " << GetParam().Name() << " with a margin of " << m;
    }
  }

  // A picture of the world as the player sees it, into the artefacts folder; nothing (and the test
  // is skipped) where no offscreen drawing can be had.
  bool Picture(const std::string& what) {
    auto capture = Host::OffscreenCapture::Create(World(), GetParam().width, GetParam().height);
    if (!capture) return false;
    std::string dir = std::string(VANTOR_TEST_ARTEFACTS_DIR) + "/layout";
    std::filesystem::create_directories(dir);
    std::string path = dir + "/" + what + "-" + GetParam().Name() + ".png";
    EXPECT_TRUE(capture->SavePng(World(), path)) << path;
    return true;
  }
};

// The view's bottom edge lies just above the launch line (by the tallest item's half height), so
// items start out of view and fly in, as they do in the genre.
TEST_P(Layout, TheCameraShowsTheWholeThrowAreaStandingJustAboveTheLaunchLine) {
  Host::Rect area = SkarvikContent::PlayfieldArea();
  // The area holds every throw's reach with room for the sprites.
  Host::Rect reach =
      Skarvik::ThrowReach(Skarvik::Controller::MinVelocity, Skarvik::Controller::MaxVelocity);
  EXPECT_GT(area.XMax(), reach.XMax() + 0.3f);
  EXPECT_GT(area.YMax(), reach.YMax() + 0.1f);
  EXPECT_GT(area.YMin(), GameItem::LaunchLine + 0.1f) << "the launch line is below the view";
  EXPECT_LT(area.YMin(), GameItem::LaunchLine + 0.4f) << "only just below";
  // Held as it comes, then turned the other way (a phone rotated, a window resized): each frame
  // shows it all.
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "as it comes");
    if (turned) {
      World().GetInput().SetScreenSize(GetParam().height, GetParam().width);
      Step(1);
    }
    Host::Vector3 lo = Cam().WorldToViewportPoint({area.XMin(), area.YMin(), 0});
    Host::Vector3 hi = Cam().WorldToViewportPoint({area.XMax(), area.YMax(), 0});
    EXPECT_GE(lo.x, -1e-4f);
    EXPECT_LE(hi.x, 1 + 1e-4f);
    EXPECT_LE(hi.y, 1 + 1e-4f);
    EXPECT_NEAR(lo.y, 0, 1e-4f) << "the area's bottom is the view's bottom edge";
    EXPECT_LT(Cam().WorldToViewportPoint({0, GameItem::LaunchLine, 0}).y, -0.01f) << "the launch line is out of view";
    EXPECT_NEAR(lo.x + hi.x, 1, 1e-4f) << "centred across";
    // As large as it can be: the area spans the view one way.
    EXPECT_NEAR(std::max(hi.x - lo.x, hi.y - lo.y), 1, 1e-4f);
  }
}

// A seeded game played by the bot (which cuts, so cut items' kicks are in it): every item starts
// just below the bottom edge, its whole sprite out of view, within the view's width; it flies into
// the view; its whole sprite stays in view across and below the top while it is up, and it is
// still in the view's width when it drops out at the bottom. The bot scores at every size.
TEST_P(Layout, ThrownItemsFlyInFromJustBelowTheBottomEdgeAndNeverLeaveAtTheSides) {
  auto& bot = World().CreateSceneObject("Bot").AddComponent<Skarvik::Bot>();
  bot.restartDelay = 1e9f;  // one game
  Ctl().OnStart();
  std::set<GameItem*> flying;
  std::map<GameItem*, float> highest;  // the highest world height of each item in flight
  const float bottom = SkarvikContent::PlayfieldArea().YMin();
  int launched = 0, entered = 0;
  float lowest = 1e9f;
  // Two minutes of play, or the game's end.
  for (int frame = 0; frame < 120 * 60 && Game().isPlaying; ++frame) {
    Step(1);
    std::set<GameItem*> now;
    for (GameItem* item : Flying()) {
      now.insert(item);
      Host::Vector3 p = item->GetTransform().Position();
      Host::Vector3 v = Cam().WorldToViewportPoint(p);
      if (!flying.count(item)) {
        ++launched;
        highest[item] = p.y;
        // Just launched this frame: on the launch line, at most one frame's flight up, below the
        // bottom edge with its whole sprite. (A camera shake tilts the view by a hair.)
        Host::Vector3 c[4];
        ASSERT_TRUE(item->spriteRenderer.Get()->GetWorldCorners(c));
        float top = std::max(Cam().WorldToViewportPoint(c[1]).y, Cam().WorldToViewportPoint(c[2]).y);
        EXPECT_LE(top, 0.03f) << "item " << launched << " appears above the bottom edge";
        EXPECT_LT(v.y, 0.0f) << "item " << launched << " starts in view";
        EXPECT_GE(v.y, -0.15f) << "item " << launched << " starts far below the bottom edge";
        EXPECT_GT(v.x, 0.0f) << "item " << launched << " appears beside the view";
        EXPECT_LT(v.x, 1.0f) << "item " << launched << " appears beside the view";
      }
      highest[item] = std::max(highest[item], p.y);
      EXPECT_GE(v.x, 0.0f) << "item at " << p.x << ", " << p.y << " beside the view";
      EXPECT_LE(v.x, 1.0f) << "item at " << p.x << ", " << p.y << " beside the view";
      if (p.y >= GameItem::LaunchLine) {
        Host::Vector3 c[4];
        ASSERT_TRUE(item->spriteRenderer.Get()->GetWorldCorners(c));
        Host::Vector3 lo = Cam().WorldToViewportPoint(c[0]), hi = Cam().WorldToViewportPoint(c[2]);
        EXPECT_GE(std::min(lo.x, hi.x), -1e-3f) << "item at " << p.x << ", " << p.y;
        EXPECT_LE(std::max(lo.x, hi.x), 1 + 1e-3f) << "item at " << p.x << ", " << p.y;
        EXPECT_LE(std::max(lo.y, hi.y), 1 + 1e-3f) << "item at " << p.x << ", " << p.y;
      }
      lowest = std::min(lowest, v.y);
    }
    // Gone (fallen out, cut or not): it had flown well into the view.
    for (GameItem* item : flying)
      if (!now.count(item)) {
        if (highest[item] > bottom + 0.3f) ++entered;
        highest.erase(item);
      }
    flying = now;
    if (HasFailure()) break;
  }
  EXPECT_GT(launched, 30);
  EXPECT_GE(entered, launched - static_cast<int>(flying.size())) << "every throw flies into the view";
  EXPECT_LT(lowest, 0.0f) << "items leave through the bottom edge";
  EXPECT_GE(Game().score, 20) << "the bot cuts logs on a " << GetParam().Name() << " screen";
}

TEST_P(Layout, TheBackdropCoversTheScreenAndKeepsItsShapeThroughAShake) {
  Host::Transform* backdropObject = Named("Main Camera").GetTransform().Find("Backdrop");
  ASSERT_NE(backdropObject, nullptr);
  Host::SpriteRenderer* backdrop = backdropObject->GetSceneObject().GetComponent<Host::SpriteRenderer>();
  ASSERT_NE(backdrop, nullptr);
  Host::Sprite* sprite = backdrop->GetSprite().Get();
  ASSERT_NE(sprite, nullptr);
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame == 0 ? "at rest" : "shaking");
    if (frame == 1) Vw().ShakeCamera();
    Host::Vector3 c[4];
    ASSERT_TRUE(backdrop->GetWorldCorners(c));
    // Every screen corner is inside the drawn picture (its corners on the screen, in order).
    Host::Vector2 s[4];
    for (int i = 0; i < 4; ++i) s[i] = ScreenOf(c[i]);
    for (Host::Vector2 corner : {Host::Vector2(0, 0), Host::Vector2(Width(), 0), Host::Vector2(0, Height()),
                                 Host::Vector2(Width(), Height())}) {
      for (int i = 0; i < 4; ++i) {
        Host::Vector2 edge = s[(i + 1) % 4] - s[i], to = corner - s[i];
        // Clockwise corners (bottom left, top left, top right, bottom right): inside is to the right.
        EXPECT_LE(edge.x * to.y - edge.y * to.x, 1e-3f * Width() * Height())
            << "screen corner " << corner.x << ", " << corner.y << " not covered";
      }
    }
    float w = (c[2] - c[1]).Magnitude(), h = (c[1] - c[0]).Magnitude();
    EXPECT_NEAR(w / h, sprite->Size().x / sprite->Size().y, 1e-3f) << "the picture keeps its shape";
    Step(1);
  }
}

TEST_P(Layout, TheHudKeepsToTheCornersWithAMarginAndApart) {
  Ctl().OnStart();
  Step(1);
  // The widest values a long game shows.
  Ctl().view.Get()->scoreLabel.Get()->SetText("8888");
  Ctl().view.Get()->bestScoreLabel.Get()->SetText("Best 8888");
  Step(1);
  EXPECT_GE(Margin(), 0.03f * ShortSide()) << "a margin of a few percent of the short side";
  EXPECT_LE(Margin(), 0.05f * ShortSide());
  std::vector<Host::SceneObject*> hud = Hud();
  for (Host::SceneObject* e : hud) EXPECT_TRUE(e->ActiveInHierarchy()) << e->Name();
  ExpectInsideWithMargin(hud);
  ExpectApart(hud, hud);
  // Score and best in the top left corner, lives and pause in the top right.
  float m = Margin();
  EXPECT_NEAR(ScreenBox(Ui("ScoreIcon")).x0, m, 0.5f);
  EXPECT_NEAR(ScreenBox(Ui("Score")).y1, Height() - m, 0.5f);
  EXPECT_NEAR(ScreenBox(Ui("PauseButton")).x1, Width() - m, 0.5f);
  EXPECT_NEAR(ScreenBox(Ui("PauseButton")).y1, Height() - m, 0.5f);
  EXPECT_GT(ScreenBox(Ui("Lives")).x0, ScreenBox(Ui("Score")).x1);
  ExpectReadable(Named("Canvas"), 16);
}

TEST_P(Layout, ThePanelsFitInsideTheScreenClearOfTheHud) {
  std::vector<Host::SceneObject*> hud = Hud();
  // Before the first game: the title, the hint, Play and the best score.
  ASSERT_TRUE(Ui("TitlePanel").ActiveInHierarchy());
  std::vector<Host::SceneObject*> title = {&Ui("TitlePanel/Title"), &Ui("TitlePanel/Hint"),
                                           &Ui("TitlePanel/StartButton"), &Ui("TitlePanel/TitleBest")};
  ExpectInsideWithMargin(title);
  ExpectApart(title, hud);
  ExpectApart(title, title);
  ExpectReadable(Ui("TitlePanel"), 16);

  // Paused.
  Ctl().OnStart();
  Step(30);
  Ctl().OnPause();
  Step(60);  // the panel's in sequence has played
  Host::SceneObject& pauseBoard = Ui("PausePanel/Board");
  ASSERT_TRUE(pauseBoard.ActiveInHierarchy());
  ExpectInsideWithMargin({&pauseBoard});
  ExpectApart({&pauseBoard}, hud);
  ExpectReadable(Ui("PausePanel"), 16);
  Ctl().OnPause();
  Step(30);

  // The end, with a new best score: the board with its badge.
  Game().score = Game().bestScore() + 1;
  Skarvik::Controller::EndGame();
  Step(60);
  Host::SceneObject& endBoard = Ui("EndPanel/Board");
  Host::SceneObject& badge = Ui("EndPanel/Board/NewBest");
  ASSERT_TRUE(badge.ActiveInHierarchy());
  ExpectInsideWithMargin({&endBoard, &badge});
  ExpectApart({&endBoard, &badge}, hud);
  ExpectReadable(Ui("EndPanel"), 16);
}

// What a player sees at each size: the title, a game in play, the pause panel and the end panel.
TEST_P(Layout, Pictures) {
  if (!Picture("title")) GTEST_SKIP() << "no offscreen drawing here (EGL with Mesa's surfaceless platform)";
  Ctl().OnStart();
  auto& bot = World().CreateSceneObject("Bot").AddComponent<Skarvik::Bot>();
  bot.restartDelay = 1e9f;
  RunUntil([&] { return Flying().size() >= 4 || !Game().isPlaying; }, 90);
  Step(20);
  Picture("playing");
  bot.GetSceneObject().SetActive(false);
  Ctl().OnPause();
  Step(60);
  Picture("paused");
  Ctl().OnPause();
  Step(30);  // the pause panel has gone
  Game().score = Game().bestScore() + 1;
  Skarvik::Controller::EndGame();
  Step(60);
  Picture("end");
}

// The reach the camera is sized from, against real flights: the fastest throw across, cut (or not)
// at heights on its way down, never gets further while it is above the launch line, and the
// furthest of them gets all but as far.
using ThrowReach = GameScene;

TEST_F(ThrowReach, HoldsTheFurthestFlightsCutOrNot) {
  StartWithoutWaves();
  const float s = Skarvik::Controller::MaxSideways, v = Skarvik::Controller::MaxVelocity;
  Host::Rect reach = Skarvik::ThrowReach(Skarvik::Controller::MinVelocity, v);
  EXPECT_FLOAT_EQ(reach.XMin(), -reach.XMax());
  float furthest = 0, highest = 0;
  for (float cutAt : {-1.0f, 1.8f, 1.2f, 0.7f, 0.45f, 0.33f, 0.2f, 0.05f}) {
    SCOPED_TRACE(testing::Message() << "cut at " << cutAt);
    GameItem& log = LaunchItem("WoodA", v, s, -s);
    Host::Ref<GameItem> ref(log);
    bool cut = false;
    float top = 0;
    for (int frame = 0; frame < 600 && ref.Get() && ref.Get()->GetSceneObject().ActiveSelf(); ++frame) {
      Step(1);
      GameItem* item = ref.Get();
      if (!item || !item->GetSceneObject().ActiveSelf()) break;
      Host::Vector3 p = item->GetTransform().Position();
      if (p.y < GameItem::LaunchLine) break;  // out of the bottom of the view
      top = std::max(top, p.y);
      furthest = std::max(furthest, p.x);
      EXPECT_LE(p.x, reach.XMax() + 0.01f);
      EXPECT_LE(p.y, reach.YMax() + 0.01f);
      if (!cut && cutAt > 0 && item->verticalVelocity < 0 && p.y <= cutAt) {
        item->OnTouch();
        cut = true;
      }
    }
    highest = std::max(highest, top);
  }
  // A cut at the very top of a flight: the kick's height on top of the highest throw.
  GameItem& topCut = LaunchItem("WoodB", v, 0, 0);
  Host::Ref<GameItem> ref(topCut);
  while (ref.Get() && ref.Get()->verticalVelocity > 0) Step(1);
  ref.Get()->OnTouch();
  for (int frame = 0; frame < 120 && ref.Get(); ++frame) {
    Step(1);
    if (ref.Get()) highest = std::max(highest, ref.Get()->GetTransform().Position().y);
  }
  EXPECT_LE(highest, reach.YMax() + 0.01f);
  EXPECT_GT(highest, reach.YMax() - 0.03f) << "the reach is no taller than the throws need";
  EXPECT_GT(furthest, reach.XMax() - 0.06f) << "the reach is no wider than the throws need";
}

INSTANTIATE_TEST_SUITE_P(Screens, Layout, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return info.param.Name(); });

}  // namespace
