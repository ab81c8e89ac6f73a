// Colour and alpha tweens of images, sprites, labels, canvas groups, cameras, lights and materials;
// the colour cycles, the score counter and the pop-up text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TweenFixture.h"

using namespace ComponentTweenTests;
using namespace VantorEngine::Extensions;
using Host::Color;
using Host::SceneObject;
using Host::Vector2;
using Host::Vector3;
using VantorEngine::Array;
using VantorEngine::List;
using VantorEngine::Interpolations::Interpolable;
using VantorEngine::Interpolations::InterpolablePtr;

namespace {

// Adds nothing to the fixture but a name for TEST_F. The target tables and the helper for shared
// colours take it by reference and call its UiObject, Object and Frames from outside.
class ColorTweens : public TweenFixture {};

// Works on all four channels, alpha included, and does not clamp t. From kStart to {0, 0, 1, 0.5}
// at 0.125 it gives {0.175, 0.35, 0.65, 0.7625}.
Color Lerp(Color a, Color b, float t) { return a + (b - a) * t; }

// A colour target of any kind, seen through what the tests need.
struct Target {
  // This and the next five functions refer to one live component or material, so a Target may be
  // used only as long as that exists.
  std::function<Color()> read;
  std::function<void(Color)> write;
  // Builds a fade without a given start, which therefore begins at the alpha the target has at the
  // call. Like the other three builders it returns the tween unstarted, with a duration of one
  // second.
  std::function<InterpolablePtr(float to)> fadeTo;
  std::function<InterpolablePtr(float from, float to)> fade;
  std::function<InterpolablePtr(Color to)> colorTo;
  std::function<InterpolablePtr(Color from, Color to)> color;
};

struct TargetCase {
  const char* name;
  // Makes a new target at each call, so a test can run several variants of a case without one
  // seeing the colour or the tween of another.
  std::function<Target(ColorTweens&)> make;
};

// Gives six kinds of target the same interface, so each test body is written once and looped over
// them. The name identifies the kind in failure messages and is also used by one test to choose
// among them.
std::vector<TargetCase> ColorTargets() {
  return {
      {"Image",
       [](ColorTweens& f) {
         // Here c is itself a reference, so capturing it with [&c] refers to the component and not
         // to a local of this lambda. The closures stay usable after make returns.
         auto& c = f.UiObject("image").AddComponent<Host::Image>();
         return Target{[&c] { return c.GetColor(); },
                       [&c](Color v) { c.SetColor(v); },
                       [&c](float to) { return ImageExtensions::DOFade(c, to, 1); },
                       [&c](float a, float b) { return ImageExtensions::DOFade(c, a, b, 1); },
                       [&c](Color to) { return ImageExtensions::DOColor(c, to, 1); },
                       [&c](Color a, Color b) { return ImageExtensions::DOColor(c, a, b, 1); }};
       }},
      {"SpriteRenderer",
       [](ColorTweens& f) {
         auto& c = f.Object("sprite").AddComponent<Host::SpriteRenderer>();
         return Target{[&c] { return c.GetColor(); },
                       [&c](Color v) { c.SetColor(v); },
                       [&c](float to) { return SpriteRendererExtensions::DOFade(c, to, 1); },
                       [&c](float a, float b) { return SpriteRendererExtensions::DOFade(c, a, b, 1); },
                       [&c](Color to) { return SpriteRendererExtensions::DOColor(c, to, 1); },
                       [&c](Color a, Color b) { return SpriteRendererExtensions::DOColor(c, a, b, 1); }};
       }},
      {"Text",
       [](ColorTweens& f) {
         auto& c = f.UiObject("label").AddComponent<Host::Label>();
         return Target{[&c] { return c.GetColor(); },
                       [&c](Color v) { c.SetColor(v); },
                       [&c](float to) { return TextExtensions::DOFade(c, to, 1); },
                       [&c](float a, float b) { return TextExtensions::DOFade(c, a, b, 1); },
                       [&c](Color to) { return TextExtensions::DOColor(c, to, 1); },
                       [&c](Color a, Color b) { return TextExtensions::DOColor(c, a, b, 1); }};
       }},
      {"Camera",
       [](ColorTweens& f) {
         // For a camera the tweened colour is the background colour, so reading and writing go
         // through that pair of accessors.
         auto& c = f.Object("camera").AddComponent<Host::Camera>();
         return Target{[&c] { return c.BackgroundColor(); },
                       [&c](Color v) { c.SetBackgroundColor(v); },
                       [&c](float to) { return CameraExtensions::DOFade(c, to, 1); },
                       [&c](float a, float b) { return CameraExtensions::DOFade(c, a, b, 1); },
                       [&c](Color to) { return CameraExtensions::DOColor(c, to, 1); },
                       [&c](Color a, Color b) { return CameraExtensions::DOColor(c, a, b, 1); }};
       }},
      {"Light",
       [](ColorTweens& f) {
         auto& c = f.Object("light").AddComponent<Host::Light>();
         return Target{[&c] { return c.GetColor(); },
                       [&c](Color v) { c.SetColor(v); },
                       [&c](float to) { return LightExtensions::DOFade(c, to, 1); },
                       [&c](float a, float b) { return LightExtensions::DOFade(c, a, b, 1); },
                       [&c](Color to) { return LightExtensions::DOColor(c, to, 1); },
                       [&c](Color a, Color b) { return LightExtensions::DOColor(c, a, b, 1); }};
       }},
      {"Material",
       [](ColorTweens&) {
         // The one target without a scene object, hence the unused fixture parameter. Its colour
         // is the main one, for which the extension calls need no property name.
         Host::Material& m = *Host::Material::Create("tint");
         return Target{[&m] { return m.GetColor(); },
                       [&m](Color v) { m.SetColor(v); },
                       [&m](float to) { return MaterialExtensions::DOFade(m, to, 1); },
                       [&m](float a, float b) { return MaterialExtensions::DOFade(m, a, b, 1); },
                       [&m](Color to) { return MaterialExtensions::DOColor(m, to, 1); },
                       [&m](Color a, Color b) { return MaterialExtensions::DOColor(m, a, b, 1); }};
       }},
  };
}

// Four different channel values, so a channel that is swapped, lost or overwritten shows up in a
// comparison. Its alpha of 0.8 is the start of the fades that are given none.
const Color kStart{0.2f, 0.4f, 0.6f, 0.8f};

}  // namespace

