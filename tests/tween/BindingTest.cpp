// Which component tweens are bound to their target's scene object, and that no tween writes into a
// target that has been destroyed (the sanitizer build sees any write into freed memory).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "host/audio/Audio.h"
#include "host/physics/Physics.h"

using namespace ComponentTweenTests;
using namespace VantorEngine::Extensions;
using Host::Color;
using Host::Quaternion;
using Host::SceneObject;
using Host::Vector2;
using Host::Vector3;
using VantorEngine::Array;
using VantorEngine::List;
using VantorEngine::Interpolations::DoubleColor;
using VantorEngine::Interpolations::Interpolable;
using VantorEngine::Interpolations::InterpolablePtr;

namespace {

// Adds one material slot to the fixture. Its members are public because the build functions in the
// table are free lambdas that receive the fixture by reference.
class Binding : public TweenFixture {
 public:
  // Replaces the material held in mMaterial and returns the new one. The stored reference is also
  // a signal: after the build the test reads mMaterial to decide whether to destroy a material or
  // the scene object.
  Host::Material& NewMaterial() {
    mMaterial = Host::Material::Create("tinted");
    return *mMaterial;
  }
  // Null unless the current case called NewMaterial. It has to be reset before each case,
  // otherwise a material from an earlier case would be destroyed in place of the object under
  // test.
  Host::Ref<Host::Material> mMaterial;
};

// One operation with its expected binding. The tween is made through a function and not stored
// ready made, since each case needs its own fresh object and can only be built inside the running
// test.
struct Case {
  const char* name;
  // Expected fate once the target is gone: true means terminated two frames later, false means
  // playing on until the duration is over. The value is not uniform within a component: of the
  // camera rows only the two picking ones are bound, and the three transform shakes are unbound
  // among bound neighbours.
  bool bound;
  // Puts the needed component on the given object, or makes a material through the fixture, and
  // returns the tween not yet started, so that the test can attach its callback before Start.
  std::function<InterpolablePtr(Binding&, SceneObject&)> build;
};

// Constant and shared by all picking rows, which works because a list handed over as a value is
// left unshuffled. It must not be empty: DOPickColor throws std::out_of_range at the call when
// there is nothing to pick.
const List<Color> kColors = {Color::Red(), Color::Green()};
const Array<Color> kColorArray = {Color::Red(), Color::Green()};
// The common end value of the position, anchor and scale rows, and the vector given to the shakes.
constexpr Vector3 kOne{1, 1, 1};

// Shortens the table rows. The component belongs to the object, so destroying the object also
// takes away what the tween writes to, which is the situation the first test creates.
template <class T>
T& Add(SceneObject& o) {
  return o.AddComponent<T>();
}

// Builds the whole table anew at each call. No object, component or material is made until a row's
// build runs, so the table itself needs no fixture. The aliases B and O are reference types: a
// parameter written O o is the caller's object and not a copy of it.
std::vector<Case> Cases() {
  using B = Binding&;
  using O = SceneObject&;
  // Tweens with a given start take from, to and duration; the rows marked "to" omit the start. So
  // 0, 1, 1 fades from 0 to 1 in one second, while 0.5f, 1 fades from the current value to 0.5.
  // Picking takes the colours, the rest between plays and the duration. Every row has a duration
  // of 1, and the frame counts in the test rely on that.
  return {
      {"AudioSource DOFade", false,
       [](B, O o) { return AudioSourceExtensions::DOFade(Add<Host::AudioSource>(o), 0, 1, 1); }},
      {"AudioSource DOFade to", false,
       [](B, O o) { return AudioSourceExtensions::DOFade(Add<Host::AudioSource>(o), 0.5f, 1); }},
      {"AudioSource DOPitch", false,
       [](B, O o) { return AudioSourceExtensions::DOPitch(Add<Host::AudioSource>(o), 1, 2, 1); }},
      {"AudioSource DOPitch to", false,
       [](B, O o) { return AudioSourceExtensions::DOPitch(Add<Host::AudioSource>(o), 2, 1); }},

      {"Camera DOFade", false, [](B, O o) { return CameraExtensions::DOFade(Add<Host::Camera>(o), 0, 1, 1); }},
      {"Camera DOFade to", false, [](B, O o) { return CameraExtensions::DOFade(Add<Host::Camera>(o), 1, 1); }},
      {"Camera DOColor", false,
       [](B, O o) { return CameraExtensions::DOColor(Add<Host::Camera>(o), Color::Red(), Color::Blue(), 1); }},
      {"Camera DOColor to", false,
       [](B, O o) { return CameraExtensions::DOColor(Add<Host::Camera>(o), Color::Blue(), 1); }},
      {"Camera DOPickColor list", true,
       [](B, O o) { return CameraExtensions::DOPickColor(Add<Host::Camera>(o), kColors, 0.25f, 1); }},
      {"Camera DOPickColor array", true,
       [](B, O o) { return CameraExtensions::DOPickColor(Add<Host::Camera>(o), kColorArray, 0.25f, 1); }},
      {"Camera DOFar", false, [](B, O o) { return CameraExtensions::DOFar(Add<Host::Camera>(o), 10, 20, 1); }},
      {"Camera DOFar to", false, [](B, O o) { return CameraExtensions::DOFar(Add<Host::Camera>(o), 20, 1); }},
      {"Camera DONear", false, [](B, O o) { return CameraExtensions::DONear(Add<Host::Camera>(o), 1, 2, 1); }},
      {"Camera DONear to", false, [](B, O o) { return CameraExtensions::DONear(Add<Host::Camera>(o), 2, 1); }},
      {"Camera DOOrtho", false, [](B, O o) { return CameraExtensions::DOOrtho(Add<Host::Camera>(o), 1, 2, 1); }},
      {"Camera DOOrtho to", false, [](B, O o) { return CameraExtensions::DOOrtho(Add<Host::Camera>(o), 2, 1); }},
      {"Camera DOFieldOfView", false,
       [](B, O o) { return CameraExtensions::DOFieldOfView(Add<Host::Camera>(o), 40, 50, 1); }},
      {"Camera DOFieldOfViewTo", false,
       [](B, O o) { return CameraExtensions::DOFieldOfViewTo(Add<Host::Camera>(o), 50, 1); }},
      {"Camera DOShakeRotation", false,
       [](B, O o) { return CameraExtensions::DOShakeRotation(Add<Host::Camera>(o), kOne, 1, 1); }},
      {"Camera DOShakePosition", false,
       [](B, O o) { return CameraExtensions::DOShakePosition(Add<Host::Camera>(o), kOne, 1, 1); }},
      {"Camera DOShakeScale", false,
       [](B, O o) { return CameraExtensions::DOShakeScale(Add<Host::Camera>(o), kOne, 1, 1); }},

      {"CanvasGroup DOFade", true,
       [](B, O o) { return CanvasGroupExtensions::DOFade(Add<Host::CanvasGroup>(o), 0, 1, 1); }},
      {"CanvasGroup DOFadeIn", true,
       [](B, O o) { return CanvasGroupExtensions::DOFadeIn(Add<Host::CanvasGroup>(o), 1); }},
      {"CanvasGroup DOFadeOut", true,
       [](B, O o) { return CanvasGroupExtensions::DOFadeOut(Add<Host::CanvasGroup>(o), 1); }},

      {"Image DOFade", true, [](B, O o) { return ImageExtensions::DOFade(Add<Host::Image>(o), 0, 1, 1); }},
      {"Image DOFade to", true, [](B, O o) { return ImageExtensions::DOFade(Add<Host::Image>(o), 0, 1); }},
      {"Image DOColor", true,
       [](B, O o) { return ImageExtensions::DOColor(Add<Host::Image>(o), Color::Red(), Color::Blue(), 1); }},
      {"Image DOColor to", true,
       [](B, O o) { return ImageExtensions::DOColor(Add<Host::Image>(o), Color::Blue(), 1); }},
      {"Image DORandomColor", true,
       [](B, O o) { return ImageExtensions::DORandomColor(Add<Host::Image>(o), 0.25f, 1); }},
      {"Image DOPickColor list", true,
       [](B, O o) { return ImageExtensions::DOPickColor(Add<Host::Image>(o), kColors, 0.25f, 1); }},
      {"Image DOPickColor array", true,
       [](B, O o) { return ImageExtensions::DOPickColor(Add<Host::Image>(o), kColorArray, 0.25f, 1); }},
      {"Image DOFillAmount", true, [](B, O o) { return ImageExtensions::DOFillAmount(Add<Host::Image>(o), 0, 1, 1); }},
      {"Image DOFillAmountIn", true, [](B, O o) { return ImageExtensions::DOFillAmountIn(Add<Host::Image>(o), 1); }},
      {"Image DOFillAmountOut", true, [](B, O o) { return ImageExtensions::DOFillAmountOut(Add<Host::Image>(o), 1); }},

      {"Light DOFade", false, [](B, O o) { return LightExtensions::DOFade(Add<Host::Light>(o), 0, 1, 1); }},
      {"Light DOFade to", false, [](B, O o) { return LightExtensions::DOFade(Add<Host::Light>(o), 0, 1); }},
      {"Light DOColor", false,
       [](B, O o) { return LightExtensions::DOColor(Add<Host::Light>(o), Color::Red(), Color::Blue(), 1); }},
      {"Light DOColor to", false,
       [](B, O o) { return LightExtensions::DOColor(Add<Host::Light>(o), Color::Blue(), 1); }},
      {"Light DOIntensity", false, [](B, O o) { return LightExtensions::DOIntensity(Add<Host::Light>(o), 0, 2, 1); }},
      {"Light DOIntensity to", false, [](B, O o) { return LightExtensions::DOIntensity(Add<Host::Light>(o), 2, 1); }},
      {"Light DOShadowStrength", false,
       [](B, O o) { return LightExtensions::DOShadowStrength(Add<Host::Light>(o), 0, 1, 1); }},
      {"Light DOShadowStrengthTo", false,
       [](B, O o) { return LightExtensions::DOShadowStrengthTo(Add<Host::Light>(o), 0, 1); }},

      {"LineRenderer DOColor", false,
       [](B, O o) {
         // The colour ends are DoubleColor values here, not Color as in the other DOColor rows.
         return LineRendererExtensions::DOColor(Add<Host::LineRenderer>(o), DoubleColor::red(), DoubleColor::blue(), 1);
       }},
      {"LineRenderer DOSize", false,
       [](B, O o) {
         // Both ends of the size are pairs, unlike the trail renderer's DOSize, which is called
         // with plain numbers only.
         return LineRendererExtensions::DOSize(Add<Host::LineRenderer>(o), {1, 1}, {2, 3}, 1);
       }},
      {"LineRenderer DOPosition", false,
       [](B, O o) { return LineRendererExtensions::DOPosition(Add<Host::LineRenderer>(o), {}, kOne, 1); }},

      {"Material DOFade", false, [](B b, O) { return MaterialExtensions::DOFade(b.NewMaterial(), 0, 1, 1); }},
      {"Material DOFade to", false, [](B b, O) { return MaterialExtensions::DOFade(b.NewMaterial(), 0, 1); }},
      {"Material DOColor named", false,
       [](B b, O) { return MaterialExtensions::DOColor(b.NewMaterial(), "_Color", Color::Red(), Color::Blue(), 1); }},
      {"Material DOColor named to", false,
       [](B b, O) { return MaterialExtensions::DOColor(b.NewMaterial(), "_Color", Color::Blue(), 1); }},
      {"Material DOColor", false,
       [](B b, O) { return MaterialExtensions::DOColor(b.NewMaterial(), Color::Red(), Color::Blue(), 1); }},
      {"Material DOColor to", false,
       [](B b, O) { return MaterialExtensions::DOColor(b.NewMaterial(), Color::Blue(), 1); }},
      {"Material DORandomColor named", false,
       [](B b, O) { return MaterialExtensions::DORandomColor(b.NewMaterial(), "_Color", 0.25f, 1); }},
      {"Material DORandomColor", false,
       [](B b, O) { return MaterialExtensions::DORandomColor(b.NewMaterial(), 0.25f, 1); }},
      {"Material DOPickColor named list", false,
       [](B b, O) { return MaterialExtensions::DOPickColor(b.NewMaterial(), "_Color", kColors, 0.25f, 1); }},
      {"Material DOPickColor named array", false,
       [](B b, O) { return MaterialExtensions::DOPickColor(b.NewMaterial(), "_Color", kColorArray, 0.25f, 1); }},
      {"Material DOPickColor list", false,
       [](B b, O) { return MaterialExtensions::DOPickColor(b.NewMaterial(), kColors, 0.25f, 1); }},
      {"Material DOPickColor array", false,
       [](B b, O) { return MaterialExtensions::DOPickColor(b.NewMaterial(), kColorArray, 0.25f, 1); }},
      {"Material DOOffset", false,
       [](B b, O) {
         // The scene object is ignored in the material rows. NewMaterial leaves the material in
         // the fixture, and that makes the test destroy the material while the object stays alive.
         return MaterialExtensions::DOOffset(b.NewMaterial(), {1, 1}, 1);
       }},
      {"Material DOOffset named", false,
       [](B b, O) {
         return MaterialExtensions::DOOffset(b.NewMaterial(), "_MainTex", {1, 1}, 1);
       }},

      {"RectTransform DOMoveAnchor3D", true,
       [](B, O o) { return RectTransformExtensions::DOMoveAnchor3D(TweenFixture::Rect(o), {}, kOne, 1); }},
      {"RectTransform DOMoveAnchor3D to", true,
       [](B, O o) { return RectTransformExtensions::DOMoveAnchor3D(TweenFixture::Rect(o), kOne, 1); }},
      {"RectTransform DOMoveAnchor2D", true,
       [](B, O o) {
         // The empty braces are the start, a default constructed vector. With them the call has
         // four arguments and takes the form with a given start; the row after this one omits
         // them.
         return RectTransformExtensions::DOMoveAnchor2D(TweenFixture::Rect(o), {}, {1, 1}, 1);
       }},
      {"RectTransform DOMoveAnchor2D to", true,
       [](B, O o) {
         return RectTransformExtensions::DOMoveAnchor2D(TweenFixture::Rect(o), {1, 1}, 1);
       }},
      {"RectTransform DOSizeDelta", true,
       [](B, O o) {
         return RectTransformExtensions::DOSizeDelta(TweenFixture::Rect(o), {}, {1, 1}, 1);
       }},

      {"Rigidbody DOMove", true,
       [](B, O o) { return RigidBodyExtensions::DOMove(Add<Host::Rigidbody>(o), {}, kOne, 1); }},
      {"Rigidbody DOMove to", true,
       [](B, O o) { return RigidBodyExtensions::DOMove(Add<Host::Rigidbody>(o), kOne, 1); }},
      {"Rigidbody DORotate", true,
       [](B, O o) {
         // The end is a turn of 90 degrees about z and the start a default constructed Quaternion.
         return RigidBodyExtensions::DORotate(Add<Host::Rigidbody>(o), {}, Quaternion::Euler(0, 0, 90), 1);
       }},
      {"Rigidbody DORotate to", true,
       [](B, O o) { return RigidBodyExtensions::DORotate(Add<Host::Rigidbody>(o), Quaternion::Euler(0, 0, 90), 1); }},
      {"Rigidbody2D DOMove2D", true,
       [](B, O o) {
         // The 2D body is served by the same extension class under separate names. Its position is
         // a pair, and its rotation rows pass a plain angle where the 3D rows pass a Quaternion.
         return RigidBodyExtensions::DOMove2D(Add<Host::Rigidbody2D>(o), {}, {1, 1}, 1);
       }},
      {"Rigidbody2D DOMove2D to", true,
       [](B, O o) {
         return RigidBodyExtensions::DOMove2D(Add<Host::Rigidbody2D>(o), {1, 1}, 1);
       }},
      {"Rigidbody2D DORotate2D", true,
       [](B, O o) { return RigidBodyExtensions::DORotate2D(Add<Host::Rigidbody2D>(o), 0, 90, 1); }},
      {"Rigidbody2D DORotate2D to", true,
       [](B, O o) { return RigidBodyExtensions::DORotate2D(Add<Host::Rigidbody2D>(o), 90, 1); }},

      {"SpriteRenderer DOFade", true,
       [](B, O o) { return SpriteRendererExtensions::DOFade(Add<Host::SpriteRenderer>(o), 0, 1, 1); }},
      {"SpriteRenderer DOFade to", true,
       [](B, O o) { return SpriteRendererExtensions::DOFade(Add<Host::SpriteRenderer>(o), 0, 1); }},
      {"SpriteRenderer DOColor", true,
       [](B, O o) {
         return SpriteRendererExtensions::DOColor(Add<Host::SpriteRenderer>(o), Color::Red(), Color::Blue(), 1);
       }},
      {"SpriteRenderer DOColor to", true,
       [](B, O o) { return SpriteRendererExtensions::DOColor(Add<Host::SpriteRenderer>(o), Color::Blue(), 1); }},
      {"SpriteRenderer DORandomColor", true,
       [](B, O o) { return SpriteRendererExtensions::DORandomColor(Add<Host::SpriteRenderer>(o), 0.25f, 1); }},
      {"SpriteRenderer DOPickColor list", true,
       [](B, O o) { return SpriteRendererExtensions::DOPickColor(Add<Host::SpriteRenderer>(o), kColors, 0.25f, 1); }},
      {"SpriteRenderer DOPickColor array", true,
       [](B, O o) {
         // The same two colours as in the list row, held in an Array, so that both ways of handing
         // over colours are checked for their binding.
         return SpriteRendererExtensions::DOPickColor(Add<Host::SpriteRenderer>(o), kColorArray, 0.25f, 1);
       }},

      {"Text DOFade", true, [](B, O o) { return TextExtensions::DOFade(Add<Host::Label>(o), 0, 1, 1); }},
      {"Text DOFade to", true, [](B, O o) { return TextExtensions::DOFade(Add<Host::Label>(o), 0, 1); }},
      {"Text DOColor", true,
       [](B, O o) { return TextExtensions::DOColor(Add<Host::Label>(o), Color::Red(), Color::Blue(), 1); }},
      {"Text DOColor to", true, [](B, O o) { return TextExtensions::DOColor(Add<Host::Label>(o), Color::Blue(), 1); }},
      {"Text DOPickColor list", true,
       [](B, O o) { return TextExtensions::DOPickColor(Add<Host::Label>(o), kColors, 0.25f, 1); }},
      {"Text DOPickColor array", true,
       [](B, O o) { return TextExtensions::DOPickColor(Add<Host::Label>(o), kColorArray, 0.25f, 1); }},
      {"Text DOScore", true, [](B, O o) { return TextExtensions::DOScore(Add<Host::Label>(o), 0, 10, 1); }},
      {"Text DOZoomOut", true,
       [](B, O o) { return TextExtensions::DOZoomOut(Add<Host::Label>(o), kOne, "+1", Color::Green(), 1); }},

      {"TrailRenderer DOSize", false,
       [](B, O o) { return TrailRendererExtensions::DOSize(Add<Host::TrailRenderer>(o), 2, 3, 1); }},
      {"TrailRenderer DOEndWidth", false,
       [](B, O o) { return TrailRendererExtensions::DOEndWidth(Add<Host::TrailRenderer>(o), 2, 1); }},
      {"TrailRenderer DOStartWidth", false,
       [](B, O o) { return TrailRendererExtensions::DOStartWidth(Add<Host::TrailRenderer>(o), 2, 1); }},
      {"TrailRenderer DOTime", false,
       [](B, O o) { return TrailRendererExtensions::DOTime(Add<Host::TrailRenderer>(o), 2, 1); }},

      {"Transform DOMove", true, [](B, O o) { return TransformExtensions::DOMove(o.GetTransform(), {}, kOne, 1); }},
      {"Transform DOMove to", true, [](B, O o) { return TransformExtensions::DOMove(o.GetTransform(), kOne, 1); }},
      {"Transform DOMoveLocal", true,
       [](B, O o) { return TransformExtensions::DOMoveLocal(o.GetTransform(), {}, kOne, 1); }},
      {"Transform DOMoveLocal to", true,
       [](B, O o) { return TransformExtensions::DOMoveLocal(o.GetTransform(), kOne, 1); }},
      {"Transform DORotate", true,
       [](B, O o) { return TransformExtensions::DORotate(o.GetTransform(), {}, Quaternion::Euler(0, 0, 90), 1); }},
      {"Transform DORotate to", true,
       [](B, O o) { return TransformExtensions::DORotate(o.GetTransform(), Quaternion::Euler(0, 0, 90), 1); }},
      {"Transform DORotateLocal", true,
       [](B, O o) { return TransformExtensions::DORotateLocal(o.GetTransform(), {}, Quaternion::Euler(0, 0, 90), 1); }},
      {"Transform DORotateLocal to", true,
       [](B, O o) { return TransformExtensions::DORotateLocal(o.GetTransform(), Quaternion::Euler(0, 0, 90), 1); }},
      {"Transform DOScale", true, [](B, O o) { return TransformExtensions::DOScale(o.GetTransform(), {}, kOne, 1); }},
      {"Transform DOScale to", true,
       [](B, O o) { return TransformExtensions::DOScale(o.GetTransform(), kOne * 2, 1); }},
      {"Transform DOShakePosition", false,
       [](B, O o) { return TransformExtensions::DOShakePosition(o.GetTransform(), kOne, 1, 1); }},
      {"Transform DOShakeRotation", false,
       [](B, O o) { return TransformExtensions::DOShakeRotation(o.GetTransform(), kOne, 1, 1); }},
      {"Transform DOShakeScale", false,
       [](B, O o) { return TransformExtensions::DOShakeScale(o.GetTransform(), kOne, 1, 1); }},
  };
}

}  // namespace

