// The table of component tween operations by group, name and parameter kinds.
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <typeindex>

#include "TweenFixture.h"
#include "host/audio/Audio.h"
#include "host/physics/Physics.h"
#include "tween/ComponentTweenTable.h"

using namespace ComponentTweenTests;
using namespace VantorEngine::Interpolations;
using Host::Color;
using Host::Quaternion;
using Host::Vector2;
using Host::Vector3;
using VantorEngine::Array;
using VantorEngine::List;

namespace {

// Supplies a target object and a sample value for a requested kind, each looked up by
// std::type_index in a static map built on first use. A kind without a row gives nullptr or an
// empty std::any, which the first test asserts against, so a table entry that uses a new kind
// needs a row here as well.
class Table : public TweenFixture {
 protected:
  // A fresh target of the given kind.
  Host::Object* MakeTarget(std::type_index kind) {
    // Obtained before the kind is looked at, so a material target also leaves this scene object
    // behind. Both transform kinds are answered with the transform the object already has, and no
    // component is added for them.
    Host::SceneObject& o = UiObject("target");
    if (kind == typeid(Host::Transform) || kind == typeid(Host::RectTransform)) return &o.GetTransform();
    if (kind == typeid(Host::Material)) return Host::Material::Create("m").Get();
    // Each lambda returns its own component pointer type, and the std::function signature converts
    // it to Host::Object*, which lets one map hold them all. The lambdas capture nothing and take
    // the scene object as a parameter, so the static map stays valid from one test to the next.
    static const std::map<std::type_index, std::function<Host::Object*(Host::SceneObject&)>> adders = {
        {typeid(Host::AudioSource), [](Host::SceneObject& s) { return &s.AddComponent<Host::AudioSource>(); }},
        {typeid(Host::Camera), [](Host::SceneObject& s) { return &s.AddComponent<Host::Camera>(); }},
        {typeid(Host::CanvasGroup), [](Host::SceneObject& s) { return &s.AddComponent<Host::CanvasGroup>(); }},
        {typeid(Host::Image), [](Host::SceneObject& s) { return &s.AddComponent<Host::Image>(); }},
        {typeid(Host::Label), [](Host::SceneObject& s) { return &s.AddComponent<Host::Label>(); }},
        {typeid(Host::Light), [](Host::SceneObject& s) { return &s.AddComponent<Host::Light>(); }},
        {typeid(Host::LineRenderer), [](Host::SceneObject& s) { return &s.AddComponent<Host::LineRenderer>(); }},
        {typeid(Host::TrailRenderer), [](Host::SceneObject& s) { return &s.AddComponent<Host::TrailRenderer>(); }},
        {typeid(Host::SpriteRenderer), [](Host::SceneObject& s) { return &s.AddComponent<Host::SpriteRenderer>(); }},
        {typeid(Host::Rigidbody), [](Host::SceneObject& s) { return &s.AddComponent<Host::Rigidbody>(); }},
        {typeid(Host::Rigidbody2D), [](Host::SceneObject& s) { return &s.AddComponent<Host::Rigidbody2D>(); }},
    };
    auto found = adders.find(kind);
    return found == adders.end() ? nullptr : found->second(o);
  }
  // A std::any remembers the exact type put into it, so each sample must have precisely the type
  // of its key: 0.5f is a float and 3 is an int. The string is wrapped explicitly because a bare
  // literal would be held as const char*.
  static std::any Sample(std::type_index kind) {
    static const std::map<std::type_index, std::any> samples = {
        {typeid(float), 0.5f},
        {typeid(int), 3},
        {typeid(Color), Color::Red()},
        {typeid(Vector2), Vector2(1, 1)},
        {typeid(Vector3), Vector3(1, 1, 1)},
        {typeid(Quaternion), Quaternion::Euler(0, 0, 90)},
        {typeid(DoubleColor), DoubleColor::red()},
        {typeid(List<Color>), List<Color>{Color::Red()}},
        {typeid(Array<Color>), Array<Color>{Color::Red()}},
        {typeid(std::string), std::string("_Color")},
    };
    auto found = samples.find(kind);
    return found == samples.end() ? std::any() : found->second;
  }
};

}  // namespace

// Every entry takes values of exactly the kinds it lists and builds a tween that plays.
TEST_F(Table, EveryOperationIsCallableWithTheKindsItLists) {
  const ComponentTweenTable& table = ComponentTweenTable::Get();
  ASSERT_FALSE(table.Operations().empty());
  for (const auto& op : table.Operations()) {
    SCOPED_TRACE(std::string(ExtensionClassName(op.group)) + "::" + op.name + " " + KindName(op.kinds[1]) + ", " +
                 KindName(op.kinds[2]));
    // kinds[0] is the target, kinds[1] and kinds[2] are the two values, and kinds[3] is the number
    // that Call takes last. That number is not passed as a std::any, so it has to be float for
    // every entry.
    EXPECT_EQ(op.kinds[3], std::type_index(typeid(float)));
    Host::Object* target = MakeTarget(op.kinds[0]);
    ASSERT_NE(target, nullptr);
    std::any from = Sample(op.kinds[1]), to = Sample(op.kinds[2]);
    // ASSERT returns from the test body, so the first entry without a sample, target or tween ends
    // the whole loop instead of going on with an empty value or a null pointer.
    ASSERT_TRUE(from.has_value() && to.has_value());
    InterpolablePtr tween = table.Call(op.group, op.name, *target, op.kinds[0], from, to, 1);
    ASSERT_TRUE(tween);
    tween->Start();
    // With 1 as the last argument of Call, two frames must not be enough to finish the tween, or
    // the check below would fail.
    Frames(2);
    EXPECT_TRUE(tween->IsPlaying());
    VantorEngine::Vantor::Clear();
  }
}

