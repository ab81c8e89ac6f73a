// Tween components: the method name, the named call, the values each component passes, playing
// before the first frame, and the errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "host/physics/Physics.h"
#include "tween/TweenComponents.h"

using namespace ComponentTweenTests;
using namespace VantorEngine::Interpolations;
using Host::Color;
using Host::Quaternion;
using Host::SceneObject;
using Host::Vector2;
using Host::Vector3;
using VantorEngine::List;

namespace {

// Drives the tween components as a scene would: set `method` and the value fields, call Invoke or
// let playOnStart do it on the first frame, then step frames and read the target. Invoke picks an
// operation from the method name and the object, takes the first 1/8 s step at once when there is
// no delay, and leaves the tween in `interpolation`, which Stop and IsPlaying then work on.
// Expected values are therefore counted from one step, not from zero. When Invoke throws,
// `interpolation` keeps what it held before.
class TweenComponents : public TweenFixture {
 protected:
  // A component as a scene would bring it: configured inside a creation batch.
  template <class C, class Configure>
  C& Configured(SceneObject& o, Configure configure) {
    // The batch lives until the function returns, so `configure` sets the fields, playOnStart
    // among them, while it is still open.
    Host::World::CreationBatch batch(World());
    C& c = o.AddComponent<C>();
    configure(c);
    return c;
  }
  // Counts the entries at warning level whose message contains `text`, so a test can tell one
  // warning from a repeated one.
  int Warnings(const std::string& text) {
    return static_cast<int>(std::count_if(mLog.Entries().begin(), mLog.Entries().end(), [&](const Host::LogEntry& e) {
      return e.level == Host::LogLevel::Warning && e.message.find(text) != std::string::npos;
    }));
  }
};

float ZAngle(Quaternion q) { return q.EulerAngles().z; }

// Options as a designer sets them: one play of `duration` seconds (a new record plays 0 times).
InterpolationOptions Once(float duration) {
  InterpolationOptions options;
  options.duration = duration;
  options.repeat = 1;
  return options;
}

}  // namespace

TEST_F(TweenComponents, MethodTypeIsTheFirstListedNameTheMethodStartsWith) {
  struct Case {
    const char* method;
    MethodType type;
  };
  // One component serves for the whole table: methodType() has to follow each new value of
  // `method`, not the first one it saw.
  auto& c = Object().AddComponent<TransformInterpolation>();
  // "DORotate2D" starts with "DORotate" as well, so it gets its own type only if the longer name
  // is tried first. The rows ending in None show that the match is case-sensitive, begins at the
  // first character and needs the whole listed name: "DOMov" is too short for DOMove.
  for (const Case k :
       {Case{"", MethodType::None}, Case{"DOMove", MethodType::DOMove}, Case{"DOMoveLocal", MethodType::DOMove},
        Case{"DOMoveAnchor3D", MethodType::DOMove}, Case{"DORotate2D", MethodType::DORotate2D},
        Case{"DORotate", MethodType::DORotate}, Case{"DORotateLocal", MethodType::DORotate},
        Case{"DOScale", MethodType::DOScale}, Case{"DOShakePosition", MethodType::DOShake},
        Case{"DOFadeIn", MethodType::DOFade}, Case{"DOColor", MethodType::DOColor},
        Case{"DOPickColor", MethodType::DOPickColor}, Case{"DOFillAmountOut", MethodType::DOFillAmount},
        Case{"DOOffset", MethodType::DOOffset}, Case{"DORandomColor", MethodType::DORandomColor},
        Case{"DOScore", MethodType::None}, Case{"doMove", MethodType::None}, Case{"XDOMove", MethodType::None},
        Case{"DOMov", MethodType::None}}) {
    c.method = k.method;
    EXPECT_EQ(c.methodType(), k.type) << k.method;
  }
}