// Bound tweens end at the step after their object is destroyed; the others play on, writing
// nothing, through to their completion. A material is not a scene object: its tweens are unbound
// and survive the material.
TEST_F(Binding, EveryOperationIsBoundAsItsGroupSaysAndNoneWritesIntoADestroyedTarget) {
  // The table is a temporary. The range loop keeps it alive until the last case is done, so the
  // reference c stays valid throughout.
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    mMaterial = nullptr;
    // A UI object serves every row, also those that add a camera or a rigidbody, so the loop needs
    // no choice by component.
    SceneObject& object = UiObject(c.name);
    InterpolablePtr tween = c.build(*this, object);
    // Leaves the whole test and not just this case, because the calls that follow go through the
    // pointer. A material lacking its colour property would give null here.
    ASSERT_TRUE(tween);
    int completes = 0;
    // The counter lives for one iteration only and is captured by reference, so this callback must
    // not run once the iteration is over.
    tween->OnComplete([&completes](Interpolable&) { ++completes; });
    tween->Start();
    // Start already makes one step and this adds a second. With frames of 1/8 s the tween has then
    // done 2/8 of its one second, so the destruction below meets it in mid play.
    Frames(1);
    EXPECT_FALSE(tween->IsTerminated());
    EXPECT_TRUE(tween->IsPlaying());

    // A row that made a material loses the material, any other row loses its scene object. Just
    // one of the two is destroyed, so the outcome can be put down to the target itself.
    if (mMaterial) Host::AssetLibrary::Current().Destroy(mMaterial);
    else Host::Destroy(object);
    Frames(2);  // the memory of a destroyed object goes at the end of its frame
    // Compared for equality, so both directions are checked. An unbound play stands at 4/8 by now
    // and cannot have run out by itself; a tween found terminated owes that to its binding.
    EXPECT_EQ(tween->IsTerminated(), c.bound);
    // Holds for both kinds: an unbound tween has not reached its end yet, and a bound one that
    // loses its object is terminated without its completion callback.
    EXPECT_EQ(completes, 0);

    // Brings the total to 16 steps of 1/8 s, which is 2 s for a play of 1 s.
    Frames(12);  // unbound: the play ends on a target that is gone
    if (!c.bound) {
      // At least one and not exactly one, since a colour cycle begins another play after it
      // completes.
      EXPECT_GE(completes, 1);
    }
    // A colour cycle on a material has no end of its own and would still be running here. The
    // tweens are cleared before the counter used by the callback goes out of scope and before the
    // next case begins.
    VantorEngine::Vantor::Clear();
  }
}

