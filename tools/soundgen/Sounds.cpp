#include "Sounds.h"

#include <algorithm>
#include <cmath>

namespace Skarvik::SoundGen {

namespace {
double Seconds(std::size_t frame) { return static_cast<double>(frame) / SampleRate; }

std::size_t Frames(double seconds) { return static_cast<std::size_t>(seconds * SampleRate); }

// Runs a mono buffer through the room reverb and mixes the wet signal back in.
void AddRoom(std::vector<double>& buffer, double roomSize, double damping, double wet) {
  Reverb room(roomSize, damping, 0.0);
  for (double& sample : buffer) {
    double left = 0.0;
    double right = 0.0;
    room.Process(sample, sample, left, right);
    sample += wet * 0.5 * (left + right);
  }
}

Clip Finish(const std::vector<double>& buffer, double fadeIn, double fadeOut) {
  Clip clip = MonoClip(buffer);
  NormalizePeak(clip, TargetPeakDecibels);
  FadeIn(clip, fadeIn);
  FadeOut(clip, fadeOut);
  return clip;
}
}  // namespace

// BladeEffect: white noise through two band passes whose centre sweeps up from 500 Hz to 3 kHz
// and back down, the way the pitch of rushing air follows the speed of the swing, softened by a
// gentle low pass. The envelope swells over the first third and dies away, 0.3 s in all.
Clip MakeBladeEffect() {
  const double duration = 0.30;
  const std::size_t count = Frames(duration);
  Random random(0xB1ADE);
  StateVariableFilter body;
  StateVariableFilter edge;
  OnePole soften;
  soften.SetCutoff(9000.0);
  std::vector<double> buffer(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double u = Seconds(i) / duration;
    const double swing = std::pow(std::sin(Pi * std::min(u * 1.25, 1.0)), 1.5);
    const double centre = 500.0 + 2500.0 * swing;
    body.SetCutoff(centre, 1.8);
    edge.SetCutoff(centre * 1.8, 2.5);
    const double noise = random.Bipolar();
    const double air = body.Process(noise).band + 0.4 * edge.Process(noise).band;
    const double envelope = u < 0.35 ? std::pow(u / 0.35, 2.0) : std::pow((1.0 - u) / 0.65, 2.5);
    buffer[i] = soften.Process(air) * envelope;
  }
  return Finish(buffer, 0.0, 0.01);
}

// Explosion: five layers. A few milliseconds of bright high-passed noise (the crack of the shock
// front); a sine falling from 130 to 50 Hz (the punch, high enough for phone speakers); noise
// through a low pass closing from 5 kHz to 150 Hz (the roar); leaky-integrated brown noise under
// 90 Hz (the long rumble); sparse band-passed clicks thinning out (falling debris). The sum is
// driven into a tanh soft clipper for weight, a 30 Hz high pass removes the offset the clipper
// leaves, and a large room gives the tail; 2.6 s long.
Clip MakeExplosion() {
  const double duration = 2.6;
  const std::size_t count = Frames(duration);
  Random random(0xB00B5);
  StateVariableFilter crackFilter;
  crackFilter.SetCutoff(1000.0, 0.7);
  StateVariableFilter roarFilter;
  StateVariableFilter rumbleFilter;
  rumbleFilter.SetCutoff(90.0, 0.7);
  StateVariableFilter debrisFilter;
  debrisFilter.SetCutoff(2500.0, 3.0);
  double boomPhase = 0.0;
  double brown = 0.0;
  std::vector<double> buffer(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double t = Seconds(i);
    const double noise = random.Bipolar();

    const double crack = crackFilter.Process(noise).high * std::exp(-t / 0.006);

    boomPhase += 2.0 * Pi * (50.0 + 80.0 * std::exp(-t / 0.25)) / SampleRate;
    const double boom = std::sin(boomPhase) * std::exp(-t / 0.45) * std::min(1.0, t / 0.004);

    roarFilter.SetCutoff(150.0 + 4850.0 * std::exp(-t / 0.3), 0.8);
    const double roar = roarFilter.Process(noise).low * std::min(1.0, t / 0.003) *
                        (0.75 * std::exp(-t / 0.35) + 0.25 * std::exp(-t / 1.1));

    brown = brown * 0.995 + noise * 0.05;
    const double rumble = rumbleFilter.Process(brown).low * std::exp(-t / 0.9) * std::min(1.0, t / 0.02);

    double grit = 0.0;
    if (t > 0.05 && random.Next() < 0.004 * std::exp(-t / 0.5)) {
      grit = random.Bipolar() * std::exp(-t / 0.6);
    }
    const double debris = debrisFilter.Process(grit).band;

    buffer[i] = 0.6 * crack + 1.0 * boom + 3.0 * roar + 1.5 * rumble + 3.0 * debris;
  }
  const double peak = std::max(1e-9, std::fabs(*std::max_element(buffer.begin(), buffer.end(), [](double a, double b) {
                                 return std::fabs(a) < std::fabs(b);
                               })));
  const double drive = 3.0;
  StateVariableFilter dcBlock;
  dcBlock.SetCutoff(30.0, 0.7);
  for (double& sample : buffer) {
    sample = dcBlock.Process(std::tanh(drive * sample / peak) / std::tanh(drive)).high;
  }
  AddRoom(buffer, 0.8, 0.5, 0.35);
  return Finish(buffer, 0.0005, 0.4);
}

namespace {
struct ChopVoice {
  double pitch;       // lowest resonance of the log, Hz
  double brightness;  // level of the blade's tick
  double crunch;      // level of the splitting fibres
  double secondHit;   // delay of a smaller follow-up split, 0 for none
  std::uint64_t seed;
};

// A wooden bar's inharmonic modes (ratios close to a free beam's), each dying faster than the last.
constexpr double ModeRatios[] = {1.0, 2.57, 4.21, 6.73};
constexpr double ModeLevels[] = {1.0, 0.55, 0.35, 0.2};
constexpr double ModeDecays[] = {0.065, 0.04, 0.025, 0.014};

void AddChop(std::vector<double>& buffer, std::size_t start, double gain, const ChopVoice& voice, Random& random) {
  double modes[4];
  for (int m = 0; m < 4; ++m) {
    modes[m] = voice.pitch * ModeRatios[m] * (1.0 + 0.02 * random.Bipolar());
  }
  StateVariableFilter tickFilter;
  tickFilter.SetCutoff(2500.0, 0.7);
  StateVariableFilter crunchFilter;
  crunchFilter.SetCutoff(1800.0, 1.2);
  double grain = 0.0;
  for (std::size_t i = start; i < buffer.size(); ++i) {
    const double t = Seconds(i - start);
    double ring = 0.0;
    for (int m = 0; m < 4; ++m) {
      ring += ModeLevels[m] * std::sin(2.0 * Pi * modes[m] * t) * std::exp(-t / ModeDecays[m]);
    }
    // A low thump whose pitch drops from 130 to 70 Hz: the weight of the log taking the blow.
    const double thump =
        0.8 * std::sin(2.0 * Pi * (70.0 * t + 60.0 * 0.02 * (1.0 - std::exp(-t / 0.02)))) * std::exp(-t / 0.07);
    const double noise = random.Bipolar();
    const double tick = voice.brightness * tickFilter.Process(noise).high * std::exp(-t / 0.0015);
    // Fibres give way in a burst of tiny cracks: noise gated by a random, slowly changing grain.
    if (random.Next() < 0.08) {
      grain = random.Next();
    }
    const double crunch = voice.crunch * grain * crunchFilter.Process(noise).band * std::exp(-t / 0.035);
    buffer[i] += gain * (ring + thump + tick + 1.5 * crunch);
  }
}
}  // namespace

// WoodCutEffect01-04: a wooden chop by modal synthesis. A 1.5 ms high-passed noise tick (the
// blade's edge), four decaying inharmonic sine modes of a wooden bar, a falling low thump, and
// a short grainy band-passed crackle of splitting fibres, in a small room. The four variants
// change the log's pitch, the tick's brightness and the crackle, and two of them split twice.
Clip MakeWoodCut(int variant) {
  static constexpr ChopVoice Voices[] = {
      {420.0, 1.0, 0.5, 0.0, 11},
      {360.0, 0.8, 0.7, 0.018, 22},
      {500.0, 1.2, 0.4, 0.0, 33},
      {310.0, 0.9, 0.9, 0.026, 44},
  };
  const ChopVoice& voice = Voices[std::clamp(variant, 1, 4) - 1];
  Random random(voice.seed);
  std::vector<double> buffer(Frames(0.45), 0.0);
  AddChop(buffer, 0, 1.0, voice, random);
  if (voice.secondHit > 0.0) {
    ChopVoice split = voice;
    split.pitch *= 1.12;
    AddChop(buffer, Frames(voice.secondHit), 0.45, split, random);
  }
  AddRoom(buffer, 0.35, 0.5, 0.15);
  return Finish(buffer, 0.0005, 0.05);
}

namespace {
Clip MakeWoodCut1() { return MakeWoodCut(1); }
Clip MakeWoodCut2() { return MakeWoodCut(2); }
Clip MakeWoodCut3() { return MakeWoodCut(3); }
Clip MakeWoodCut4() { return MakeWoodCut(4); }
}  // namespace

const std::vector<SoundRecipe>& SoundRecipes() {
  static const std::vector<SoundRecipe> recipes = {
      {"BladeEffect", &MakeBladeEffect},  {"Explosion", &MakeExplosion},      {"Music", &MakeMusic},
      {"WoodCutEffect01", &MakeWoodCut1}, {"WoodCutEffect02", &MakeWoodCut2}, {"WoodCutEffect03", &MakeWoodCut3},
      {"WoodCutEffect04", &MakeWoodCut4},
  };
  return recipes;
}

std::optional<Clip> MakeSound(std::string_view name) {
  for (const SoundRecipe& recipe : SoundRecipes()) {
    if (recipe.name == name) {
      return recipe.make();
    }
  }
  return std::nullopt;
}

}  // namespace Skarvik::SoundGen
