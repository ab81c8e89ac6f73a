#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ui/Toast.h"
#include "ui/UiFixture.h"

using VantorEngine::Toast;
using VantorEngine::Vantor;
using Pos = VantorEngine::Toast::Position;

namespace {

class ToastTest : public TestSupport::UiTest {
 protected:
  // Scaled seconds, from now, at which the message stops showing (probed every 1/100 s).
  double ShownFor(double limit = 20) {
    const double start = Now();
    while (Toast::IsVisible() && Now() - start < limit) World().Frame(0.01f);
    return Now() - start;
  }
};

// ---- placing ---------------------------------------------------------------------------------

struct Placement {
  Pos position;
  float x, y;
};

TEST(ToastPlacement, NinePositionsOnAnOddSizedScreen) {
  // 1081 x 721: the integer halves are 540 and 360; a 200 x 40 box.
  const std::vector<Placement> table = {
      {Pos::TopLeft, 0, 0},         {Pos::TopRight, 881, 0},      {Pos::TopCenter, 440, 0},
      {Pos::BottomLeft, 0, 681},    {Pos::BottomRight, 881, 681}, {Pos::BottomCenter, 440, 681},
      {Pos::Center, 440, 340},      {Pos::CenterLeft, 0, 340},    {Pos::CenterRight, 881, 340},
  };
  for (const Placement& p : table) {
    Host::Rect r = Toast::FindScreenPosition(p.position, Host::Rect(7, 9, 200, 40), 1081, 721);
    EXPECT_EQ(r, Host::Rect(p.x, p.y, 200, 40)) << "position " << static_cast<int>(p.position);
  }
  // A value outside the enumeration keeps the measured place.
  EXPECT_EQ(Toast::FindScreenPosition(static_cast<Pos>(42), Host::Rect(7, 9, 200, 40), 1081, 721),
            Host::Rect(7, 9, 200, 40));
}

// ---- lengths and replacement (scaled seconds on the virtual clock) -------------------------------

struct Form {
  const char* name;
  std::function<void()> show;
  double length;
  Pos position;
};

TEST_F(ToastTest, EveryFormShowsItsTextForItsLengthAtItsPosition) {
  const std::vector<Form> forms = {
      {"text", [] { Toast::MakeText("a"); }, 3.0, Pos::BottomCenter},
      {"text, duration", [] { Toast::MakeText("b", Toast::LENGHT_LONG); }, 5.0, Pos::BottomCenter},
      {"text, position", [] { Toast::MakeText("c", Pos::TopRight); }, 3.0, Pos::TopRight},
      {"text, duration, position", [] { Toast::MakeText("d", 1.5f, Pos::CenterLeft); }, 1.5, Pos::CenterLeft},
      {"zero length", [] { Toast::MakeText("e", 0.0f, Pos::Center); }, 0.0, Pos::Center},
  };
  for (const Form& f : forms) {
    f.show();
    EXPECT_TRUE(Toast::IsVisible()) << f.name;
    EXPECT_EQ(Toast::Instance()->CurrentPosition(), f.position) << f.name;
    EXPECT_NEAR(ShownFor(), f.length, 0.015) << f.name;
    // The hide step clears the text too.
    EXPECT_EQ(Toast::Instance()->Text(), "") << f.name;
  }
}

struct Replacement {
  const char* name;
  float firstLength;
  double secondAfter;  // scaled seconds after the first
  float secondLength;
};

// Each message lasts its own length, whatever was showing before it.
TEST_F(ToastTest, ANewMessageLastsItsOwnLength) {
  const std::vector<Replacement> table = {
      {"second shown 2 s into a 3 s message", 3.0f, 2.0, 3.0f},
      {"short message over a long one", 5.0f, 1.0, 1.0f},
      {"long message over a short one", 1.0f, 0.5, 5.0f},
      {"same frame", 3.0f, 0.0, 3.0f},
  };
  for (const Replacement& r : table) {
    Toast::MakeText("first", r.firstLength);
    Advance(r.secondAfter);
    Toast::MakeText("second", r.secondLength);
    EXPECT_EQ(Toast::Instance()->Text(), "second");
    EXPECT_NEAR(ShownFor(), r.secondLength, 0.015) << r.name;
    // Nothing of the first message comes back later either.
    Advance(6);
    EXPECT_FALSE(Toast::IsVisible()) << r.name;
  }
}

// Vantor::Clear runs at every game end and scene load; it must not leave a message up for ever.
TEST_F(ToastTest, ClearingTheEngineObjectNeitherKeepsNorCutsAMessage) {
  Toast::MakeText("Press again to Quit !");
  Advance(1);
  Vantor::Clear();
  EXPECT_TRUE(Toast::IsVisible());
  EXPECT_NEAR(ShownFor(), 2.0, 0.015);
}

TEST_F(ToastTest, AMessageShownWhilePausedWaitsForTimeToRun) {
  Host::Time::SetTimeScale(0);
  Toast::MakeText("paused");
  Advance(10);
  EXPECT_TRUE(Toast::IsVisible());
  Host::Time::SetTimeScale(1);
  EXPECT_NEAR(ShownFor(), 3.0, 0.015);
}

TEST_F(ToastTest, DisposeHidesAtOnceAndKeepsTheText) {
  // With no message, nothing changes.
  Toast::Dispose();
  EXPECT_FALSE(Toast::IsVisible());
  EXPECT_EQ(Toast::Instance()->Text(), "");

  Toast::MakeText("hello", Pos::TopLeft);
  Advance(0.5);
  Toast::Dispose();
  EXPECT_FALSE(Toast::IsVisible());
  EXPECT_EQ(Toast::Instance()->Text(), "hello");
  Advance(3);
  EXPECT_EQ(Toast::Instance()->Text(), "");
}

TEST_F(ToastTest, ALengthBelowZeroIsRefused) {
  for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    Toast::MakeText("never", bad);
    EXPECT_FALSE(Toast::IsVisible()) << bad;
    EXPECT_EQ(Toast::Instance()->Text(), "");
  }
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "Toast: a message needs a length"));
}

