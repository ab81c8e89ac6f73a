// Animation records as data: properties, copying, typed values and the XML form.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "animation/Animation.h"
#include "support/HeadlessWorld.h"

namespace {

using namespace VantorEngine;
using Interpolations::EaseType;
using Interpolations::LoopType;
using Interpolations::RotationMode;

// The tests treat records as plain data: they set fields, save them to XML, load them into other
// records and compare, without starting a tween. Wrap holds the output of Save below a root
// element, where Load looks for it, while Record and Parse supply handwritten text for input that
// Save would not produce. The world serves to give the records a target and to collect logged
// errors.
class RecordXmlTest : public TestSupport::HeadlessWorldTest {
 protected:
  // Each call creates another object, so a test that wants two records on one target keeps the
  // reference.
  Host::Transform& Target() { return World().CreateSceneObject("Target").GetTransform(); }

  // The text of the record element `name` as pugixml writes it, inside a root element.
  static pugi::xml_document Wrap(TeskAnimation& record, const std::string& name) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("root");
    // Save must work on the same document, because pugixml moves nodes only within one document.
    root.append_move(record.Save(doc, name));
    return doc;
  }
  static pugi::xml_document Parse(const std::string& text) {
    pugi::xml_document doc;
    // An ASSERT needs a function that returns void, so bad text is reported here and the test goes
    // on with what was parsed.
    EXPECT_TRUE(doc.load_string(text.c_str())) << text;
    return doc;
  }
  // Nearly every field differs from its default, such as duration 2 instead of 1 and Reverse
  // instead of Restart, so a field that Load skipped would show. "Type" is Scale whatever the
  // name, and `extra` goes last inside the element, where the tests put a curve.
  static std::string Record(const std::string& name, const std::string& from, const std::string& to,
                            const std::string& extra = "", const std::string& repeat = "1") {
    return "<root><" + name + "><from>" + from + "</from><to>" + to +
           "</to><Type>Scale</Type><delay>0.25</delay><duration>2</duration><repeat>" + repeat +
           "</repeat><repeatInterval>0.5</repeatInterval><loopType>Reverse</loopType><ease>SineOut</ease>"
           "<FadableComponentType>Image</FadableComponentType><rotationMode>Around360</rotationMode>" +
           extra + "</" + name + "></root>";
  }
};

TEST_F(RecordXmlTest, SettersClampAndResetLoopDoesNot) {
  TeskScale r(Target());
  EXPECT_EQ(r.Duration(), 1);
  EXPECT_EQ(r.Repeat(), 1);
  EXPECT_EQ(r.AnimationType(), TeskAnimationType::Scale);
  r.SetDuration(-2);
  r.SetDelay(-1);
  // -1 means endless and is the lowest repeat the setter stores, so -5 becomes -1, while the times
  // stop at 0.
  r.SetRepeat(-5);
  r.SetRepeatInterval(-0.5f);
  EXPECT_EQ(r.Duration(), 0);
  EXPECT_EQ(r.Delay(), 0);
  EXPECT_EQ(r.Repeat(), -1);
  EXPECT_EQ(r.RepeatInterval(), 0);
  r.SetRepeat(4);
  r.SetRepeatInterval(2);
  r.SetLoopType(LoopType::Reverse);
  // Brings repeat, interval and loop type back to the values of a new record.
  r.ResetLoop();
  EXPECT_EQ(r.Repeat(), 1);
  EXPECT_EQ(r.RepeatInterval(), 0);
  EXPECT_EQ(r.loopType(), LoopType::Restart);
}