TEST_F(ColorTweens, SetAlphaReplacesOnlyTheAlpha) {
  auto& image = UiObject().AddComponent<Host::Image>();
  auto& sprite = Object().AddComponent<Host::SpriteRenderer>();
  auto& label = UiObject().AddComponent<Host::Label>();
  image.SetColor(kStart);
  sprite.SetColor(kStart);
  label.SetColor(kStart);
  ImageExtensions::SetAlpha(image, 0.1f);
  SpriteRendererExtensions::SetAlpha(sprite, 0.1f);
  TextExtensions::SetAlpha(label, 0.1f);
  // Compared exactly, since a value is only stored and nothing is interpolated.
  for (Color c : {image.GetColor(), sprite.GetColor(), label.GetColor()}) EXPECT_EQ(c, Color(0.2f, 0.4f, 0.6f, 0.1f));
}

// DOFade animates the alpha only, from the alpha at the call when none is given.
TEST_F(ColorTweens, FadesAnimateTheAlphaAndKeepRedGreenAndBlue) {
  for (const TargetCase& c : ColorTargets()) {
    SCOPED_TRACE(c.name);
    // Both forms run on a fresh target made inside the loop, so the second does not begin at the
    // alpha the first one ended on.
    for (bool withStart : {false, true}) {
      SCOPED_TRACE(withStart ? "from and to" : "to only");
      Target t = c.make(*this);
      t.write(kStart);
      // The start of 0 differs from the current alpha of 0.8 on purpose of the check: the two
      // forms approach 0.4 from opposite sides.
      InterpolablePtr tween = withStart ? t.fade(0.0f, 0.4f) : t.fadeTo(0.4f);
      ASSERT_TRUE(tween);
      tween->Start();
      // The step made by Start covers 1/8 of the way. From 0 to 0.4 that is 0.05; from 0.8 down to
      // 0.4 it is 0.8 - 0.05 = 0.75.
      ExpectNear(t.read(), {0.2f, 0.4f, 0.6f, withStart ? 0.05f : 0.75f});
      ASSERT_TRUE(Finish(*tween));
      ExpectNear(t.read(), {0.2f, 0.4f, 0.6f, 0.4f});
    }
  }
}

TEST_F(ColorTweens, ColorTweensStartFromTheColourAtTheCallOrTheGivenOne) {
  // Both colours differ from kStart in alpha as well, so the test also shows that a colour tween
  // moves the alpha, not just red, green and blue.
  const Color given{1, 0, 0, 1}, end{0, 0, 1, 0.5f};
  for (const TargetCase& c : ColorTargets()) {
    SCOPED_TRACE(c.name);
    for (bool withStart : {false, true}) {
      SCOPED_TRACE(withStart ? "from and to" : "to only");
      Target t = c.make(*this);
      t.write(kStart);
      InterpolablePtr tween = withStart ? t.color(given, end) : t.colorTo(end);
      ASSERT_TRUE(tween);
      t.write(Color::White());  // the start was read at the call
      tween->Start();
      // Had the start been read at Start, the form without a given start would leave from white
      // and show {0.875, 0.875, 1, 0.9375} here instead of {0.175, 0.35, 0.65, 0.7625}.
      ExpectNear(t.read(), Lerp(withStart ? given : kStart, end, 0.125f));
      ASSERT_TRUE(Finish(*tween));
      ExpectNear(t.read(), end);
    }
  }
}