// Which operation group and target each component uses follows its method and its object.
TEST_F(TweenComponents, TargetsAndGroupsFollowTheMethodAndTheObject) {
  struct Case {
    const char* method;
    bool ui;
    ComponentKind kind;
    ExtensionClass group;
    std::type_index target;
  };
  // On a UI object only the move goes to the RectTransform group. Scale, rotation and shake stay
  // with TransformExtensions and take the object as a Host::Transform, which works because
  // RectTransform derives from it, while component() still reports RectTransform.
  const Case transformCases[] = {
      {"DOMoveLocal", false, ComponentKind::Transform, ExtensionClass::TransformExtensions, typeid(Host::Transform)},
      {"DOMoveAnchor2D", true, ComponentKind::RectTransform, ExtensionClass::RectTransformExtensions,
       typeid(Host::RectTransform)},
      {"DOScale", true, ComponentKind::RectTransform, ExtensionClass::TransformExtensions, typeid(Host::Transform)},
      {"DORotate", true, ComponentKind::RectTransform, ExtensionClass::TransformExtensions, typeid(Host::Transform)},
      {"DOShakePosition", true, ComponentKind::RectTransform, ExtensionClass::TransformExtensions,
       typeid(Host::Transform)},
  };
  for (const Case& k : transformCases) {
    SCOPED_TRACE(k.method);
    auto& c = (k.ui ? UiObject() : Object()).AddComponent<TransformInterpolation>();
    c.method = k.method;
    EXPECT_EQ(c.component(), k.kind);
    EXPECT_EQ(c.ExtensionType(), k.group);
    EXPECT_EQ(c.ComponentType(), k.target);
  }
  for (const Case& k : {Case{"DOMove2D", false, ComponentKind::Rigidbody2D, ExtensionClass::RigidBodyExtensions,
                             typeid(Host::Rigidbody2D)},
                        Case{"DOMove", false, ComponentKind::Rigidbody, ExtensionClass::RigidBodyExtensions,
                             typeid(Host::Rigidbody)}}) {
    SCOPED_TRACE(k.method);
    // No body is attached here, so the three answers below come from the method name alone: with
    // "2D" in it Rigidbody2D, without it Rigidbody.
    auto& c = Object().AddComponent<RigidbodyInterpolation>();
    c.method = k.method;
    EXPECT_EQ(c.component(), k.kind);
    EXPECT_EQ(c.ExtensionType(), k.group);
    EXPECT_EQ(c.ComponentType(), k.target);
  }
}

// ---- transforms ----

TEST_F(TweenComponents, PlayOnStartScalesUpBeforeTheFirstFrame) {
  SceneObject& o = Object("pop");
  auto& pop = Configured<TransformInterpolation>(o, [](TransformInterpolation& c) {
    c.method = "DOScale";
    c.playOnStart = true;
    c.options = Once(1);
  });
  // Closing the batch starts nothing; the tween first exists once a frame has run.
  EXPECT_FALSE(pop.IsPlaying());
  EXPECT_EQ(pop.interpolation, nullptr);
  Frames(1);
  ASSERT_TRUE(pop.interpolation);
  EXPECT_TRUE(pop.IsPlaying());
  // Grown a little already (how many steps the first frame holds is the host's scheduling).
  Vector3 first = o.GetTransform().LocalScale();
  EXPECT_GT(first.x, 0);
  EXPECT_LT(first.x, 0.5f);
  EXPECT_EQ(first, Vector3(first.x, first.x, first.x));
  ASSERT_TRUE(Finish(*pop.interpolation));
  // `from` and `to` were never set, so this end value is the default of `to`.
  EXPECT_EQ(o.GetTransform().LocalScale(), Vector3(1, 1, 1));
  EXPECT_FALSE(pop.IsPlaying());
}