TEST_F(RecordXmlTest, SaveWritesChildrenInOrderWithCompactNumbers) {
  TeskRotation r(Target());
  r.SetStartValue(Host::Vector3(0.5f, -90, 1));
  // Numbers keep up to seven significant digits and turn to an exponent when very large or small:
  // 1/3 gives 0.3333333, 123456789 gives 1.234568E+08 and 0.00001 gives 1E-05.
  r.SetEndValue(Host::Vector3(1.0f / 3.0f, 123456789.0f, 0.00001f));
  r.SetDelay(0.2f);
  r.SetEase(EaseType::BackOut);
  r.SetRotationMode(RotationMode::Around360);
  pugi::xml_document doc = Wrap(r, "Rotation");
  std::ostringstream out;
  // Raw format adds no line breaks or indentation, so the order of the children and their text can
  // be checked as one string.
  doc.child("root").child("Rotation").print(out, "", pugi::format_raw);
  EXPECT_EQ(out.str(),
            "<Rotation><from>0.5,-90,1</from><to>0.3333333,1.234568E+08,1E-05</to><Type>Rotation</Type>"
            "<delay>0.2</delay><duration>1</duration><repeat>1</repeat><repeatInterval>0</repeatInterval>"
            "<loopType>Restart</loopType><ease>BackOut</ease><FadableComponentType>None</FadableComponentType>"
            "<rotationMode>Around360</rotationMode></Rotation>");
}

TEST_F(RecordXmlTest, CurveElementOnlyForACurveWithKeys) {
  TeskFade r(Target());
  EXPECT_FALSE(Wrap(r, "Fade").child("root").child("Fade").child("AnimationCurve"));
  // A curve without keys is left out just like a missing one, so after a save and a load it comes
  // back as null.
  r.SetMotion(std::make_shared<Host::AnimationCurve>());
  EXPECT_FALSE(Wrap(r, "Fade").child("root").child("Fade").child("AnimationCurve"));
  // Motion() hands out the record's own curve, so the key added here is part of the next save. Its
  // numbers are time, value, in tangent and out tangent.
  r.Motion()->AddKey(Host::Keyframe(0, 0, 0.5f, 2));
  pugi::xml_document doc = Wrap(r, "Fade");
  pugi::xml_node curve = doc.child("root").child("Fade").child("AnimationCurve");
  ASSERT_TRUE(curve);
  std::ostringstream out;
  curve.print(out, "", pugi::format_raw);
  EXPECT_EQ(out.str(),
            "<AnimationCurve><keyframe><time>0</time><value>0</value><inTangent>0.5</inTangent>"
            "<outTangent>2</outTangent></keyframe></AnimationCurve>");
}

// Every field the XML form holds survives a save and a load into a fresh record.
TEST_F(RecordXmlTest, RoundTripKeepsEveryField) {
  Host::Transform& t = Target();
  TeskTranslation a(t);
  // These values have an exact binary form and can be compared for equality; 0.3 has none, so the
  // repeat interval is compared with FLOAT_EQ.
  a.SetStartValue(Host::Vector3(1.5f, -2, 0.125f));
  a.SetEndValue(Host::Vector3(-7, 3.25f, 100));
  a.SetDelay(0.75f);
  a.SetDuration(2.5f);
  a.SetRepeat(-1);
  a.SetRepeatInterval(0.3f);
  a.SetLoopType(LoopType::Reverse);
  a.SetEase(EaseType::Custom);
  // A translation fades nothing, yet the field is saved and loaded, as the XML form is the same
  // for every kind of record.
  a.SetFadableComponentType(FadableComponent::SpriteRenderer);
  a.SetRotationMode(RotationMode::Around360);
  a.SetMotion(std::make_shared<Host::AnimationCurve>(
      std::vector<Host::Keyframe>{{0, 0, 0, 1.5f}, {0.4f, 1.25f, -2, 3}, {1, 1, 0.5f, 0}}));
  pugi::xml_document doc = Wrap(a, "Translation");

  TeskTranslation b(t);
  ASSERT_TRUE(b.Load(doc, "Translation"));
  EXPECT_EQ(b.GetStartValue<Host::Vector3>(), a.GetStartValue<Host::Vector3>());
  EXPECT_EQ(b.GetEndValue<Host::Vector3>(), a.GetEndValue<Host::Vector3>());
  EXPECT_EQ(b.AnimationType(), TeskAnimationType::Translation);
  EXPECT_EQ(b.Delay(), 0.75f);
  EXPECT_EQ(b.Duration(), 2.5f);
  EXPECT_EQ(b.Repeat(), -1);
  EXPECT_FLOAT_EQ(b.RepeatInterval(), 0.3f);
  EXPECT_EQ(b.loopType(), LoopType::Reverse);
  EXPECT_EQ(b.Ease(), EaseType::Custom);
  EXPECT_EQ(b.FadableComponentType(), FadableComponent::SpriteRenderer);
  EXPECT_EQ(b.RotationMode(), RotationMode::Around360);
  ASSERT_TRUE(b.Motion());
  EXPECT_EQ(b.Motion()->Keys(), a.Motion()->Keys());

  // A fade stores one number in "from" and "to" where the other kinds store three.
  TeskFade fa(t), fb(t);
  fa.SetStartValue(0.25f);
  fa.SetEndValue(1.0f);
  fa.SetEase(EaseType::ElasticInOut);
  pugi::xml_document fdoc = Wrap(fa, "Fade");
  ASSERT_TRUE(fb.Load(fdoc, "Fade"));
  EXPECT_EQ(fb.GetStartValue<float>(), 0.25f);
  EXPECT_EQ(fb.GetEndValue<float>(), 1.0f);
  EXPECT_EQ(fb.Ease(), EaseType::ElasticInOut);
  EXPECT_EQ(fb.AnimationType(), TeskAnimationType::Fade);
}