// Camera, light and material fades keep the red, green and blue of the call: a change made by
// someone else meanwhile is overwritten at the next step.
TEST_F(ColorTweens, FadesOfCameraLightAndMaterialWriteTheColourReadAtTheCall) {
  for (const TargetCase& c : ColorTargets()) {
    // The name is a plain character pointer; wrapping it in std::string compares the text and not
    // the address. The other three kinds are skipped, so this test says nothing about them.
    if (std::string(c.name) != "Camera" && std::string(c.name) != "Light" && std::string(c.name) != "Material")
      continue;
    SCOPED_TRACE(c.name);
    Target t = c.make(*this);
    t.write(kStart);
    InterpolablePtr tween = t.fade(1, 0);
    tween->Start();
    // Stands for another writer between two steps. It changes all of red, green and blue, and sets
    // an alpha that differs from both the last step and the next one.
    t.write({0.9f, 0.9f, 0.9f, 1});
    Frames(1);
    // Two of eight steps from 1 to 0 leave an alpha of 0.75. The other channels are those of
    // kStart again, so the foreign 0.9 lasted for less than one frame.
    ExpectNear(t.read(), {0.2f, 0.4f, 0.6f, 0.75f});
  }
}

TEST_F(ColorTweens, CanvasGroupFadesSetTheStartAtOnceAndFadeInAndOutSwitchTheObject) {
  SceneObject& panel = UiObject("panel");
  auto& group = panel.AddComponent<Host::CanvasGroup>();
  // The group's alpha changes at this call, so building the tween and starting it later is already
  // visible on screen.
  InterpolablePtr fade = CanvasGroupExtensions::DOFade(group, 0.2f, 0.6f, 1);
  EXPECT_FLOAT_EQ(group.Alpha(), 0.2f);  // before Start
  fade->Start();
  // 0.2 plus 1/8 of the distance of 0.4.
  EXPECT_FLOAT_EQ(group.Alpha(), 0.25f);
  ASSERT_TRUE(Finish(*fade));
  EXPECT_FLOAT_EQ(group.Alpha(), 0.6f);

  InterpolablePtr out = CanvasGroupExtensions::DOFadeOut(group, 1);
  // Fading out begins at full alpha whatever the group had; it stood at 0.6 from the fade before.
  EXPECT_FLOAT_EQ(group.Alpha(), 1);
  out->Start();
  ASSERT_TRUE(Finish(*out));
  EXPECT_FLOAT_EQ(group.Alpha(), 0);
  // The object is switched off at the end, not just made transparent. The next call depends on
  // this state to show that fading in switches it on again.
  EXPECT_FALSE(panel.ActiveSelf());

  InterpolablePtr in = CanvasGroupExtensions::DOFadeIn(group, 1);
  // Activation cannot wait for the first step: canvas group tweens are bound, and a bound tween
  // stands still while its object is inactive.
  EXPECT_TRUE(panel.ActiveSelf());  // at the call, before Start
  EXPECT_FLOAT_EQ(group.Alpha(), 0);
  in->Start();
  ASSERT_TRUE(Finish(*in));
  EXPECT_FLOAT_EQ(group.Alpha(), 1);
  EXPECT_TRUE(panel.ActiveSelf());
}

TEST_F(ColorTweens, FillAmountClampsTheEndsItWidensAndSetsTheStartAtOnce) {
  // One fill from one end to the other: the amount right after the call, after the step made by
  // Start, and when finished.
  struct Case {
    float from, to;
    float immediate, firstStep, end;
  };
  auto& image = UiObject().AddComponent<Host::Image>();
  // The first case tells clamped ends from a clamped result. Clamping to 0 and 1 beforehand gives
  // 0.125 at the first step; interpolating from -0.5 to 2 would give -0.1875 there. The last case
  // runs downwards: 0.8 - 0.8 / 8 = 0.7.
  for (const Case c :
       {Case{-0.5f, 2, 0, 0.125f, 1}, Case{0.2f, 0.6f, 0.2f, 0.25f, 0.6f}, Case{0.8f, 0, 0.8f, 0.7f, 0}}) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    // A value that none of the cases expects right after the call, so a start that was not written
    // at once cannot pass unnoticed.
    image.SetFillAmount(0.5f);
    InterpolablePtr fill = ImageExtensions::DOFillAmount(image, c.from, c.to, 1);
    EXPECT_FLOAT_EQ(image.FillAmount(), c.immediate);
    fill->Start();
    EXPECT_FLOAT_EQ(image.FillAmount(), c.firstStep);
    ASSERT_TRUE(Finish(*fill));
    EXPECT_FLOAT_EQ(image.FillAmount(), c.end);
  }
  InterpolablePtr in = ImageExtensions::DOFillAmountIn(image, 1);
  EXPECT_FLOAT_EQ(image.FillAmount(), 0);
  in->Start();
  ASSERT_TRUE(Finish(*in));
  EXPECT_FLOAT_EQ(image.FillAmount(), 1);
  InterpolablePtr out = ImageExtensions::DOFillAmountOut(image, 1);
  out->Start();
  // Emptying starts from 1, so one step of 1/8 leaves 0.875.
  EXPECT_FLOAT_EQ(image.FillAmount(), 0.875f);
  ASSERT_TRUE(Finish(*out));
  EXPECT_FLOAT_EQ(image.FillAmount(), 0);
}

