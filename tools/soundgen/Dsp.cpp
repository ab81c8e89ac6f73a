/*
 * Does the sample arithmetic for the sound tool, one value per call. The random source, filters
 * and reverb carry state from call to call, so each voice needs its own filter, fed in time order,
 * and the order of random draws changes the result. The clip functions work on finished buffers
 * instead, scaling or ramping interleaved samples in place. Filters assume the fixed SampleRate,
 * while the fades use the clip's own rate.
 */
#include "Dsp.h"

#include <algorithm>
#include <cmath>

namespace Skarvik::SoundGen {

Random::Random(std::uint64_t seed) : Random(seed, seed) {}

// The increment must be odd for the generator to run through its full period, hence the `| 1u`.
// The seed is added between two steps so that it is mixed into the state before the first number
// is drawn.
Random::Random(std::uint64_t seed, std::uint64_t stream) : mIncrement((stream << 1u) | 1u) {
  NextUInt();
  mState += seed;
  NextUInt();
}

std::uint32_t Random::NextUInt() {
  const std::uint64_t old = mState;
  mState = old * 6364136223846793005ULL + mIncrement;
  const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rotation = static_cast<std::uint32_t>(old >> 59u);
  // Rotates right by the top five bits of the old state. The mask matters when rotation is 0: a
  // shift by 32 would be undefined, and it becomes 0.
  return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

double Random::Next() { return NextUInt() * (1.0 / 4294967296.0); }

double Random::Bipolar() { return Next() * 2.0 - 1.0; }

double Random::Range(double low, double high) { return low + (high - low) * Next(); }

void StateVariableFilter::SetCutoff(double hz, double q) {
  // The tangent below grows without bound towards half the sample rate, so the cutoff stops at
  // 0.45 x 44100 = 19845 Hz.
  const double limited = std::clamp(hz, 10.0, SampleRate * 0.45);
  mG = std::tan(Pi * limited / SampleRate);
  mK = 1.0 / std::max(q, 0.05);
  mA1 = 1.0 / (1.0 + mG * (mG + mK));
  mA2 = mG * mA1;
  mA3 = mG * mA2;
}

StateVariableFilter::Output StateVariableFilter::Process(double x) {
  const double v3 = x - mIc2;
  const double v1 = mA1 * mIc1 + mA2 * v3;
  const double v2 = mIc2 + mA2 * mIc1 + mA3 * v3;
  // Both outputs must be computed from the old integrator states before either is updated.
  mIc1 = 2.0 * v1 - mIc1;
  mIc2 = 2.0 * v2 - mIc2;
  return {v2, v1, x - mK * v1 - v2};
}

// At 3000 Hz mA is about 0.35: each sample closes that share of the gap to the input.
void OnePole::SetCutoff(double hz) { mA = 1.0 - std::exp(-2.0 * Pi * hz / SampleRate); }

double OnePole::Process(double x) {
  mZ += mA * (x - mZ);
  return mZ;
}

namespace {
// Freeverb's delay lengths, tuned for 44.1 kHz; mutually prime-ish so the echoes do not pile up.
constexpr std::size_t CombTunings[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::size_t AllpassTunings[] = {556, 441, 341, 225};
constexpr std::size_t StereoSpread = 23;
constexpr double InputGain = 0.015;
}  // namespace

// Feedback stays below 1 so that echoes die away: a roomSize of 0.75 gives 0.91, and 1 gives 0.98.
// Width 0.9 gives wet gains 2.85 and 0.15; width 0 gives 1.5 for both, so the two sides become
// equal.
Reverb::Reverb(double roomSize, double damping, double width)
    : mFeedback(roomSize * 0.28 + 0.7),
      mDamp(damping * 0.4),
      mWet1(3.0 * (width / 2.0 + 0.5)),
      mWet2(3.0 * ((1.0 - width) / 2.0)) {
  for (int channel = 0; channel < 2; ++channel) {
    const std::size_t spread = channel == 0 ? 0 : StereoSpread;
    for (std::size_t length : CombTunings) {
      mCombs[channel].push_back(Comb{std::vector<double>(length + spread, 0.0)});
    }
    for (std::size_t length : AllpassTunings) {
      mAllpasses[channel].push_back(Allpass{std::vector<double>(length + spread, 0.0)});
    }
  }
}

double Reverb::Comb::Process(double x, double feedback, double damp) {
  // Read before being overwritten, which makes the delay exactly the buffer's length. `store`
  // low-passes the feedback, so high tones fade sooner.
  const double out = buffer[index];
  store = out * (1.0 - damp) + store * damp;
  buffer[index] = x + store * feedback;
  index = (index + 1) % buffer.size();
  return out;
}

double Reverb::Allpass::Process(double x) {
  const double delayed = buffer[index];
  buffer[index] = x + delayed * 0.5;
  index = (index + 1) % buffer.size();
  return delayed - x;
}

void Reverb::Process(double inLeft, double inRight, double& outLeft, double& outRight) {
  const double input = (inLeft + inRight) * InputGain;
  double accumulated[2] = {0.0, 0.0};
  for (int channel = 0; channel < 2; ++channel) {
    for (Comb& comb : mCombs[channel]) {
      accumulated[channel] += comb.Process(input, mFeedback, mDamp);
    }
    for (Allpass& allpass : mAllpasses[channel]) {
      accumulated[channel] = allpass.Process(accumulated[channel]);
    }
  }
  outLeft = accumulated[0] * mWet1 + accumulated[1] * mWet2;
  outRight = accumulated[1] * mWet1 + accumulated[0] * mWet2;
}

// Note 69 is 440 Hz and 12 notes make an octave, so 57 gives 220 Hz.
double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

double DecibelsToGain(double decibels) { return std::pow(10.0, decibels / 20.0); }

double Peak(const Clip& clip) {
  double peak = 0.0;
  for (float sample : clip.samples) {
    peak = std::max(peak, static_cast<double>(std::fabs(sample)));
  }
  return peak;
}

void NormalizePeak(Clip& clip, double peakDecibels) {
  const double peak = Peak(clip);
  // A silent or empty clip is left as it is; there is no peak to divide by.
  if (peak <= 0.0) {
    return;
  }
  const double gain = DecibelsToGain(peakDecibels) / peak;
  for (float& sample : clip.samples) {
    sample = static_cast<float>(sample * gain);
  }
}

void FadeIn(Clip& clip, double seconds) {
  const std::size_t frames = std::min(clip.Frames(), static_cast<std::size_t>(seconds * clip.sampleRate));
  for (std::size_t frame = 0; frame < frames; ++frame) {
    // Four frames get 0, 0.25, 0.5 and 0.75; the next one is untouched at full level. With no
    // frames the loop is skipped, so nothing divides by zero.
    const double gain = static_cast<double>(frame) / static_cast<double>(frames);
    for (int channel = 0; channel < clip.channels; ++channel) {
      float& sample = clip.samples[frame * static_cast<std::size_t>(clip.channels) + static_cast<std::size_t>(channel)];
      sample = static_cast<float>(sample * gain);
    }
  }
}

void FadeOut(Clip& clip, double seconds) {
  const std::size_t total = clip.Frames();
  const std::size_t frames = std::min(total, static_cast<std::size_t>(seconds * clip.sampleRate));
  for (std::size_t i = 0; i < frames; ++i) {
    // The very last frame gets gain 0, so the clip ends on silence.
    const double gain = static_cast<double>(i) / static_cast<double>(frames);
    const std::size_t frame = total - 1 - i;
    for (int channel = 0; channel < clip.channels; ++channel) {
      float& sample = clip.samples[frame * static_cast<std::size_t>(clip.channels) + static_cast<std::size_t>(channel)];
      sample = static_cast<float>(sample * gain);
    }
  }
}

Clip MonoClip(const std::vector<double>& samples) {
  Clip clip;
  clip.channels = 1;
  clip.samples.reserve(samples.size());
  for (double sample : samples) {
    // Values are not clamped to [-1, 1] here; NormalizePeak can bring them into range afterwards.
    clip.samples.push_back(static_cast<float>(sample));
  }
  return clip;
}

}  // namespace Skarvik::SoundGen
