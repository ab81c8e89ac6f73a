// The start and complete sounds of a record, played as effects of the sound manager.
#include <gtest/gtest.h>

#include <vector>

#include "animation/Animation.h"
#include "audio/SoundManager.h"
#include "host/audio/Audio.h"
#include "support/HeadlessWorld.h"

namespace {

using namespace VantorEngine;

// Makes a clip that lasts the given time: 0.1 s at 8000 samples a second is 800 equal samples.
std::shared_ptr<Host::AudioClip> Beep(float seconds) {
  const int rate = 8000;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate), 1000);
  return Host::AudioClip::Create("beep", 1, rate, std::move(samples));
}

class RecordSoundTest : public TestSupport::HeadlessWorldTest {};

// The checks fall at 0.05 s, inside the start beep; at 0.45 s, between the two; at 1.1 s, just
// after the record's end at 1 s; and at 1.4 s, when the second beep of 0.1 s is over.
TEST_F(RecordSoundTest, StartAndCompleteSoundsPlayAtTheirMoments) {
  Host::SceneObject& o = World().CreateSceneObject("Target");
  TeskScale grow(o.GetTransform());
  grow.SetStartValue(Host::Vector3(1, 1, 1));
  grow.SetEndValue(Host::Vector3(2, 2, 2));
  grow.SetDuration(1);
  grow.SetOnStartSound(Beep(0.1f));
  grow.SetOnCompleteSound(Beep(0.1f));
  EXPECT_FALSE(SoundManager::IsPlayingEffect());
  grow.Start();
  Run(0.05f);
  EXPECT_TRUE(SoundManager::IsPlayingEffect());  // the start sound
  Run(0.4f);
  EXPECT_FALSE(SoundManager::IsPlayingEffect());  // over, the record still plays
  Run(0.65f);
  EXPECT_TRUE(SoundManager::IsPlayingEffect());  // the complete sound
  Run(0.3f);
  EXPECT_FALSE(SoundManager::IsPlayingEffect());
}

TEST_F(RecordSoundTest, NoSoundWhenEffectsAreSwitchedOff) {
  // Switched off before Start, because the start sound is due as soon as the record begins.
  SoundManager::Instance()->SetHasEffect(false);
  Host::SceneObject& o = World().CreateSceneObject("Target");
  TeskScale grow(o.GetTransform());
  grow.SetStartValue(Host::Vector3(1, 1, 1));
  grow.SetEndValue(Host::Vector3(2, 2, 2));
  grow.SetDuration(0.2f);
  grow.SetOnStartSound(Beep(0.5f));
  grow.Start();
  // The beep would last 0.5 s, so it would still be heard after 0.1 s had it been played.
  Run(0.1f);
  EXPECT_FALSE(SoundManager::IsPlayingEffect());
}

}  // namespace