// Counting up shows every whole number once it is reached, in order, and ends on the last one;
// negative counts carry a minus sign and truncate toward zero.
TEST_F(ColorTweens, DOScoreShowsEachWholeNumberInDecimalDigits) {
  auto& label = UiObject("score").AddComponent<Host::Label>();
  InterpolablePtr score = TextExtensions::DOScore(label, 0, 10, 1);
  std::vector<std::string> shown;
  // Only a change from the last entry is recorded. A number that came back after a later one would
  // therefore be listed twice and fail the comparison, which makes this a check of the order too.
  score->OnUpdate([&](Interpolable&) {
    if (shown.empty() || shown.back() != label.Text()) shown.push_back(label.Text());
  });
  // One short frame beforehand, so that the step made by Start is 1/128 s long as well. A first
  // step of 1/8 s would show 1 at once and 0 would be missing.
  Step(1, 1.0f / 128);
  score->Start();
  // In frames of 1/128 s the count moves by about 0.08, so no number is passed over. Frames of 1/8
  // s move it by 1.25 and would skip 4 and 9. The play needs 128 steps; the bound of 200 keeps a
  // tween that does not end from hanging the test.
  for (int i = 0; i < 200 && !score->IsTerminated(); ++i) Step(1, 1.0f / 128);
  ASSERT_TRUE(score->IsTerminated());
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));

  // Runs on the same label, which still shows 10, so the 0 expected next must have been written by
  // this tween.
  InterpolablePtr down = TextExtensions::DOScore(label, 0, -5, 1);
  down->Start();  // one frame of 1/128 s: -0.04 is 0
  EXPECT_EQ(label.Text(), "0");
  Step(63, 1.0f / 128);  // half way: -2.5 shows -2
  // With the step of Start this is the 64th of 128. Rounding down instead of toward zero would
  // show -3.
  EXPECT_EQ(label.Text(), "-2");
  for (int i = 0; i < 200 && !down->IsTerminated(); ++i) Step(1, 1.0f / 128);
  EXPECT_EQ(label.Text(), "-5");
}

TEST_F(ColorTweens, DOZoomOutShowsTheMessageGrowsItAndHidesItWhenDone) {
  SceneObject& o = UiObject("popup");
  auto& label = o.AddComponent<Host::Label>();
  // Inactive beforehand, so the activation made by the call can be seen. Label tweens are bound
  // and would wait on an inactive object.
  o.SetActive(false);
  InterpolablePtr pop = TextExtensions::DOZoomOut(label, {2, 2, 2}, "+1", Color::Green(), 1);
  EXPECT_TRUE(o.ActiveSelf());  // at the call
  EXPECT_EQ(label.Text(), "+1");
  EXPECT_EQ(label.GetColor(), Color::Green());
  pop->Start();
  // The scale grows from zero: 1/8 of 2 on each axis.
  ExpectNear(o.GetTransform().LocalScale(), {0.25f, 0.25f, 0.25f});
  ASSERT_TRUE(Finish(*pop));
  EXPECT_FALSE(o.ActiveSelf());
  // The end scale stays on the object after it is hidden, and it is hit exactly, not just nearly.
  EXPECT_EQ(o.GetTransform().LocalScale(), Vector3(2, 2, 2));
}