TEST_F(RecordXmlTest, LoadStoresRepeatAsWrittenAndClearsAMissingCurve) {
  TeskScale r(Target());
  // Gives the record a curve beforehand, so a null Motion() afterwards shows that the load removed
  // it.
  r.SetMotion(std::make_shared<Host::AnimationCurve>(Host::AnimationCurve::Linear(0, 0, 1, 1)));
  ASSERT_TRUE(r.Load(Parse(Record("Scale", "1,2,3", "4,5,6", "", "-5")), "Scale"));
  // Load goes past the clamp of SetRepeat, which would have made this -1.
  EXPECT_EQ(r.Repeat(), -5);
  EXPECT_EQ(r.Motion(), nullptr);
  EXPECT_EQ(r.Delay(), 0.25f);
  EXPECT_EQ(r.loopType(), LoopType::Reverse);
  EXPECT_EQ(r.Ease(), EaseType::SineOut);
  EXPECT_EQ(r.FadableComponentType(), FadableComponent::Image);
  EXPECT_EQ(r.RotationMode(), RotationMode::Around360);
}

TEST_F(RecordXmlTest, CurveKeysAreReadFromEveryChildWhateverItsName) {
  TeskScale r(Target());
  // The second key is called "k" and lists its fields in reverse, yet gives time 1, value 0.5 and
  // tangents -1 and 0: the fields inside a key are found by name, not by place.
  std::string curve =
      "<AnimationCurve><keyframe><time>0</time><value>1</value><inTangent>2</inTangent><outTangent>3</outTangent>"
      "</keyframe><k><outTangent>0</outTangent><inTangent>-1</inTangent><value>0.5</value><time>1</time></k>"
      "</AnimationCurve>";
  ASSERT_TRUE(r.Load(Parse(Record("Scale", "0,0,0", "1,1,1", curve)), "Scale"));
  ASSERT_TRUE(r.Motion());
  EXPECT_EQ(r.Motion()->Keys(), (std::vector<Host::Keyframe>{{0, 1, 2, 3}, {1, 0.5f, -1, 0}}));
}

// One text for "from"; `value` counts only when `loads` is true.
struct VectorCase {
  const char* text;
  bool loads;
  Host::Vector3 value;
};

// The text is split at commas, empty parts are dropped and the first three are used. "1,,2,3"
// gives 1, 2, 3 and "1,2,3,4" loses its 4, but "1,,2" keeps only two parts and fails. Spaces
// around a number do no harm, a part that is no number does.
TEST_F(RecordXmlTest, VectorTextsDropEmptyPartsAndNeedThree) {
  const VectorCase cases[] = {
      {"1,2,3", true, {1, 2, 3}},   {"1,,2,3", true, {1, 2, 3}},    {",1.5,-2,,3,", true, {1.5f, -2, 3}},
      {"1,2,3,4", true, {1, 2, 3}}, {" 1, 2 ,3 ", true, {1, 2, 3}}, {"1,2", false, {}},
      {"1,,2", false, {}},          {"1,x,3", false, {}},           {",,,", false, {}},
  };
  for (const auto& c : cases) {
    TeskScale r(Target());
    // A marker that no case contains, so a failed load that still wrote the value would be
    // noticed.
    r.SetStartValue(Host::Vector3(9, 9, 9));
    bool loaded = r.Load(Parse(Record("Scale", c.text, "0,0,0")), "Scale");
    EXPECT_EQ(loaded, c.loads) << c.text;
    EXPECT_EQ(r.GetStartValue<Host::Vector3>(), c.loads ? c.value : Host::Vector3(9, 9, 9)) << c.text;
  }
}