// Compares each pair once by starting j after i: three operations give 0-1, 0-2 and 1-2. A name
// may repeat as long as the group or any of the kinds differs; a full repeat would give a lookup
// by these keys two candidates.
TEST_F(Table, NoTwoOperationsShareAGroupANameAndKinds) {
  const auto& ops = ComponentTweenTable::Get().Operations();
  for (std::size_t i = 0; i < ops.size(); ++i)
    for (std::size_t j = i + 1; j < ops.size(); ++j)
      EXPECT_FALSE(ops[i].group == ops[j].group && ops[i].name == ops[j].name && ops[i].kinds == ops[j].kinds)
          << ops[i].name;
}

// Overloads are told apart by their kinds, and the call reaches the overload asked for.
TEST_F(Table, OverloadsResolveByParameterKinds) {
  const ComponentTweenTable& table = ComponentTweenTable::Get();
  const auto* list = table.Find(ExtensionClass::ImageExtensions, "DOPickColor", typeid(Host::Image),
                                typeid(List<Color>), typeid(float));
  const auto* array = table.Find(ExtensionClass::ImageExtensions, "DOPickColor", typeid(Host::Image),
                                 typeid(Array<Color>), typeid(float));
  // Both lookups must succeed first, because the inequality below would also hold if just one of
  // them were null.
  ASSERT_TRUE(list && array);
  EXPECT_NE(list, array);
  // The name and kinds are the ones found above, so the null result shows that the group is part
  // of the key.
  EXPECT_EQ(table.Find(ExtensionClass::TextExtensions, "DOPickColor", typeid(Host::Image), typeid(List<Color>),
                       typeid(float)),
            nullptr);

  Host::Material& m = *Host::Material::Create("sky", "Skybox/Panoramic");
  m.SetColor("_Tint", Color::Black());
  // A std::string followed by a Color selects the overload that takes a property name and an end
  // value. No frame is run before the check, so Start itself applies the first step: an eighth of
  // the way from black to white, with alpha 1 at both ends.
  InterpolablePtr named = table.Call(ExtensionClass::MaterialExtensions, "DOColor", m, typeid(Host::Material),
                                     std::string("_Tint"), Color::White(), 1);
  ASSERT_TRUE(named);
  named->Start();
  ExpectNear(m.GetColor("_Tint"), {0.125f, 0.125f, 0.125f, 1});
  // The (from, to) overload on the main colour, which this material lacks: logged, no tween.
  EXPECT_EQ(table.Call(ExtensionClass::MaterialExtensions, "DOColor", m, typeid(Host::Material), Color::Black(),
                       Color::White(), 1),
            nullptr);
  EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, "This material has no  _Color property"));

  // A rect transform passed as a plain transform reaches the transform operations.
  Host::SceneObject& ui = UiObject("button");
  // The kind is passed separately from the object and decides the lookup. Start again moves an
  // eighth of the way: 0 + 0.125 * 8 = 1 on each axis.
  InterpolablePtr scale = table.Call(ExtensionClass::TransformExtensions, "DOScale", ui.GetTransform(),
                                     typeid(Host::Transform), Vector3::Zero(), Vector3(8, 8, 8), 1);
  scale->Start();
  EXPECT_EQ(ui.GetTransform().LocalScale(), Vector3(1, 1, 1));
}

// Each case makes a call that must throw std::invalid_argument and looks for its message anywhere
// in the error text, so a case may list just the telling part.
TEST_F(Table, ACallThatMatchesNothingNamesWhatWasAskedFor) {
  const ComponentTweenTable& table = ComponentTweenTable::Get();
  auto& image = UiObject("logo").AddComponent<Host::Image>();
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
  };
  // Values are matched by exact kind and not converted, so the plain 0 and 1 of "wrong kinds" are
  // reported as int, and an empty std::any as "nothing". In the last case the stated kind is
  // Host::Label while the object is an image, which gives a different message.
  const std::vector<Case> cases = {
      {"two-parameter operation",
       [&] {
         table.Call(ExtensionClass::ImageExtensions, "DOFillAmountIn", image, typeid(Host::Image), 0.0f, 1.0f, 0);
       },
       "There is no operation ImageExtensions::DOFillAmountIn(Host::Image, float, float, float)"},
      {"wrong kinds",
       [&] { table.Call(ExtensionClass::ImageExtensions, "DOFade", image, typeid(Host::Image), 0, 1, 0); },
       "ImageExtensions::DOFade(Host::Image, int, int, float)"},
      {"another group",
       [&] { table.Call(ExtensionClass::TextExtensions, "DOFade", image, typeid(Host::Image), 0.0f, 1.0f, 0); },
       "TextExtensions::DOFade(Host::Image, float, float, float)"},
      {"no value",
       [&] { table.Call(ExtensionClass::ImageExtensions, "DOFade", image, typeid(Host::Image), std::any(), 1.0f, 0); },
       "ImageExtensions::DOFade(Host::Image, nothing, float, float)"},
      {"target of another kind",
       [&] { table.Call(ExtensionClass::TextExtensions, "DOFade", image, typeid(Host::Label), 0.0f, 1.0f, 0); },
       "cannot be called on a Host::Image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      // Reached when the call returns without throwing. The failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // All the cases share this image, so one check after the loop shows that no rejected call
  // changed its colour.
  EXPECT_EQ(image.GetColor(), Color::White());
}
