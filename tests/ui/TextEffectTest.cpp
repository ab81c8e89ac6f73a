#include <string>

#include "engine/core/Vantor.h"
#include "ui/TextEffect.h"
#include "ui/WidgetFixture.h"

using VantorEngine::TextEffect;
using VantorEngine::Vantor;
using VantorEngine::Interpolations::EaseType;

namespace {

class TextEffectTest : public TestSupport::WidgetTest {
 protected:
  void TearDown() override {
    TextEffect::DestroySingleton();
    WidgetTest::TearDown();
  }
  static Host::Label* Label() { return TextEffect::Instance()->label.Get(); }
  static float Scale() { return Label()->GetTransform().LocalScale().x; }
  void Effect(const std::string& text, float size = 2, float duration = 1.5f) {
    TextEffect::DoEffect(size, duration, text, Host::Color(1, 0.9f, 0.2f, 1), true, EaseType::Linear,
                         [this, text] { ended += text + ";"; });
  }
  std::string ended;
};

// The game's canvas is an overlay: every render mode is accepted. One label is made and reused.
TEST_F(TextEffectTest, OneLabelUnderTheCanvasOfAnyKind) {
  for (auto mode : {Host::RenderMode::ScreenSpaceOverlay, Host::RenderMode::ScreenSpaceCamera,
                    Host::RenderMode::WorldSpace}) {
    canvas->SetRenderMode(mode);
    ASSERT_TRUE(TextEffect::Instance()->FindCanvas());
  }
  Host::Label* l = Label();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->GetSceneObject().Name(), "TextEffectLabel");
  EXPECT_EQ(l->GetTransform().Parent(), &canvas->GetTransform());
  EXPECT_EQ(l->GetSceneObject().Layer(), 4);
  EXPECT_EQ(l->FontSize(), 24);
  EXPECT_EQ(l->Alignment(), Host::TextAnchor::MiddleCenter);
  EXPECT_FALSE(l->RaycastTarget());
  auto* rect = l->GetRectTransform();
  EXPECT_EQ(rect->AnchoredPosition3D(), Host::Vector3(0, 0, -1));
  EXPECT_EQ(rect->SizeDelta(), Host::Vector2(200, 100));
  Effect("One");
  Effect("Two");
  EXPECT_EQ(Label(), l);
  EXPECT_EQ(World().FindObjectsOfType<Host::Label>(true).size(), 1u);
}

// The text grows to `size` times over `duration` seconds and is hidden at the end; the callback runs once.
TEST_F(TextEffectTest, SizeAndDurationAreUsed) {
  Step(1, 0.01f);
  Effect("Slow motion!", 3, 1);
  EXPECT_EQ(Label()->Text(), "Slow motion!");
  EXPECT_TRUE(Label()->GetSceneObject().ActiveSelf());
  Advance(0.49);
  EXPECT_TRUE(Near(Scale(), 1.5f, 0.04f));
  Advance(0.52);
  EXPECT_FALSE(Label()->GetSceneObject().ActiveSelf());
  EXPECT_EQ(ended, "Slow motion!;");
  // Not positive: the usual 2 over 1.5 s.
  Effect("Default", 0, -1);
  Advance(0.74);
  EXPECT_TRUE(Near(Scale(), 1.0f, 0.04f));
  Advance(0.78);
  EXPECT_EQ(ended, "Slow motion!;Default;");
}

// A second effect sets its text and colour at once and stops the first, whose completion would
// hide the second text; the first's callback runs once the second has started.
TEST_F(TextEffectTest, ASecondEffectStopsTheFirst) {
  Step(1, 0.01f);
  Effect("First", 2, 1);
  Advance(0.6);
  TextEffect::DoEffect(2, 1, "Second", Host::Color(0, 1, 1, 1), true, EaseType::Linear,
                       [this] { ended += "Second;"; });
  EXPECT_EQ(ended, "First;");
  EXPECT_EQ(Label()->Text(), "Second");
  EXPECT_EQ(Label()->GetColor(), Host::Color(0, 1, 1, 1));
  Advance(0.5);  // past the first's end
  EXPECT_TRUE(Label()->GetSceneObject().ActiveSelf());
  EXPECT_EQ(ended, "First;");
  Advance(0.55);
  EXPECT_FALSE(Label()->GetSceneObject().ActiveSelf());
  EXPECT_EQ(ended, "First;Second;");
}

// Without a canvas the effect is refused with an error, and the caller's callback still runs.
TEST_F(TextEffectTest, NoCanvasRefusesAndStillRunsTheCallback) {
  World().Destroy(canvas->GetSceneObject());
  Step(1, 0.01f);
  Effect("Nowhere");
  EXPECT_EQ(ended, "Nowhere;");
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "There is no canvas in the scene"));
  TextEffect::SetPosition({1, 2, 3});
  EXPECT_FALSE(TextEffect::Instance()->label);
}

// The rule for tweens cut short: a Vantor::Clear hides the text at the next frame and runs the callback.
TEST_F(TextEffectTest, VantorClearHidesTheTextAndRunsTheCallback) {
  Step(1, 0.01f);
  Effect("Cut short");
  Advance(0.3);
  Vantor::Clear();
  Step(1, 0.01f);
  EXPECT_FALSE(Label()->GetSceneObject().ActiveSelf());
  EXPECT_EQ(ended, "Cut short;");
  EXPECT_FALSE(TextEffect::Instance()->IsPlaying());
  Advance(2);
  EXPECT_EQ(ended, "Cut short;");
}

TEST_F(TextEffectTest, PlacingAndStyling) {
  auto& holder = UiObject("Holder", &Root());
  TextEffect::SetPosition({10, 20, -1});
  EXPECT_EQ(Label()->GetRectTransform()->AnchoredPosition3D(), Host::Vector3(10, 20, -1));
  TextEffect::SetParent(holder.GetTransform());
  EXPECT_EQ(Label()->GetTransform().Parent(), &holder.GetTransform());
  EXPECT_EQ(Label()->GetRectTransform()->AnchoredPosition3D(), Host::Vector3(10, 20, -1));  // local values kept
  TextEffect::Instance()->Resize({300, 120});
  EXPECT_EQ(Label()->GetRectTransform()->SizeDelta(), Host::Vector2(300, 120));
  Host::Ref<Host::Font> font = Host::Assets::OsFont("Sans");
  TextEffect::SetFont(font);
  EXPECT_TRUE(Label()->BestFit());
  Label()->SetBestFit(false);
  TextEffect::SetFont(font, Host::FontStyle::Bold);
  EXPECT_TRUE(Label()->BestFit());
  EXPECT_EQ(Label()->GetFontStyle(), Host::FontStyle::Bold);
  Label()->SetBestFit(false);
  TextEffect::SetFont(font, Host::FontStyle::Italic, 40);
  EXPECT_FALSE(Label()->BestFit());
  EXPECT_EQ(Label()->FontSize(), 40);
  TextEffect::SetBestFit(60);
  EXPECT_TRUE(Label()->BestFit());
  EXPECT_EQ(Label()->BestFitMaxSize(), 60);
}

}  // namespace
