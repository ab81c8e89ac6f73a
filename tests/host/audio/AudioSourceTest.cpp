// Audio sources' playback state on the null device, driven by the world's virtual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/audio/Audio.h"
#include "host/scene/Time.h"
#include "support/HeadlessWorld.h"

using namespace Host;

namespace {

// The vector's samples start as zeros, hence the silence. Frames are truncated before the
// multiplication by channels, so the buffer holds whole frames: 0.5 s gives 4000.
std::shared_ptr<AudioClip> Silence(const std::string& name, float seconds, int channels = 1) {
  const int rate = 8000;
  return AudioClip::Create(name, channels, rate,
                           std::vector<std::int16_t>(static_cast<std::size_t>(seconds * rate) * channels));
}

class AudioSources : public TestSupport::HeadlessWorldTest {
 protected:
  // VANTOR_AUDIO takes precedence over SetDeviceKind, so a value left in the environment must go
  // before the device is chosen.
  void SetUp() override {
    ::unsetenv("VANTOR_AUDIO");
    Audio::SetDeviceKind(AudioDeviceKind::Null);
    HeadlessWorldTest::SetUp();
    second = Silence("second", 1.0f);
    half = Silence("half", 0.5f);
  }
  // The batch holds back the new component's start until this function returns, so play-on-awake
  // is off in time and the test decides when sound begins. A null clip selects the one-second
  // clip; a test that wants none must call SetClip(nullptr) itself.
  AudioSource& Source(const std::string& name = "speaker", std::shared_ptr<AudioClip> clip = nullptr) {
    World::CreationBatch batch(World());
    auto& s = World().CreateSceneObject(name).AddComponent<AudioSource>();
    s.SetPlayOnAwake(false);
    s.SetClip(clip ? clip : second);
    return s;
  }
  // One frame of s seconds, not many small ones, so the end of a clip is noticed at most once per
  // call.
  void Seconds(float s) { Step(1, s); }
  std::shared_ptr<AudioClip> second, half;
};

TEST_F(AudioSources, TheNullDeviceIsSilentButKeepsTime) {
  EXPECT_TRUE(Audio::IsSilent());
  EXPECT_EQ(AudioService::Of(World()).DeviceKind(), AudioDeviceKind::Null);
  auto& s = Source();
  s.Play();
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_EQ(s.Time(), 0);
  Seconds(0.25f);
  EXPECT_NEAR(s.Time(), 0.25f, 1e-5f);
  // Sound runs on real time: the game's time scale does not hold it.
  Time::SetTimeScale(0);
  Seconds(0.25f);
  EXPECT_NEAR(s.Time(), 0.5f, 1e-5f);
  Time::SetTimeScale(1);
  EXPECT_EQ(AudioService::Of(World()).PlayingSourceCount(), 1);
  Seconds(0.25f);
  Seconds(0.25f);  // reaches the end
  // Four quarters add up to the clip's one second. Ending rewinds, so the time reads 0 and not 1.
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.Time(), 0);
  EXPECT_EQ(AudioService::Of(World()).PlayingSourceCount(), 0);
}

TEST_F(AudioSources, PitchSetsThePaceOfTime) {
  struct Case {
    float pitch, expectedPitch, timeAfterQuarter;
  };
  // The time after a quarter second is 0.25 times the pitch, once that is clamped to 0..3: 5
  // becomes 3 and gives 0.75, -1 becomes 0 and gives 0. At pitch 0 the source stands still but
  // counts as playing.
  const std::vector<Case> cases = {{1, 1, 0.25f}, {2, 2, 0.5f},  {0.5f, 0.5f, 0.125f},
                                   {0, 0, 0},     {5, 3, 0.75f}, {-1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch);
    auto& s = Source();
    s.SetPitch(c.pitch);
    EXPECT_EQ(s.Pitch(), c.expectedPitch);
    s.Play();
    Seconds(0.25f);
    EXPECT_NEAR(s.Time(), c.timeAfterQuarter, 1e-5f);
    EXPECT_TRUE(s.IsPlaying());
    World().Destroy(s.GetSceneObject());
  }
}

