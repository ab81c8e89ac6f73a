/*
 * Drives buttons, a slider and a toggle with made-up mouse and touch events on a 1280x720 screen.
 * Events go into the world's InputState and are acted on in the next Step(), so a test feeds
 * input, steps, then reads the result. Buttons from MakeButton() append their name to mClicks,
 * which lets tests check both how many clicks arrived and in what order. Tests step once after
 * building their controls, before the first press. Other results are read from the controls
 * themselves: tints, values and change callbacks.
 */
#include "PresentationFixture.h"
#include "host/ui/Ui.h"

using namespace Host;

namespace {

class UiInput : public TestSupport::PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    // kCentre depends on this size: 1280 / 2 = 640 and 720 / 2 = 360.
    World().GetInput().SetScreenSize(1280, 720);
    mCanvas = &OverlayCanvas();
  }
  // A button with an image, centred on the screen at `offset` from the centre.
  Button& MakeButton(const std::string& name, Vector2 size = {200, 100}, Vector2 offset = {},
                     Transform* parent = nullptr) {
    auto& o = UiObject(name, parent ? parent : &mCanvas->GetTransform());
    Rt(o).SetSizeDelta(size);
    Rt(o).SetAnchoredPosition(offset);
    o.AddComponent<Image>();
    auto& b = o.AddComponent<Button>();
    // The name is captured by value because the handler runs long after the argument is gone.
    b.OnClick().Add([this, name] { mClicks.push_back(name); });
    return b;
  }
  InputState& In() { return World().GetInput(); }
  // The move comes before the button so that the press lands at p and not at the pointer's last
  // position. One frame then handles both.
  void Press(Vector2 p) {
    In().PointerMoved(p);
    In().PointerButton(0, true);
    Step();
  }
  void Release(Vector2 p) {
    In().PointerMoved(p);
    In().PointerButton(0, false);
    Step();
  }
  void Click(Vector2 p) {
    Press(p);
    Release(p);
  }
  // The step in between puts the touch and the lift in separate frames. Fingers are told apart by
  // their number, so one can tap while another holds.
  void Tap(int finger, Vector2 p) {
    In().TouchDown(finger, p);
    Step();
    In().TouchUp(finger, p);
    Step();
  }
  const Vector2 kCentre{640, 360};
  Canvas* mCanvas = nullptr;
  std::vector<std::string> mClicks;
};