TEST_F(ColorTweens, MaterialColourTweensOfANamedPropertyTouchOnlyThatProperty) {
  Host::Material& m = *Host::Material::Create("sky", "Skybox/Panoramic");
  // Sets the start for the tween below, which is given only its end.
  m.SetColor("_Tint", {0, 0, 0, 1});
  InterpolablePtr tint = MaterialExtensions::DOColor(m, "_Tint", {1, 1, 1, 1}, 1);
  ASSERT_TRUE(tint);
  tint->Start();
  ExpectNear(m.GetColor("_Tint"), {0.125f, 0.125f, 0.125f, 1});
  ASSERT_TRUE(Finish(*tint));
  EXPECT_EQ(m.GetColor("_Tint"), Color(1, 1, 1, 1));
  // A tween on a named property must not create the main colour property as a side effect.
  EXPECT_FALSE(m.HasProperty("_Color"));

  InterpolablePtr named = MaterialExtensions::DOColor(m, "_Tint", {1, 0, 0, 1}, {0, 1, 0, 1}, 1);
  named->Start();
  // The given start wins over the current white: red loses 1/8 and green gains 1/8. Starting from
  // white would give {0.875, 1, 0.875, 1}.
  ExpectNear(m.GetColor("_Tint"), {0.875f, 0.125f, 0, 1});
}

TEST_F(ColorTweens, MaterialOffsetsSlideFromTheirCurrentOffset) {
  Host::Material& m = *Host::Material::Create("scroll");
  m.SetMainTextureOffset({1, 1});
  InterpolablePtr main = MaterialExtensions::DOOffset(m, {3, 5}, 1);
  main->Start();
  // Each axis covers 1/8 of its own distance: 1 + 2 / 8 and 1 + 4 / 8.
  ExpectNear(m.MainTextureOffset(), {1.25f, 1.5f});
  ASSERT_TRUE(Finish(*main));
  ExpectNear(m.MainTextureOffset(), {3, 5});

  // The named overload does not check the property: it is made on first write.
  InterpolablePtr detail = MaterialExtensions::DOOffset(m, "_DetailTex", {8, 0}, 1);
  detail->Start();
  // Nothing was set for this name before, and the first step lands on 1 = 8 / 8, so the slide
  // began at an offset of zero.
  ExpectNear(m.GetTextureOffset("_DetailTex"), {1, 0});
  // The main texture keeps the offset where the first tween left it, so the two names do not share
  // one value.
  ExpectNear(m.MainTextureOffset(), {3, 5});
}

// Without the colour property a material operation logs and builds no tween.
TEST_F(ColorTweens, MaterialColourOperationsWithoutTheirPropertyLogAndReturnNoTween) {
  Host::Material& m = *Host::Material::Create("plain", "Unlit/Texture");
  // Neither container is empty, so the only thing wrong in the picking cases is the missing
  // property and no exception for an empty list gets in the way.
  const List<Color> colors = {Color::Red()};
  const Array<Color> colorArray = {Color::Red()};
  // One call that must fail, delayed in a function so that the log can be cleared just before it.
  struct Case {
    const char* name;
    std::function<InterpolablePtr()> build;
    const char* message;
  };
  // The expected texts follow the log exactly, spaces included: the fades have one space before
  // the property name, the other operations two.
  const std::vector<Case> cases = {
      {"DOFade", [&] { return MaterialExtensions::DOFade(m, 0, 1, 1); }, "This material has no _Color property"},
      {"DOFade to", [&] { return MaterialExtensions::DOFade(m, 1, 1); }, "This material has no _Color property"},
      {"DOColor", [&] { return MaterialExtensions::DOColor(m, Color::Red(), 1); },
       "This material has no  _Color property"},
      {"DOColor named", [&] { return MaterialExtensions::DOColor(m, "_Glow", Color::Red(), Color::Blue(), 1); },
       "This material has no  _Glow property"},
      {"DORandomColor", [&] { return MaterialExtensions::DORandomColor(m, "_Glow", 0, 1); },
       "This material has no  _Glow property"},
      {"DORandomColor main", [&] { return MaterialExtensions::DORandomColor(m, 0, 1); },
       "This material has no  _Color property"},
      {"DOPickColor", [&] { return MaterialExtensions::DOPickColor(m, "_Glow", colors, 0, 1); },
       "This material has no  _Glow property"},
      {"DOPickColor array", [&] { return MaterialExtensions::DOPickColor(m, colorArray, 0, 1); },
       "This material has no  _Color property"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Makes the count below belong to this case alone.
    mLog.Clear();
    // The failure is reported by a null tween and not by an exception, so callers have to test the
    // result before they start it.
    EXPECT_EQ(c.build(), nullptr);
    EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, c.message));
    EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 1);
  }
  // The refused calls must not have added the property they were missing.
  EXPECT_FALSE(m.HasProperty("_Color"));
  EXPECT_FALSE(m.HasProperty("_Glow"));
}

// ---- colour cycles ----