TEST_F(ToastTest, ASceneChangeThroughTheEngineObjectHidesTheMessage) {
  World().RegisterScene("Next", [](Host::World& w) { w.CreateSceneObject("next-root"); });
  Toast::MakeText("leaving", Toast::LENGHT_LONG);
  Vantor::LoadLevelAfterDelay("Next", 0);
  Advance(0.05);
  EXPECT_EQ(World().ActiveSceneName(), "Next");
  EXPECT_FALSE(Toast::IsVisible());
  // The widget survived the load and shows the next message.
  Toast::MakeText("after");
  EXPECT_TRUE(Toast::IsVisible());
  EXPECT_NEAR(ShownFor(), 3.0, 0.015);
}

// ---- drawing ----------------------------------------------------------------------------------

class ToastDrawing : public ToastTest {
 protected:
  void SetUp() override {
    ToastTest::SetUp();
    if (!SystemFontPresent()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  }
  const Host::GuiCommand* Drawn() {
    const auto& cmds = Host::GuiService::Of(World()).Commands();
    for (const auto& c : cmds)
      if (c.text == Toast::Instance()->Text()) return &c;
    return nullptr;
  }
};

TEST_F(ToastDrawing, TheDefaultStyleIsTheWidgetsOwnCopy) {
  Host::GuiStyle& skinBox = Host::Gui::Skin().Box();
  const int skinSize = skinBox.FontSize();
  const Host::Color skinText = skinBox.Normal().textColor;
  EXPECT_FALSE(Toast::Style());
  Toast::MakeText("Press again to Quit !");
  World().Frame(0.01f);
  ASSERT_TRUE(Toast::Style());
  EXPECT_EQ(Toast::Style()->FontSize(), 14);
  EXPECT_EQ(Toast::Style()->Normal().textColor, Host::Color(1, 1, 1, 1));
  // Every other box of the GUI pass keeps the skin's look.
  EXPECT_EQ(skinBox.FontSize(), skinSize);
  EXPECT_EQ(skinBox.Normal().textColor, skinText);

  const Host::GuiCommand* c = Drawn();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->fontSize, 14);
  Host::Vector2 size = Toast::Style()->CalcSize("Press again to Quit !");
  EXPECT_EQ(c->rect, Host::Rect(540 - 0.5f * size.x, 721 - size.y, size.x, size.y));
  EXPECT_EQ(Toast::Instance()->Box(), c->rect);
}