// One broken text; `what` labels it in failure messages and also picks out the one case whose
// delay is not checked.
struct BadCase {
  const char* what;
  std::string xml;
  bool typeStored;  // "Type" itself was read before the failure
};

// A failed load stores nothing it read, except a well-read "Type".
TEST_F(RecordXmlTest, MalformedElementsFailAndKeepSettings) {
  // Works on a copy and changes the first match, so `good` stays whole for the next case. The
  // searched text must occur in it, or std::string::replace throws std::out_of_range.
  auto replace = [](std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
  };
  const std::string good = Record("Scale", "1,2,3", "4,5,6");
  const BadCase cases[] = {
      {"no record element", "<root><Other/></root>", false},
      {"no root element", "<Scale/>", false},
      {"type in lower case", replace(good, "<Type>Scale", "<Type>scale"), false},
      {"type is a number", replace(good, "<Type>Scale", "<Type>2"), false},
      {"missing delay", replace(good, "<delay>0.25</delay>", ""), true},
      {"empty duration", replace(good, "<duration>2</duration>", "<duration></duration>"), true},
      {"bad number", replace(good, "<duration>2", "<duration>2s"), true},
      {"comma decimal", replace(good, "<delay>0.25", "<delay>0,25"), true},
      {"fractional repeat", replace(good, "<repeat>1", "<repeat>1.5"), true},
      {"unknown ease", replace(good, "<ease>SineOut", "<ease>Wobbly"), true},
      {"unknown loop", replace(good, "<loopType>Reverse", "<loopType>PingPong"), true},
      {"unknown fadable", replace(good, "<FadableComponentType>Image", "<FadableComponentType>Mesh"), true},
      {"unknown rotation mode", replace(good, "<rotationMode>Around360", "<rotationMode>Slow"), true},
      {"bad key",
       replace(good, "</Scale>", "<AnimationCurve><keyframe><time>0</time></keyframe></AnimationCurve></Scale>"), true},
      {"missing to", replace(good, "<to>4,5,6</to>", ""), true},
  };
  for (const auto& c : cases) {
    TeskScale r(Target());
    // Deliberately not the record's own type: it turns into Scale only if the load stored a "Type"
    // it had read.
    r.SetAnimationType(TeskAnimationType::Fade);
    r.SetDelay(7);
    r.SetStartValue(Host::Vector3(9, 9, 9));
    mLog.Clear();
    EXPECT_FALSE(r.Load(Parse(c.xml), "Scale")) << c.what;
    EXPECT_EQ(r.AnimationType(), c.typeStored ? TeskAnimationType::Scale : TeskAnimationType::Fade) << c.what;
    // This holds for "missing to" as well, where "from" was well formed: the start value is not
    // stored unless "to" can be read too.
    EXPECT_EQ(r.GetStartValue<Host::Vector3>(), Host::Vector3(9, 9, 9)) << c.what;
    // Exactly one error for each failed load, so a single fault does not set off a series of
    // messages.
    EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 1) << c.what;
    // The base fields are kept unless only "from"/"to" failed (they are read after the base).
    if (std::string(c.what) != "missing to") {
      EXPECT_EQ(r.Delay(), 7) << c.what;
    }
  }
}

TEST_F(RecordXmlTest, NumbersReadAsWrittenAcrossTheRange) {
  // Covers zero, a negative, a very small number, one close to the largest float, and fractions
  // that have no exact decimal or binary form.
  const float values[] = {0.0f, -0.5f, 1e-5f, 3.4e38f, -1.0f / 7.0f, 12345.67f};
  for (float v : values) {
    TeskFade a(Target()), b(Target());
    a.SetStartValue(v);
    // The delay setter turns negatives into 0, so the absolute value is used: -0.5 is stored as
    // 0.5.
    a.SetDelay(std::fabs(v));
    ASSERT_TRUE(b.Load(Wrap(a, "Fade"), "Fade")) << v;
    // Seven digits do not always give back the same bits, as with -1/7 written as -0.1428571, so a
    // few units in the last place are allowed.
    EXPECT_FLOAT_EQ(b.GetStartValue<float>(), v);
    EXPECT_FLOAT_EQ(b.Delay(), std::fabs(v));
  }
}