TEST_F(AudioSources, LoopingWrapsAndStopsLoopingWhenAsked) {
  auto& s = Source();
  s.SetLoop(true);
  s.Play();
  // 1.25 s in steps of 0.05 wraps the one-second clip to 0.25. Many small steps add up rounding
  // errors, hence the wider tolerance.
  Run(1.25f, 0.05f);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_NEAR(s.Time(), 0.25f, 1e-3f);
  s.SetLoop(false);
  Run(0.5f, 0.05f);
  EXPECT_NEAR(s.Time(), 0.75f, 1e-3f);
  Run(0.3f, 0.05f);
  EXPECT_FALSE(s.IsPlaying());
}

TEST_F(AudioSources, PauseHoldsAndResumeGoesOnFromThere) {
  auto& s = Source();
  s.Pause();  // nothing playing: nothing to hold
  EXPECT_FALSE(s.IsPaused());
  s.Play();
  Seconds(0.25f);
  s.Pause();
  EXPECT_TRUE(s.IsPaused());
  EXPECT_FALSE(s.IsPlaying());
  Seconds(1.0f);
  EXPECT_NEAR(s.Time(), 0.25f, 1e-5f);
  s.Resume();
  EXPECT_TRUE(s.IsPlaying());
  Seconds(0.25f);
  EXPECT_NEAR(s.Time(), 0.5f, 1e-5f);
  s.Resume();  // not paused: no change
  Seconds(0.25f);
  EXPECT_NEAR(s.Time(), 0.75f, 1e-5f);
}

TEST_F(AudioSources, StopRewindsAndPlayStartsOverOrFromTheTimeSet) {
  auto& s = Source();
  s.Play();
  Seconds(0.25f);
  s.Stop();
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.Time(), 0);
  s.Stop();

  s.SetTime(0.6f);  // while stopped: where the next Play starts
  s.Play();
  EXPECT_NEAR(s.Time(), 0.6f, 1e-6f);
  Seconds(0.25f);
  EXPECT_NEAR(s.Time(), 0.85f, 1e-5f);
  s.Play();  // while playing: from the start
  EXPECT_EQ(s.Time(), 0);
  s.Pause();
  s.Play();  // while paused: from the start, playing
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_EQ(s.Time(), 0);

  s.SetTime(0.5f);  // seeking while playing
  Seconds(0.1f);
  EXPECT_NEAR(s.Time(), 0.6f, 1e-5f);
  s.SetTime(7);  // clamped to the end, which ends it at the next frame
  EXPECT_NEAR(s.Time(), 1.0f, 1e-6f);
  Seconds(0.01f);
  EXPECT_FALSE(s.IsPlaying());
  // NaN compares false with both limits, so it cannot be clamped as 7 was above; the call is
  // reported as an error instead.
  s.SetTime(std::nanf(""));
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "finite number of seconds"));
}

TEST_F(AudioSources, OneShotsOverlapOverTheClipAndEndOnTheirOwn) {
  auto& s = Source();
  // The first one-shot ends at 0.5 s, the second, started at 0.25 s, at 0.75 s. The third would
  // last until 1.25 s, so it is still sounding when Stop comes. The volume of 0.5 does not change
  // the length.
  s.PlayOneShot(half);
  Seconds(0.25f);
  s.PlayOneShot(half, 0.5f);
  s.PlayOneShot(second);
  EXPECT_EQ(s.OneShotCount(), 3);
  EXPECT_TRUE(s.IsPlaying());  // one-shots count as playing
  s.Play();                    // the clip plays along with them
  Seconds(0.25f);              // the first one-shot ends
  EXPECT_EQ(s.OneShotCount(), 2);
  Seconds(0.25f);  // the second ends
  EXPECT_EQ(s.OneShotCount(), 1);
  s.Stop();  // the clip and the last one-shot
  EXPECT_EQ(s.OneShotCount(), 0);
  EXPECT_FALSE(s.IsPlaying());

  // Without the clip, the source plays as long as its longest one-shot.
  s.PlayOneShot(half);
  s.PlayOneShot(second);
  // The shorter one-shot is over and 0.4 s of the other remains. A pause of 1 s would use that up
  // if time ran on; after Resume, 0.3 s leaves 0.1 s and the next 0.2 s ends it.
  Seconds(0.6f);
  EXPECT_TRUE(s.IsPlaying());
  s.Pause();
  EXPECT_FALSE(s.IsPlaying());
  Seconds(1.0f);
  EXPECT_EQ(s.OneShotCount(), 1);
  s.Resume();
  Seconds(0.3f);
  EXPECT_TRUE(s.IsPlaying());
  Seconds(0.2f);
  EXPECT_FALSE(s.IsPlaying());
}