// A bound tween stands still while its object or an ancestor is inactive and goes on from there.
TEST_F(Binding, ABoundTweenWaitsWhileAnAncestorIsInactiveAndAnUnboundOneDoesNot) {
  // Image and camera sit on the same child, and only the parent is switched. The child's own
  // active flag stays set, so a wait can only come from the ancestor, and a difference between the
  // two tweens only from their binding.
  SceneObject& parent = UiObject("panel");
  SceneObject& child = UiObject("logo");
  child.GetTransform().SetParent(&parent.GetTransform());
  Host::Image& image = child.AddComponent<Host::Image>();
  Host::Camera& camera = child.AddComponent<Host::Camera>();
  // DOFar is given no start, so this supplies it. From 0 to 8 in one second the plane moves by 1
  // in each frame of 1/8 s, which makes the value a count of the steps taken.
  camera.SetFarClipPlane(0);

  InterpolablePtr fade = ImageExtensions::DOFade(image, 0, 1, 1);
  InterpolablePtr far = CameraExtensions::DOFar(camera, 8, 1);
  fade->Start();
  far->Start();
  // Both tweens have made the one step that belongs to Start: 1/8 of the way from 0 to 1, and 1/8
  // of the way from 0 to 8.
  EXPECT_FLOAT_EQ(image.GetColor().a, 0.125f);
  EXPECT_FLOAT_EQ(camera.FarClipPlane(), 1);

  parent.SetActive(false);
  Frames(2);
  // The alpha has not moved during the two frames, while the unbound tween on the same inactive
  // object went from 1 to 3.
  EXPECT_FLOAT_EQ(image.GetColor().a, 0.125f);
  EXPECT_FLOAT_EQ(camera.FarClipPlane(), 3);

  parent.SetActive(true);
  Frames(1);
  // One step on from 0.125. The time spent inactive is not caught up: counting those two frames as
  // well would give 4/8, or 0.5.
  EXPECT_FLOAT_EQ(image.GetColor().a, 0.25f);
  EXPECT_FLOAT_EQ(camera.FarClipPlane(), 4);
}