TEST_F(ToastDrawing, ASetStyleIsCopiedAndMeasuresTheBox) {
  Host::GuiStyle big("big");
  big.CopyFrom(Host::Gui::Skin().Box());
  big.SetFontSize(40);
  Toast::SetStyle(big);
  big.SetFontSize(10);  // the widget holds its own copy
  Toast::MakeText("Big", Pos::TopLeft);
  World().Frame(0.01f);
  const Host::GuiCommand* c = Drawn();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->fontSize, 40);
  // The box holds the text at 40 pixels, not at the skin's size.
  EXPECT_GT(c->rect.height, 40);
  EXPECT_EQ(c->rect.x, 0);
  EXPECT_EQ(c->rect.y, 0);
}

TEST_F(ToastDrawing, NothingIsDrawnOnceHidden) {
  Toast::MakeText("gone soon", 0.5f);
  World().Frame(0.01f);
  EXPECT_NE(Drawn(), nullptr);
  Advance(0.6);
  EXPECT_TRUE(Host::GuiService::Of(World()).Commands().empty());
}

// A picture of a toast as the player sees it, kept in the artefacts folder.
TEST_F(ToastDrawing, APictureShowsTheToastAtTheBottomCentre) {
  World().GetInput().SetScreenSize(640, 360);
  auto capture = Capture();
  if (!capture) GTEST_SKIP() << "no offscreen drawing here (EGL with Mesa's surfaceless platform)";
  auto& cam = World().CreateSceneObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.GetTransform().SetPosition({0, 0, -10});
  cam.AddComponent<Host::Camera>().SetBackgroundColor(Host::Color(0.2f, 0.4f, 0.8f, 1));
  Toast::MakeText("Press again to Quit !");
  World().Frame(0.01f);
  Host::CapturedImage img = capture->Capture(World());
  ASSERT_FALSE(img.Empty());
  EXPECT_TRUE(img.SavePng(ArtefactPath("toast.png")));

  // The box: GUI coordinates (from the top); the picture counts from the bottom.
  Host::Rect box = Toast::Instance()->Box();
  ASSERT_GT(box.width, 60);
  const Host::Color background(0.2f, 0.4f, 0.8f, 1);
  auto near = [](Host::Color a, Host::Color b) {
    return std::fabs(a.r - b.r) < 0.02f && std::fabs(a.g - b.g) < 0.02f && std::fabs(a.b - b.b) < 0.02f;
  };
  int boxPixels = 0, whitish = 0;
  for (int y = 0; y < static_cast<int>(box.height); ++y)
    for (int x = static_cast<int>(box.x); x < static_cast<int>(box.XMax()); ++x) {
      Host::Color c = img.At(x, y);
      boxPixels += !near(c, background);
      whitish += c.r > 0.8f && c.g > 0.8f && c.b > 0.8f;
    }
  const int area = static_cast<int>(box.width) * static_cast<int>(box.height);
  EXPECT_GT(boxPixels, area * 9 / 10) << "the box's dark fill covers its rectangle";
  EXPECT_GT(whitish, 30) << "white text in the box";
  // Above the box the scene shows as it is.
  EXPECT_PRED2(near, img.At(320, 300), background);
  EXPECT_PRED2(near, img.At(static_cast<int>(box.x) - 5, 5), background);
}

}  // namespace