TEST_F(TweenComponents, OnAUiObjectMoveMethodsTakeTheRectTransform) {
  SceneObject& o = UiObject("badge");
  auto& move = o.AddComponent<TransformInterpolation>();
  move.method = "DOMoveAnchor2D";
  move.from = {1, 2, 3};
  move.to = {5, 6, 7};
  move.options = Once(1);
  // A z of 9 appears in neither `from` nor `to`. If it is still there after the 2D move, that move
  // wrote only x and y; the 3D move further down then replaces it with 7.
  Rect(o).SetAnchoredPosition3D({0, 0, 9});
  move.Invoke();
  // The field is a Vector3, but the 2D operation takes Vector2, so fromType tells which type was
  // really passed on.
  EXPECT_EQ(move.fromType, std::type_index(typeid(Vector2)));
  ASSERT_TRUE(Finish(*move.interpolation));
  EXPECT_EQ(Rect(o).AnchoredPosition3D(), Vector3(5, 6, 9));

  move.method = "DOMoveAnchor3D";
  move.Invoke();
  ASSERT_TRUE(Finish(*move.interpolation));
  EXPECT_EQ(Rect(o).AnchoredPosition3D(), Vector3(5, 6, 7));

  // A rect transform has no DOMoveLocal of (from, to): refused, nothing stored.
  InterpolablePtr before = move.interpolation;
  move.method = "DOMoveLocal";
  EXPECT_THROW(move.Invoke(), std::invalid_argument);
  // The field still holds the finished 3D tween: a refused Invoke neither replaces nor clears it.
  EXPECT_EQ(move.interpolation, before);

  // The same method on a plain object moves the local position.
  SceneObject& plain = Object("crate");
  auto& local = plain.AddComponent<TransformInterpolation>();
  local.method = "DOMoveLocal";
  local.to = {4, 0, 0};
  local.options = Once(1);
  local.Invoke();
  ASSERT_TRUE(Finish(*local.interpolation));
  EXPECT_EQ(plain.GetTransform().LocalPosition(), Vector3(4, 0, 0));
}

// DORotate turns between the Euler rotations of `from` and `to`, eased in `mode`: component-wise
// (Fast) cuts a 270 degree turn short, Around360 eases the angle itself.
TEST_F(TweenComponents, DORotateTurnsBetweenEulerRotationsInTheComponentsMode) {
  for (RotationMode mode : {RotationMode::Fast, RotationMode::Around360}) {
    // A new object for each mode, so that the second turn doesn't begin with the rotation the
    // first one left.
    SceneObject& o = Object("dial");
    auto& turn = o.AddComponent<TransformInterpolation>();
    turn.method = "DORotate";
    turn.from = {0, 0, 0};
    turn.to = {0, 0, 270};
    turn.mode = mode;
    turn.options = Once(1);
    turn.Invoke();
    EXPECT_EQ(turn.fromType, std::type_index(typeid(Quaternion)));
    // With the step inside Invoke this makes two of eight steps, a quarter of the way. Around360
    // is then at 270 * 0.25 = 67.5 degrees.
    Frames(1);
    // Fast: the four components a quarter of the way, normalised.
    Quaternion end = Quaternion::Euler(0, 0, 270);
    // Euler 270 about z has z = 0.707 and w = -0.707. A quarter of the way from identity gives z =
    // 0.177 and w = 0.573, which after normalising is a turn of only about 34 degrees.
    Quaternion fast = Quaternion(end.x * 0.25f, end.y * 0.25f, end.z * 0.25f, 1 + (end.w - 1) * 0.25f).Normalized();
    EXPECT_NEAR(ZAngle(o.GetTransform().Rotation()), mode == RotationMode::Around360 ? 67.5f : ZAngle(fast), 0.05f);
    // Guards the test itself: if both modes gave nearly the same angle here, the check above
    // couldn't tell them apart.
    EXPECT_GT(std::abs(ZAngle(fast) - 67.5f), 10);
    ASSERT_TRUE(Finish(*turn.interpolation));
    ExpectSameRotation(o.GetTransform().Rotation(), Quaternion::Euler(0, 0, 270), 0.05f);
  }
  SceneObject& o = Object("door");
  // `from` and `mode` are left alone here, so this turn also covers their defaults.
  auto& quarter = o.AddComponent<TransformInterpolation>();
  quarter.method = "DORotate";
  quarter.to = {0, 0, 90};
  quarter.options = Once(0.5f);
  quarter.Invoke();
  ASSERT_TRUE(Finish(*quarter.interpolation));
  ExpectSameRotation(o.GetTransform().Rotation(), Quaternion::Euler(0, 0, 90), 0.05f);
}