TEST_F(ColorTweens, PickingFromAnEmptyListRaisesTheErrorOfRandom) {
  auto& image = UiObject().AddComponent<Host::Image>();
  auto& sprite = Object().AddComponent<Host::SpriteRenderer>();
  auto& label = UiObject().AddComponent<Host::Label>();
  auto& camera = Object().AddComponent<Host::Camera>();
  Host::Material& material = *Host::Material::Create("m");
  const List<Color> none;
  const Array<Color> noneArray;
  // The first colour is picked while the cycle is being built, so the exception comes from the
  // call itself; no Start is needed.
  EXPECT_THROW(ImageExtensions::DOPickColor(image, none, 0, 1), std::out_of_range);
  EXPECT_THROW(ImageExtensions::DOPickColor(image, noneArray, 0, 1), std::out_of_range);
  EXPECT_THROW(SpriteRendererExtensions::DOPickColor(sprite, none, 0, 1), std::out_of_range);
  EXPECT_THROW(TextExtensions::DOPickColor(label, noneArray, 0, 1), std::out_of_range);
  EXPECT_THROW(CameraExtensions::DOPickColor(camera, none, 0, 1), std::out_of_range);
  EXPECT_THROW(MaterialExtensions::DOPickColor(material, none, 0, 1), std::out_of_range);
  EXPECT_THROW(MaterialExtensions::DOPickColor(material, "_Color", noneArray, 0, 1), std::out_of_range);
  // The failed calls left the image at its initial white.
  EXPECT_EQ(image.GetColor(), Color::White());
}

TEST_F(ColorTweens, PickingFromOneColourFadesToItAndThenHoldsIt) {
  auto& image = UiObject().AddComponent<Host::Image>();
  image.SetColor(Color::Black());
  // The list is a temporary that is gone after this statement, so the cycle has to work on colours
  // of its own.
  InterpolablePtr cycle = ImageExtensions::DOPickColor(image, List<Color>{Color::Red()}, 0.25f, 1);
  cycle->Start();
  ExpectNear(image.GetColor(), {0.125f, 0, 0, 1});
  // Nine steps including that of Start, one more than the play of eight needs, so the colour is
  // reached and the rest has begun.
  Frames(8);
  EXPECT_EQ(image.GetColor(), Color::Red());
  // Forty frames are 5 s, enough for several rounds of a 1 s play and a 0.25 s rest. With a single
  // colour each later play goes from red to red, so not one frame may differ.
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    EXPECT_EQ(image.GetColor(), Color::Red());
  }
  EXPECT_FALSE(cycle->IsTerminated());
}

// Every play starts at the colour just reached and ends on a colour of the list; the cycle rests
// `interval` real seconds on each; a list handed over as a value is left as it was.
TEST_F(ColorTweens, PickingCyclesThroughTheListWithoutJumps) {
  const List<Color> colors = {Color::Red(), Color::Green(), Color::Blue()};
  // A copy that is not const, to be compared with the original at the end: the cycle shuffles
  // shared colours, but a list passed as a value has to keep its order.
  List<Color> given = colors;
  auto& image = UiObject().AddComponent<Host::Image>();
  image.SetColor(Color::Black());
  InterpolablePtr cycle = ImageExtensions::DOPickColor(image, given, 0.25f, 0.5f);
  std::vector<Color> reached;
  // Takes the colour at the moment a play completes, before the rest and the next play.
  cycle->OnComplete([&](Interpolable&) { reached.push_back(image.GetColor()); });
  std::vector<Color> frames;
  cycle->Start();
  for (int i = 0; i < 120; ++i) {
    // Recorded before the frame runs, so the first entry is the colour after the step made by
    // Start.
    frames.push_back(image.GetColor());
    Frames(1);
  }
  ASSERT_GE(reached.size(), 15u);
  for (Color c : reached) EXPECT_NE(std::find(colors.begin(), colors.end(), c), colors.end()) << c;
  // Guards against a cycle that picks the same colour every time, which would satisfy the checks
  // on membership and on jumps.
  EXPECT_GT(std::count_if(reached.begin(), reached.end(), [&](Color c) { return c != reached.front(); }), 0);
  // A play of 0.5 s in frames of 1/8 s moves a quarter of the way at most each frame.
  for (std::size_t i = 1; i < frames.size(); ++i) {
    Color d = frames[i] - frames[i - 1];
    // The largest change of a channel between two colours of the list is 1, and a frame covers 1/8
    // s of 1/2 s. The small addition allows for rounding.
    EXPECT_LE(std::max({std::abs(d.r), std::abs(d.g), std::abs(d.b)}), 0.25f + 1e-5f) << "frame " << i;
  }
  // Plays of 4 frames and rests of 2: six frames per colour.
  EXPECT_EQ(reached.size(), 120u / 6);
  EXPECT_EQ(given, colors);
}