TEST_F(RecordXmlTest, CopySharesTheCurveAndRefusesAnotherKindAfterTheSettings) {
  Host::Transform& t = Target();
  TeskTranslation a(t);
  a.SetStartValue(Host::Vector3(1, 2, 3));
  a.SetEndValue(Host::Vector3(4, 5, 6));
  a.SetDelay(0.5f);
  a.SetRepeat(3);
  a.SetEase(EaseType::QuadIn);
  a.SetRotationMode(RotationMode::Around360);
  a.SetMotion(std::make_shared<Host::AnimationCurve>());
  a.SetFadableComponentType(FadableComponent::Text);

  TeskScale s(t);  // vector records copy among themselves
  s.Copy(a);
  EXPECT_EQ(s.GetStartValue<Host::Vector3>(), Host::Vector3(1, 2, 3));
  EXPECT_EQ(s.GetEndValue<Host::Vector3>(), Host::Vector3(4, 5, 6));
  EXPECT_EQ(s.Delay(), 0.5f);
  EXPECT_EQ(s.Repeat(), 3);
  EXPECT_EQ(s.Ease(), EaseType::QuadIn);
  EXPECT_EQ(s.FadableComponentType(), FadableComponent::Text);
  // Both records now point to the same curve object, so a key added through one shows up in the
  // other.
  EXPECT_EQ(s.Motion().get(), a.Motion().get());
  // Kind and rotation mode stay the record's own: the source has Around360, but the scale keeps
  // Fast.
  EXPECT_EQ(s.AnimationType(), TeskAnimationType::Scale);
  EXPECT_EQ(s.RotationMode(), RotationMode::Fast);

  // From a record of another kind the shared settings are copied first, then the values refuse.
  TeskFade f(t);
  f.SetStartValue(0.25f);
  f.SetEndValue(0.75f);
  // The exception comes after the settings were written, so a caller that catches it holds a mixed
  // record: delay 0.5 and repeat 3 from the source, but still its own 0.25 and 0.75.
  EXPECT_THROW(f.Copy(a), std::invalid_argument);
  EXPECT_EQ(f.Delay(), 0.5f);
  EXPECT_EQ(f.Repeat(), 3);
  EXPECT_EQ(f.Ease(), EaseType::QuadIn);
  EXPECT_EQ(f.FadableComponentType(), FadableComponent::Text);
  EXPECT_EQ(f.Motion().get(), a.Motion().get());
  EXPECT_EQ(f.GetStartValue<float>(), 0.25f);
  EXPECT_EQ(f.GetEndValue<float>(), 0.75f);
  EXPECT_EQ(f.AnimationType(), TeskAnimationType::Fade);

  TeskFade other(t);
  other.SetDelay(2);
  other.SetStartValue(1.0f);
  // The other direction behaves the same: the scale takes the delay of 2 and keeps the vectors it
  // got from the translation.
  EXPECT_THROW(s.Copy(other), std::invalid_argument);
  EXPECT_EQ(s.Delay(), 2);
  EXPECT_EQ(s.GetStartValue<Host::Vector3>(), Host::Vector3(1, 2, 3));
}

// The value type is a template argument, so a mismatch compiles and shows up only as an exception
// at run time. A fade holds a float, a rotation a Vector3.
TEST_F(RecordXmlTest, TypedValuesRefuseTheOtherType) {
  TeskFade f(Target());
  TeskRotation r(Target());
  EXPECT_THROW(f.GetStartValue<Host::Vector3>(), std::invalid_argument);
  EXPECT_THROW(f.SetEndValue(Host::Vector3()), std::invalid_argument);
  EXPECT_THROW(r.GetEndValue<float>(), std::invalid_argument);
  EXPECT_THROW(r.SetStartValue(1.0f), std::invalid_argument);
  // An int is refused like the float before it; a single number is not spread over the three axes.
  EXPECT_THROW(r.SetStartValue(1), std::invalid_argument);
}

}  // namespace