TEST_F(AudioSources, OneShotsBeyondTheLimitReplaceTheOldest) {
  auto& s = Source();
  // All start in the same frame and only the first is short. If extra calls were refused instead
  // of replacing the oldest, the short one would survive, end at 0.5 s and leave the later count
  // one lower.
  for (int i = 0; i < AudioSource::MaxOneShots + 8; ++i) {
    s.PlayOneShot(i == 0 ? half : second);
  }
  EXPECT_EQ(s.OneShotCount(), AudioSource::MaxOneShots);
  Seconds(0.75f);  // the half-second one was dropped, not ended: all remaining still sound
  EXPECT_EQ(s.OneShotCount(), AudioSource::MaxOneShots);
}

// Plays during its frame call on a chosen frame.
struct PlayOnFrame : Behaviour {
  Ref<AudioSource> source;
  int frames = 0, playOn = 2;
  // The counter goes up before the comparison, so with playOn at 2 the second call plays. A Ref
  // that gives null is passed over.
  void OnFrame() override {
    if (++frames == playOn)
      if (auto* s = source.Get()) s->Play();
  }
};

TEST_F(AudioSources, ASourceStartedDuringAFrameCountsFromTheNextFrame) {
  auto& s = Source();
  auto& player = World().CreateSceneObject("player").AddComponent<PlayOnFrame>();
  player.source = Ref<AudioSource>(s);
  Seconds(0.1f);
  Seconds(0.1f);  // Play happens in here
  // The 0.1 s of the frame in which Play was called is not counted, so the time is 0 here and 0.1
  // one frame later.
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_EQ(s.Time(), 0);
  Seconds(0.1f);
  EXPECT_NEAR(s.Time(), 0.1f, 1e-5f);
}

TEST_F(AudioSources, ChangingTheClipStopsItButNotTheOneShots) {
  auto& s = Source();
  s.Play();
  s.PlayOneShot(half);
  Seconds(0.1f);
  s.SetClip(second);  // the same clip: nothing happens
  EXPECT_NEAR(s.Time(), 0.1f, 1e-5f);
  // A different clip stops and rewinds the playback. IsPlaying stays true only because the
  // one-shot has 0.4 s left, which the 0.5 s step uses up.
  s.SetClip(half);
  EXPECT_EQ(s.Time(), 0);
  EXPECT_EQ(s.OneShotCount(), 1);
  EXPECT_TRUE(s.IsPlaying());
  Seconds(0.5f);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.Clip(), half);
}

TEST_F(AudioSources, DisabledInactiveOrDestroyedSourcesFallSilent) {
  auto& s = Source();
  s.Play();
  s.PlayOneShot(half);
  // Disabling ends the clip and the one-shots instead of pausing them, and Play on a disabled
  // source is refused with a warning.
  s.SetEnabled(false);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.OneShotCount(), 0);
  s.Play();
  s.PlayOneShot(half);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_TRUE(mLog.Contains(LogLevel::Warning, "cannot play while it is disabled"));

  s.SetEnabled(true);
  s.Play();
  s.GetSceneObject().SetActive(false);
  EXPECT_FALSE(s.IsPlaying());
  s.GetSceneObject().SetActive(true);
  EXPECT_FALSE(s.IsPlaying());  // no play-on-awake here

  s.Play();
  s.PlayOneShot(second);
  World().Destroy(s.GetSceneObject());
  Seconds(0.1f);
  Seconds(0.1f);
  EXPECT_EQ(AudioService::Of(World()).PlayingSourceCount(), 0);
}

