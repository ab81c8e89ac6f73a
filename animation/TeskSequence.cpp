/*
 * Plays a set of animation records as one timed unit and stores their settings as XML. Start turns
 * the enabled kinds into a play list of weak references, puts the start values on the target,
 * schedules a start and an end step and launches the records. The timing queries, Stop, Reset and
 * ResetLoop all work on that list, so they have nothing to act on until it exists. Stop cannot
 * withdraw the scheduled steps; it changes two flags which the steps check when they run. Save and
 * Load bypass the play list and handle the four records directly.
 */
#include "animation/TeskSequence.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/collections/ListExtensions.h"
#include "engine/core/Debugger.h"
#include "engine/core/Vantor.h"
#include "host/resources/XmlReading.h"
#include "host/system/Application.h"
#include "host/system/Files.h"

namespace VantorEngine {

namespace {

// Removes every occurrence of `what`, in one pass from the left.
std::string RemoveAll(std::string_view text, std::string_view what) {
  // `what` must not be empty, since the position would then never advance. Text joined by a
  // removal is not searched again: removing "Assets/" from "AssAssets/ets/x" leaves "Assets/x".
  std::string out;
  std::size_t at = 0;
  while (true) {
    std::size_t hit = text.find(what, at);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(at, hit - at));
    at = hit + what.size();
  }
  out.append(text.substr(at));
  return out;
}

// Whether a path relative to the application data directory stays inside it: not absolute and
// without a ".." part (either separator counts, as the "Assets\" prefix shows both are written).
bool StaysInside(std::string_view relative) {
  if (relative.empty() || relative.front() == '/' || relative.front() == '\\') return false;
  if (relative.size() >= 2 && relative[1] == ':') return false;  // a drive letter
  std::size_t begin = 0;
  // With `<=` an empty last part is visited too, and the loop still ends because begin then
  // becomes size + 1. For "UI/../x" the second part runs from 3 to 5, equals ".." and the path is
  // refused.
  while (begin <= relative.size()) {
    std::size_t end = relative.find_first_of("/\\", begin);
    if (end == std::string_view::npos) end = relative.size();
    // Compares the whole part, so a name that merely contains two dots, such as "a..b", is
    // accepted.
    if (relative.substr(begin, end - begin) == "..") return false;
    begin = end + 1;
  }
  return true;
}

// Collects the document in memory for WriteAtomic. pugixml may deliver it in several chunks, hence
// append and not assign.
struct StringWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// The object to attach to log messages, or nullptr once the target is gone.
const Host::SceneObject* ContextOf(const Host::Ref<Host::Transform>& target) {
  Host::Transform* t = target.Get();
  return t ? &t->GetSceneObject() : nullptr;
}

}  // namespace

// All four records are created at once, enabled or not, because the accessors, SetAs, Save and
// Load dereference them without a check.
TeskSequence::TeskSequence(Host::Ref<Host::Transform> target, TeskSequenceType type)
    : mTransform(target), mSequenceType(type) {
  mDisableOnEnd = true;
  mTranslation = std::make_unique<TeskTranslation>(target);
  mRotation = std::make_unique<TeskRotation>(target);
  mScale = std::make_unique<TeskScale>(target);
  mFade = std::make_unique<TeskFade>(target);
}

// Null is ignored, here and in the three setters below, to keep every record pointer set.
// Replacing a record destroys the old one, and a play list entry for it then no longer resolves.
void TeskSequence::SetTranslation(std::unique_ptr<TeskTranslation> record) {
  if (record) mTranslation = std::move(record);
}
void TeskSequence::SetRotation(std::unique_ptr<TeskRotation> record) {
  if (record) mRotation = std::move(record);
}
void TeskSequence::SetScale(std::unique_ptr<TeskScale> record) {
  if (record) mScale = std::move(record);
}
void TeskSequence::SetFade(std::unique_ptr<TeskFade> record) {
  if (record) mFade = std::move(record);
}

TeskAnimation* TeskSequence::RecordOf(TeskAnimationType type) const {
  switch (type) {
    case TeskAnimationType::Translation: return mTranslation.get();
    case TeskAnimationType::Rotation: return mRotation.get();
    case TeskAnimationType::Scale: return mScale.get();
    case TeskAnimationType::Fade: return mFade.get();
  }
  // Reached only by a value outside the enum; Start leaves such a kind out of the play list.
  return nullptr;
}

template <class F>
void TeskSequence::ForEachPlaying(F&& f) const {
  if (!mAnimations) return;
  PlayList list = *mAnimations;  // a record's call must not see the list change under it
  // References whose record has been destroyed are passed over.
  for (const auto& ref : list)
    if (TeskAnimation* r = ref.Get()) f(*r);
}