TEST_F(TweenComponents, ShakesTakeStrengthAndAmountFromTheFieldsAndTheDurationFromTheOptions) {
  SceneObject& o = Object("camera rig");
  auto& shake = o.AddComponent<TransformInterpolation>();
  shake.method = "DOShakeRotation";
  shake.shakeStrength = {0, 0, 10};
  shake.shakeAmout = 2;
  shake.options = Once(1);
  shake.Invoke();
  // For a shake the two values passed are the strength and the amount, so toType is the type of
  // the amount, a float.
  EXPECT_EQ(shake.toType, std::type_index(typeid(float)));
  std::vector<float> angles;
  shake.interpolation->OnUpdate([&](Interpolable&) {
    angles.push_back(Quaternion::Angle(Quaternion::Identity(), o.GetTransform().LocalRotation()));
  });
  ASSERT_TRUE(Finish(*shake.interpolation));
  EXPECT_EQ(angles.size(), 7u);  // the first of the 8 steps ran inside Invoke
  EXPECT_GT(*std::max_element(angles.begin(), angles.end()), 0);
  // Strength 10 times amount 2 allows 20 degrees; the 0.01 is slack for rounding.
  EXPECT_LE(*std::max_element(angles.begin(), angles.end()), 20.01f);
  EXPECT_EQ(o.GetTransform().LocalRotation(), Quaternion::Identity());
}

TEST_F(TweenComponents, InvokingTwiceLeavesTwoTweensAndStopEndsOnlyTheLastOne) {
  SceneObject& o = Object("mover");
  auto& move = o.AddComponent<TransformInterpolation>();
  move.method = "DOMove";
  move.to = {8, 0, 0};
  move.options = Once(1);
  EXPECT_FALSE(move.IsPlaying());
  move.Invoke();
  InterpolablePtr first = move.interpolation;
  // The first tween has now taken three of its eight steps, so it is still under way when the
  // second one starts from the beginning.
  Frames(2);
  move.Invoke();
  InterpolablePtr second = move.interpolation;
  ASSERT_NE(first, second);
  EXPECT_TRUE(first->IsPlaying());
  EXPECT_TRUE(second->IsPlaying());

  // Stop reaches only the tween in `interpolation`, which the second Invoke replaced. The first
  // one is out of the component's hands, so IsPlaying turns false although that tween goes on.
  move.Stop();
  EXPECT_TRUE(second->IsTerminated());
  EXPECT_FALSE(first->IsTerminated());
  EXPECT_FALSE(move.IsPlaying());
  // With the second tween gone nothing else writes the position, and the first carries it to the
  // end at x = 8.
  ASSERT_TRUE(Finish(*first));
  EXPECT_EQ(o.GetTransform().Position(), Vector3(8, 0, 0));
}

TEST_F(TweenComponents, IsPlayingIsFalseDuringTheStartDelay) {
  auto& move = Object().AddComponent<TransformInterpolation>();
  move.method = "DOScale";
  move.options = Once(1);
  move.options.delay = 0.5f;
  move.Invoke();
  // Makes sure that the false below comes from the delay and not from a missing tween.
  ASSERT_TRUE(move.interpolation);
  EXPECT_FALSE(move.IsPlaying());
  // The delay of 0.5 s is four frames: after three the tween is still waiting, after the fourth it
  // plays.
  Frames(3);
  EXPECT_FALSE(move.IsPlaying());
  Frames(1);
  EXPECT_TRUE(move.IsPlaying());
}

TEST_F(TweenComponents, RigidbodyComponentsMoveAndTurnTheirBody) {
  SceneObject& puck = Object("puck");
  auto& body2 = puck.AddComponent<Host::Rigidbody2D>();
  // A kinematic body isn't pulled along by gravity, so the tweens alone decide where it ends.
  body2.SetBodyType(Host::RigidbodyType2D::Kinematic);
  auto& spin = puck.AddComponent<RigidbodyInterpolation>();
  spin.method = "DORotate2D";
  spin.startsRotation = 0;
  spin.finalsRotation = 90;
  spin.options = Once(1);
  spin.Invoke();
  auto& slide = puck.AddComponent<RigidbodyInterpolation>();
  slide.method = "DOMove2D";
  slide.from = {1, 2, 3};
  slide.to = {5, 6, 7};
  slide.options = Once(1);
  slide.Invoke();
  // Both tweens last 1 s and `spin` was started first, with no frame in between, so waiting for
  // `slide` covers the rotation too.
  ASSERT_TRUE(Finish(*slide.interpolation));
  Frames(1);
  EXPECT_NEAR(body2.Rotation(), 90, 1e-3f);
  // The z values 3 and 7 of the fields have no place in a 2D body and drop out.
  ExpectNear(body2.Position(), {5, 6}, 1e-4f);

  SceneObject& crate = Object("crate");
  auto& body = crate.AddComponent<Host::Rigidbody>();
  body.SetIsKinematic(true);
  auto& move = crate.AddComponent<RigidbodyInterpolation>();
  move.method = "DOMove";
  move.to = {0, 4, 0};
  move.options = Once(1);
  move.Invoke();
  auto& turn = crate.AddComponent<RigidbodyInterpolation>();
  turn.method = "DORotate";
  turn.to = {0, 0, 90};
  turn.options = Once(1);
  turn.Invoke();
  // As with the puck, `move` and `turn` have the same length and begin without a frame in between,
  // so one wait is enough for both.
  ASSERT_TRUE(Finish(*move.interpolation));
  Frames(1);
  ExpectNear(body.Position(), {0, 4, 0}, 1e-4f);
  ExpectSameRotation(body.Rotation(), Quaternion::Euler(0, 0, 90), 0.05f);
}