TEST_F(AudioSources, PlayOnAwakeStartsTheClipWhenTheSourceIsEnabled) {
  AudioSource* awake;
  AudioSource* quiet;
  {
    // Sources made in the batch start when it is destroyed at the closing brace, which leaves time
    // to set clip and flag. The first source does not touch the flag and so relies on
    // play-on-awake being the default.
    World::CreationBatch batch(World());
    awake = &World().CreateSceneObject("awake").AddComponent<AudioSource>();
    awake->SetClip(second);
    quiet = &World().CreateSceneObject("quiet").AddComponent<AudioSource>();
    quiet->SetClip(second);
    quiet->SetPlayOnAwake(false);
    EXPECT_FALSE(awake->IsPlaying());
  }
  EXPECT_TRUE(awake->IsPlaying());
  EXPECT_FALSE(quiet->IsPlaying());
  Seconds(0.5f);
  awake->GetSceneObject().SetActive(false);
  // Reactivating counts as enabling, so the clip restarts from 0 and does not go on from 0.5.
  awake->GetSceneObject().SetActive(true);
  EXPECT_TRUE(awake->IsPlaying());
  EXPECT_EQ(awake->Time(), 0);
}

TEST_F(AudioSources, MissingClipsGiveAClearMessageAndSilence) {
  auto& s = Source("speaker", nullptr);
  s.SetClip(nullptr);
  s.Play();
  EXPECT_TRUE(mLog.Contains(LogLevel::Warning, "no clip to play"));
  s.PlayOneShot(nullptr);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "PlayOneShot was called without a clip"));
  s.PlayOneShot(AudioClip::Load("Sounds/missing.wav"));
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "missing.wav"));
  Audio::PlayClipAtPoint(nullptr, {});
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "PlayClipAtPoint was called without a clip"));
  EXPECT_FALSE(s.IsPlaying());
  Seconds(0.1f);
  EXPECT_EQ(World().Find("One shot audio"), nullptr);
}

TEST_F(AudioSources, VolumesAreClampedAndSettingsKept) {
  auto& s = Source();
  s.SetVolume(2);
  EXPECT_EQ(s.Volume(), 1);
  s.SetVolume(-1);
  EXPECT_EQ(s.Volume(), 0);
  s.SetVolume(0.3f);
  EXPECT_FLOAT_EQ(s.Volume(), 0.3f);
  s.SetSpatialBlend(4);
  EXPECT_EQ(s.SpatialBlend(), 1);
  s.SetMute(true);
  EXPECT_TRUE(s.Mute());
  s.Play();  // muted sources still keep time
  Seconds(0.2f);
  EXPECT_NEAR(s.Time(), 0.2f, 1e-5f);
  AudioListener::SetVolume(3);
  EXPECT_EQ(AudioListener::Volume(), 1);
  AudioListener::SetVolume(0.5f);
  EXPECT_EQ(AudioListener::Volume(), 0.5f);
  // The listener volume is static, not tied to this test's world, so it goes back to full for
  // later tests.
  AudioListener::SetVolume(1);
}

TEST_F(AudioSources, ClipsPlayedAtAPointUseATemporaryObject) {
  World().CreateSceneObject("ears").AddComponent<AudioListener>();
  Audio::PlayClipAtPoint(half, {2, 3, 0}, 0.5f);
  SceneObject* temp = World().Find("One shot audio");
  ASSERT_NE(temp, nullptr);
  // The object is destroyed once its half-second clip ends, and temp would then dangle; the Ref
  // can still be asked whether it is alive.
  Ref<SceneObject> ref(temp);
  auto* source = temp->GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(temp->GetTransform().Position(), Vector3(2, 3, 0));
  EXPECT_FLOAT_EQ(source->Volume(), 0.5f);
  EXPECT_EQ(source->SpatialBlend(), 1);
  Seconds(0.25f);
  EXPECT_TRUE(ref.IsAlive());
  Seconds(0.25f);
  EXPECT_FALSE(ref.IsAlive());
}

// OpenAL differs from what the variable asks for, so the override is visible. An unknown value is
// ignored and leaves the kind set in code, as does removing the variable.
TEST(AudioDevices, TheEnvironmentOverridesTheChosenDevice) {
  Audio::SetDeviceKind(AudioDeviceKind::OpenAL);
  ::setenv("VANTOR_AUDIO", "null", 1);
  EXPECT_EQ(Audio::RequestedDeviceKind(), AudioDeviceKind::Null);
  ::setenv("VANTOR_AUDIO", "something else", 1);
  EXPECT_EQ(Audio::RequestedDeviceKind(), AudioDeviceKind::OpenAL);
  ::unsetenv("VANTOR_AUDIO");
  EXPECT_EQ(Audio::RequestedDeviceKind(), AudioDeviceKind::OpenAL);
  Audio::SetDeviceKind(AudioDeviceKind::Automatic);
}

}  // namespace
