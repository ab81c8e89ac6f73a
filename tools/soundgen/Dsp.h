// Small signal-processing kit for the sound tool: a seeded random source, filters, a reverb and
// level helpers. Everything is plain double arithmetic with no platform randomness, so the same
// build writes the same samples every time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Skarvik::SoundGen {

inline constexpr int SampleRate = 44100;
inline constexpr double Pi = 3.14159265358979323846;

// A clip of float samples in [-1, 1], interleaved when it has two channels.
struct Clip {
  int channels = 1;
  int sampleRate = SampleRate;
  std::vector<float> samples;

  std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  double Seconds() const { return static_cast<double>(Frames()) / sampleRate; }
};

// PCG32 (O'Neill): tiny and exactly defined, unlike the standard distributions, whose output
// differs between standard libraries.
class Random {
 public:
  explicit Random(std::uint64_t seed);
  // The reference generator's two-part seed: starting state and stream.
  Random(std::uint64_t seed, std::uint64_t stream);
  std::uint32_t NextUInt();
  // Uniform in [0, 1).
  double Next();
  // Uniform in [-1, 1).
  double Bipolar();
  double Range(double low, double high);

 private:
  std::uint64_t mState = 0;
  std::uint64_t mIncrement = 0;
};

// Zero-delay-feedback state-variable filter (Zavalishin): low, band and high pass from one state.
// It stays stable while the cutoff moves every sample, which the sweeps need.
class StateVariableFilter {
 public:
  struct Output {
    double low;
    double band;
    double high;
  };
  void SetCutoff(double hz, double q);
  Output Process(double x);

 private:
  double mG = 0.0;
  double mK = 1.0;
  double mA1 = 0.0;
  double mA2 = 0.0;
  double mA3 = 0.0;
  double mIc1 = 0.0;
  double mIc2 = 0.0;
};

// One-pole low pass for gentle tone shaping.
class OnePole {
 public:
  void SetCutoff(double hz);
  double Process(double x);

 private:
  double mA = 1.0;
  double mZ = 0.0;
};

// Freeverb-style room (Jezar's design): eight damped feedback combs in parallel into four series
// allpasses per channel, the right channel's delays slightly longer for width. Returns only the
// wet signal; callers mix it with the dry one.
class Reverb {
 public:
  // roomSize and damping in [0, 1]; width 0 (mono) to 1 (full stereo).
  Reverb(double roomSize, double damping, double width);
  void Process(double inLeft, double inRight, double& outLeft, double& outRight);

 private:
  struct Comb {
    std::vector<double> buffer;
    std::size_t index = 0;
    double store = 0.0;
    double Process(double x, double feedback, double damp);
  };
  struct Allpass {
    std::vector<double> buffer;
    std::size_t index = 0;
    double Process(double x);
  };
  std::vector<Comb> mCombs[2];
  std::vector<Allpass> mAllpasses[2];
  double mFeedback;
  double mDamp;
  double mWet1;
  double mWet2;
};

double MidiToHz(double note);
double DecibelsToGain(double decibels);
// Largest absolute sample value.
double Peak(const Clip& clip);
// Scales the clip so its largest sample sits at `peakDecibels` dBFS.
void NormalizePeak(Clip& clip, double peakDecibels);
// Linear ramps at the ends, so a one-shot starts and stops without a click.
void FadeIn(Clip& clip, double seconds);
void FadeOut(Clip& clip, double seconds);
// A mono clip made from a buffer of doubles.
Clip MonoClip(const std::vector<double>& samples);

}  // namespace Skarvik::SoundGen