// ---- images and the components that work like them ----

TEST_F(TweenComponents, ImageComponentsFadeColourAndFillWithTheOptions) {
  SceneObject& o = UiObject("bar");
  auto& image = o.AddComponent<Host::Image>();
  auto& c = o.AddComponent<ImageInterpolation>();
  c.options = Once(1);
  c.options.ease = EaseType::Linear;

  c.method = "DOFade";
  c.startsValue = 0.2f;
  c.endsValue = 0.6f;
  c.Invoke();
  // One of eight linear steps: 0.2 + 0.4 / 8 = 0.25.
  EXPECT_FLOAT_EQ(image.GetColor().a, 0.25f);
  ASSERT_TRUE(Finish(*c.interpolation));
  EXPECT_FLOAT_EQ(image.GetColor().a, 0.6f);

  c.method = "DOColor";
  c.startsColor = Color::Red();
  c.finalColor = Color::Blue();
  c.Invoke();
  EXPECT_EQ(c.fromType, std::type_index(typeid(Color)));
  // An eighth of the way from red to blue: red falls to 0.875 while blue rises to 0.125.
  ExpectNear(image.GetColor(), {0.875f, 0, 0.125f, 1});
  ASSERT_TRUE(Finish(*c.interpolation));
  EXPECT_EQ(image.GetColor(), Color::Blue());

  c.method = "DOFillAmount";
  // A start below the fill range counts as 0 before the easing. The first step then gives 0.5 / 8
  // = 0.0625; easing from -1 itself would give -0.8125, still below zero. The reversed second play
  // comes back to 0, not to -1.
  c.startsValue = -1;
  c.endsValue = 0.5f;
  c.options.repeat = 2;
  c.options.repeatType = LoopType::Reverse;
  c.Invoke();
  EXPECT_FLOAT_EQ(image.FillAmount(), 0.0625f);
  ASSERT_TRUE(Finish(*c.interpolation));
  EXPECT_FLOAT_EQ(image.FillAmount(), 0);  // there and back
}

