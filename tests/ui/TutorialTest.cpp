#include <string>
#include <vector>

#include "engine/core/Vantor.h"
#include "persistence/VP.h"
#include "ui/Tutorial.h"
#include "ui/WidgetFixture.h"

using VantorEngine::Tutorial;
using VantorEngine::Vantor;
using VantorEngine::Serialization::VP;

namespace {

constexpr const char* Key = "FirstGame";

// A tutorial panel as a scene holds it: a canvas group, three hint labels, an indicator, next and
// close buttons.
struct Panel {
  Host::Ref<Tutorial> tutorial;
  Host::Ref<Host::SceneObject> panel;
  Host::Ref<Host::CanvasGroup> group;
  std::vector<Host::Ref<Host::Label>> labels;
  Host::Ref<Host::RectTransform> indicator;
  Host::Ref<Host::Button> next, close;
};

class TutorialTest : public TestSupport::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    VP::Reload();
    VP::DeleteAll();
  }
  void TearDown() override {
    VP::Reload();
    WidgetTest::TearDown();
  }

  Panel Make(const std::string& key = Key, int steps = 3, bool withIndicator = true) {
    Host::World::CreationBatch batch(World());
    Panel p;
    auto& panel = UiObject("Tutorial " + key, &Root());
    Rt(panel).SetSizeDelta({700, 400});
    panel.AddComponent<Host::Image>().SetColor(Host::Color(0.08f, 0.1f, 0.16f, 0.92f));
    auto& group = panel.AddComponent<Host::CanvasGroup>();
    const char* hints[] = {"Swipe to cut the logs", "Do not cut the bombs", "The big log slows time"};
    for (int i = 0; i < steps; ++i) p.labels.emplace_back(MakeLabel(hints[i % 3], panel.GetTransform(), {0, 90}));
    if (withIndicator) {
      auto& arrow = MakeImage("Indicator", panel.GetTransform(), {0, 0}, {60, 60}, Host::Color(1, 0.8f, 0.1f, 1));
      p.indicator = Rt(arrow);
    }
    p.next = MakeButton("Next", panel.GetTransform(), {150, -140});
    p.close = MakeButton("Skip", panel.GetTransform(), {-150, -140});
    auto& t = panel.AddComponent<Tutorial>();
    t.conditionPrefKey = key;
    t.nextButton = p.next;
    t.closeButton = p.close;
    t.indicator = p.indicator;
    std::vector<Tutorial::Task> tasks;
    for (int i = 0; i < steps; ++i) {
      Tutorial::Task task;
      task.label = p.labels[i];
      task.enableIndicator = i != 1;
      task.indicatorPosition = {-200.0f + 200.0f * i, -40, 0};
      tasks.push_back(task);
    }
    t.listTutorials = VantorEngine::Array<Tutorial::Task>(tasks);
    p.tutorial = t;
    p.panel = panel;
    p.group = group;
    return p;
  }
  // Made and through its first frame (hidden until shown).
  Panel Ready(const std::string& key = Key, int steps = 3, bool withIndicator = true) {
    Panel p = Make(key, steps, withIndicator);
    Step(1, 0.01f);
    return p;
  }
  static std::vector<bool> LabelsShown(const Panel& p) {
    std::vector<bool> out;
    for (auto& l : p.labels) out.push_back(l->GetSceneObject().ActiveSelf());
    return out;
  }
  static bool SavedCompleted(const std::string& key = Key) {
    VP::Reload();  // what the file holds
    return VP::GetBool(key);
  }
  std::function<void()> Count() {
    return [this] { ++callbacks; };
  }
  int callbacks = 0;
};

TEST_F(TutorialTest, HiddenUntilShownAndACompletedOneIsSkipped) {
  Panel p = Ready();
  EXPECT_FALSE(p.panel->ActiveSelf());
  VP::SetBool(Key, true);
  Tutorial::Show(Key, Count());
  EXPECT_EQ(callbacks, 1);
  EXPECT_FALSE(p.panel->ActiveSelf());
}

