// The sound tool's recipes: the clips the game registers, at the agreed level and length, the
// same on every run, and a music loop without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "Dsp.h"
#include "Sounds.h"
#include "Wav.h"

using namespace Skarvik::SoundGen;

namespace {
// Renders the sound recipes and measures the clips, then checks the random generator, the filter
// and the WAV encoder separately on small known inputs. Clips hold interleaved float samples, so
// the stereo music is taken apart by channel before its steps and loudness are measured. Most clip
// tests share one cache, filled on first use, and so depend on no order among themselves; a fresh
// rendering is made where repeatability is the point. The encoder tests read the little-endian
// fields back from the bytes.
std::vector<float> Channel(const Clip& clip, int channel) {
  std::vector<float> out;
  for (std::size_t i = static_cast<std::size_t>(channel); i < clip.samples.size();
       i += static_cast<std::size_t>(clip.channels)) {
    out.push_back(clip.samples[i]);
  }
  return out;
}

// Root of the mean square: the samples 0.5 and -0.5 give 0.5. The range from first on must lie
// inside samples and count must be above zero, as neither is checked here.
double Rms(const std::vector<float>& samples, std::size_t first, std::size_t count) {
  double sum = 0.0;
  for (std::size_t i = first; i < first + count; ++i) {
    sum += static_cast<double>(samples[i]) * samples[i];
  }
  return std::sqrt(sum / static_cast<double>(count));
}

// Each recipe made once for the whole program; the music takes a moment.
const Clip& Made(std::string_view name) {
  // The transparent comparison lets find take a string_view without building a string. Map entries
  // keep their address when others are added, so references and pointers handed out earlier stay
  // valid.
  static std::map<std::string, Clip, std::less<>> clips;
  auto found = clips.find(name);
  if (found == clips.end()) {
    // The name must be one that MakeSound knows, since the optional is dereferenced directly.
    found = clips.emplace(std::string(name), *MakeSound(name)).first;
  }
  return found->second;
}

// The top byte is made unsigned before its shift, because a byte of 0x80 or more shifted by 24
// does not fit a signed int. For example, the bytes 44 AC 00 00 give 0xAC44, which is 44100.
std::uint32_t ReadU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | (bytes[at + 1] << 8u) | (bytes[at + 2] << 16u) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24u);
}

// The result is unsigned; a caller reading samples casts it to a signed type. The bytes 01 80 give
// 0x8001, which as a signed value is -32767.
std::uint16_t ReadU16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8u));
}
}  // namespace

TEST(SoundRecipes, CoverEveryRegisteredClip) {
  std::vector<std::string> names;
  for (const SoundRecipe& recipe : SoundRecipes()) {
    names.emplace_back(recipe.name);
  }
  // Comparing whole lists makes a missing, an additional or a reordered recipe fail.
  EXPECT_EQ(names, (std::vector<std::string>{"BladeEffect", "Explosion", "Music", "WoodCutEffect01", "WoodCutEffect02",
                                             "WoodCutEffect03", "WoodCutEffect04"}));
  EXPECT_FALSE(MakeSound("NoSuchClip").has_value());
}

TEST(SoundClips, PeakAtMinusOneDecibelWithoutClipping) {
  for (const SoundRecipe& recipe : SoundRecipes()) {
    SCOPED_TRACE(std::string(recipe.name));
    const Clip& clip = Made(recipe.name);
    EXPECT_EQ(clip.sampleRate, 44100);
    const double peakDecibels = 20.0 * std::log10(Peak(clip));
    // A level of -1 dB is a peak of about 0.891; the tolerance admits roughly 0.886 to 0.896.
    EXPECT_NEAR(peakDecibels, -1.0, 0.05);
    for (float sample : clip.samples) {
      // Fatal, so that a broken clip stops at its first bad sample instead of reporting thousands.
      ASSERT_TRUE(std::isfinite(sample));
    }
  }
}