namespace {
template <class Pick>
float Extreme(const std::optional<TeskSequence::PlayList>& animations, Pick pick, bool largest) {
  if (!animations) return 0;
  List<TeskAnimation*> live;
  for (const auto& ref : *animations)
    if (TeskAnimation* r = ref.Get()) live.push_back(r);
  // The list can exist and still hold no live record; the element searches below would then return
  // the end iterator, which must not be dereferenced.
  if (live.empty()) return 0;
  Array<float> values = Extensions::ListExtensions::Select(live, [&](TeskAnimation* r) { return pick(*r); });
  return largest ? *std::max_element(values.begin(), values.end()) : *std::min_element(values.begin(), values.end());
}
}  // namespace

float TeskSequence::MinDelay() const {
  return Extreme(
      mAnimations, [](const TeskAnimation& r) { return r.Delay(); }, false);
}
float TeskSequence::MaxDelay() const {
  return Extreme(
      mAnimations, [](const TeskAnimation& r) { return r.Delay(); }, true);
}
float TeskSequence::MinDuration() const {
  return Extreme(
      mAnimations, [](const TeskAnimation& r) { return r.Duration(); }, false);
}
// Delay counts here, unlike in MinDuration. Records with delay 0.2 and duration 0.5, and delay 0
// and duration 0.6, give 0.7, not 0.6.
float TeskSequence::MaxDuration() const {
  return Extreme(
      mAnimations, [](const TeskAnimation& r) { return r.Delay() + r.Duration(); }, true);
}

// Adding a kind twice has no effect. The change reaches playback at the next Start, which builds
// the play list from these kinds.
void TeskSequence::AddAnimation(TeskAnimationType type) {
  Extensions::ListExtensions::AddIFNot(mAvailableAnimations, type);
}

void TeskSequence::RemoveAnimation(TeskAnimationType type) {
  auto it = std::find(mAvailableAnimations.begin(), mAvailableAnimations.end(), type);
  if (it != mAvailableAnimations.end()) mAvailableAnimations.erase(it);
}

bool TeskSequence::HasAnimation(TeskAnimationType type) const {
  return std::find(mAvailableAnimations.begin(), mAvailableAnimations.end(), type) != mAvailableAnimations.end();
}

void TeskSequence::Start(bool disableOnHide, bool disableOnPause) {
  // Leaves before any state changes, so the flags and the earlier play list stay as they were.
  if (mAvailableAnimations.empty()) return;
  if (!mAnimations) mAnimations.emplace();
  // Rebuilt from this sequence's own records each time, which also drops references SetAs may have
  // brought in from another sequence.
  mAnimations->clear();
  for (TeskAnimationType type : mAvailableAnimations)
    if (TeskAnimation* r = RecordOf(type)) mAnimations->push_back(r->Handle());
  // Goes through the play list, so it must follow the filling above; it precedes the records'
  // Start so that the target shows the start values during their delays.
  Reset();
  // StartStep checks mIsPlaying and EndStep checks mIsStopped, so both are settled before the
  // steps are scheduled.
  mIsPlaying = true;
  mIsStopped = false;
  // The steps run later; they reach this sequence through a weak reference.
  WeakRef<TeskSequence> self = mSelf.Ref();
  Vantor::After(MinDelay(), [self] {
    if (TeskSequence* s = self.Get()) s->StartStep();
  });
  ForEachPlaying([&](TeskAnimation& r) {
    // Both settings must be on the record before its Start, because Launch copies them to the
    // tween there.
    r.SetDisableOnHide(disableOnHide);
    r.SetDisableOnPause(disableOnPause);
    r.Start();
  });
  // The wait is fixed now, from the delays and durations at this moment; repeats do not lengthen
  // it.
  Vantor::After(MaxDuration(), [self] {
    if (TeskSequence* s = self.Get()) s->EndStep();
  });
}

void TeskSequence::StartStep() {
  // A Stop during the initial delay has cleared the flag, so the target is not activated and no
  // event is raised.
  if (!mIsPlaying) return;
  if (Host::Transform* t = mTransform.Get()) t->GetSceneObject().SetActive(true);
  if (mOnStart && mHasStartEvent) {
    EventPtr event = mOnStart;  // a handler may drop this sequence
    // Kept as the last action, since nothing of this sequence may be touched after a handler has
    // dropped it.
    event->Invoke();
  }
}

// mIsPlaying is not cleared here, so a finished sequence still accepts Stop.
void TeskSequence::EndStep() {
  if (mIsStopped) return;
  // Taken before the event is raised, as it is the only way to learn afterwards whether this
  // object still exists.
  WeakRef<TeskSequence> self = mSelf.Ref();
  if (mOnComplete && mHasCompleteEvent) {
    EventPtr event = mOnComplete;
    event->Invoke();
    if (!self.Get()) return;  // a handler destroyed this sequence
  }
  Host::Transform* t = mTransform.Get();
  // Out passes false and hides the target; In and Loop pass true.
  if (t && mDisableOnEnd) t->GetSceneObject().SetActive(mSequenceType != TeskSequenceType::Out);
}

