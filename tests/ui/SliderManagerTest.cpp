/*
 * Drives a SliderManager that shows one slide at a time and moves to a neighbour when a button is
 * clicked. Make builds the slides, the buttons and the manager under the widget root, Ready also
 * runs the first frame, and the tests then click and advance time. A click changes `current` at
 * once, while positions and the hiding of the old slide follow over the movement. Until that
 * movement ends, further clicks are ignored, so a test must wait it out before it clicks again.
 */
#include <string>
#include <vector>

#include "engine/core/Vantor.h"
#include "ui/SliderManager.h"
#include "ui/WidgetFixture.h"

using VantorEngine::SliderManager;
using VantorEngine::Vantor;

namespace {

// Slides are 600 wide, so two neighbours 800 apart keep a gap of 200 while they move.
const Host::Vector3 Center{0, 0, 0}, Right{800, 0, 0}, Left{-800, 0, 0};

struct Show {
  Host::Ref<SliderManager> manager;
  std::vector<Host::Ref<Host::RectTransform>> slides;
  Host::Ref<Host::Button> next, previous;
};

class SliderTest : public TestSupport::WidgetTest {
 protected:
  // Builds everything in one batch, so the manager has its slides, buttons and positions before
  // the batch closes. No frame has run on return, which lets a test change the manager's settings
  // before its first step. A count of 0 gives an empty slide array.
  Show Make(int count, bool hideButtons = false, float speed = 0.5f) {
    Host::World::CreationBatch batch(World());
    Show s;
    auto& root = UiObject("How to play", &Root());
    Rt(root).SetSizeDelta({1080, 720});
    const Host::Color colors[] = {{0.8f, 0.3f, 0.2f, 1}, {0.2f, 0.6f, 0.3f, 1}, {0.2f, 0.3f, 0.8f, 1}};
    std::vector<Host::Ref<Host::Transform>> slides;
    for (int i = 0; i < count; ++i) {
      // Every slide is created active at the same spot; hiding all but the first is left to the
      // manager.
      auto& image = MakeImage("Slide " + std::to_string(i + 1), root.GetTransform(), {0, 0}, {600, 400}, colors[i % 3]);
      MakeLabel("How to play " + std::to_string(i + 1) + "/" + std::to_string(count), image.GetTransform());
      s.slides.emplace_back(Rt(image));
      slides.emplace_back(image.GetTransform());
    }
    s.next = MakeButton(">", root.GetTransform(), {420, -300});
    s.previous = MakeButton("<", root.GetTransform(), {-420, -300});
    auto& m = root.AddComponent<SliderManager>();
    m.hideButtons = hideButtons;
    m.speed = speed;
    m.slideCenter = Center;
    m.slideRight = Right;
    m.slideLeft = Left;
    m.nextButton = s.next;
    m.previewButton = s.previous;
    m.slides = VantorEngine::Array<Host::Ref<Host::Transform>>(slides);
    s.manager = m;
    return s;
  }
  // The single short step lets the manager set up its slides and buttons; without it the active
  // flags would still be those of creation.
  Show Ready(int count, bool hideButtons = false) {
    Show s = Make(count, hideButtons);
    Step(1, 0.01f);
    return s;
  }
  static std::vector<bool> Active(const Show& s) {
    std::vector<bool> out;
    for (auto& r : s.slides) out.push_back(r->GetSceneObject().ActiveSelf());
    return out;
  }
};

TEST_F(SliderTest, OneSlideOrNoneHidesBothButtons) {
  for (int count : {0, 1}) {
    Show s = Ready(count);
    EXPECT_FALSE(s.next->GetSceneObject().ActiveSelf()) << count;
    EXPECT_FALSE(s.previous->GetSceneObject().ActiveSelf()) << count;
    // Calls the handler directly, past the hidden button: with nowhere to go, `current` must stay
    // 0.
    s.manager->OnClickNext();
    Advance(1);
    EXPECT_EQ(s.manager->current, 0);
    if (count == 1) {
      EXPECT_TRUE(s.slides[0]->GetSceneObject().ActiveSelf());
    }
  }
}

// Next: the slide on show moves to the left, the next one in from the right, over `speed` seconds;
// the old one is hidden when its movement completes, not before.
TEST_F(SliderTest, NextAndPreviousMoveBothSlides) {
  Show s = Ready(3);
  EXPECT_EQ(Active(s), (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(s.manager->isPlaying());  // no movement yet
  s.next->Click();
  EXPECT_EQ(s.manager->current, 1);
  EXPECT_EQ(Active(s), (std::vector<bool>{true, true, false}));
  EXPECT_TRUE(s.manager->isPlaying());
  // About half of the 0.5 s movement, so each slide has covered about 400 of its 800 units.
  Advance(0.24);
  EXPECT_TRUE(Near(s.slides[0]->AnchoredPosition3D(), {-400, 0, 0}, 10));
  EXPECT_TRUE(Near(s.slides[1]->AnchoredPosition3D(), {400, 0, 0}, 10));
  EXPECT_EQ(Active(s), (std::vector<bool>{true, true, false}));
  // 0.24 + 0.27 = 0.51 s, just past the end of the movement.
  Advance(0.27);
  EXPECT_EQ(Active(s), (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(Near(s.slides[0]->AnchoredPosition3D(), Left));
  EXPECT_TRUE(Near(s.slides[1]->AnchoredPosition3D(), Center));
  EXPECT_FALSE(s.manager->isPlaying());

  s.previous->Click();
  EXPECT_EQ(s.manager->current, 0);
  EXPECT_TRUE(Near(s.slides[0]->AnchoredPosition3D(), Left, 20));  // comes in from the left
  Advance(0.55);
  EXPECT_EQ(Active(s), (std::vector<bool>{true, false, false}));
  // Going back mirrors going forward: the slide that leaves ends on the right, not on the left.
  EXPECT_TRUE(Near(s.slides[1]->AnchoredPosition3D(), Right));
  EXPECT_TRUE(Near(s.slides[0]->AnchoredPosition3D(), Center));
}

TEST_F(SliderTest, ClicksDuringAMovementAndAtTheEndsAreIgnored) {
  Show s = Ready(3);
  s.previous->Click();  // on the first
  EXPECT_EQ(s.manager->current, 0);
  EXPECT_FALSE(s.manager->isPlaying());
  s.next->Click();
  s.next->Click();  // while the first movement plays
  EXPECT_EQ(s.manager->current, 1);
  // Longer than the 0.5 s movement, so the next click counts again.
  Advance(0.55);
  s.next->Click();
  Advance(0.55);
  s.next->Click();  // on the last
  EXPECT_EQ(s.manager->current, 2);
  EXPECT_EQ(Active(s), (std::vector<bool>{false, false, true}));
}

// With two slides each one is an end, so exactly one button shows at a time.
TEST_F(SliderTest, HiddenButtonsFollowTheSlideOnShow) {
  Show s = Ready(2, true);
  Step(1, 0.01f);
  EXPECT_TRUE(s.next->GetSceneObject().ActiveSelf());
  EXPECT_FALSE(s.previous->GetSceneObject().ActiveSelf());
  s.next->Click();
  // Only 0.01 s into a 0.5 s movement, the buttons have already switched: they follow `current`,
  // not the arrival of the slide.
  Step(1, 0.01f);
  EXPECT_FALSE(s.next->GetSceneObject().ActiveSelf());
  EXPECT_TRUE(s.previous->GetSceneObject().ActiveSelf());
}

TEST_F(SliderTest, TransformSlidesMoveByTheirLocalPosition) {
  Show s = Make(2);
  // Set before the first step, which is why this test uses Make and not Ready.
  s.manager->slideType = SliderManager::SlideType::Transform;
  Step(1, 0.01f);
  s.next->Click();
  Advance(0.55);
  EXPECT_TRUE(Near(s.slides[0]->LocalPosition(), Left));
  EXPECT_TRUE(Near(s.slides[1]->LocalPosition(), Center));
}

// The rule for tweens cut short: a Vantor::Clear during a movement leaves the old slide out and
// hidden and the new one in the centre; one slide is active and the next click works.
TEST_F(SliderTest, VantorClearDuringAMovementEndsItWhereItWouldHave) {
  Show s = Ready(3);
  s.next->Click();
  Advance(0.2);
  Vantor::Clear();
  // The movement had about 0.3 s left, so one 0.01 s step could not have finished it: the end
  // positions come from the Clear.
  Step(1, 0.01f);
  EXPECT_EQ(Active(s), (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(Near(s.slides[0]->AnchoredPosition3D(), Left));
  EXPECT_TRUE(Near(s.slides[1]->AnchoredPosition3D(), Center));
  EXPECT_FALSE(s.manager->isPlaying());
  // Proves that the cut movement no longer blocks clicks.
  s.next->Click();
  EXPECT_EQ(s.manager->current, 2);
  Advance(0.55);
  EXPECT_EQ(Active(s), (std::vector<bool>{false, false, true}));
}

TEST_F(SliderTest, MissingReferencesAreReportedNotACrash) {
  SliderManager* made = nullptr;
  Host::Image* lone = nullptr;
  {
    // The block closes the batch before the first step; the raw pointers carry the two objects out
    // of it.
    Host::World::CreationBatch batch(World());
    auto& o = UiObject("Bare", &Root());
    made = &o.AddComponent<SliderManager>();
    lone = &MakeImage("Only", o.GetTransform(), {0, 0}, {10, 10}, Host::Color::White());
    // Slot 0 is empty and slot 1 is valid, so the clicks below move from a missing slide to a real
    // one and back.
    made->slides = VantorEngine::Array<Host::Ref<Host::Transform>>{Host::Ref<Host::Transform>(), lone->GetTransform()};
  }
  SliderManager& m = *made;
  Host::Image& only = *lone;
  Step(1, 0.01f);
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "next button is not set"));
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "previous button is not set"));
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "slide 0 is not set"));
  m.OnClickNext();
  // An empty slot still counts as a position: `current` moves on and the real slide is shown.
  EXPECT_EQ(m.current, 1);
  EXPECT_TRUE(only.GetSceneObject().ActiveSelf());
  // `speed` keeps its default here; the wait has to outlast that movement, or the click back would
  // be ignored.
  Advance(0.6);
  m.OnClickPreview();
  EXPECT_EQ(m.current, 0);
}

}  // namespace