TEST(SoundClips, EffectsAreShortMonoAndStartAndEndInSilence) {
  struct Expected {
    const char* name;
    double minSeconds;
    double maxSeconds;
  };
  const Expected effects[] = {{"BladeEffect", 0.2, 0.5},     {"Explosion", 1.5, 3.5},
                              {"WoodCutEffect01", 0.2, 0.6}, {"WoodCutEffect02", 0.2, 0.6},
                              {"WoodCutEffect03", 0.2, 0.6}, {"WoodCutEffect04", 0.2, 0.6}};
  for (const Expected& effect : effects) {
    SCOPED_TRACE(effect.name);
    const Clip& clip = Made(effect.name);
    EXPECT_EQ(clip.channels, 1);
    EXPECT_GE(clip.Seconds(), effect.minSeconds);
    EXPECT_LE(clip.Seconds(), effect.maxSeconds);
    // Exactly zero at both ends, since a jump there would be heard as a click.
    EXPECT_EQ(clip.samples.front(), 0.0f);
    EXPECT_EQ(clip.samples.back(), 0.0f);
  }
}

// One side is rendered anew and the other comes from the cache, so state carried over from one
// rendering to the next would show up as different bytes.
TEST(SoundClips, SameRecipeGivesTheSameBytes) {
  EXPECT_EQ(EncodeWav(*MakeSound("WoodCutEffect03")), EncodeWav(Made("WoodCutEffect03")));
  EXPECT_EQ(EncodeWav(*MakeSound("Explosion")), EncodeWav(Made("Explosion")));
}

TEST(SoundClips, WoodCutVariantsSoundDifferent) {
  const Clip* cuts[] = {&Made("WoodCutEffect01"), &Made("WoodCutEffect02"), &Made("WoodCutEffect03"),
                        &Made("WoodCutEffect04")};
  for (std::size_t a = 0; a < 4; ++a) {
    for (std::size_t b = a + 1; b < 4; ++b) {
      double difference = 0.0;
      // The variants may differ in length, so only the common part is compared. The clips are
      // mono, so a frame number is also a sample index.
      const std::size_t frames = std::min(cuts[a]->Frames(), cuts[b]->Frames());
      for (std::size_t i = 0; i < frames; ++i) {
        difference += std::fabs(cuts[a]->samples[i] - cuts[b]->samples[i]);
      }
      EXPECT_GT(difference / static_cast<double>(frames), 0.01) << "variants " << a + 1 << " and " << b + 1;
    }
  }
}

TEST(Music, IsAStereoLoopOfThirtyTwoSeconds) {
  const Clip& music = Made("Music");
  EXPECT_EQ(music.channels, 2);
  // At 44100 frames a second, 32 seconds are 1411200 frames, each holding one sample for either
  // channel.
  EXPECT_EQ(music.Frames(), MusicFrames);
  EXPECT_DOUBLE_EQ(music.Seconds(), 32.0);
}

TEST(Music, WrapsAroundWithoutASeam) {
  const Clip& music = Made("Music");
  const std::size_t halfSecond = SampleRate / 2;
  for (int channel = 0; channel < 2; ++channel) {
    SCOPED_TRACE(channel);
    const std::vector<float> samples = Channel(music, channel);
    std::vector<double> steps;
    for (std::size_t i = 1; i < samples.size(); ++i) {
      steps.push_back(std::fabs(samples[i] - samples[i - 1]));
    }
    // Finds the step that about 99 in 100 others do not exceed. Only that one position has to be
    // right, so a partial ordering is enough and a full sort of over a million steps is avoided.
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100), steps.end());
    const double typicalLargeStep = steps[steps.size() * 99 / 100];
    // From the last sample back to the first is a step like any other inside the clip.
    EXPECT_LE(std::fabs(samples.front() - samples.back()), typicalLargeStep);
    // And the music plays through the wrap rather than fading out and in.
    EXPECT_GT(Rms(samples, 0, halfSecond), 0.05);
    EXPECT_GT(Rms(samples, samples.size() - halfSecond, halfSecond), 0.05);
  }
}

TEST(Random, MatchesTheReferenceGenerator) {
  // First outputs of the reference PCG32 seeded with state 42 and sequence 54.
  Random random(42, 54);
  // Three draws in a row from one generator check the seeding and the advance of the state as well
  // as the output.
  EXPECT_EQ(random.NextUInt(), 0xa15c02b7u);
  EXPECT_EQ(random.NextUInt(), 0x7b47f409u);
  EXPECT_EQ(random.NextUInt(), 0xba1d3330u);
}

