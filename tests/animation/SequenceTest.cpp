// Sequences: the play list, the start and end steps, SetAs, and the sequence file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "animation/Animation.h"
#include "host/presentation/Presentation.h"
#include "host/system/Files.h"
#include "support/HeadlessWorld.h"

namespace {

using namespace VantorEngine;

// Binary mode keeps the bytes as stored, which the byte-for-byte comparison with the sample needs.
// A file that cannot be opened gives an empty string and no error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The helpers and the two counters are shared by the tests below. GoogleTest builds a new fixture
// for each test, so the counters begin at zero, and a test that plays several sequences has to
// reset them itself.
class SequenceTest : public TestSupport::HeadlessWorldTest {
 protected:
  // The data folder has to exist before a test saves straight into it, because Save throws when
  // the target's folder is missing.
  void SetUp() override {
    HeadlessWorldTest::SetUp();
    std::filesystem::create_directories(AppDataDir());
  }
  // Each call makes a further object with the same name, so two calls give two separate targets.
  // The rect transform provides the anchored position that translation moves, and the canvas group
  // is the component the saved fade record names.
  Host::SceneObject& Panel() {
    Host::SceneObject& o = World().CreateSceneObject("Panel", std::make_unique<Host::RectTransform>());
    o.AddComponent<Host::CanvasGroup>();
    return o;
  }
  // Translation delay 0.2 duration 1, scale delay 0.5 duration 0.3: starts at 0.2, ends at 1.2.
  std::unique_ptr<TeskSequence> Timed(Host::SceneObject& o, TeskSequenceType type) {
    // The sequence is bound to the object's transform at construction, so the object has to stay
    // in the world while the sequence plays.
    auto s = std::make_unique<TeskSequence>(o.GetTransform(), type);
    s->Translation().SetDelay(0.2f);
    s->Translation().SetDuration(1);
    s->Scale().SetDelay(0.5f);
    s->Scale().SetDuration(0.3f);
    // Start and end scale are equal, so this animation adds its delay and duration to the timing
    // without changing the object's size.
    s->Scale().SetStartValue(Host::Vector3(1, 1, 1));
    s->Scale().SetEndValue(Host::Vector3(1, 1, 1));
    s->AddAnimation(TeskAnimationType::Translation);
    s->AddAnimation(TeskAnimationType::Scale);
    // The flags and the event objects are separate settings, so a sequence that should report its
    // start and end gets both.
    s->SetHasOnStartEvent(true);
    s->SetHasOnCompleteEvent(true);
    s->SetOnStartEvent(std::make_shared<Host::Event<>>());
    s->SetOnCompleteEvent(std::make_shared<Host::Event<>>());
    // The handlers capture the fixture and live in shared events. A sequence that took these
    // events over through SetAs therefore counts here too.
    s->OnStartEvent()->Add([this] { ++mStarts; });
    s->OnCompleteEvent()->Add([this] { ++mCompletions; });
    return s;
  }
  // The path is relative to the data folder, the same base Load uses, so a test can write and load
  // with one name. Missing parent folders are made first: "UI/panel.teskseq" creates "UI".
  void WriteData(const std::string& relative, const std::string& text) {
    std::string full = AppDataDir() + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the test goes on to load it.
    std::ofstream(full, std::ios::binary) << text;
  }
  static std::string Sample() {
    // The macro must expand to a string literal, since it is joined to the file name by literal
    // concatenation.
    std::ifstream in(VANTOR_ANIMATION_DATA "/expected.teskseq", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  int mStarts = 0;
  int mCompletions = 0;
};

TEST_F(SequenceTest, KindsAreEnabledOnceInOrder) {
  Host::SceneObject& o = Panel();
  TeskSequence s(o.GetTransform(), TeskSequenceType::In);
  s.AddAnimation(TeskAnimationType::Fade);
  s.AddAnimation(TeskAnimationType::Translation);
  // Adding a kind that is already enabled changes nothing: it is neither listed twice nor moved to
  // the end, so Fade stays in front of Translation.
  s.AddAnimation(TeskAnimationType::Fade);
  EXPECT_EQ(s.AvailableAnimations(),
            (List<TeskAnimationType>{TeskAnimationType::Fade, TeskAnimationType::Translation}));
  EXPECT_TRUE(s.HasAnimation(TeskAnimationType::Fade));
  s.RemoveAnimation(TeskAnimationType::Fade);
  // Scale was never enabled. Removing it must leave the list alone, so one entry, Translation,
  // remains after both removals.
  s.RemoveAnimation(TeskAnimationType::Scale);
  EXPECT_FALSE(s.HasAnimation(TeskAnimationType::Fade));
  EXPECT_EQ(s.AvailableAnimations().size(), 1u);
  // The play list comes into being with Start. Until then it has no value, and the timing queries
  // below answer zero.
  EXPECT_FALSE(s.Animations().has_value());
  EXPECT_EQ(s.MinDelay(), 0);
  EXPECT_EQ(s.MaxDuration(), 0);
}

TEST_F(SequenceTest, NoEnabledKindsDoesNothingAtAll) {
  Host::SceneObject& o = Panel();
  // A scale of 3 and an inactive object are states that a start step or a start value would
  // visibly change, so finding them untouched at the end shows that neither ran.
  o.GetTransform().SetLocalScale(Host::Vector3(3, 3, 3));
  o.SetActive(false);
  TeskSequence s(o.GetTransform(), TeskSequenceType::In);
  s.SetHasOnStartEvent(true);
  s.SetOnStartEvent(std::make_shared<Host::Event<>>());
  s.OnStartEvent()->Add([this] { ++mStarts; });
  // No kind was added, so Start returns without building a play list and without scheduling the
  // start step, even though an event is attached.
  s.Start(true, false);
  Run(2);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_FALSE(s.Animations().has_value());
  EXPECT_FALSE(o.ActiveSelf());
  EXPECT_EQ(mStarts, 0);
  EXPECT_EQ(o.GetTransform().LocalScale(), Host::Vector3(3, 3, 3));
}

TEST_F(SequenceTest, StepsRunAtMinDelayAndMaxDuration) {
  for (TeskSequenceType type : {TeskSequenceType::In, TeskSequenceType::Out}) {
    // Both passes share one fixture, so the counts of the In pass must be cleared before the Out
    // pass checks its own.
    mStarts = mCompletions = 0;
    Host::SceneObject& o = Panel();
    o.SetActive(false);
    auto s = Timed(o, type);
    s->Start(true, false);
    EXPECT_FLOAT_EQ(s->MinDelay(), 0.2f);
    EXPECT_FLOAT_EQ(s->MaxDelay(), 0.5f);
    // The two duration queries measure differently. The minimum is the shortest duration without
    // delay, 0.3 from scale. The maximum includes the delay: translation ends at 0.2 + 1 = 1.2 and
    // scale at 0.5 + 0.3 = 0.8, so it is 1.2.
    EXPECT_FLOAT_EQ(s->MinDuration(), 0.3f);
    EXPECT_FLOAT_EQ(s->MaxDuration(), 1.2f);
    // The object was made inactive before Start and stays so until the smallest delay, 0.2, has
    // passed. The checks fall at 0.15 and 0.25, on either side of it.
    Run(0.15f, 0.01f);
    EXPECT_FALSE(o.ActiveSelf());
    EXPECT_EQ(mStarts, 0);
    Run(0.1f, 0.01f);
    EXPECT_TRUE(o.ActiveSelf());
    EXPECT_EQ(mStarts, 1);
    Run(0.9f, 0.01f);  // 1.15 s
    EXPECT_EQ(mCompletions, 0);
    EXPECT_TRUE(o.ActiveSelf());
    Run(0.1f, 0.01f);  // 1.25 s
    EXPECT_EQ(mCompletions, 1);
    // The end step leaves an In target active and deactivates an Out target. Up to that step both
    // types behave alike.
    EXPECT_EQ(o.ActiveSelf(), type == TeskSequenceType::In) << static_cast<int>(type);
    EXPECT_TRUE(s->IsPlaying());  // until Stop
  }
}

TEST_F(SequenceTest, StopSilencesThePendingSteps) {
  Host::SceneObject& o = Panel();
  o.SetActive(false);
  auto s = Timed(o, TeskSequenceType::Out);
  s->Start(true, false);
  // Start has already scheduled its steps here, so Stop must keep them from acting later. The run
  // of 2 goes well past both step times, 0.2 and 1.2.
  s->Stop();  // before the start step
  Run(2, 0.01f);
  EXPECT_FALSE(o.ActiveSelf());
  EXPECT_EQ(mStarts, 0);
  EXPECT_EQ(mCompletions, 0);

  s->Start(true, false);
  // Half a second lies between the start step at 0.2 and the end step at 1.2, so this time Stop
  // meets a sequence that has activated its object but not completed.
  Run(0.5f, 0.01f);
  EXPECT_TRUE(o.ActiveSelf());
  EXPECT_EQ(mStarts, 1);
  s->Stop();  // before the end step: no completion, the Out target stays active
  EXPECT_FALSE(s->IsPlaying());
  Run(2, 0.01f);
  EXPECT_EQ(mCompletions, 0);
  EXPECT_TRUE(o.ActiveSelf());
}

TEST_F(SequenceTest, StartPutsStartValuesAndWritesHideAndPauseFlags) {
  Host::SceneObject& o = Panel();
  auto s = Timed(o, TeskSequenceType::In);
  s->Translation().SetStartValue(Host::Vector3(0, -50, 0));
  // The two flags are written into the records of the enabled kinds, here translation and scale.
  s->Start(true, true);
  // No frame has run and translation still has a delay of 0.2, so the start value is put in place
  // by Start itself and not by the first animated frame.
  EXPECT_EQ(static_cast<Host::RectTransform&>(o.GetTransform()).AnchoredPosition3D(), Host::Vector3(0, -50, 0));
  EXPECT_TRUE(s->Translation().DisableOnHide());
  EXPECT_TRUE(s->Scale().DisableOnPause());
  EXPECT_FALSE(s->Fade().DisableOnHide());  // not enabled, not touched
  ASSERT_TRUE(s->Animations().has_value());
  ASSERT_EQ(s->Animations()->size(), 2u);
  // The play list refers to the sequence's own records rather than to copies, in the order the
  // kinds were added: translation at 0, scale at 1.
  EXPECT_EQ((*s->Animations())[1].Get(), &s->Scale());
}

TEST_F(SequenceTest, SetAsCopiesRecordsEventsAndListsButNotTheTarget) {
  Host::SceneObject& a = Panel();
  Host::SceneObject& b = Panel();
  auto source = Timed(a, TeskSequenceType::Out);
  // Timed does not enable fade. Setting its record shows that SetAs copies the records of kinds
  // outside the list as well.
  source->Fade().SetStartValue(0.5f);
  // Starting the source gives it a play list, so there is one for SetAs to copy, and leaves steps
  // pending for the end of the test.
  source->Start(true, false);
  TeskSequence copy(b.GetTransform(), TeskSequenceType::In);
  copy.SetAs(*source);
  EXPECT_EQ(copy.sequenceType(), TeskSequenceType::Out);
  EXPECT_EQ(copy.transform(), Host::Ref<Host::Transform>(b.GetTransform()));
  EXPECT_EQ(copy.Translation().Delay(), 0.2f);
  EXPECT_EQ(copy.Fade().GetStartValue<float>(), 0.5f);
  // This compares pointers: the copy shares the source's event object and does not get one of its
  // own.
  EXPECT_EQ(copy.OnStartEvent(), source->OnStartEvent());
  EXPECT_TRUE(copy.HasOnCompleteEvent());
  EXPECT_EQ(copy.AvailableAnimations(), source->AvailableAnimations());
  // The play list refers to the other's records until the next Start, and reads empty once they go.
  ASSERT_TRUE(copy.Animations().has_value());
  EXPECT_EQ((*copy.Animations())[0].Get(), &source->Translation());
  EXPECT_FLOAT_EQ(copy.MaxDuration(), 1.2f);
  // The copied play list does not keep the source's records alive. Once they are gone its entries
  // read as empty, and the longest duration falls from 1.2 to 0.
  source.reset();
  EXPECT_EQ(copy.MaxDuration(), 0);
  copy.Reset();
  copy.Start(true, false);
  // Start rebuilds the play list from the copy's own records, which ends the dependence on the
  // source.
  EXPECT_EQ((*copy.Animations())[0].Get(), &copy.Translation());
  Run(2, 0.01f);  // the destroyed source's pending steps do nothing
  // Both sequences share the completion event, so a pending end step of the destroyed source would
  // have made this 2.
  EXPECT_EQ(mCompletions, 1);
}

TEST_F(SequenceTest, SaveWritesTheExpectedFileByteForByte) {
  Host::SceneObject& o = Panel();
  TeskSequence s(o.GetTransform(), TeskSequenceType::In);
  s.Translation().SetStartValue(Host::Vector3(1.5f, -2, 0));
  s.Translation().SetDelay(0.2f);
  s.Translation().SetDuration(0.5f);
  s.Translation().SetEase(Interpolations::EaseType::BackOut);
  s.Rotation().SetStartValue(Host::Vector3(0, 0, -90));
  s.Rotation().SetRepeat(-1);
  s.Rotation().SetRepeatInterval(0.25f);
  s.Rotation().SetLoopType(Interpolations::LoopType::Reverse);
  s.Rotation().SetRotationMode(Interpolations::RotationMode::Around360);
  s.Scale().SetEndValue(Host::Vector3(1, 1, 1));
  s.Scale().SetEase(Interpolations::EaseType::Custom);
  // The custom ease is saved together with its curve, so the keys must survive the round trip
  // below along with the plain numbers.
  s.Scale().SetMotion(
      std::make_shared<Host::AnimationCurve>(std::vector<Host::Keyframe>{{0, 0, 0, 2}, {1, 1, 0.5f, 0}}));
  s.Fade().SetEndValue(0.75f);
  s.Fade().SetDelay(0.1f);
  s.Fade().SetDuration(0.3f);
  s.Fade().SetFadableComponentType(FadableComponent::CanvasGroup);
  std::string path = AppDataDir() + "/panel.teskseq";
  // Save is given the full path, whereas Load further down takes a name relative to the data
  // folder. Both reach the same file.
  s.Save(path);
  // An exact match pins element order, number formatting and line ends along with the values, so a
  // change to the writer's layout fails here as well.
  EXPECT_EQ(ReadFile(path), Sample());

  // And back: every record reads what was written.
  TeskSequence loaded(o.GetTransform(), TeskSequenceType::In);
  ASSERT_TRUE(loaded.Load("panel.teskseq"));
  EXPECT_EQ(loaded.Rotation().RotationMode(), Interpolations::RotationMode::Around360);
  EXPECT_EQ(loaded.Rotation().Repeat(), -1);
  // The loaded sequence builds its own curve, so the keys are compared and not the pointers.
  EXPECT_EQ(loaded.Scale().Motion()->Keys(), s.Scale().Motion()->Keys());
  EXPECT_EQ(loaded.Fade().FadableComponentType(), FadableComponent::CanvasGroup);
  EXPECT_EQ(loaded.Translation().GetStartValue<Host::Vector3>(), Host::Vector3(1.5f, -2, 0));
}

TEST_F(SequenceTest, FailedSaveRaisesAndKeepsThePreviousFile) {
  Host::SceneObject& o = Panel();
  TeskSequence s(o.GetTransform(), TeskSequenceType::In);
  std::string path = AppDataDir() + "/keep.teskseq";
  s.Save(path);
  std::string before = ReadFile(path);
  // The changed delay makes the new content differ from what is on disk, so a save that got
  // through in part or in full would show in the comparisons below.
  s.Translation().SetDelay(3);
  for (auto fault :
       {Host::Files::WriteFault::Create, Host::Files::WriteFault::Write, Host::Files::WriteFault::Rename}) {
    // One fault is armed for each pass and hits a different stage of saving. At every stage the
    // old content must still be readable under the final name.
    Host::Files::FailNextWrites(1, fault);
    EXPECT_THROW(s.Save(path), std::runtime_error);
    EXPECT_EQ(ReadFile(path), before);
  }
  EXPECT_THROW(s.Save(AppDataDir() + "/no/such/dir/x.teskseq"), std::runtime_error);
  // The one entry left is keep.teskseq, so the failed attempts removed whatever they had begun to
  // write.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(AppDataDir()), {}), 1);  // no leftovers
}

TEST_F(SequenceTest, LoadStripsTheAssetsPrefix) {
  WriteData("UI/panel.teskseq", Sample());
  Host::SceneObject& o = Panel();
  // The prefix is recognised with either slash after it and may be absent. All three spellings
  // lead to UI/panel.teskseq in the data folder.
  for (const char* path : {"Assets/UI/panel.teskseq", "Assets\\UI/panel.teskseq", "UI/panel.teskseq"}) {
    TeskSequence s(o.GetTransform(), TeskSequenceType::In);
    ASSERT_TRUE(s.Load(path)) << path;
    // The sample's fade ends at 0.75, so this value shows that the file was found and read.
    EXPECT_EQ(s.Fade().GetEndValue<float>(), 0.75f) << path;
  }
}

// One path and a piece of the error it must log. The strings are borrowed, so whatever a path
// points into has to outlive the case.
struct RefusedCase {
  const char* path;
  const char* message;
};

TEST_F(SequenceTest, LoadRefusesOtherFilesWithoutTouchingTheRecords) {
  WriteData("UI/panel.teskseq", Sample());
  // The files on disk hold valid sequence text, so a refusal comes from the path and not from the
  // content.
  WriteData("panel.xml", Sample());
  // A real file outside the data directory that a crafted path could reach.
  std::string outside = mData.Path() + "/outside.teskseq";
  std::ofstream(outside, std::ios::binary) << Sample();
  // The ending is compared with case and must come last, so .TESKSEQ and .bak are refused, as are
  // parent steps with either slash and absolute paths. The last path is well formed, so it gets as
  // far as the lookup and reports a missing file with its prefix removed.
  const RefusedCase cases[] = {
      {"", "The file  is not a TeskSequence file"},
      {"panel.xml", "The file panel.xml is not a TeskSequence file"},
      {"Assets/UI/panel.teskseq.bak", " is not a TeskSequence file"},
      {"Assets/UI/panel.TESKSEQ", " is not a TeskSequence file"},
      {"../outside.teskseq", "The file ../outside.teskseq is not a TeskSequence file"},
      {"Assets/UI/../../outside.teskseq", " is not a TeskSequence file"},
      {"UI\\..\\..\\outside.teskseq", " is not a TeskSequence file"},
      {outside.c_str(), " is not a TeskSequence file"},
      {"Assets/UI/missing.teskseq", "/UI/missing.teskseq does not exist"},
  };
  Host::SceneObject& o = Panel();
  for (const auto& c : cases) {
    TeskSequence s(o.GetTransform(), TeskSequenceType::In);
    // The sample would set this to 0.125's counterpart 0.75, so finding 0.125 afterwards shows
    // that the refused load changed nothing.
    s.Fade().SetEndValue(0.125f);
    // Clearing the log in each pass keeps a message of an earlier case from satisfying this one.
    mLog.Clear();
    EXPECT_FALSE(s.Load(c.path)) << c.path;
    EXPECT_TRUE(mLog.Contains(Host::LogLevel::Error, c.message)) << c.path;
    EXPECT_EQ(s.Fade().GetEndValue<float>(), 0.125f) << c.path;
  }
}

TEST_F(SequenceTest, MalformedXmlRaisesAndABadRecordKeepsItsSettings) {
  Host::SceneObject& o = Panel();
  TeskSequence s(o.GetTransform(), TeskSequenceType::In);
  // The root element is never closed. Broken XML throws, unlike a refused path, which logs an
  // error and returns false.
  WriteData("broken.teskseq", "<root><Translation><from>1,2,3</from></Translation>");
  EXPECT_THROW(s.Load("broken.teskseq"), std::runtime_error);
  WriteData("empty.teskseq", "");
  EXPECT_THROW(s.Load("empty.teskseq"), std::runtime_error);
  // A file far larger than any sequence is refused before it is read.
  WriteData("huge.teskseq", Sample());
  // The size becomes 16 * 1048576 + 1 = 16777217 bytes, one more than 16 MiB. The added bytes are
  // zeros behind the sample text.
  std::filesystem::resize_file(AppDataDir() + "/huge.teskseq", (16u << 20) + 1);
  EXPECT_THROW(s.Load("huge.teskseq"), std::runtime_error);

  std::string text = Sample();
  text.replace(text.find("<ease>BackOut"), 13, "<ease>Bouncy");                         // translation's ease
  // "</Fade>" has 7 characters, so adding 8 also removes the line break after it. The count is
  // that end position minus the start of the indented opening tag.
  text.erase(text.find("  <Fade>"), text.find("</Fade>") + 8 - text.find("  <Fade>"));  // no fade element
  WriteData("partial.teskseq", text);
  s.Translation().SetDelay(9);
  s.Fade().SetDelay(8);
  mLog.Clear();
  EXPECT_TRUE(s.Load("partial.teskseq"));
  // The file has a delay of 0.2 for translation, yet 9 remains: one unreadable value makes the
  // whole record keep its settings, not just the ease.
  EXPECT_EQ(s.Translation().Delay(), 9);
  EXPECT_EQ(s.Fade().Delay(), 8);
  EXPECT_EQ(s.Rotation().Repeat(), -1);  // the good records loaded
  // One error is for the unknown ease and one for the absent fade element. Neither makes Load
  // return false.
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 2);
}

}  // namespace