void TeskSequence::Stop() {
  // A sequence that never started or is already stopped is left alone, so repeated calls do
  // nothing.
  if (!mIsPlaying) return;
  ForEachPlaying([](TeskAnimation& r) { r.Stop(); });
  mIsPlaying = false;
  mIsStopped = true;
}

void TeskSequence::Reset() {
  ForEachPlaying([](TeskAnimation& r) { r.Reset(); });
}

void TeskSequence::ResetLoop() {
  ForEachPlaying([](TeskAnimation& r) { r.ResetLoop(); });
}

// The playing flags and pending steps are not transferred: copying from a playing sequence does
// not start this one.
void TeskSequence::SetAs(const TeskSequence& other) {
  mTranslation->Copy(*other.mTranslation);
  mScale->Copy(*other.mScale);
  mRotation->Copy(*other.mRotation);
  mFade->Copy(*other.mFade);
  mHasCompleteEvent = other.mHasCompleteEvent;
  mHasStartEvent = other.mHasStartEvent;
  // The pointers are shared, so a callback added to the event through one sequence is also raised
  // by the other.
  mOnStart = other.mOnStart;
  mOnComplete = other.mOnComplete;
  mSequenceType = other.mSequenceType;
  mDraggedFilePath = other.mDraggedFilePath;
  mDraggedObject = other.mDraggedObject;
  // If the other has never built a list, this one keeps its own. A copied list refers to the
  // other's records until the next Start here.
  if (other.mAnimations) mAnimations = PlayList(*other.mAnimations);
  mAvailableAnimations = other.mAvailableAnimations;
}

void TeskSequence::Save(const std::string& path) const {
  pugi::xml_document doc;
  pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  pugi::xml_node root = doc.append_child("root");
  // append_move works only inside one document, so each record is given doc to build its element
  // in. The element names must match those Load asks for.
  root.append_move(mTranslation->Save(doc, "Translation"));
  root.append_move(mRotation->Save(doc, "Rotation"));
  root.append_move(mScale->Save(doc, "Scale"));
  root.append_move(mFade->Save(doc, "Fade"));

  StringWriter writer;
  // The text begins with a UTF-8 byte order mark.
  doc.save(writer, "  ", pugi::format_indent | pugi::format_write_bom, pugi::encoding_utf8);
  std::string error;
  // Written aside and renamed into place, so a failed save leaves the previous file whole.
  if (!Host::Files::WriteAtomic(path, writer.text, &error))
    throw std::runtime_error("Cannot write the TeskSequence file " + path + ": " + error);
}

bool TeskSequence::Load(const std::string& path) {
  const Host::SceneObject* context = ContextOf(mTransform);
  const std::string_view ending = FileExtension;
  // Both spellings of the prefix are stripped because DataPath is put in front again below:
  // "Assets/UI/open.teskseq" becomes "UI/open.teskseq".
  std::string relative = RemoveAll(RemoveAll(path, "Assets/"), "Assets\\");
  // Outside input must not choose a file outside the application data directory.
  if (path.empty() || !std::string_view(path).ends_with(ending) || !StaysInside(relative)) {
    Debugger::LogError("The file " + path + " is not a TeskSequence file", context);
    return false;
  }
  std::string full = Host::Files::Join(Host::Application::DataPath(), relative);
  // Checked apart from reading, so that an absent file gives a log entry and false, while one that
  // exists but cannot be read throws.
  if (!Host::Files::Exists(full)) {
    Debugger::LogError("The file " + full + " does not exist", context);
    return false;
  }
  std::string error;
  // Panels' sequences are a few kilobytes; a device or a huge file named like one is refused.
  constexpr std::uint64_t kMaxSequenceBytes = 16u << 20;
  auto text = Host::Xml::ReadFile(full, &error, kMaxSequenceBytes);
  if (!text) throw std::runtime_error("Cannot read the TeskSequence file " + full + ": " + error);
  pugi::xml_document doc;
  // Parsing finishes before any record is touched, so a malformed document leaves all four as they
  // were.
  Host::Xml::Parse(doc, *text, {.malformed = "The TeskSequence file " + full + " is not well-formed XML: "});
  mTranslation->Load(doc, "Translation");
  mRotation->Load(doc, "Rotation");
  mScale->Load(doc, "Scale");
  mFade->Load(doc, "Fade");
  // Also returned when a single record rejected its element; the others have been loaded by then.
  return true;
}

}  // namespace VantorEngine
