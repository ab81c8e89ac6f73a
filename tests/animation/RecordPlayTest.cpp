// Animation records at play: the tweens they build, Reset, CopyTransformValues, Stop.
#include <gtest/gtest.h>

#include <memory>

#include "animation/Animation.h"
#include "host/presentation/Presentation.h"
#include "support/HeadlessWorld.h"

namespace {

using namespace VantorEngine;

// The tests start single records without an animator or sequence, let simulated time pass and read
// the result from the target's transform or component. Object() gives a plain transform and
// UiObject() a RectTransform, which decides the position a translation drives. Most records keep
// their default duration of 1 s, so Run(0.5f) lands halfway and a total of 1.1 s is past the end.
class RecordPlayTest : public TestSupport::HeadlessWorldTest {
 protected:
  Host::SceneObject& Object() { return World().CreateSceneObject("Target"); }
  Host::SceneObject& UiObject() { return World().CreateSceneObject("Panel", std::make_unique<Host::RectTransform>()); }
};

// Compares axis by axis; 0.001 leaves room for float rounding, for instance in angles that pass
// through a rotation and back.
void ExpectNear(Host::Vector3 a, Host::Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
  EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST_F(RecordPlayTest, TranslationMovesLocalOrAnchoredPosition) {
  Host::SceneObject& plain = Object();
  TeskTranslation move(plain.GetTransform());
  EXPECT_FALSE(move.IsUIAnimation());
  move.SetStartValue(Host::Vector3(0, 0, 0));
  move.SetEndValue(Host::Vector3(10, 0, 0));
  move.Start();
  Run(0.5f);
  // Halfway from 0 to 10 is 5; the wide tolerance allows for the frame on which the tween began.
  EXPECT_NEAR(plain.GetTransform().LocalPosition().x, 5, 0.3f);
  Run(0.6f);
  ExpectNear(plain.GetTransform().LocalPosition(), {10, 0, 0});

  Host::SceneObject& panel = UiObject();
  // The cast is valid because UiObject() creates its object with a RectTransform.
  auto& rect = static_cast<Host::RectTransform&>(panel.GetTransform());
  TeskTranslation slide(rect);
  EXPECT_TRUE(slide.IsUIAnimation());
  slide.SetStartValue(Host::Vector3(0, -100, 0));
  slide.SetEndValue(Host::Vector3(0, 50, 2));
  // Reset puts the start value on the target at once, without a tween.
  slide.Reset();
  ExpectNear(rect.AnchoredPosition3D(), {0, -100, 0});
  slide.Start();
  Run(1.1f);
  ExpectNear(rect.AnchoredPosition3D(), {0, 50, 2});
  // True stores the target's current value as the start value, false as the end value.
  slide.CopyTransformValues(true);
  ExpectNear(slide.GetStartValue<Host::Vector3>(), {0, 50, 2});
}

TEST_F(RecordPlayTest, RotationAndScaleUseTheSameConventionBothWays) {
  Host::SceneObject& o = Object();
  TeskRotation turn(o.GetTransform());
  turn.SetStartValue(Host::Vector3(0, 0, 30));
  turn.SetEndValue(Host::Vector3(0, 0, 90));
  turn.Reset();
  // Reset has turned the object to 30 degrees, so this reads 30 back over the end value of 90.
  // Equal numbers show that writing and reading use the same angles.
  turn.CopyTransformValues(false);
  ExpectNear(turn.GetEndValue<Host::Vector3>(), {0, 0, 30});
  // The copy left the end at 30, equal to the start, so the turn needs its 90 again to move at
  // all.
  turn.SetEndValue(Host::Vector3(0, 0, 90));
  turn.Start();
  Run(1.1f);
  ExpectNear(o.GetTransform().EulerAngles(), {0, 0, 90});

  TeskScale grow(o.GetTransform());
  grow.SetStartValue(Host::Vector3(0, 0, 0));
  grow.SetEndValue(Host::Vector3(2, 2, 2));
  grow.Reset();
  ExpectNear(o.GetTransform().LocalScale(), {0, 0, 0});
  grow.Start();
  Run(1.1f);
  ExpectNear(o.GetTransform().LocalScale(), {2, 2, 2});
  grow.CopyTransformValues(true);
  ExpectNear(grow.GetStartValue<Host::Vector3>(), {2, 2, 2});
}

// Each fadable kind drives the alpha of its own component.
TEST_F(RecordPlayTest, FadeDrivesTheChosenComponent) {
  Host::SceneObject& o = UiObject();
  auto& group = o.AddComponent<Host::CanvasGroup>();
  auto& image = o.AddComponent<Host::Image>();
  auto& sprite = o.AddComponent<Host::SpriteRenderer>();
  Host::SceneObject& l = UiObject();
  auto& label = l.AddComponent<Host::Label>();
  struct Case {
    FadableComponent kind;
    Host::SceneObject* object;
    // Reads the alpha afresh on each call, since the lambdas hold the components by reference.
    std::function<float()> alpha;
  };
  const Case cases[] = {
      {FadableComponent::CanvasGroup, &o, [&] { return group.Alpha(); }},
      {FadableComponent::Image, &o, [&] { return image.GetColor().a; }},
      {FadableComponent::SpriteRenderer, &o, [&] { return sprite.GetColor().a; }},
      {FadableComponent::Text, &l, [&] { return label.GetColor().a; }},
  };
  for (const auto& c : cases) {
    TeskFade fade(c.object->GetTransform());
    fade.SetFadableComponentType(c.kind);
    fade.SetStartValue(0.2f);
    fade.SetEndValue(0.8f);
    fade.Reset();
    EXPECT_FLOAT_EQ(c.alpha(), 0.2f) << static_cast<int>(c.kind);
    fade.Start();
    // Lets the 1 s tween finish before the record goes out of scope and the next case begins.
    Run(1.1f);
    EXPECT_NEAR(c.alpha(), 0.8f, 1e-4f) << static_cast<int>(c.kind);
    // Moves the start value away from 0.8, so finding 0.8 afterwards proves that it was copied
    // from the component.
    fade.SetStartValue(0.0f);
    fade.CopyTransformValues(true);
    EXPECT_NEAR(fade.GetStartValue<float>(), 0.8f, 1e-4f) << static_cast<int>(c.kind);
  }
}

TEST_F(RecordPlayTest, FadeOfKindNoneBuildsNothingAndChangesNothing) {
  Host::SceneObject& o = UiObject();
  auto& group = o.AddComponent<Host::CanvasGroup>();
  TeskFade fade(o.GetTransform());
  fade.SetStartValue(0.0f);
  fade.SetEndValue(0.5f);
  // An endless tween could not have ended by itself, so a false IsPlaying after 0.5 s means that
  // none was built.
  fade.SetRepeat(-1);
  fade.Reset();
  fade.Start();
  Run(0.5f);
  // Neither the start value 0 from Reset nor a step towards 0.5 reached the group, which still has
  // its full alpha.
  EXPECT_EQ(group.Alpha(), 1);
  EXPECT_FALSE(fade.IsPlaying());
  fade.Stop();  // no tween: nothing to stop
  EXPECT_FALSE(fade.IsPlaying());
}

// A repeat below -1 loaded from a file is clamped by scale and fade when they start, not by
// translation and rotation.
TEST_F(RecordPlayTest, LoadedRepeatIsClampedOnlyByScaleAndFadeAtStart) {
  Host::SceneObject& o = UiObject();
  o.AddComponent<Host::CanvasGroup>();
  TeskTranslation move(o.GetTransform());
  TeskRotation turn(o.GetTransform());
  TeskScale grow(o.GetTransform());
  TeskFade fade(o.GetTransform());
  fade.SetFadableComponentType(FadableComponent::CanvasGroup);
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("root");
  grow.SetRepeat(-1);
  root.append_move(grow.Save(doc, "R"));
  // SetRepeat would turn -5 into -1, so the value is written into the saved text, which Load takes
  // as it stands.
  root.child("R").child("repeat").first_child().set_value("-5");
  for (TeskAnimation* r :
       {static_cast<TeskAnimation*>(&move), static_cast<TeskAnimation*>(&turn), static_cast<TeskAnimation*>(&grow)})
    ASSERT_TRUE(r->Load(doc, "R"));
  // The three vector records can share one element, but a fade holds single numbers in "from" and
  // "to" and needs its own.
  pugi::xml_document fdoc;
  pugi::xml_node froot = fdoc.append_child("root");
  froot.append_move(fade.Save(fdoc, "F"));
  froot.child("F").child("repeat").first_child().set_value("-5");
  ASSERT_TRUE(fade.Load(fdoc, "F"));
  fade.SetFadableComponentType(FadableComponent::CanvasGroup);

  for (TeskAnimation* r : {static_cast<TeskAnimation*>(&move), static_cast<TeskAnimation*>(&turn),
                           static_cast<TeskAnimation*>(&grow), static_cast<TeskAnimation*>(&fade)}) {
    // Load has kept -5 for all four, so a change seen after Start was made by Start.
    EXPECT_EQ(r->Repeat(), -5);
    r->Start();
  }
  EXPECT_EQ(move.Repeat(), -5);
  EXPECT_EQ(turn.Repeat(), -5);
  EXPECT_EQ(grow.Repeat(), -1);
  EXPECT_EQ(fade.Repeat(), -1);
}

TEST_F(RecordPlayTest, PlayingFollowsTheTweenAndPercentIsZeroDuringTheDelay) {
  Host::SceneObject& o = Object();
  TeskScale grow(o.GetTransform());
  grow.SetStartValue(Host::Vector3(1, 1, 1));
  grow.SetEndValue(Host::Vector3(2, 2, 2));
  grow.SetDelay(0.5f);
  grow.SetDuration(1);
  grow.Stop();  // never started: nothing happens
  EXPECT_FALSE(grow.IsPlaying());
  grow.Start();
  // 0.3 s is still inside the 0.5 s delay, when the record does not count as playing yet.
  Run(0.3f);
  EXPECT_FALSE(grow.IsPlaying());
  EXPECT_EQ(grow.CompletingPercent(), 0);
  // Now at 1 s: 0.5 s of delay and 0.5 s of the 1 s duration are over, so the percentage is around
  // 0.5.
  Run(0.7f);
  EXPECT_TRUE(grow.IsPlaying());
  EXPECT_GT(grow.CompletingPercent(), 0.3f);
  EXPECT_LT(grow.CompletingPercent(), 0.7f);
  grow.Stop();
  EXPECT_FALSE(grow.IsPlaying());
  EXPECT_EQ(grow.CompletingPercent(), 0);
  // Taken after Stop, which leaves the scale where the tween had brought it; another second must
  // not change it.
  Host::Vector3 stoppedAt = o.GetTransform().LocalScale();
  Run(1);
  EXPECT_EQ(o.GetTransform().LocalScale(), stoppedAt);
}

TEST_F(RecordPlayTest, CustomEaseFollowsTheCurveOrAStraightLine) {
  Host::SceneObject& o = Object();
  TeskScale grow(o.GetTransform());
  grow.SetStartValue(Host::Vector3(0, 0, 0));
  grow.SetEndValue(Host::Vector3(1, 1, 1));
  grow.SetEase(Interpolations::EaseType::Custom);
  // The curve stays at 0.25 from time 0 to 1, so the scale is 0.25 halfway, where a straight line
  // would give 0.5.
  grow.SetMotion(std::make_shared<Host::AnimationCurve>(Host::AnimationCurve::Constant(0, 1, 0.25f)));
  grow.Start();
  Run(0.5f);
  EXPECT_NEAR(o.GetTransform().LocalScale().x, 0.25f, 1e-4f);
  // Brings the time to 1.5 s, so the first tween is over before the record starts again.
  Run(1);
  grow.SetMotion(nullptr);  // no curve: the straight one from (0, 0) to (1, 1)
  grow.Start();
  Run(0.5f);
  EXPECT_NEAR(o.GetTransform().LocalScale().x, 0.5f, 0.05f);
}

TEST_F(RecordPlayTest, MissingTargetLogsAndDoesNothing) {
  Host::SceneObject& o = Object();
  TeskScale grow(o.GetTransform());
  // The record outlives its target here, and the calls below have to notice that by themselves.
  World().Destroy(o);
  mLog.Clear();
  EXPECT_FALSE(grow.HasTransform());
  grow.Start();
  grow.Reset();
  grow.CopyTransformValues(true);
  EXPECT_GE(mLog.Count(Host::LogLevel::Error), 4);
  EXPECT_TRUE(mLog.Contains("no RectTransform attached to this animation record"));

  TeskFade fade(nullptr);  // a fade needs its target and component: refused with an error
  fade.SetFadableComponentType(FadableComponent::Image);
  mLog.Clear();
  fade.Start();
  fade.Reset();
  // One error each for Start and Reset.
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 2);
  // This object exists but lacks the component the fade asks for, which is reported with the
  // component's name.
  Host::SceneObject& bare = Object();
  TeskFade bareFade(bare.GetTransform());
  bareFade.SetFadableComponentType(FadableComponent::CanvasGroup);
  mLog.Clear();
  bareFade.Start();
  EXPECT_TRUE(mLog.Contains("has no CanvasGroup"));
}

// The tween outlives the record that built it; its callbacks then do nothing.
TEST_F(RecordPlayTest, RecordDestroyedWhileItsTweenRuns) {
  Host::SceneObject& o = Object();
  auto grow = std::make_unique<TeskScale>(o.GetTransform());
  grow->SetEndValue(Host::Vector3(1, 1, 1));
  // The delay makes sure that the record is gone before the tween starts to move, so its later
  // callbacks also run without the record.
  grow->SetDelay(0.1f);
  grow->Start();
  grow.reset();
  // The tween ends at 0.1 + 1 = 1.1 s, well within this time.
  Run(1.5f);
  ExpectNear(o.GetTransform().LocalScale(), {1, 1, 1});
}

}  // namespace
