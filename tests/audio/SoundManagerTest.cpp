// The sound manager on the silent device: stored settings, looping and sequence playback in scaled
// time, effects, sources that scene loads destroy, pause and quit, and the UI bindings.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "engine/core/Vantor.h"
#include "host/scene/Time.h"
#include "host/system/Settings.h"
#include "host/ui/Slider.h"
#include "host/ui/Toggle.h"
#include "support/HeadlessWorld.h"

using namespace Host;
using VantorEngine::SoundManager;
using VantorEngine::SoundManagerUI;
using VantorEngine::Vantor;

namespace {

// The clip holds seconds * 8000 zero samples, so two seconds make 16000. The sample count sets its
// length, which the sequence tests rely on for their timing.
std::shared_ptr<AudioClip> Silence(const std::string& name, float seconds) {
  const int rate = 8000;
  return AudioClip::Create(name, 1, rate, std::vector<std::int16_t>(static_cast<std::size_t>(seconds * rate)));
}

class SoundManagerTest : public TestSupport::HeadlessWorldTest {
 protected:
  void SetUp() override {
    HeadlessWorldTest::SetUp();
    // The index is static and outlives the manager, so without this a test would begin at the
    // track where the one before it stopped.
    SoundManager::CurrentMusicIndex = 0;
    // The lengths 1, 2 and 3 differ, so the moment of a track change tells which clip was waited
    // for.
    tracks = {Silence("one", 1), Silence("two", 2), Silence("three", 3)};
  }
  void TearDown() override {
    // The time scale is global as well. It goes back to 1 so that a test that slowed or stopped
    // time does not affect the next.
    Time::SetTimeScale(1);
    HeadlessWorldTest::TearDown();
  }
  // A manager as a scene brings it: its settings arrive before it is created.
  SoundManager& Manager(bool loop = true, bool playOnAwake = false, bool withTracks = true) {
    // The batch holds back the creation steps until it goes out of scope at the return. The fields
    // set below are therefore in place when the manager reads them.
    World::CreationBatch batch(World());
    auto& m = World().CreateSceneObject("Sound").AddComponent<SoundManager>();
    if (withTracks) m.musics = tracks;
    m.isLoop = loop;
    m.isPlayingOnAwake = playOnAwake;
    return m;
  }
  // The source is looked up again on each call because scene loads destroy it and the manager
  // makes new ones. Null means that there is none at the moment.
  AudioSource* Source(const char* name) {
    SceneObject* o = World().Find(name);
    return o ? o->GetComponent<AudioSource>() : nullptr;
  }
  AudioSource* Music() { return Source("Music Audio Source"); }
  AudioSource* Effects() { return Source("Effect Audio Source"); }
  // A scene load that destroys every object not kept alive (the two sources among them).
  void LoadEmptyScene() {
    // A test may load the scene more than once, so it is registered on first use.
    if (!World().HasScene("Empty")) World().RegisterScene("Empty", [](Host::World&) {});
    World().LoadScene("Empty");
    // The load takes effect in a step and not in the call, so the old objects are gone only after
    // this.
    Step();
  }
  // Find gives one object for a name and would hide a duplicate. Counting the root objects shows
  // whether a second source was made.
  int Count(const char* name) {
    int n = 0;
    for (SceneObject* o : World().RootObjects()) n += o->Name() == name;
    return n;
  }

