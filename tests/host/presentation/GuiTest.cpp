/*
 * Drives immediate-mode GUI code in a headless world: a test stores a callable in draw, steps the
 * world, and OnGui runs it so that the commands or clicks it produced can be checked. Measuring a
 * style needs no step. Input is set before the step that should see it, and what a draw lambda
 * captures by reference must outlive the steps that run it.
 */
#include <functional>

#include "PresentationFixture.h"

using namespace Host;

namespace {

class GuiCode : public Behaviour {
 public:
  std::function<void()> draw;

 protected:
  void OnGui() override {
    if (draw) draw();
  }
};

class ImmediateGui : public TestSupport::PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    if (!SystemFontPresent()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    World().GetInput().SetScreenSize(1081, 720);
    mCode = &World().CreateSceneObject("Gui").AddComponent<GuiCode>();
  }
  GuiCode* mCode = nullptr;
};

TEST_F(ImmediateGui, StylesMeasureTheirTextWithPadding) {
  GuiStyle& box = Gui::Skin().Box();
  Vector2 one = box.CalcSize("Press back again to exit");
  Vector2 two = box.CalcSize("Press back again to exit\nor not");
  EXPECT_GT(one.x, 100);
  EXPECT_EQ(two.x, one.x);
  EXPECT_GT(two.y, one.y * 1.5f);
  box.SetFontSize(26);
  Vector2 big = box.CalcSize("Press back again to exit");
  EXPECT_GT(big.x, one.x * 1.8f);
  box.Padding() = {20, 20, 10, 10};
  Vector2 padded = box.CalcSize("Press back again to exit");
  // The style's first padding accounts for 8 units on each axis. Replacing it swaps those for 20 +
  // 20 across and 10 + 10 up, while the text itself keeps its size.
  EXPECT_EQ(padded.x, big.x - 8 + 40);
  EXPECT_EQ(padded.y, big.y - 8 + 20);
  // Wrapped to a width, the text needs more height.
  box.SetWordWrap(true);
  EXPECT_GT(box.CalcHeight("Press back again to exit", 100), padded.y * 2);
}

TEST_F(ImmediateGui, TheSkinsStylesAreSharedNotCopied) {
  // Code that keeps a handle to the skin's box style and changes it changes the skin's style.
  Ref<GuiStyle> style(Gui::Skin().Box());
  style->SetFontSize(14);
  style->Normal().textColor = Color::White();
  EXPECT_EQ(Gui::Skin().Box().FontSize(), 14);
  EXPECT_EQ(Gui::Skin().Box().Normal().textColor, Color::White());
  mCode->draw = [&] { Gui::Box(Rect(440, 600, 200, 40), "Hello", *style); };
  Step();
  auto& cmds = GuiService::Of(World()).Commands();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].fontSize, 14);
  EXPECT_EQ(cmds[0].rect, Rect(440, 600, 200, 40));
  EXPECT_EQ(cmds[0].text, "Hello");
  // Each frame starts a new pass.
  mCode->draw = nullptr;
  Step();
  EXPECT_TRUE(GuiService::Of(World()).Commands().empty());
}

TEST_F(ImmediateGui, AGuiButtonReportsAClickWhenReleasedOverIt) {
  int clicks = 0;
  Rect r(100, 100, 200, 50);  // GUI coordinates: from the top
  mCode->draw = [&] {
    if (Gui::Button(r, "OK")) ++clicks;
  };
  InputState& in = World().GetInput();
  // Screen y runs up from the bottom, so the button's middle, 100 + 50 / 2 = 125 from the top, is
  // at 720 - 125 = 595 on the screen.
  Vector2 inside{200, 720 - 125.0f};  // the same place in screen coordinates
  in.PointerMoved(inside);
  in.PointerButton(0, true);
  Step();
  // The press alone must not count. The click comes in the step that sees the release, and the
  // idle step after it must not report it again.
  EXPECT_EQ(clicks, 0);
  in.PointerButton(0, false);
  Step();
  EXPECT_EQ(clicks, 1);
  Step();
  EXPECT_EQ(clicks, 1);
  in.PointerMoved({200, 10});  // pressed outside, released inside: no click
  in.PointerButton(0, true);
  Step();
  in.PointerMoved(inside);
  in.PointerButton(0, false);
  Step();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Gui::PointerPosition(), Vector2(200, 125));
}

}  // namespace
