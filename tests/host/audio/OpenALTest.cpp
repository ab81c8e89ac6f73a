// The OpenAL device for real, through OpenAL Soft's "null" output driver, which mixes without a
// sound card; and the fall back to the null device when no output opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "host/audio/Audio.h"
#include "support/HeadlessWorld.h"

using namespace Host;

namespace {

std::shared_ptr<AudioClip> Tone(float seconds, int channels) {
  const int rate = 22050;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate) * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i % 50) * 400 - 10000);
  return AudioClip::Create("tone", channels, rate, std::move(samples));
}

class OpenALDevice : public TestSupport::HeadlessWorldTest {
 protected:
  static void SetUpTestSuite() {
    // Must be set before OpenAL Soft starts, which happens at the first device opened in the process.
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    ::unsetenv("VANTOR_AUDIO");
  }
  void SetUp() override {
    HeadlessWorldTest::SetUp();  // chooses the silent device, so choose the real one after it
    Audio::SetDeviceKind(AudioDeviceKind::OpenAL);
    Audio::SetOutputName("");
  }
  void TearDown() override {
    HeadlessWorldTest::TearDown();
    Audio::SetDeviceKind(AudioDeviceKind::Automatic);
    Audio::SetOutputName("");
  }
};

TEST_F(OpenALDevice, PlaysThroughARealOutputWithTheSameState) {
  ASSERT_FALSE(Audio::IsSilent());
  EXPECT_EQ(AudioService::Of(World()).DeviceKind(), AudioDeviceKind::OpenAL);
  EXPECT_FALSE(Audio::DeviceName().empty());
  World().CreateSceneObject("ears").AddComponent<AudioListener>();

  auto mono = Tone(0.5f, 1), stereo = Tone(0.25f, 2);
  ASSERT_TRUE(mono && stereo);
  auto& s = World().CreateSceneObject("speaker").AddComponent<AudioSource>();
  s.SetClip(mono);
  s.SetLoop(true);
  s.SetSpatialBlend(1);
  s.Play();
  for (int i = 0; i < 40; ++i) s.PlayOneShot(i % 2 ? mono : stereo, 0.5f);  // more voices than one source
  Step(5, 0.05f);
  EXPECT_NEAR(s.Time(), 0.25f, 1e-4f);
  s.Pause();
  s.SetVolume(0.2f);
  s.SetPitch(1.5f);
  s.GetTransform().SetPosition({3, 0, 2});
  Step(2, 0.05f);
  s.Resume();
  s.SetTime(0.1f);
  Step(2, 0.05f);
  EXPECT_NEAR(s.Time(), 0.25f, 1e-4f);
  Audio::PlayClipAtPoint(stereo, {1, 1, 1});
  Step(10, 0.05f);
  EXPECT_EQ(World().Find("One shot audio"), nullptr);
  s.Stop();
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
  EXPECT_EQ(mLog.Count(LogLevel::Warning), 0);
}

TEST_F(OpenALDevice, ClipsOutliveTheDeviceAndPlayInTheNextWorld) {
  auto clip = Tone(0.2f, 1);
  World().CreateSceneObject("a").AddComponent<AudioSource>().PlayOneShot(clip);
  Step(2, 0.05f);
  mWorld.reset();  // closes the device while the clip lives on
  mWorld = std::make_unique<Host::World>();
  auto& s = World().CreateSceneObject("b").AddComponent<AudioSource>();
  s.SetClip(clip);
  s.Play();
  Step(2, 0.05f);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_EQ(mLog.Count(LogLevel::Error), 0);
}

TEST_F(OpenALDevice, AnOutputThatCannotOpenFallsBackToSilence) {
  mWorld.reset();
  Audio::SetOutputName("no such output");
  mWorld = std::make_unique<Host::World>();
  EXPECT_TRUE(Audio::IsSilent());
  EXPECT_TRUE(mLog.Contains(LogLevel::Warning, "No sound"));
  EXPECT_TRUE(mLog.Contains(LogLevel::Warning, "no such output"));
  auto& s = World().CreateSceneObject("speaker").AddComponent<AudioSource>();
  s.SetClip(Tone(0.5f, 1));
  s.Play();
  Step(2, 0.1f);
  EXPECT_NEAR(s.Time(), 0.2f, 1e-4f);
}

}  // namespace