  std::vector<std::shared_ptr<AudioClip>> tracks;
};

TEST_F(SoundManagerTest, FirstRunReadsDefaultsAndCreatesBothSourcesSilent) {
  SoundManager& m = Manager();
  EXPECT_FLOAT_EQ(SoundManager::MusicVolume(), 0.5f);
  EXPECT_FLOAT_EQ(SoundManager::EffectVolume(), 0.5f);
  EXPECT_TRUE(m.HasMusic());
  EXPECT_TRUE(m.HasEffect());
  EXPECT_EQ(SoundManager::MusicCount(), 3);
  ASSERT_NE(Music(), nullptr);
  ASSERT_NE(Effects(), nullptr);
  EXPECT_FLOAT_EQ(Music()->Volume(), 0.5f);
  EXPECT_FLOAT_EQ(Effects()->Volume(), 0.5f);
  EXPECT_TRUE(Music()->Loop());
  Step(3);
  EXPECT_FALSE(SoundManager::IsPlayingMusic());  // not playing on awake
  // The source exists, but it has no clip until something is played.
  EXPECT_EQ(SoundManager::CurrentMusic(), nullptr);
  // Nothing was written by reading.
  EXPECT_FALSE(Settings::HasKey(SoundManager::MusicOnPref));
  EXPECT_FALSE(Settings::HasKey(SoundManager::MusicVolumePref));

  // No index is given and none is stored, so the music starts with track 0.
  SoundManager::PlayMusic();
  EXPECT_EQ(SoundManager::CurrentMusic(), tracks[0]);
  EXPECT_EQ(SoundManager::CurrentMusicIndex, 0);
}

TEST_F(SoundManagerTest, PlayingOnAwakeStartsTheStoredTrack) {
  // The index is stored before the manager exists, because playing on awake reads it during
  // creation.
  Settings::SetInt(SoundManager::CurrentMusicPref, 2);
  Manager(true, true);
  EXPECT_TRUE(SoundManager::IsPlayingMusic());
  EXPECT_EQ(SoundManager::CurrentMusic(), tracks[2]);
}

TEST_F(SoundManagerTest, LoopingModePlaysTheStoredTrackOrTrackZeroWhenOutOfRange) {
  Manager();
  struct Case {
    int index;
    int played;
  };
  // With three tracks the valid indices are 0 to 2. 3 is the first one past the end, 7 lies
  // further out and -1 below the start, and these play track 0.
  for (Case c : {Case{1, 1}, Case{2, 2}, Case{7, 0}, Case{3, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.index);
    SoundManager::PlayMusic(c.index);
    EXPECT_EQ(Settings::GetInt(SoundManager::CurrentMusicPref), c.index);  // stored as given
    EXPECT_EQ(SoundManager::CurrentMusic(), tracks[static_cast<std::size_t>(c.played)]);
    // The setting and the index part ways here: for 7 the setting keeps 7 while the current index
    // becomes 0, the track that plays.
    EXPECT_EQ(SoundManager::CurrentMusicIndex, c.played);
  }
}

TEST_F(SoundManagerTest, SwitchingMusicOffAndOnRestartsTheStoredTrackFromItsStart) {
  SoundManager& m = Manager();
  SoundManager::PlayMusic(1);
  Step(30);
  // The track has moved well away from its start, so the zero at the end shows a restart and not a
  // position that never changed.
  EXPECT_GT(Music()->Time(), 0.4f);
  m.SetHasMusic(false);
  // The fallback -1 separates a stored 0 from a key that was never written.
  EXPECT_EQ(Settings::GetInt(SoundManager::MusicOnPref, -1), 0);
  EXPECT_FALSE(m.HasMusic());
  EXPECT_FALSE(SoundManager::IsPlayingMusic());
  // With music off the music operations do nothing.
  SoundManager::PlayMusic(2);
  EXPECT_FALSE(SoundManager::IsPlayingMusic());
  // With this as the last request, the track expected below is 1 whether or not an ignored call
  // stores its index.
  SoundManager::PlayMusic(1);

  m.SetHasMusic(true);
  EXPECT_EQ(Settings::GetInt(SoundManager::MusicOnPref, -1), 1);
  EXPECT_TRUE(SoundManager::IsPlayingMusic());
  EXPECT_EQ(SoundManager::CurrentMusic(), tracks[1]);
  EXPECT_FLOAT_EQ(Music()->Time(), 0);
}

TEST_F(SoundManagerTest, WithoutTracksEveryMusicOperationDoesNothing) {
  // The third argument leaves the list empty. HasMusic needs both the switch and at least one
  // track, so it is false although the switch is on by default.
  SoundManager& m = Manager(true, false, false);
  EXPECT_FALSE(m.HasMusic());
  EXPECT_EQ(SoundManager::MusicCount(), 0);
  SoundManager::PlayMusic();
  SoundManager::ShuffleMusics();
  m.DOOnMusic();
  EXPECT_FALSE(m.HasMusic());  // the stored switch is on, yet there is nothing to play
  EXPECT_FALSE(SoundManager::IsPlayingMusic());

  // One added track is enough to make music available, without touching the switch. It becomes
  // track 0, which is what PlayMusic starts.
  SoundManager::AddMusic(tracks[1]);
  EXPECT_TRUE(m.HasMusic());
  SoundManager::PlayMusic();
  EXPECT_EQ(SoundManager::CurrentMusic(), tracks[1]);
}

// The sequence waits for each clip's length in scaled seconds, whatever the time scale.
struct ScaleCase {
  // The two times bracket the change from the one-second first track to the second, measured in
  // real seconds.
  float timeScale;
  float realSecondsStillOnFirst;  // real time after which the first track still plays
  float realSecondsOnSecond;      // real time by which the second track has started
  // GoogleTest prints the parameter through this operator, so a failure names the time scale and
  // not raw bytes.
  friend std::ostream& operator<<(std::ostream& os, const ScaleCase& c) { return os << "time scale " << c.timeScale; }
};

class SoundManagerSequence : public SoundManagerTest, public testing::WithParamInterface<ScaleCase> {};

TEST_P(SoundManagerSequence, WaitsForEachClipInScaledTime) {
  const ScaleCase c = GetParam();
  Manager(false);
  Time::SetTimeScale(c.timeScale);
  SoundManager::PlayMusic();
  ASSERT_NE(Music(), nullptr);
  EXPECT_EQ(Music()->Clip(), tracks[0]);
  // In sequence mode the source must not loop, because the routine changes the clip itself when
  // its length has passed.
  EXPECT_FALSE(Music()->Loop());
  Run(c.realSecondsStillOnFirst);
  EXPECT_EQ(Music()->Clip(), tracks[0]);
  // The first run already used part of the time, so only the difference is added: 5.1 - 4.9 = 0.2
  // in the slow case.
  Run(c.realSecondsOnSecond - c.realSecondsStillOnFirst);
  EXPECT_EQ(Music()->Clip(), tracks[1]);
  EXPECT_TRUE(Music()->IsPlaying());
  EXPECT_EQ(SoundManager::CurrentMusicIndex, 1);
}

// The first clip lasts 1 scaled second. At scale 1 that is 1 real second, between 0.9 and 1.1; at
// 0.2 it is 1 / 0.2 = 5 real seconds, between 4.9 and 5.1.
INSTANTIATE_TEST_SUITE_P(TimeScales, SoundManagerSequence,
                         testing::Values(ScaleCase{1, 0.9f, 1.1f}, ScaleCase{0.2f, 4.9f, 5.1f}));

TEST_F(SoundManagerTest, TheSequenceHoldsWhileTimeStandsStillAndWrapsAroundTheList) {
  Manager(false);
  Time::SetTimeScale(0);
  SoundManager::PlayMusic();
  // Twenty real seconds are far longer than the first clip, but no scaled time passes, so the
  // sequence must not move.
  Run(20);
  EXPECT_EQ(Music()->Clip(), tracks[0]);
  Time::SetTimeScale(1);
  Run(1.1f);
  EXPECT_EQ(Music()->Clip(), tracks[1]);
  // Since time resumed, 1.1 + 5.1 = 6.2 seconds have passed. The tracks end at 1, 3 and 6, so the
  // first one is playing again and lasts until 7.
  Run(2 + 3 + 0.1f);  // through the last track and back to the first
  EXPECT_EQ(Music()->Clip(), tracks[0]);
  EXPECT_EQ(SoundManager::CurrentMusicIndex, 0);
}

TEST_F(SoundManagerTest, TheSequenceStartsFromTheCurrentIndexAndStoresItWhenMusicGoesOff) {
  SoundManager& m = Manager(false);
  Settings::SetInt(SoundManager::CurrentMusicPref, 0);
  // Stored index and current index differ on purpose. Looping mode goes by the stored one, while
  // the sequence goes by the current one and starts with track 1.
  SoundManager::CurrentMusicIndex = 1;  // not the stored index
  SoundManager::PlayMusic();
  EXPECT_EQ(Music()->Clip(), tracks[1]);
  Run(0.5f);
  m.DOOffMusic();
  EXPECT_FALSE(SoundManager::IsPlayingMusic());
  EXPECT_EQ(Settings::GetInt(SoundManager::CurrentMusicPref), 0);  // not before the routine wakes
  // Track 1 lasts 2 seconds and 0.5 had passed, so at 2.5 the routine has woken. It has moved on
  // to index 2, finds music off, stores that index and ends.
  Run(2);
  EXPECT_EQ(Settings::GetInt(SoundManager::CurrentMusicPref), 2);
  EXPECT_FALSE(SoundManager::IsPlayingMusic());  // the routine ended without playing on
  // This outlasts the 3 seconds of the last track, so a routine that was still alive would have
  // shown itself.
  Run(4);
  EXPECT_FALSE(SoundManager::IsPlayingMusic());
}

TEST_F(SoundManagerTest, AVolumeSetBeforeTheSourceExistsIsOnlyStoredUntilTheSourceIsMade) {
  Manager();
  // The manager survives this load while its sources do not, which gives a manager without
  // sources.
  LoadEmptyScene();
  ASSERT_EQ(Music(), nullptr);
  ASSERT_EQ(Effects(), nullptr);
  SoundManager::SetMusicVolume(0.8f);
  SoundManager::SetEffectVolume(0.3f);
  EXPECT_FLOAT_EQ(Settings::GetFloat(SoundManager::MusicVolumePref), 0.8f);
  // Setting a volume stores it but does not create a source. The source made by the next play call
  // picks the stored value up.
  EXPECT_EQ(Music(), nullptr);
  SoundManager::PlayMusic();
  ASSERT_NE(Music(), nullptr);
  EXPECT_FLOAT_EQ(Music()->Volume(), 0.8f);
  SoundManager::PlayEffect(tracks[0]);
  ASSERT_NE(Effects(), nullptr);
  EXPECT_FLOAT_EQ(Effects()->Volume(), 0.3f);
  // An existing source follows the setting at once.
  SoundManager::SetMusicVolume(0.1f);
  EXPECT_FLOAT_EQ(Music()->Volume(), 0.1f);
}

TEST_F(SoundManagerTest, SourcesGoWithSceneChangesAndHandlersOfDestroyedSourcesDoNothing) {
  Vantor::StartEngine();
  World().RegisterScene("Next", [](Host::World&) {});
  // Other parts may listen to the event too, so the handlers are counted from here. The manager
  // adds two, one for each source.
  const int baseline = Vantor::onSceneChanged.Count();
  Manager();
  EXPECT_EQ(Vantor::onSceneChanged.Count(), baseline + 2);
  // A plain scene load destroys the sources; their handlers are dropped with them.
  LoadEmptyScene();
  EXPECT_EQ(Music(), nullptr);
  EXPECT_EQ(Vantor::onSceneChanged.Count(), baseline);
  SoundManager::PlayMusic();
  SoundManager::PlayEffect(tracks[0]);
  // Playing made exactly one new source of each kind, and the handler count is again two above the
  // baseline, so nothing was left over from the destroyed pair.
  EXPECT_EQ(Count("Music Audio Source"), 1);
  EXPECT_EQ(Count("Effect Audio Source"), 1);
  EXPECT_EQ(Vantor::onSceneChanged.Count(), baseline + 2);
  // Loading through the engine object destroys the new pair through their handlers.
  Vantor::LoadLevelAfterDelay("Next", 0.1f);
  // The load is due after 0.1, and the rest of the run leaves time for it to be carried out.
  Run(0.3f);
  EXPECT_EQ(Music(), nullptr);
  EXPECT_EQ(Effects(), nullptr);
  EXPECT_FALSE(SoundManager::IsPlayingMusic());
  EXPECT_FALSE(SoundManager::IsPlayingEffect());
  // The manager survived and makes them again.
  SoundManager::PlayMusic();
  EXPECT_TRUE(SoundManager::IsPlayingMusic());
  EXPECT_EQ(Count("Music Audio Source"), 1);
}

TEST_F(SoundManagerTest, ASequenceWhoseSourceIsDestroyedEnds) {
  Manager(false);
  SoundManager::PlayMusic();
  LoadEmptyScene();
  // The first track lasts 1 second, so the routine wakes within this run and has to cope with the
  // source being gone.
  Run(1.5f);  // the routine wakes with no source
  EXPECT_EQ(Music(), nullptr);
  SoundManager::PlayMusic();
  // The index had moved on to 1 before the old sequence ended, so playback goes on with the second
  // track and does not repeat the first.
  EXPECT_EQ(Music()->Clip(), tracks[1]);  // a new sequence goes on from the current index
}

TEST_F(SoundManagerTest, EffectsPlayOneShotOnlyWhileSwitchedOn) {
  SoundManager& m = Manager();
  // The sources made at creation are removed first. Otherwise the null check below could not show
  // that a switched-off effect creates nothing.
  LoadEmptyScene();
  m.SetHasEffect(false);
  EXPECT_EQ(Settings::GetInt(SoundManager::EffectOnPref, -1), 0);
  SoundManager::PlayEffect(tracks[0]);
  SoundManager::PlayEffect(tracks[0], Vector3(1, 2, 0));
  EXPECT_EQ(Effects(), nullptr);  // no source made while off
  EXPECT_EQ(World().Find("One shot audio"), nullptr);
  EXPECT_FALSE(SoundManager::IsPlayingEffect());

  m.SetHasEffect(true);
  SoundManager::SetEffectVolume(0.2f);
  SoundManager::PlayEffect(tracks[0]);
  SoundManager::PlayEffect(tracks[1]);
  ASSERT_NE(Effects(), nullptr);
  // Both effects play on one shared source without cutting each other off, so the second does not
  // replace the first.
  EXPECT_EQ(Effects()->OneShotCount(), 2);  // they overlap
  EXPECT_TRUE(SoundManager::IsPlayingEffect());

  // With a position the effect gets a temporary object of its own at that place, apart from the
  // shared source.
  SoundManager::PlayEffect(tracks[0], Vector3(1, 2, 0));
  SceneObject* temp = World().Find("One shot audio");
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->GetTransform().Position(), Vector3(1, 2, 0));
  EXPECT_FLOAT_EQ(temp->GetComponent<AudioSource>()->Volume(), 1.0f);  // the effect volume is not applied

  // Switching effects off does not stop what plays.
  m.DOOffEffects();
  EXPECT_TRUE(SoundManager::IsPlayingEffect());
}

TEST_F(SoundManagerTest, PauseHoldsTheMusicAndResumeContinuesIt) {
  Manager();
  // Track 2 is the longest, 3 seconds, so it does not end during the steps before and after the
  // pause.
  SoundManager::PlayMusic(2);
  Step(30);
  float at = Music()->Time();
  World().SendApplicationPause(true);
  EXPECT_TRUE(Music()->IsPaused());
  Step(30);
  EXPECT_FLOAT_EQ(Music()->Time(), at);
  World().SendApplicationPause(false);
  EXPECT_TRUE(SoundManager::IsPlayingMusic());
  Step(30);
  // The time must go on from where it was held. A restart from zero would not get past the old
  // position by this margin.
  EXPECT_GT(Music()->Time(), at + 0.4f);
}

TEST_F(SoundManagerTest, QuittingPutsTheUserSettingsBackToDefaultsForTheNextRun) {
  SoundManager& m = Manager();
  SoundManager::PlayMusic(2);
  SoundManager::SetMusicVolume(0.9f);
  SoundManager::SetEffectVolume(0.1f);
  // Every user setting is moved away from its default before quitting, so each check below sees a
  // real change.
  m.DOOffMusic();
  m.DOOffEffects();
  Settings::Save();  // an earlier save left the user's choices in the file

  World().SendApplicationQuit();
  EXPECT_FLOAT_EQ(SoundManager::MusicVolume(), 0.5f);
  EXPECT_FLOAT_EQ(SoundManager::EffectVolume(), 0.5f);
  EXPECT_TRUE(m.HasMusic());
  EXPECT_TRUE(m.HasEffect());
  // The track index is the exception: quitting leaves it at the last track chosen while the
  // switches and volumes go back.
  EXPECT_EQ(Settings::GetInt(SoundManager::CurrentMusicPref), 2);

  // A new run reads the file.
  Settings::Reload();
  EXPECT_FLOAT_EQ(SoundManager::MusicVolume(), 0.5f);
  EXPECT_FLOAT_EQ(SoundManager::EffectVolume(), 0.5f);
  // The fallback -1 would show a missing key, so a 1 here means that quitting wrote the default to
  // the file and did not just drop the user's value.
  EXPECT_EQ(Settings::GetInt(SoundManager::MusicOnPref, -1), 1);
  EXPECT_EQ(Settings::GetInt(SoundManager::EffectOnPref, -1), 1);
  EXPECT_EQ(Settings::GetInt(SoundManager::CurrentMusicPref), 2);
}

TEST_F(SoundManagerTest, ShuffleReordersTheTracksWithoutRestartingPlayback) {
  Manager();
  SoundManager::PlayMusic(0);
  Step(30);
  float at = Music()->Time();
  std::vector<std::shared_ptr<AudioClip>> many;
  // Twelve tracks can stand in 12! = 479001600 orders, so a shuffle that happens to return the old
  // order, and would fail the inequality below, is very unlikely.
  for (int i = 0; i < 12; ++i) many.push_back(Silence("t" + std::to_string(i), 1));
  // The list is replaced while track 0 of the old one plays. The playing clip is not in the new
  // list, so any restart would change the clip.
  SoundManager::Instance()->musics = many;
  SoundManager::ShuffleMusics();
  auto& shuffled = SoundManager::Instance()->musics;
  EXPECT_NE(shuffled, many);
  // The order must differ while the content stays the same: no track may be lost or doubled.
  EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), many.begin()));
  EXPECT_EQ(Music()->Clip(), tracks[0]);
  EXPECT_FLOAT_EQ(Music()->Time(), at);
}