// Without colours the component makes 10 to 19 random ones, says so, and cycles through them with
// pickDuration per change and pickInterval between changes; the options are not used.
TEST_F(TweenComponents, PickingWithoutColoursMakesRandomOnesAndCycles) {
  SceneObject& o = UiObject("disco");
  auto& image = o.AddComponent<Host::Image>();
  auto& c = o.AddComponent<ImageInterpolation>();
  c.method = "DOPickColor";
  c.pickDuration = 0.5f;
  c.pickInterval = 0.25f;
  // A duration of 5 s and a single play are set on purpose: if the options were used, ten changes
  // in 60 frames could not happen.
  c.options = Once(5);
  c.options.repeat = 1;
  c.Invoke();

  // Read after Invoke, which fills the list; the warning has to name this same number.
  int n = static_cast<int>(c.colors.size());
  EXPECT_GE(n, 10);
  EXPECT_LE(n, 19);
  EXPECT_EQ(Warnings("There is no colors specified so " + std::to_string(n) + " colors was created"), 1);
  auto warning = std::find_if(mLog.Entries().begin(), mLog.Entries().end(),
                              [](const Host::LogEntry& e) { return e.level == Host::LogLevel::Warning; });
  ASSERT_NE(warning, mLog.Entries().end());
  EXPECT_EQ(warning->context, "disco");
  for (Color k : c.colors) EXPECT_EQ(k.a, 1);

  std::vector<Color> reached;
  // The change takes four steps and only the first ran inside Invoke, so this callback still
  // catches the first completion.
  c.interpolation->OnComplete([&](Interpolable&) { reached.push_back(image.GetColor()); });
  // The first change completes on frame 3 and the others follow every six frames, up to frame 57,
  // which makes ten. The next would come on frame 63, so the count doesn't hang on the last frame.
  Frames(60);
  EXPECT_EQ(reached.size(), 10u);  // 4 frames of change and 2 of rest each
  for (Color k : reached) EXPECT_NE(std::find(c.colors.begin(), c.colors.end(), k), c.colors.end());

  // Given colours are used as they are, with no warning.
  c.Stop();
  mLog.Clear();
  c.colors = {Color::Green()};
  c.Invoke();
  // The change needs three frames after Invoke, so the fourth falls into the rest, with the colour
  // standing at green.
  Frames(4);
  EXPECT_EQ(image.GetColor(), Color::Green());
  EXPECT_EQ(mLog.Count(Host::LogLevel::Warning), 0);
}

