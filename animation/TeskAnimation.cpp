// Records as data: properties, copying, typed values and the XML form. Playing is in
// TeskAnimationPlay.cpp.
#include "animation/TeskAnimation.h"

#include <string>
#include <vector>

#include "animation/detail/XmlText.h"
#include "engine/core/Debugger.h"
#include "host/presentation/RectTransform.h"
#include "host/system/Log.h"

namespace VantorEngine {

namespace {

// The position in each table is the enumeration value, so "Fade" at index 3 is
// TeskAnimationType::Fade. A new member must take the matching place in both the enumeration and
// its table, and renaming an entry makes files saved with the old name unreadable.
constexpr const char* TypeNames[] = {"Translation", "Rotation", "Scale", "Fade"};
constexpr const char* FadableNames[] = {"None", "CanvasGroup", "Text", "SpriteRenderer", "Image"};

template <class E, std::size_t N>
std::string NameOf(const char* const (&names)[N], E value) {
  // The value is widened to a signed 64-bit integer so that a negative one fails the range test
  // instead of indexing the table. With four names, 3 gives the last name and 7 gives the text
  // "7".
  auto i = static_cast<std::int64_t>(value);
  if (i >= 0 && i < static_cast<std::int64_t>(N)) return names[i];
  return std::to_string(i);
}

template <class E, std::size_t N>
std::optional<E> Find(const char* const (&names)[N], std::string_view name) {
  // The match is exact, including case: "Fade" is found, while "fade" and the number text that
  // NameOf writes for an unknown value are not.
  for (std::size_t i = 0; i < N; ++i)
    if (name == names[i]) return static_cast<E>(i);
  return std::nullopt;
}

// Reads the children of one record element; the first failure is kept in `error`.
struct ElementReader {
  // Set only by the base Load; the derived loads pass the element to each call and use the reader
  // just for its error.
  pugi::xml_node element;
  std::string error;