TEST_F(SoundManagerTest, LoopModeChangesReachOnlyASourceMadeAfterwards) {
  Manager();
  EXPECT_TRUE(SoundManager::Loop());
  SoundManager::SetLoop(false);
  EXPECT_FALSE(SoundManager::Loop());
  // The setting has changed, but the existing source keeps the mode it was made with.
  EXPECT_TRUE(Music()->Loop());
  // Destroying the source makes PlayMusic create a new one, and this one takes the changed mode.
  LoadEmptyScene();
  SoundManager::PlayMusic();
  EXPECT_FALSE(Music()->Loop());
}

class SoundManagerControls : public SoundManagerTest {
 protected:
  // Makes one control of type T on an object of its own. The world holds the object, and the test
  // gets a reference.
  template <class T>
  T& Control(const char* name) {
    return World().CreateSceneObject(name).AddComponent<T>();
  }
};

TEST_F(SoundManagerControls, AddListenersShowsTheSettingsAndBindsTheControls) {
  // Three settings are stored before the manager is created and differ from the defaults. The
  // music switch is left out, so it reads as on.
  Settings::SetInt(SoundManager::EffectOnPref, 0);
  Settings::SetFloat(SoundManager::MusicVolumePref, 0.3f);
  Settings::SetFloat(SoundManager::EffectVolumePref, 0.7f);
  SoundManager& m = Manager();
  auto& musicToggle = Control<Toggle>("music toggle");
  auto& effectToggle = Control<Toggle>("effect toggle");
  auto& musicSlider = Control<Slider>("music slider");
  auto& effectSlider = Control<Slider>("effect slider");
  // The toggle starts off while the setting is on, so showing the setting changes the toggle. That
  // is the change which must not reach the handler.
  musicToggle.SetIsOn(false);

  SoundManager::AddListeners(musicToggle, musicSlider, effectToggle, effectSlider);
  EXPECT_TRUE(musicToggle.IsOn());
  EXPECT_FALSE(effectToggle.IsOn());
  EXPECT_FLOAT_EQ(musicSlider.Value(), 0.3f);
  EXPECT_FLOAT_EQ(effectSlider.Value(), 0.7f);
  // Showing the switch did not go through its handler (which would have started the music).
  EXPECT_FALSE(SoundManager::IsPlayingMusic());

  musicToggle.SetIsOn(false);
  EXPECT_FALSE(m.HasMusic());
  // A change by the user does go through the handler, so here the music starts, unlike when the
  // setting was merely shown.
  musicToggle.SetIsOn(true);
  EXPECT_TRUE(SoundManager::IsPlayingMusic());
  effectToggle.SetIsOn(true);
  EXPECT_TRUE(m.HasEffect());
  musicSlider.SetValue(0.6f);
  effectSlider.SetValue(0.25f);
  EXPECT_FLOAT_EQ(SoundManager::MusicVolume(), 0.6f);
  // The slider reaches both the stored volume and the source that already exists.
  EXPECT_FLOAT_EQ(Music()->Volume(), 0.6f);
  EXPECT_FLOAT_EQ(SoundManager::EffectVolume(), 0.25f);
  EXPECT_FLOAT_EQ(Effects()->Volume(), 0.25f);
}