// The opening grows over 1 s and fades in over 1.5 s; each Next shows the next step; the Next after
// the last closes: the completion is stored and saved at once, the panel fades out over 0.5 s, and
// then it is hidden and the callback runs.
TEST_F(TutorialTest, StepsAndTheHalfSecondClose) {
  Panel p = Ready();
  Tutorial::Show(Key, Count());
  EXPECT_TRUE(p.panel->ActiveSelf());
  EXPECT_EQ(LabelsShown(p), (std::vector<bool>{true, false, false}));
  Advance(0.5);
  EXPECT_TRUE(Near(p.panel->GetTransform().LocalScale().x, 0.5f, 0.02f));
  EXPECT_TRUE(Near(p.group->Alpha(), 1.0f / 3, 0.02f));
  Advance(1.05);
  EXPECT_FLOAT_EQ(p.panel->GetTransform().LocalScale().x, 1);
  EXPECT_FLOAT_EQ(p.group->Alpha(), 1);
  EXPECT_TRUE(Near(p.indicator->AnchoredPosition3D(), {-200, -40, 0}));

  p.next->Click();
  EXPECT_EQ(LabelsShown(p), (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(p.indicator->GetSceneObject().ActiveSelf());  // step 2 has no indicator
  p.next->Click();
  EXPECT_EQ(LabelsShown(p), (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(p.indicator->GetSceneObject().ActiveSelf());
  Advance(1.05);
  EXPECT_TRUE(Near(p.indicator->AnchoredPosition3D(), {200, -40, 0}));
  EXPECT_FALSE(SavedCompleted());

  p.next->Click();
  EXPECT_TRUE(p.tutorial->IsClosing());
  EXPECT_TRUE(SavedCompleted());
  EXPECT_EQ(callbacks, 0);
  Advance(0.25);
  EXPECT_TRUE(p.panel->ActiveSelf());
  EXPECT_TRUE(Near(p.group->Alpha(), 0.5f, 0.03f));
  Advance(0.27);
  EXPECT_FALSE(p.panel->ActiveSelf());
  EXPECT_EQ(callbacks, 1);
  EXPECT_FALSE(p.tutorial->IsShowing());
  // Once completed it is skipped.
  Tutorial::Show(Key, Count());
  EXPECT_EQ(callbacks, 2);
  EXPECT_FALSE(p.panel->ActiveSelf());
}

TEST_F(TutorialTest, TheCloseButtonOnStepOneCompletesItToo) {
  Panel p = Ready();
  Tutorial::Show(Key, Count());
  Advance(0.2);
  p.close->Click();
  p.close->Click();  // a second click while closing changes nothing
  Advance(0.55);
  EXPECT_FALSE(p.panel->ActiveSelf());
  EXPECT_EQ(callbacks, 1);
  EXPECT_TRUE(SavedCompleted());
  // The rest of the scale-down does not wait for the panel to come back.
  EXPECT_FLOAT_EQ(p.panel->GetTransform().LocalScale().x, 0);
}

// Next and Close after the tutorial closed read nothing past its steps and run no callback again.
TEST_F(TutorialTest, NextAndCloseAfterTheEndDoNothing) {
  Panel p = Ready();
  Tutorial::Show(Key, Count());
  for (int i = 0; i < 3; ++i) p.tutorial->Next();
  Advance(0.6);
  ASSERT_EQ(callbacks, 1);
  p.tutorial->Next();
  p.tutorial->Close();
  p.tutorial->ShowCurrent();
  Advance(0.6);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(p.tutorial->current, 3);
  EXPECT_FALSE(p.panel->ActiveSelf());
}

// Shown again after its key was cleared, a tutorial starts from its first step (it would read past
// its last step otherwise).
TEST_F(TutorialTest, ShownAgainItStartsFromTheFirstStep) {
  Panel p = Ready();
  Tutorial::Show(Key, Count());
  for (int i = 0; i < 3; ++i) p.tutorial->Next();
  Advance(0.6);
  VP::SetBool(Key, false);
  Tutorial::Show(Key, Count());
  EXPECT_EQ(p.tutorial->current, 0);
  EXPECT_EQ(LabelsShown(p), (std::vector<bool>{true, false, false}));
  Advance(1.6);
  EXPECT_FLOAT_EQ(p.panel->GetTransform().LocalScale().x, 1);
  p.close->Click();
  Advance(0.6);
  EXPECT_EQ(callbacks, 2);
}

TEST_F(TutorialTest, AShowWhileOnScreenKeepsTheStepAndRunsBothCallbacksAtTheClose) {
  Panel p = Ready();
  int second = 0;
  Tutorial::Show(Key, Count());
  p.next->Click();
  Tutorial::Show(Key, [&] { ++second; });
  EXPECT_EQ(p.tutorial->current, 1);
  p.close->Click();
  Advance(0.6);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(second, 1);
}

TEST_F(TutorialTest, FindingByName) {
  Panel first = Ready("Same");
  Panel second = Ready("Same");
  EXPECT_EQ(Tutorial::Find("Same"), first.tutorial.Get());
  EXPECT_EQ(Tutorial::Find("same"), nullptr);  // exact text
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "There is no tutorial with the name same"));
  // An unknown name runs the callback at once; no callback at all is fine too.
  Tutorial::Show("Nobody", Count());
  EXPECT_EQ(callbacks, 1);
  Tutorial::Show("Nobody", nullptr);
  Tutorial::Show("Same", nullptr);
  EXPECT_TRUE(first.panel->ActiveSelf());
  EXPECT_FALSE(second.panel->ActiveSelf());
}

// After a scene is loaded again, the new scene's tutorial is the one found.
TEST_F(TutorialTest, ATutorialOfAReloadedSceneIsFound) {
  Panel made;
  World().RegisterScene("Game", [&](Host::World&) {
    auto& o = UiObject("Canvas", nullptr);
    o.AddComponent<Host::Canvas>();
    canvas = o.GetComponent<Host::Canvas>();
    made = Make();
  });
  Vantor::LoadLevelAfterDelay("Game", 0);
  Advance(0.05);
  Panel old = made;
  ASSERT_TRUE(old.tutorial);
  Vantor::LoadLevelAfterDelay("Game", 0);
  Advance(0.05);
  ASSERT_FALSE(old.tutorial);
  ASSERT_TRUE(made.tutorial);
  EXPECT_EQ(Tutorial::Find(Key), made.tutorial.Get());
  Tutorial::Show(Key, Count());
  EXPECT_TRUE(made.panel->ActiveSelf());
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(Tutorial::ALL_TUTORIAL.size(), 1u);
}

TEST_F(TutorialTest, NoStepsNoIndicatorAndShownBeforeItsFirstFrame) {
  Panel empty = Ready("Empty", 0);
  Tutorial::Show("Empty", Count());
  EXPECT_EQ(callbacks, 1);
  EXPECT_TRUE(mLog.Contains("There is 0 tutorial to show for Empty "));
  // Without an indicator every step shows its label (the fault is logged once).
  Panel bare = Make("Bare", 3, false);
  Tutorial::Show("Bare", Count());  // before its first frame: it stays on screen
  Step(1, 0.01f);
  EXPECT_TRUE(bare.panel->ActiveSelf());
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "The tutorial Bare has no indicator"));
  bare.next->Click();
  EXPECT_EQ(LabelsShown(bare), (std::vector<bool>{false, true, false}));
  bare.close->Click();
  Advance(0.6);
  EXPECT_EQ(callbacks, 2);
}

// The rule for tweens cut short: a game end's Vantor::Clear during the opening leaves the panel
// fully shown, during the close leaves it hidden with its callback run and its completion kept.
TEST_F(TutorialTest, VantorClearLeavesWhatTheTweensWouldHave) {
  Panel p = Ready();
  Tutorial::Show(Key, Count());
  Advance(0.3);
  Vantor::Clear();
  Step(1, 0.01f);
  EXPECT_FLOAT_EQ(p.panel->GetTransform().LocalScale().x, 1);
  EXPECT_FLOAT_EQ(p.group->Alpha(), 1);
  EXPECT_TRUE(Near(p.indicator->AnchoredPosition3D(), {-200, -40, 0}));
  EXPECT_TRUE(p.panel->ActiveSelf());

  p.close->Click();
  Advance(0.2);
  Vantor::Clear();
  Step(1, 0.01f);
  EXPECT_FALSE(p.panel->ActiveSelf());
  EXPECT_EQ(callbacks, 1);
  EXPECT_TRUE(SavedCompleted());
  Advance(1);
  EXPECT_EQ(callbacks, 1);
}

}  // namespace
