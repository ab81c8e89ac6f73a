#include <string>
#include <vector>

#include "host/input/Input.h"
#include "host/system/Application.h"
#include "ui/BackButtonManager.h"
#include "ui/Toast.h"
#include "ui/UiFixture.h"

using VantorEngine::BackButtonManager;
using VantorEngine::Toast;
using VantorEngine::Vantor;

namespace {

class BackButtonTest : public TestSupport::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    BackButtonManager::Instance();  // its window starts now (real time 0)
  }
  // The back key goes down in the next frame.
  void Press() {
    World().GetInput().BackKey();
    World().Frame(0.01f);
  }
  // Frames until real time `t` (seconds since start-up), then a press in the frame that ends there.
  void PressAt(double t) {
    Advance(t - RealNow() - 0.01);
    Press();
  }
};

TEST_F(BackButtonTest, TheExitActionAsksForASecondPressThenQuits) {
  BackButtonManager::SetActionExit("ignored");
  EXPECT_TRUE(BackButtonManager::Instance()->IsExitAction());
  PressAt(1.0);
  EXPECT_EQ(BackButtonManager::GetClickCount(), 1);
  EXPECT_TRUE(Toast::IsVisible());
  EXPECT_EQ(Toast::Instance()->Text(), "Press again to Quit !");
  EXPECT_EQ(Toast::Instance()->CurrentPosition(), Toast::Position::BottomCenter);
  EXPECT_FALSE(Host::Application::IsQuitRequested());
  PressAt(2.0);
  EXPECT_TRUE(Host::Application::IsQuitRequested());
}

struct WindowCase {
  const char* name;
  double first, second;
  bool quits;
};

// The window is fixed: it runs from the exit action's installation (0) to 5 s, then 5 s to 10 s, ...
TEST_F(BackButtonTest, PressesCountWithinAFixedWindow) {
  const std::vector<WindowCase> table = {
      {"both early in the first window", 0.5, 4.5, true},
      {"straddling the end of the first window", 4.9, 5.1, false},
      {"both in the second window", 5.5, 9.5, true},
      {"the second press in the frame the window ran out", 4.95, 5.01, false},
  };
  for (const WindowCase& c : table) {
    Host::Application::ResetQuitRequest();
    mWorld.reset();
    mWorld = std::make_unique<Host::World>();
    Vantor::StartEngine();
    BackButtonManager::SetActionExit("");
    PressAt(c.first);
    EXPECT_FALSE(Host::Application::IsQuitRequested()) << c.name;
    PressAt(c.second);
    EXPECT_EQ(Host::Application::IsQuitRequested(), c.quits) << c.name;
  }
}

// The window runs in real time: a pause (time scale 0) does not keep old presses counting.
TEST_F(BackButtonTest, TheWindowRunsOutWhilePaused) {
  BackButtonManager::SetActionExit("");
  Host::Time::SetTimeScale(0);
  PressAt(1.0);
  EXPECT_EQ(BackButtonManager::GetClickCount(), 1);
  Advance(6);
  EXPECT_EQ(BackButtonManager::GetClickCount(), 0);
  PressAt(8.0);
  EXPECT_FALSE(Host::Application::IsQuitRequested());
  EXPECT_EQ(BackButtonManager::GetClickCount(), 1);
  // Within one window, two presses during the pause quit.
  PressAt(9.0);
  EXPECT_TRUE(Host::Application::IsQuitRequested());
}

// Installing the exit action starts a fresh window with no press in it: a press made for another
// action just before (a pause in a game) does not make the first press on the end panel quit.
TEST_F(BackButtonTest, InstallingTheExitActionStartsAnEmptyWindow) {
  int pauses = 0;
  BackButtonManager::SetAction([&] { ++pauses; });
  PressAt(1.0);
  EXPECT_EQ(pauses, 1);
  Advance(1);
  BackButtonManager::SetActionExit("");
  EXPECT_EQ(BackButtonManager::GetClickCount(), 0);
  EXPECT_NEAR(BackButtonManager::Instance()->WindowEnd(), RealNow() + 5, 1e-6);
  Press();
  EXPECT_FALSE(Host::Application::IsQuitRequested());
  EXPECT_EQ(Toast::Instance()->Text(), "Press again to Quit !");
}

TEST_F(BackButtonTest, TheLoadLevelActionLoadsOnTheSecondPress) {
  World().RegisterScene("Title", [](Host::World& w) { w.CreateSceneObject("title-root"); });
  BackButtonManager::SetActionLoadLevel("Title", "Press back again for the title");
  PressAt(1.0);
  EXPECT_EQ(Toast::Instance()->Text(), "Press back again for the title");
  EXPECT_TRUE(Toast::IsVisible());
  EXPECT_NE(World().ActiveSceneName(), "Title");
  PressAt(2.0);
  EXPECT_EQ(World().ActiveSceneName(), "Title");
  EXPECT_NE(World().Find("title-root"), nullptr);
  EXPECT_FALSE(Toast::IsVisible());
  EXPECT_EQ(BackButtonManager::GetClickCount(), 0);
  EXPECT_NEAR(BackButtonManager::Instance()->WindowEnd(), RealNow() + 5, 0.011);
  // The manager survived the load with its action: the next press is a first press again.
  PressAt(3.0);
  EXPECT_EQ(BackButtonManager::GetClickCount(), 1);
  EXPECT_TRUE(Toast::IsVisible());
}

TEST_F(BackButtonTest, AnyActionRunsAfterThePressIsCounted) {
  std::vector<int> seen;
  BackButtonManager::SetAction([&] { seen.push_back(BackButtonManager::GetClickCount()); });
  PressAt(1.0);
  PressAt(2.0);
  PressAt(3.0);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  // No press, no call.
  Advance(1);
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(BackButtonTest, APressWithNoActionIsCountedAndReported) {
  PressAt(1.0);
  EXPECT_EQ(BackButtonManager::GetClickCount(), 1);
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Warning, "no action is installed"));
  EXPECT_FALSE(Host::Application::IsQuitRequested());
}

class BackButtonText : public BackButtonTest {
 protected:
  void SetUp() override {
    BackButtonTest::SetUp();
    if (!SystemFontPresent()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  }
};

TEST_F(BackButtonText, TheHintIsDrawnOnlyWhenAsked) {
  BackButtonManager& m = *BackButtonManager::Instance();
  m.text = "Back to leave";
  World().Frame(0.01f);
  EXPECT_TRUE(Host::GuiService::Of(World()).Commands().empty());
  m.showText = true;
  World().Frame(0.01f);
  const auto& cmds = Host::GuiService::Of(World()).Commands();
  ASSERT_EQ(cmds.size(), 1u);
  // 1081 x 721: x = 540 - 100, y = 721 - 100.
  EXPECT_EQ(cmds[0].rect, Host::Rect(440, 621, 200, 30));
  EXPECT_EQ(cmds[0].text, "Back to leave");
}

}  // namespace