TEST_F(SoundManagerControls, TheUiBehaviourBindsItsSlidersBeforeItsFirstFrame) {
  Settings::SetFloat(SoundManager::MusicVolumePref, 0.4f);
  Manager();
  auto& musicSlider = Control<Slider>("music slider");
  auto& effectSlider = Control<Slider>("effect slider");
  {
    // The inner block ends the batch, so both sliders are assigned before the behaviour's creation
    // is completed.
    World::CreationBatch batch(World());
    auto& ui = World().CreateSceneObject("Sound UI").AddComponent<SoundManagerUI>();
    ui.musicSlider = musicSlider;
    ui.effectSlider = effectSlider;
  }
  // Creation alone does not bind the sliders: the value is still 0 here, and the step below brings
  // in the stored settings.
  EXPECT_FLOAT_EQ(musicSlider.Value(), 0);
  Step();
  EXPECT_FLOAT_EQ(musicSlider.Value(), 0.4f);
  // No effect volume was stored, so this slider shows the default of 0.5, while the other shows
  // the stored 0.4.
  EXPECT_FLOAT_EQ(effectSlider.Value(), 0.5f);
  effectSlider.SetValue(0.9f);
  EXPECT_FLOAT_EQ(SoundManager::EffectVolume(), 0.9f);
  musicSlider.SetValue(0.2f);
  EXPECT_FLOAT_EQ(Music()->Volume(), 0.2f);
}

}  // namespace