TEST_F(ColorTweens, RandomColoursAreOpaqueAndChangeEveryPlay) {
  auto& sprite = Object().AddComponent<Host::SpriteRenderer>();
  // No rest between plays, and a play of 0.5 s takes four frames, so 60 frames have room for about
  // 15 plays; the check below asks for 10.
  InterpolablePtr cycle = SpriteRendererExtensions::DORandomColor(sprite, 0, 0.5f);
  std::vector<Color> reached;
  cycle->OnComplete([&](Interpolable&) { reached.push_back(sprite.GetColor()); });
  cycle->Start();
  Frames(60);
  ASSERT_GE(reached.size(), 10u);
  for (std::size_t i = 0; i < reached.size(); ++i) {
    EXPECT_EQ(reached[i].a, 1);
    // The first colour has no predecessor to be compared with.
    if (i > 0) {
      EXPECT_NE(reached[i], reached[i - 1]);
    }
  }

  auto& image = UiObject().AddComponent<Host::Image>();
  Host::Material& material = *Host::Material::Create("m");
  InterpolablePtr imageCycle = ImageExtensions::DORandomColor(image, 0, 0.5f);
  InterpolablePtr materialCycle = MaterialExtensions::DORandomColor(material, 0, 0.5f);
  imageCycle->Start();
  materialCycle->Start();
  Frames(13);
  // Stopping in the middle of a play is no obstacle here: both ends of each play are opaque, so
  // the alpha is 1 on the way as well.
  EXPECT_EQ(image.GetColor().a, 1);
  EXPECT_EQ(material.GetColor().a, 1);
  EXPECT_NE(image.GetColor(), Color::White());
  EXPECT_NE(material.GetColor(), Color::White());
}

// ---- picking from colours the caller shares ----

namespace {
// Six different colours, so that a changed order can be noticed and a lost or doubled one cannot
// hide. One shuffle in 720 brings back the given order on average.
const List<Color> kSix = {Color::Red(),      Color(0, 1, 0, 1), Color(0, 0, 1, 1),
                          Color(1, 1, 0, 1), Color(0, 1, 1, 1), Color(1, 0, 1, 1)};

// A target of a picking cycle: how to read its colour and how to build the cycle over shared
// colours, as a list or as an array.
struct PickTarget {
  // Each entry has two builders because a shared list and a shared array are different pointer
  // types. Both take the pointer by value and so share ownership with the test.
  const char* name;
  std::function<Color()> read;
  std::function<InterpolablePtr(std::shared_ptr<List<Color>>)> overList;
  std::function<InterpolablePtr(std::shared_ptr<Array<Color>>)> overArray;
};

// Makes all targets at once, unlike the table of colour targets. The list run and the array run of
// an entry therefore use the same target, and the second begins with the colour the first one
// left.
std::vector<PickTarget> PickTargets(ColorTweens& f) {
  auto& image = f.UiObject("image").AddComponent<Host::Image>();
  auto& sprite = f.Object("sprite").AddComponent<Host::SpriteRenderer>();
  auto& label = f.UiObject("label").AddComponent<Host::Label>();
  auto& camera = f.Object("camera").AddComponent<Host::Camera>();
  Host::Material& named = *Host::Material::Create("named");
  Host::Material& main = *Host::Material::Create("main");
  // These are locals, so the lambdas copy them; captured by reference they would dangle after the
  // return. The targets are references to objects elsewhere and may be captured with &. A play of
  // 0.25 s takes two frames.
  const float interval = 0, duration = 0.25f;
  return {
      {"Image", [&image] { return image.GetColor(); },
       [&, interval, duration](auto c) { return ImageExtensions::DOPickColor(image, c, interval, duration); },
       [&, interval, duration](auto c) { return ImageExtensions::DOPickColor(image, c, interval, duration); }},
      {"SpriteRenderer", [&sprite] { return sprite.GetColor(); },
       [&, interval, duration](auto c) { return SpriteRendererExtensions::DOPickColor(sprite, c, interval, duration); },
       [&, interval, duration](auto c) {
         // The text equals that of the list builder, but c is deduced as a shared array here,
         // which selects the other form of DOPickColor.
         return SpriteRendererExtensions::DOPickColor(sprite, c, interval, duration);
       }},
      {"Text", [&label] { return label.GetColor(); },
       [&, interval, duration](auto c) { return TextExtensions::DOPickColor(label, c, interval, duration); },
       [&, interval, duration](auto c) { return TextExtensions::DOPickColor(label, c, interval, duration); }},
      {"Camera", [&camera] { return camera.BackgroundColor(); },
       [&, interval, duration](auto c) { return CameraExtensions::DOPickColor(camera, c, interval, duration); },
       [&, interval, duration](auto c) { return CameraExtensions::DOPickColor(camera, c, interval, duration); }},
      {"Material named", [&named] { return named.GetColor("_Color"); },
       [&, interval, duration](auto c) {
         return MaterialExtensions::DOPickColor(named, "_Color", c, interval, duration);
       },
       [&, interval, duration](auto c) {
         return MaterialExtensions::DOPickColor(named, "_Color", c, interval, duration);
       }},
      {"Material", [&main] { return main.GetColor(); },
       [&, interval, duration](auto c) { return MaterialExtensions::DOPickColor(main, c, interval, duration); },
       [&, interval, duration](auto c) { return MaterialExtensions::DOPickColor(main, c, interval, duration); }},
  };
}

// Plays the cycle for 30 frames (plays of 2 frames) and checks what the caller sees of its colours:
// each reached colour is one of them, and after some play they are in an order other than the one
// given, still the same six colours.
template <class Colors>
void ExpectShuffledInPlace(ColorTweens& f, const std::shared_ptr<Colors>& shared, const InterpolablePtr& cycle,
                           const std::function<Color()>& read) {
  // Leaves only this helper when it fails; the calling test goes on with its next target.
  ASSERT_NE(cycle, nullptr);
  std::vector<Color> reached;
  int reordered = 0;
  cycle->OnComplete([&](Interpolable&) {  // after the cycle's own pick, so the shuffle is done
    reached.push_back(read());
    // The form with four iterators compares the lengths too, so it does not read past the end if
    // the caller's colours were to shrink.
    if (!std::equal(shared->begin(), shared->end(), kSix.begin(), kSix.end())) ++reordered;
  });
  cycle->Start();
  f.Frames(30);
  // Thirty frames make about 15 plays of two frames; ten are enough for the checks.
  EXPECT_GE(reached.size(), 10u);
  for (Color c : reached) EXPECT_NE(std::find(kSix.begin(), kSix.end(), c), kSix.end()) << c;
  // Not required after every play, since a shuffle may happen to restore the given order.
  EXPECT_GT(reordered, 0);
  EXPECT_TRUE(std::is_permutation(shared->begin(), shared->end(), kSix.begin(), kSix.end()));
  EXPECT_FALSE(cycle->IsTerminated());
  // The cycle would run on without end. Its callback refers to locals of this function, and the
  // next run on the same target would have two cycles writing one colour.
  cycle->Terminate();
}
}  // namespace