TEST_F(TweenComponents, EachImageLikeComponentDrivesItsOwnTarget) {
  struct Case {
    const char* name;
    // The lambdas return the base type, since the camera, sprite renderer, text and material
    // components derive from ImageInterpolation. That lets one loop set the same fields on all
    // four.
    std::function<ImageInterpolation&(SceneObject&)> add;  // adds the target and the component
    std::function<Color(SceneObject&)> read;
  };
  const std::vector<Case> cases = {
      {"camera",
       [](SceneObject& o) -> ImageInterpolation& {
         o.AddComponent<Host::Camera>().SetBackgroundColor(Color::Black());
         return o.AddComponent<CameraInterpolation>();
       },
       [](SceneObject& o) { return o.GetComponent<Host::Camera>()->BackgroundColor(); }},
      {"sprite renderer",
       [](SceneObject& o) -> ImageInterpolation& {
         o.AddComponent<Host::SpriteRenderer>();
         return o.AddComponent<SpriteRendererInterpolation>();
       },
       [](SceneObject& o) { return o.GetComponent<Host::SpriteRenderer>()->GetColor(); }},
      {"text",
       [](SceneObject& o) -> ImageInterpolation& {
         o.AddComponent<Host::Label>();
         return o.AddComponent<TextInterpolation>();
       },
       [](SceneObject& o) { return o.GetComponent<Host::Label>()->GetColor(); }},
      {"material",
       [](SceneObject& o) -> ImageInterpolation& {
         o.AddComponent<Host::SpriteRenderer>();
         return o.AddComponent<MaterialInterpolation>();
       },
       [](SceneObject& o) { return o.GetComponent<Host::Renderer>()->GetMaterial()->GetColor(); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SceneObject& o = UiObject(k.name);
    ImageInterpolation& c = k.add(o);
    c.method = "DOColor";
    c.startsColor = Color::Red();
    c.finalColor = Color::Green();
    c.options = Once(1);
    c.Invoke();
    ASSERT_TRUE(Finish(*c.interpolation));
    EXPECT_EQ(k.read(o), Color::Green());
    c.method = "DOPickColor";
    c.colors = {Color::Blue()};
    c.pickDuration = 0.5f;
    c.Invoke();
    // The change of 0.5 s is four steps, one of them inside Invoke, so blue is reached within
    // these frames.
    Frames(4);
    EXPECT_EQ(k.read(o), Color::Blue());
  }

  // The canvas group stands outside the table because it has only an alpha to drive and no colour.
  // One step from 1 towards 0.5 gives 1 - 0.5 / 8 = 0.9375.
  SceneObject& panel = UiObject("panel");
  auto& group = panel.AddComponent<Host::CanvasGroup>();
  auto& fade = panel.AddComponent<CanvasGroupInterpolation>();
  fade.method = "DOFade";
  fade.startsValue = 1;
  fade.endsValue = 0.5f;
  fade.options = Once(1);
  fade.Invoke();
  EXPECT_FLOAT_EQ(group.Alpha(), 0.9375f);
  ASSERT_TRUE(Finish(*fade.interpolation));
  EXPECT_FLOAT_EQ(group.Alpha(), 0.5f);
}

// DORandomColor cycles "_Color" and DOOffset slides "_MainTex" endlessly, with the component's own
// interval and duration; the renderer's own material changes, not the shared one.
TEST_F(TweenComponents, MaterialComponentsCycleColoursAndSlideTheTextureEndlessly) {
  SceneObject& o = Object("water");
  auto& renderer = o.AddComponent<Host::SpriteRenderer>();
  Host::Ref<Host::Material> shared = Host::Material::Create("shared");
  renderer.SetSharedMaterial(shared);

  auto& slide = o.AddComponent<MaterialInterpolation>();
  slide.method = "DOOffset";
  slide.offset = {1, 0};
  slide.duration = 0.5f;
  // A single play in the options must not end the slide, which is still running 24 frames later.
  slide.options.repeat = 1;
  slide.Invoke();
  // Taken after Invoke, so this is the material the slide already works on. The address check
  // makes the later checks on `shared` mean something.
  Host::Material& own = *renderer.GetMaterial();
  ASSERT_NE(&own, shared.Get());
  // The slide lasts 0.5 s, or four steps, so the step inside Invoke covers a quarter of the
  // offset. Three more frames complete it.
  ExpectNear(own.MainTextureOffset(), {0.25f, 0});
  Frames(3);
  ExpectNear(own.MainTextureOffset(), {1, 0});
  Frames(1);
  ExpectNear(own.MainTextureOffset(), {0.25f, 0});  // back to the start, again
  Frames(20);
  EXPECT_FALSE(slide.interpolation->IsTerminated());
  EXPECT_EQ(shared->MainTextureOffset(), Vector2(0, 0));

  // A second component on the same object, while the slide still runs: the two change different
  // properties of one material, so neither disturbs the other.
  auto& cycle = o.AddComponent<MaterialInterpolation>();
  cycle.method = "DORandomColor";
  cycle.duration = 0.5f;
  cycle.interval = 0.25f;
  cycle.Invoke();
  std::vector<Color> reached;
  cycle.interpolation->OnComplete([&](Interpolable&) { reached.push_back(own.GetColor()); });
  Frames(60);
  // Four steps of change and two of rest make six frames for each colour, so 60 frames hold ten
  // completions.
  EXPECT_EQ(reached.size(), 10u);
  EXPECT_NE(reached.front(), reached.back());
  EXPECT_EQ(shared->GetColor(), Color::White());
}

// ---- errors ----

TEST_F(TweenComponents, InvokeRaisesWhenNothingMatchesAndStoresNothing) {
  struct Case {
    const char* name;
    std::function<InterpolationComponent&(SceneObject&)> add;
    const char* method;
  };
  // The target is present in each case, so the throw comes from the method alone. "DOFadeIn" would
  // pass the prefix match of methodType() as DOFade, yet Invoke looks for an operation of that
  // very name that takes both a start and an end value.
  const std::vector<Case> cases = {
      {"two-parameter operation",
       [](SceneObject& o) -> InterpolationComponent& {
         o.AddComponent<Host::CanvasGroup>();
         return o.AddComponent<CanvasGroupInterpolation>();
       },
       "DOFadeIn"},
      {"unknown name",
       [](SceneObject& o) -> InterpolationComponent& {
         o.AddComponent<Host::Image>();
         return o.AddComponent<ImageInterpolation>();
       },
       "Jump"},
      {"operation of another group",
       [](SceneObject& o) -> InterpolationComponent& {
         o.AddComponent<Host::CanvasGroup>();
         return o.AddComponent<CanvasGroupInterpolation>();
       },
       "DOColor"},
      {"random colours of an image",
       [](SceneObject& o) -> InterpolationComponent& {
         o.AddComponent<Host::Image>();
         return o.AddComponent<ImageInterpolation>();
       },
       "DORandomColor"},
      {"rotation of a rect transform in 2D",
       [](SceneObject& o) -> InterpolationComponent& { return o.AddComponent<TransformInterpolation>(); },
       "DORotate2D"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    InterpolationComponent& c = k.add(UiObject(k.name));
    c.method = k.method;
    EXPECT_THROW(c.Invoke(), std::invalid_argument);
    EXPECT_EQ(c.interpolation, nullptr);
    EXPECT_FALSE(c.IsPlaying());
  }
}

TEST_F(TweenComponents, InvokeWithoutTheTargetComponentRaisesAndChangesNothing) {
  auto& image = Object("empty").AddComponent<ImageInterpolation>();
  // With an empty list this method normally makes random colours and logs a warning. That the list
  // stays empty and the log has no warning shows that the target is looked up before either
  // happens.
  image.method = "DOPickColor";
  // A missing target is a runtime_error and an unknown method an invalid_argument. Neither type
  // derives from the other, so these checks keep the two failures apart.
  EXPECT_THROW(image.Invoke(), std::runtime_error);
  EXPECT_EQ(image.interpolation, nullptr);
  EXPECT_TRUE(image.colors.empty());
  EXPECT_EQ(mLog.Count(Host::LogLevel::Warning), 0);

  auto& material = Object("no renderer").AddComponent<MaterialInterpolation>();
  material.method = "DOOffset";
  EXPECT_THROW(material.Invoke(), std::runtime_error);
  auto& body = Object("no body").AddComponent<RigidbodyInterpolation>();
  body.method = "DORotate2D";
  EXPECT_THROW(body.Invoke(), std::runtime_error);
  EXPECT_EQ(body.interpolation, nullptr);
}

// A material without the colour property logs its error; Invoke then raises and starts nothing.
TEST_F(TweenComponents, AMaterialWithoutTheColourMakesInvokeRaise) {
  for (const char* method : {"DOFade", "DOColor", "DOPickColor", "DORandomColor"}) {
    SCOPED_TRACE(method);
    SceneObject& o = Object("matte");
    // The "Unlit/Texture" shader has no colour property, so the material is there but can't be
    // tinted.
    o.AddComponent<Host::SpriteRenderer>().SetSharedMaterial(Host::Material::Create("plain", "Unlit/Texture"));
    auto& c = o.AddComponent<MaterialInterpolation>();
    c.method = method;
    // Given so that DOPickColor doesn't have to make random colours first; the other methods don't
    // need the list.
    c.colors = {Color::Red()};
    // Cleared in each round, or the error of an earlier method would satisfy the check for this
    // one.
    mLog.Clear();
    EXPECT_THROW(c.Invoke(), std::runtime_error);
    EXPECT_EQ(c.interpolation, nullptr);
    EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "This material has no"));
  }
}

// Before the first frame: a missing target skips the start quietly; a bad method is logged rather
// than escaping the frame.
TEST_F(TweenComponents, TheFirstFrameStartSkipsAMissingTargetAndLogsABadMethod) {
  auto& missing = Configured<ImageInterpolation>(UiObject("no image"), [](ImageInterpolation& c) {
    c.method = "DOFade";
    c.playOnStart = true;
  });
  SceneObject& label = UiObject("title");
  // On a UI object DOMoveLocal is looked up among the RectTransform operations, where no version
  // takes a start and an end value. Invoke would throw here, and the frame start turns that into a
  // log entry.
  auto& bad = Configured<TransformInterpolation>(label, [](TransformInterpolation& c) {
    c.method = "DOMoveLocal";
    c.playOnStart = true;
  });
  auto& idle = Configured<TransformInterpolation>(Object("idle"), [](TransformInterpolation& c) {
    c.method = "DOScale";
    c.options = Once(1);
  });
  mLog.Clear();
  // The starts are tried in the first frame. The second shows that a failed one isn't tried again,
  // as the error count stays at 1.
  Frames(2);
  EXPECT_EQ(missing.interpolation, nullptr);
  EXPECT_EQ(bad.interpolation, nullptr);
  EXPECT_EQ(idle.interpolation, nullptr);  // playOnStart is off
  // The single error belongs to `bad`; the missing image added none.
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 1);
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "RectTransformExtensions::DOMoveLocal(Host::RectTransform"));
}