  std::optional<std::string> Text(pugi::xml_node parent, const char* name) {
    pugi::xml_node child = parent.child(name);
    if (!child) return Fail(std::string("the element \"") + name + "\" is missing");
    // Only the first child node counts, and it must be plain text or CDATA. An element such as
    // <delay/> therefore fails here rather than giving an empty string.
    pugi::xml_node text = child.first_child();
    if (!text || (text.type() != pugi::node_pcdata && text.type() != pugi::node_cdata))
      return Fail(std::string("the element \"") + name + "\" has no text");
    return std::string(text.value());
  }
  std::optional<float> Number(pugi::xml_node parent, const char* name) {
    auto text = Text(parent, name);
    if (!text) return std::nullopt;
    auto v = AnimationXml::ParseNumber(*text);
    // The result of Fail is dropped because v is already empty and is returned as it is. When Text
    // fails, the early return above keeps its more exact message.
    if (!v) Fail(std::string("\"") + *text + "\" in \"" + name + "\" is not a number");
    return v;
  }
  std::optional<int> Integer(pugi::xml_node parent, const char* name) {
    auto text = Text(parent, name);
    if (!text) return std::nullopt;
    auto v = AnimationXml::ParseInteger(*text);
    if (!v) Fail(std::string("\"") + *text + "\" in \"" + name + "\" is not an integer");
    return v;
  }
  template <class E, class P>
  std::optional<E> Member(pugi::xml_node parent, const char* name, P parse) {
    // The parser is passed in, so one method serves every enumeration; P must return something
    // convertible to std::optional<E>.
    auto text = Text(parent, name);
    if (!text) return std::nullopt;
    std::optional<E> v = parse(*text);
    if (!v) Fail(std::string("\"") + *text + "\" in \"" + name + "\" is not a member of its enumeration");
    return v;
  }
  // Returns std::nullopt so that a caller can record the reason and return an empty optional of
  // its own type in one statement. Later failures leave the message alone, which lets Load read
  // all its fields and check once at the end.
  std::nullopt_t Fail(std::string why) {
    if (error.empty()) error = std::move(why);
    return std::nullopt;
  }
};

// Looks under "root", whereas Save appends its element to the document itself. A saved record can
// be loaded only after the caller has moved it below a "root" element. A missing "root" gives an
// empty node, on which the second lookup is harmless in pugixml.
pugi::xml_node RecordElement(const pugi::xml_document& doc, const std::string& rootName) {
  return doc.child("root").child(rootName.c_str());
}

std::string LoadFailure(const std::string& rootName, const std::string& why) {
  return "Cannot load the animation record \"" + rootName + "\": " + why;
}

// Writes the shape that ElementReader::Text expects, a named child whose first node is text.
// pugixml copies the string and escapes special characters when the document is written out.
void AddText(pugi::xml_node parent, const char* name, const std::string& text) {
  parent.append_child(name).append_child(pugi::node_pcdata).set_value(text.c_str());
}

// The comma is the separator that ParseVector splits on, so the number format must never contain
// one.
std::string VectorText(Host::Vector3 v) {
  return AnimationXml::FormatNumber(v.x) + "," + AnimationXml::FormatNumber(v.y) + "," +
         AnimationXml::FormatNumber(v.z);
}

// "x,y,z" with empty parts dropped; at least three parts, extra ones ignored.
std::optional<Host::Vector3> ParseVector(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t begin = 0;
  // The bound includes text.size() so that a trailing comma ends cleanly: for "1,2,3," begin
  // reaches 6, the size, the last part is empty and the loop breaks.
  while (begin <= text.size()) {
    std::size_t comma = text.find(',', begin);
    std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    if (end > begin) parts.push_back(text.substr(begin, end - begin));
    if (comma == std::string_view::npos) break;
    begin = comma + 1;
  }
  // Dropped parts shift the later ones: "1,,2,3" reads as (1, 2, 3), and "1,,3" is refused because
  // only two parts remain.
  if (parts.size() < 3) return std::nullopt;
  auto x = AnimationXml::ParseNumber(parts[0]);
  auto y = AnimationXml::ParseNumber(parts[1]);
  auto z = AnimationXml::ParseNumber(parts[2]);
  if (!x || !y || !z) return std::nullopt;
  return Host::Vector3(*x, *y, *z);
}

// Inserts "from" and "to" before the base children.
void PrependValues(pugi::xml_node element, const std::string& from, const std::string& to) {
  // "from" goes in front of everything first and "to" is then placed after it, giving from, to,
  // Type and the rest. Load finds children by name, so this order does not affect reading.
  pugi::xml_node f = element.prepend_child("from");
  f.append_child(pugi::node_pcdata).set_value(from.c_str());
  pugi::xml_node t = element.insert_child_after("to", f);
  t.append_child(pugi::node_pcdata).set_value(to.c_str());
}

}  // namespace

std::string ToString(TeskAnimationType type) { return NameOf(TypeNames, type); }
std::string ToString(FadableComponent kind) { return NameOf(FadableNames, kind); }
std::optional<TeskAnimationType> ParseTeskAnimationType(std::string_view name) {
  return Find<TeskAnimationType>(TypeNames, name);
}
std::optional<FadableComponent> ParseFadableComponent(std::string_view name) {
  return Find<FadableComponent>(FadableNames, name);
}

// ---- TeskAnimation ----

TeskAnimation::TeskAnimation(Host::Ref<Host::Transform> target) : mTransform(target) {
  mDuration = 1;
  mRepeat = 1;
}

bool TeskAnimation::HasTransform() const {
  if (mTransform.IsAlive()) return true;
  Debugger::LogError("There is no RectTransform attached to this animation record");
  return false;
}

bool TeskAnimation::IsUIAnimation() const {
  // HasTransform comes first, so a missing target is logged here too; a target that is a plain
  // transform gives false without a log line.
  return HasTransform() && dynamic_cast<Host::RectTransform*>(mTransform.Get()) != nullptr;
}

float TeskAnimation::CompletingPercent() const {
  // Both tests are needed: a tween object may exist while the record is not playing, and its
  // percentage must not be reported then.
  return mIsPlaying && interpolation ? interpolation->CompletedPercent() : 0.0f;
}

void TeskAnimation::Stop() {
  if (interpolation) interpolation->Terminate();
}

void TeskAnimation::ResetLoop() {
  mRepeat = 1;
  mRepeatInterval = 0;
  mLoopType = Interpolations::LoopType::Restart;
}

// The types must match exactly, with no numeric conversion. On a fade, SetStartValue(1) or
// SetStartValue(0.5) throws because the deduced type is int or double; 1.0f is accepted. Unwrap
// calls this before its any_cast, so a mismatch gives this message instead of std::bad_any_cast.
void TeskAnimation::CheckValueType(const std::type_info& given, const char* operation) const {
  if (given == ValueType()) return;
  throw std::invalid_argument(std::string(operation) + ": this record holds values of type " +
                              (ValueType() == typeid(float) ? "float" : "Vector3") + ", not " + given.name());
}

void TeskAnimation::Copy(const TeskAnimation& other) {
  mDelay = other.mDelay;
  mDuration = other.mDuration;
  mRepeat = other.mRepeat;
  mRepeatInterval = other.mRepeatInterval;
  mLoopType = other.mLoopType;
  mEase = other.mEase;
  // Both records now share one curve object, so editing its keys through either record changes
  // both.
  mMotion = other.mMotion;
  mDisableOnHide = other.mDisableOnHide;
  mDisableOnPause = other.mDisableOnPause;
  mFadableType = other.mFadableType;
  mOnStartSound = other.mOnStartSound;
  mOnCompleteSound = other.mOnCompleteSound;
  // The settings every record has are copied from any record; only the values need the same kind,
  // so the refusal comes after them and before the derived copy reads the values.
  if (!SameFamily(other)) throw std::invalid_argument("Copy: the other record is not of the same kind as this one");
}

pugi::xml_node TeskAnimation::Save(pugi::xml_document& doc, const std::string& rootName) const {
  using namespace AnimationXml;
  // The sounds and the hide and pause flags have no place in the XML form; Load leaves them as
  // they were.
  pugi::xml_node element = doc.append_child(rootName.c_str());
  AddText(element, "Type", VantorEngine::ToString(mAnimationType));
  AddText(element, "delay", FormatNumber(mDelay));
  AddText(element, "duration", FormatNumber(mDuration));
  AddText(element, "repeat", std::to_string(mRepeat));
  AddText(element, "repeatInterval", FormatNumber(mRepeatInterval));
  AddText(element, "loopType", AnimationXml::ToString(mLoopType));
  AddText(element, "ease", AnimationXml::ToString(mEase));
  AddText(element, "FadableComponentType", VantorEngine::ToString(mFadableType));
  AddText(element, "rotationMode", AnimationXml::ToString(mRotationMode));
  // A missing curve and one without keys are both left out, so either comes back from Load as no
  // curve at all.
  if (mMotion && mMotion->Length() > 0) {
    pugi::xml_node curve = element.append_child("AnimationCurve");
    for (const Host::Keyframe& key : mMotion->Keys()) {
      pugi::xml_node k = curve.append_child("keyframe");
      AddText(k, "time", FormatNumber(key.time));
      AddText(k, "value", FormatNumber(key.value));
      AddText(k, "inTangent", FormatNumber(key.inTangent));
      AddText(k, "outTangent", FormatNumber(key.outTangent));
    }
  }
  return element;
}

bool TeskAnimation::Load(const pugi::xml_document& doc, const std::string& rootName) {
  ElementReader r;
  r.element = RecordElement(doc, rootName);
  if (!r.element) {
    Debugger::LogError(LoadFailure(rootName, "the element is missing"));
    return false;
  }
  // The type is read and checked alone, ahead of the other fields, because it is stored at once.
  // Everything after it waits in local variables until the whole element has been read.
  auto type = r.Member<TeskAnimationType>(r.element, "Type", ParseTeskAnimationType);
  if (!type) {
    Debugger::LogError(LoadFailure(rootName, r.error));
    return false;
  }
  mAnimationType = *type;

  auto delay = r.Number(r.element, "delay");
  auto duration = r.Number(r.element, "duration");
  auto interval = r.Number(r.element, "repeatInterval");
  auto repeat = r.Integer(r.element, "repeat");
  auto loop = r.Member<Interpolations::LoopType>(r.element, "loopType", AnimationXml::ParseLoopType);
  auto ease = r.Member<Interpolations::EaseType>(r.element, "ease", AnimationXml::ParseEaseType);
  auto fadable = r.Member<FadableComponent>(r.element, "FadableComponentType", ParseFadableComponent);
  auto rotation = r.Member<Interpolations::RotationMode>(r.element, "rotationMode", AnimationXml::ParseRotationMode);
  // Stays null when the element has no "AnimationCurve", and storing it below then removes a curve
  // the record had before.
  Curve motion;
  if (pugi::xml_node curve = r.element.child("AnimationCurve")) {
    motion = std::make_shared<Host::AnimationCurve>();
    for (pugi::xml_node key : curve.children()) {
      auto time = r.Number(key, "time");
      auto value = r.Number(key, "value");
      auto in = r.Number(key, "inTangent");
      auto out = r.Number(key, "outTangent");
      // Stopping at the first bad key is enough, as its error is already recorded and makes the
      // whole load fail below. The partly filled curve is then discarded.
      if (!time || !value || !in || !out) break;
      motion->AddKey(Host::Keyframe(*time, *value, *in, *out));
    }
  }
  // This single check guards all the dereferences below: each reader call that returns an empty
  // optional also records an error, so with no error every value is present.
  if (!r.error.empty()) {
    Debugger::LogError(LoadFailure(rootName, r.error));
    return false;
  }
  mDelay = *delay;
  mDuration = *duration;
  mRepeat = *repeat;
  mRepeatInterval = *interval;
  mLoopType = *loop;
  mEase = *ease;
  mMotion = std::move(motion);
  mFadableType = *fadable;
  mRotationMode = *rotation;
  return true;
}

// ---- TeskVectorAnimation ----

bool TeskVectorAnimation::SameFamily(const TeskAnimation& other) const {
  // Tests for the shared base class, so a scale record can copy from a translation or rotation
  // record but not from a fade.
  return dynamic_cast<const TeskVectorAnimation*>(&other) != nullptr;
}

void TeskVectorAnimation::Copy(const TeskAnimation& other) {
  // Must run before the cast: the base copy throws for a record of another family, which is what
  // makes the unchecked static_cast valid.
  TeskAnimation::Copy(other);
  const auto& o = static_cast<const TeskVectorAnimation&>(other);
  from = o.from;
  to = o.to;
}

pugi::xml_node TeskVectorAnimation::Save(pugi::xml_document& doc, const std::string& rootName) const {
  pugi::xml_node element = TeskAnimation::Save(doc, rootName);
  // The base has just appended the element, with its settings as children; the two vectors are
  // added to that same element, so the caller gets one complete node to move.
  PrependValues(element, VectorText(from), VectorText(to));
  return element;
}

bool TeskVectorAnimation::Load(const pugi::xml_document& doc, const std::string& rootName) {
  // The base call logs its own failure, so a false result is passed on without a second message.
  if (!TeskAnimation::Load(doc, rootName)) return false;
  ElementReader r;
  pugi::xml_node element = RecordElement(doc, rootName);
  auto fromText = r.Text(element, "from");
  auto toText = r.Text(element, "to");
  std::optional<Host::Vector3> f, t;
  // The assignment inside the condition keeps the parsed vector and tests it in one step. If the
  // element was missing, Text has already recorded why and the parsing is skipped; either way an
  // empty f or t means r.error is set, so the dereferences below hold.
  if (fromText && !(f = ParseVector(*fromText))) r.Fail("\"" + *fromText + "\" in \"from\" is not a vector");
  if (toText && !(t = ParseVector(*toText))) r.Fail("\"" + *toText + "\" in \"to\" is not a vector");
  if (!r.error.empty()) {
    Host::Log::Error(LoadFailure(rootName, r.error));
    return false;
  }
  from = *f;
  to = *t;
  return true;
}

// ---- records ----

TeskTranslation::TeskTranslation(Host::Ref<Host::Transform> target) : TeskVectorAnimation(target) {
  SetAnimationType(TeskAnimationType::Translation);
  // The type check also logs an error when the record is built without a live target. For a
  // missing target or a plain transform the rect reference stays empty.
  if (IsUIAnimation()) rectTransform = Host::Ref<Host::RectTransform>(dynamic_cast<Host::RectTransform*>(Target()));
}

TeskRotation::TeskRotation(Host::Ref<Host::Transform> target) : TeskVectorAnimation(target) {
  SetAnimationType(TeskAnimationType::Rotation);
}

TeskScale::TeskScale(Host::Ref<Host::Transform> target) : TeskVectorAnimation(target) {
  SetAnimationType(TeskAnimationType::Scale);
}

TeskFade::TeskFade(Host::Ref<Host::Transform> target) : TeskAnimation(target) {
  // Only the type is set here. The fadable kind keeps its default, None, so a component has to be
  // chosen before the fade can have an effect.
  SetAnimationType(TeskAnimationType::Fade);
}

// Fades hold a float and the other records hold vectors, so start and end values can pass only
// from fade to fade.
bool TeskFade::SameFamily(const TeskAnimation& other) const { return dynamic_cast<const TeskFade*>(&other) != nullptr; }

void TeskFade::Copy(const TeskAnimation& other) {
  // As with the vector records, the base copy throws for any other kind before the cast below is
  // reached.
  TeskAnimation::Copy(other);
  const auto& o = static_cast<const TeskFade&>(other);
  from = o.from;
  to = o.to;
}

pugi::xml_node TeskFade::Save(pugi::xml_document& doc, const std::string& rootName) const {
  pugi::xml_node element = TeskAnimation::Save(doc, rootName);
  // Uses the same two element names as the vector records but with a single number in each, so a
  // fade's "from" text cannot be read as a vector, which needs three parts.
  PrependValues(element, AnimationXml::FormatNumber(from), AnimationXml::FormatNumber(to));
  return element;
}

bool TeskFade::Load(const pugi::xml_document& doc, const std::string& rootName) {
  if (!TeskAnimation::Load(doc, rootName)) return false;
  ElementReader r;
  pugi::xml_node element = RecordElement(doc, rootName);
  auto f = r.Number(element, "from");
  auto t = r.Number(element, "to");
  // Both numbers are read before this check, so one message covers them; if both are bad, it names
  // "from", the first one read. The old opacity values stay in place on failure.
  if (!r.error.empty()) {
    Host::Log::Error(LoadFailure(rootName, r.error));
    return false;
  }
  from = *f;
  to = *t;
  return true;
}

}  // namespace VantorEngine