// Colours handed over shared are the caller's own: the cycle shuffles them in place before each
// pick after the first, on every target, as a list or as an array.
TEST_F(ColorTweens, PickingFromSharedColoursShufflesTheCallersColoursInPlace) {
  for (const PickTarget& t : PickTargets(*this)) {
    SCOPED_TRACE(t.name);
    {
      SCOPED_TRACE("list");
      // A copy for each run, so the shuffling leaves kSix itself in order for the comparisons and
      // for the next target.
      auto shared = std::make_shared<List<Color>>(kSix);
      ExpectShuffledInPlace(*this, shared, t.overList(shared), t.read);
    }
    {
      SCOPED_TRACE("array");
      auto shared = std::make_shared<Array<Color>>(kSix);
      ExpectShuffledInPlace(*this, shared, t.overArray(shared), t.read);
    }
  }
}

// The caller owns the shared colours and may empty them: the next pick finds nothing, so the cycle
// logs an error and ends on the colour it reached, instead of failing inside the frame loop.
TEST_F(ColorTweens, PickingFromSharedColoursThatWereEmptiedEndsTheCycle) {
  auto& image = UiObject().AddComponent<Host::Image>();
  image.SetColor(Color::Black());
  auto shared = std::make_shared<List<Color>>(List<Color>{Color::Red()});
  InterpolablePtr cycle = ImageExtensions::DOPickColor(image, shared, 0, 0.5f);
  cycle->Start();
  // Emptied during the first play. Its colour was already picked when the cycle was built, so the
  // fade to red still runs to its end and only the next pick finds nothing.
  shared->clear();
  mLog.Clear();
  // The play needs four steps of 1/8 s, so 20 frames leave ample room for the end.
  EXPECT_TRUE(Finish(*cycle, 20));
  EXPECT_EQ(image.GetColor(), Color::Red());
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "the colour cycle ends"));
  // Exactly one error: the cycle is over after reporting and does not repeat the message in later
  // frames.
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 1);

  // A null pointer is told apart from existing but empty colours: the first raises
  // std::invalid_argument, the second std::out_of_range. Both are raised at the call, whereas
  // colours emptied later only lead to the log entry above.
  EXPECT_THROW(ImageExtensions::DOPickColor(image, std::shared_ptr<List<Color>>(), 0, 1), std::invalid_argument);
  EXPECT_THROW(ImageExtensions::DOPickColor(image, std::shared_ptr<Array<Color>>(), 0, 1), std::invalid_argument);
  EXPECT_THROW(ImageExtensions::DOPickColor(image, std::make_shared<Array<Color>>(), 0, 1), std::out_of_range);
}