TEST_F(UiInput, AClickIsAPressAndAReleaseOverTheSameButton) {
  MakeButton("A");
  Step();
  // The button is 200x100 around (640, 360) and so covers x 540..740 and y 310..410. The edge case
  // presses and releases one pixel inside two opposite corners; x 539 is one pixel outside.
  struct Case {
    const char* name;
    Vector2 down, up;
    int clicks;
  } cases[] = {
      {"on the button", kCentre, kCentre + Vector2(50, 20), 1},
      {"pressed on it, released off it", kCentre, {100, 100}, 0},
      {"pressed off it, released on it", {100, 100}, kCentre, 0},
      {"near its edge", {541, 311}, {739, 409}, 1},
      {"just outside", {539, 360}, {539, 360}, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    mClicks.clear();
    Press(c.down);
    Release(c.up);
    EXPECT_EQ(static_cast<int>(mClicks.size()), c.clicks);
  }
  // Pressed and released between two frames still clicks.
  mClicks.clear();
  In().PointerMoved(kCentre);
  In().PointerButton(0, true);
  In().PointerButton(0, false);
  Step();
  EXPECT_EQ(mClicks.size(), 1u);
}

TEST_F(UiInput, TouchesTapButtonsOnceEachEvenTogether) {
  // Offsets of -300 and 300 put the centres at x 340 and x 940, with free space between them.
  MakeButton("Left", {200, 100}, {-300, 0});
  MakeButton("Right", {200, 100}, {300, 0});
  Step();
  Tap(0, {340, 360});
  EXPECT_EQ(mClicks, std::vector<std::string>{"Left"});  // the touch, not also the mouse it drives
  mClicks.clear();
  In().TouchDown(0, {340, 360});  // one finger holds the left button...
  Step();
  Tap(1, {940, 360});  // ...while another taps the right one
  EXPECT_EQ(mClicks, std::vector<std::string>{"Right"});
  // Finger 0 has held the left button since before the other tap, but its click counts only on
  // lifting. That is why "Left" comes second.
  In().TouchUp(0, {340, 360});
  Step();
  EXPECT_EQ(mClicks, (std::vector<std::string>{"Right", "Left"}));
  // A touch that slides off before lifting does not click.
  mClicks.clear();
  In().TouchDown(0, {340, 360});
  Step();
  // The buttons span y 310..410, so y 600 is well clear of the one that was touched.
  In().TouchMoved(0, {340, 600});
  Step();
  In().TouchUp(0, {340, 600});
  Step();
  EXPECT_TRUE(mClicks.empty());
  // A cancelled touch does not click.
  In().TouchDown(0, {340, 360});
  Step();
  In().TouchCanceled(0);
  Step();
  // A second frame would also reveal a click that arrived late.
  Step();
  EXPECT_TRUE(mClicks.empty());
}

TEST_F(UiInput, TheTopmostGraphicTakesThePointer) {
  MakeButton("Below");
  Button& above = MakeButton("Above");  // a later sibling draws, and is hit, on top
  Step();
  Click(kCentre);
  EXPECT_EQ(mClicks, std::vector<std::string>{"Above"});

  mClicks.clear();
  above.GetComponent<Image>()->SetRaycastTarget(false);
  Click(kCentre);
  EXPECT_EQ(mClicks, std::vector<std::string>{"Below"});
  // Restored so that the next check depends on the canvas group alone.
  above.GetComponent<Image>()->SetRaycastTarget(true);

  mClicks.clear();
  auto& group = above.GetSceneObject().AddComponent<CanvasGroup>();
  group.SetBlocksRaycasts(false);
  Click(kCentre);
  EXPECT_EQ(mClicks, std::vector<std::string>{"Below"});

  mClicks.clear();
  group.SetBlocksRaycasts(true);
  group.SetInteractable(false);  // still in the way, but does nothing
  Click(kCentre);
  EXPECT_TRUE(mClicks.empty());
  above.Click();  // nor from code
  EXPECT_TRUE(mClicks.empty());

  // A canvas with a higher sorting order is on top of the other.
  mClicks.clear();
  Canvas& top = OverlayCanvas("Top canvas");
  // The order is raised to 5 to win over the first canvas and later lowered to -5 to fall behind
  // it. Both buttons cover the centre, so only the order decides.
  top.SetSortingOrder(5);
  MakeButton("On top", {200, 100}, {}, &top.GetTransform());
  Step();
  Click(kCentre);
  EXPECT_EQ(mClicks, std::vector<std::string>{"On top"});
  top.SetSortingOrder(-5);
  mClicks.clear();
  Click(kCentre);
  EXPECT_TRUE(mClicks.empty());  // the non-interactable button of the first canvas is on top now
}

TEST_F(UiInput, ControlsTintTheirGraphicForThePointersState) {
  Button& b = MakeButton("A");
  Image& image = *b.GetComponent<Image>();
  Step();
  EXPECT_EQ(image.StateTint(), b.Colors().normal);
  In().PointerMoved(kCentre);
  Step();
  EXPECT_EQ(b.CurrentState(), SelectionState::Highlighted);
  EXPECT_EQ(image.StateTint(), b.Colors().highlighted);
  In().PointerButton(0, true);
  Step();
  EXPECT_EQ(image.StateTint(), b.Colors().pressed);
  // Release and move away fall in one frame, so the tint must go from pressed straight to normal.
  In().PointerButton(0, false);
  In().PointerMoved({10, 10});
  Step();
  EXPECT_EQ(image.StateTint(), b.Colors().normal);
  b.SetInteractable(false);
  Step();
  EXPECT_EQ(image.StateTint(), b.Colors().disabled);
  EXPECT_EQ(image.GetColor(), Color::White());  // the graphic's own colour is left alone
}

TEST_F(UiInput, AButtonDestroyedDuringAPressGetsNothingMore) {
  Button& a = MakeButton("A");
  Step();
  Press(kCentre);
  // The button goes away between press and release, so the release must cope with a pressed
  // control that no longer exists.
  World().Destroy(a.GetSceneObject());
  Release(kCentre);
  EXPECT_TRUE(mClicks.empty());

  // A handler may destroy its own button, and the buttons around it.
  Button& b = MakeButton("B");
  Button& c = MakeButton("C");
  // C is the later sibling and takes the click. MakeButton() has already given it the handler that
  // records the name, so "C" is still logged although this one destroys both buttons.
  c.OnClick().Add([&] {
    World().Destroy(b.GetSceneObject());
    World().Destroy(c.GetSceneObject());
  });
  Step();
  Click(kCentre);
  EXPECT_EQ(mClicks, std::vector<std::string>{"C"});
  // Both buttons are gone by now, so the count stays at the 1 from the click before.
  Click(kCentre);
  EXPECT_EQ(mClicks.size(), 1u);
}

TEST_F(UiInput, ASliderFollowsThePointerAlongItsArea) {
  auto& o = UiObject("Slider", &mCanvas->GetTransform());
  Rt(o).SetSizeDelta({400, 40});  // x 440..840 on screen
  o.AddComponent<Image>();
  auto& fillArea = UiObject("Fill Area", &o.GetTransform());
  // Anchors from 0 to 1 with a zero size delta make the fill area match the slider's own
  // rectangle.
  Rt(fillArea).SetAnchorMin({0, 0});
  Rt(fillArea).SetAnchorMax({1, 1});
  Rt(fillArea).SetSizeDelta({0, 0});
  auto& fill = UiObject("Fill", &fillArea.GetTransform());
  Rt(fill).SetSizeDelta({0, 0});
  auto& slider = o.AddComponent<Slider>();
  slider.SetFillRect(&Rt(fill));
  std::vector<float> seen;
  slider.OnValueChanged().Add([&](float v) { seen.push_back(v); });
  Step();

  // The value is the distance along the area: (740 - 440) / 400 = 0.75. Likewise x 540 gives 100 /
  // 400 = 0.25, and the change in y has no effect.
  Press({740, 360});
  EXPECT_NEAR(slider.Value(), 0.75f, 1e-4f);
  In().PointerMoved({540, 370});
  Step();
  EXPECT_NEAR(slider.Value(), 0.25f, 1e-4f);
  In().PointerMoved({100, 370});  // beyond the start: clamped
  Step();
  EXPECT_EQ(slider.Value(), 0);
  Release({100, 370});
  // Three changes were reported: 0.75, 0.25 and 0. Releasing at the same spot adds no fourth.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[1], 0.25f, 1e-4f);
  // The fill shows the value through its anchor: x follows the value, here 0, while y stays at
  // full height.
  EXPECT_EQ(Rt(fill).AnchorMax(), Vector2(0, 1));

  slider.SetMaxValue(10);
  slider.SetWholeNumbers(true);
  Press({540, 360});
  EXPECT_EQ(slider.Value(), 3);  // 2.5 rounds up
  Release({540, 360});
  slider.SetDirection(SliderDirection::RightToLeft);
  // The direction is mirrored: 1 - 0.25 = 0.75, times 10 is 7.5, which rounds to 8.
  Press({540, 360});
  EXPECT_EQ(slider.Value(), 8);
  Release({540, 360});
  slider.SetValue(42);
  EXPECT_EQ(slider.Value(), 10);
  EXPECT_NEAR(slider.NormalizedValue(), 1, 1e-6f);
  slider.SetInteractable(false);
  // x 840 is the right end, which stands for 0 in this direction. A value still at 10 therefore
  // proves that the press was ignored.
  Press({840, 360});
  EXPECT_EQ(slider.Value(), 10);
}

TEST_F(UiInput, AToggleFlipsOnEachClickAndShowsItsCheckWhileOn) {
  auto& o = UiObject("Toggle", &mCanvas->GetTransform());
  Rt(o).SetSizeDelta({100, 100});
  o.AddComponent<Image>();
  auto& check = UiObject("Check", &o.GetTransform()).AddComponent<Image>();
  // The check lies over the toggle's own image; taken out of hit testing, it leaves the click to
  // that image.
  check.SetRaycastTarget(false);
  auto& toggle = o.AddComponent<Toggle>();
  toggle.SetCheckGraphic(&check);
  std::vector<bool> seen;
  toggle.OnValueChanged().Add([&](bool on) { seen.push_back(on); });
  Step();
  EXPECT_TRUE(toggle.IsOn());
  Click(kCentre);
  EXPECT_FALSE(toggle.IsOn());
  EXPECT_EQ(check.StateTint().a, 0);
  Click(kCentre);
  EXPECT_TRUE(toggle.IsOn());
  EXPECT_EQ(check.StateTint().a, 1);
  // The first call changes the state silently and the second finds it already off, so neither adds
  // to the two values the clicks reported.
  toggle.SetIsOnWithoutNotify(false);
  toggle.SetIsOn(false);
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(UiInput, CameraCanvasesAreHitWhereTheyShow) {
  Camera& cam = MainCamera({5, 5, -10});
  mCanvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
  mCanvas->SetWorldCamera(&cam);
  Button& b = MakeButton("Corner", {100, 100});
  // Anchors and pivot at (1, 1) pin the button to the top right corner, where it covers x
  // 1180..1280 and y 620..720. The click at (1230, 670) hits its middle; x 1170 is 10 pixels too
  // far left.
  Rt(b.GetSceneObject()).SetAnchorMin({1, 1});
  Rt(b.GetSceneObject()).SetAnchorMax({1, 1});
  Rt(b.GetSceneObject()).SetPivot({1, 1});
  Step();
  Click({1230, 670});
  EXPECT_EQ(mClicks.size(), 1u);
  Click({1170, 670});
  EXPECT_EQ(mClicks.size(), 1u);
  EXPECT_FALSE(UiEventSystem::Of(World()).IsPointerOverUi());
  In().PointerMoved({1230, 670});
  Step();
  EXPECT_TRUE(UiEventSystem::Of(World()).IsPointerOverUi());
  // Collapsed to nothing (a pop-up growing from zero), it cannot be hit.
  b.GetTransform().SetLocalScale({0, 0, 0});
  Click({1230, 670});
  EXPECT_EQ(mClicks.size(), 1u);
}

}  // namespace