TEST(Random, DrawsStayInTheirRanges) {
  // A fixed seed gives the same draws on each run, so a failure can be repeated.
  Random random(7);
  for (int i = 0; i < 10000; ++i) {
    const double unit = random.Next();
    ASSERT_GE(unit, 0.0);
    ASSERT_LT(unit, 1.0);
    const double bipolar = random.Bipolar();
    ASSERT_GE(bipolar, -1.0);
    ASSERT_LT(bipolar, 1.0);
  }
}

TEST(StateVariableFilter, LowPassKeepsTheBassAndHighPassTheTreble) {
  const auto ratioAfter = [](double frequency, bool low) {
    StateVariableFilter filter;
    filter.SetCutoff(500.0, 0.7071);
    double input = 0.0;
    double output = 0.0;
    for (int i = 0; i < SampleRate; ++i) {
      const double x = std::sin(2.0 * Pi * frequency * i / SampleRate);
      const StateVariableFilter::Output y = filter.Process(x);
      // Only the second half of the one-second sine is measured, after the filter has settled from
      // its empty start. A ratio of 1 means the tone passes at full strength.
      if (i > SampleRate / 2) {
        input += x * x;
        output += (low ? y.low : y.high) * (low ? y.low : y.high);
      }
    }
    return std::sqrt(output / input);
  };
  // The test tones lie a decade on either side of the 500 Hz cutoff. A drop of 40 dB is a factor
  // of 0.01, so the limit of 0.02 leaves some room.
  EXPECT_NEAR(ratioAfter(50.0, true), 1.0, 0.02);
  EXPECT_LT(ratioAfter(5000.0, true), 0.02);  // two poles: about -40 dB a decade above the cutoff
  EXPECT_NEAR(ratioAfter(5000.0, false), 1.0, 0.02);
  EXPECT_LT(ratioAfter(50.0, false), 0.02);
}

TEST(Wav, HeaderDescribesSixteenBitPcm) {
  Clip clip;
  clip.channels = 2;
  clip.samples = {0.5f, -1.0f, 2.0f, -0.25f};
  const std::vector<std::uint8_t> bytes = EncodeWav(clip);
  // 44 header bytes and four samples of two bytes each. Fatal, because the reads below go up to
  // the last byte.
  ASSERT_EQ(bytes.size(), 44u + 8u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  // The RIFF size leaves out the first 8 bytes of the file: 52 - 8 = 44.
  EXPECT_EQ(ReadU32(bytes, 4), 36u + 8u);
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(ReadU32(bytes, 16), 16u);
  EXPECT_EQ(ReadU16(bytes, 20), 1u);       // PCM
  EXPECT_EQ(ReadU16(bytes, 22), 2u);       // channels
  EXPECT_EQ(ReadU32(bytes, 24), 44100u);   // frames per second
  EXPECT_EQ(ReadU32(bytes, 28), 176400u);  // bytes per second
  EXPECT_EQ(ReadU16(bytes, 32), 4u);       // bytes per frame
  EXPECT_EQ(ReadU16(bytes, 34), 16u);      // bits per sample
  EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
  EXPECT_EQ(ReadU32(bytes, 40), 8u);
  // Samples are scaled by 32767 and rounded: 0.5 gives 16383.5 and so 16384, while -1.0 gives
  // -32767 and not -32768.
  EXPECT_EQ(static_cast<std::int16_t>(ReadU16(bytes, 44)), 16384);
  EXPECT_EQ(static_cast<std::int16_t>(ReadU16(bytes, 46)), -32767);
  EXPECT_EQ(static_cast<std::int16_t>(ReadU16(bytes, 48)), 32767);  // clamped, not wrapped
  EXPECT_EQ(static_cast<std::int16_t>(ReadU16(bytes, 50)), -8192);
}

TEST(Wav, WriteWavLeavesExactlyTheEncodedFile) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "skarvik_soundgen_test";
  // Clears what an interrupted earlier run may have left under this fixed name.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const Clip clip = MakeWoodCut(1);
  const std::string path = (folder / "cut.wav").string();
  ASSERT_TRUE(WriteWav(path, clip));
  std::ifstream file(path, std::ios::binary);
  const std::vector<std::uint8_t> written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, EncodeWav(clip));
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  // A folder that does not exist is reported through the return value, not by an exception.
  EXPECT_FALSE(WriteWav((folder / "missing" / "cut.wav").string(), clip));
  std::filesystem::remove_all(folder);
}
