// Music: a 32-second loop in C major, I-V-vi-IV, at 120 beats per minute. A marimba-like melody
// (a sine with two inharmonic overtones at 3.93x and 9.2x, as a tuned bar has, and a soft mallet
// click), a quiet plucked arpeggio in the octave above (three harmonics that die away from the top
// down), warm chord pads (four harmonics, slow swell, detuned a little between the ears), a round
// bouncing bass, and light percussion: a soft sine kick, a high-passed noise shaker and a two-mode
// woodblock. Everything shares one stereo room reverb.
//
// Seamless loop: every note is written into the loop buffer modulo its length, so a note still
// ringing at the end carries on at the start; the reverb runs over the buffer twice and keeps the
// second pass, which is its steady state for a signal that repeats.
#include <algorithm>
#include <array>
#include <cmath>

#include "Sounds.h"

namespace Skarvik::SoundGen {

namespace {
constexpr double Beat = 60.0 / MusicBeatsPerMinute;
constexpr double Eighth = Beat / 2.0;
constexpr double Bar = Beat * 4.0;

// A stereo pair of loop buffers; writes wrap around the loop.
struct Bus {
  std::vector<double> left = std::vector<double>(MusicFrames, 0.0);
  std::vector<double> right = std::vector<double>(MusicFrames, 0.0);

  void Add(std::size_t frame, double leftValue, double rightValue) {
    const std::size_t index = frame % MusicFrames;
    left[index] += leftValue;
    right[index] += rightValue;
  }
};

// Where a voice sits: its level on the dry bus and on the reverb send, and its pan.
struct Placement {
  double level;
  double send;
  double pan;  // -1 left to 1 right
};

// Writes a mono voice rendered by `sample(t)` for `seconds`, panned with equal power.
template <typename Voice>
void Render(Bus& dry, Bus& wet, double start, double seconds, const Placement& place, Voice&& sample) {
  const double angle = (place.pan + 1.0) * Pi / 4.0;
  const double leftGain = std::cos(angle);
  const double rightGain = std::sin(angle);
  const auto first = static_cast<std::size_t>(std::lround(start * SampleRate));
  const auto count = static_cast<std::size_t>(seconds * SampleRate);
  const std::size_t fade = std::min<std::size_t>(count, SampleRate / 100);
  for (std::size_t i = 0; i < count; ++i) {
    double value = sample(static_cast<double>(i) / SampleRate);
    // The last 10 ms ramp to zero, so a voice cut at its end cannot click.
    if (i + fade >= count) {
      value *= static_cast<double>(count - i) / static_cast<double>(fade);
    }
    dry.Add(first + i, value * place.level * leftGain, value * place.level * rightGain);
    wet.Add(first + i, value * place.send * leftGain, value * place.send * rightGain);
  }
}

double Attack(double t, double seconds) { return t < seconds ? t / seconds : 1.0; }

void Marimba(Bus& dry, Bus& wet, double start, double note, double velocity, Random& random) {
  const double f = MidiToHz(note);
  const double ring = 0.55 * std::pow(330.0 / f, 0.35);  // low bars ring longer
  const double seconds = std::min(3.0, ring * 7.0);
  OnePole mallet;
  mallet.SetCutoff(3000.0);
  Render(dry, wet, start, seconds, {0.30 * velocity, 0.35 * velocity, -0.15}, [&](double t) {
    const double body = std::sin(2.0 * Pi * f * t) * std::exp(-t / ring) +
                        0.3 * std::sin(2.0 * Pi * 3.93 * f * t) * std::exp(-t / (ring * 0.22)) +
                        0.08 * std::sin(2.0 * Pi * 9.2 * f * t) * std::exp(-t / (ring * 0.06));
    const double click = 0.15 * mallet.Process(random.Bipolar()) * std::exp(-t / 0.003);
    return (body + click) * Attack(t, 0.0015);
  });
}

void Pluck(Bus& dry, Bus& wet, double start, double note, double velocity) {
  const double f = MidiToHz(note);
  Render(dry, wet, start, 1.5, {0.11 * velocity, 0.5 * velocity, 0.25}, [&](double t) {
    return (std::sin(2.0 * Pi * f * t) * std::exp(-t / 0.35) + 0.4 * std::sin(4.0 * Pi * f * t) * std::exp(-t / 0.12) +
            0.15 * std::sin(6.0 * Pi * f * t) * std::exp(-t / 0.06)) *
           Attack(t, 0.001);
  });
}

void Pad(Bus& dry, Bus& wet, double start, double seconds, double note) {
  const double release = 0.7;
  const double f = MidiToHz(note);
  constexpr double Harmonics[] = {1.0, 0.45, 0.22, 0.1};
  // Each ear gets its own slightly detuned copy, for a slow, wide chorus.
  for (int side = 0; side < 2; ++side) {
    const double detuned = f * (side == 0 ? 0.9985 : 1.0015);
    const Placement place{0.045, 0.08, side == 0 ? -1.0 : 1.0};
    Render(dry, wet, start, seconds + release, place, [&](double t) {
      double swell = t < 0.35 ? std::sin(0.5 * Pi * t / 0.35) : 1.0;
      if (t > seconds) {
        swell *= std::cos(0.5 * Pi * std::min(1.0, (t - seconds) / release));
      }
      double value = 0.0;
      for (int h = 0; h < 4; ++h) {
        value += Harmonics[h] * std::sin(2.0 * Pi * (h + 1) * detuned * t);
      }
      return value * swell * 0.7071;
    });
  }
}

void Bass(Bus& dry, Bus& wet, double start, double seconds, double note, double velocity) {
  const double f = MidiToHz(note);
  const double release = 0.04;
  Render(dry, wet, start, seconds + release, {0.32 * velocity, 0.0, 0.0}, [&](double t) {
    double envelope = Attack(t, 0.004) * std::exp(-t / 0.5);
    if (t > seconds) {
      envelope *= std::cos(0.5 * Pi * std::min(1.0, (t - seconds) / release));
    }
    return (std::sin(2.0 * Pi * f * t) + 0.25 * std::sin(4.0 * Pi * f * t) + 0.08 * std::sin(6.0 * Pi * f * t)) *
           envelope;
  });
}

void Kick(Bus& dry, Bus& wet, double start, double velocity) {
  Render(dry, wet, start, 0.35, {0.45 * velocity, 0.0, 0.0}, [](double t) {
    const double phase = 2.0 * Pi * (48.0 * t + 90.0 * 0.035 * (1.0 - std::exp(-t / 0.035)));
    return std::sin(phase) * std::exp(-t / 0.16) * Attack(t, 0.001);
  });
}

void Shaker(Bus& dry, Bus& wet, double start, double velocity, Random& random) {
  StateVariableFilter filter;
  filter.SetCutoff(7000.0, 0.7);
  Render(dry, wet, start, 0.09, {0.3 * velocity, 0.1 * velocity, -0.3},
         [&](double t) { return filter.Process(random.Bipolar()).high * Attack(t, 0.004) * std::exp(-t / 0.022); });
}

void Woodblock(Bus& dry, Bus& wet, double start, double velocity, Random& random) {
  Render(dry, wet, start, 0.12, {0.14 * velocity, 0.25 * velocity, 0.35}, [&](double t) {
    return 0.7 * std::sin(2.0 * Pi * 820.0 * t) * std::exp(-t / 0.03) +
           0.35 * std::sin(2.0 * Pi * 1960.0 * t) * std::exp(-t / 0.015) +
           0.2 * random.Bipolar() * std::exp(-t / 0.002);
  });
}

struct Chord {
  double bass;
  std::array<double, 3> pad;
  std::array<double, 4> arpeggio;
};

// C, G, Am, F, voiced so each pad note moves as little as possible to the next chord.
constexpr Chord Chords[] = {
    {36, {55, 60, 64}, {72, 76, 79, 84}},
    {43, {55, 59, 62}, {71, 74, 79, 83}},
    {45, {57, 60, 64}, {72, 76, 81, 84}},
    {41, {57, 60, 65}, {72, 77, 81, 84}},
};

struct Note {
  int eighth;
  double pitch;
};

// The melody's phrases, one bar each, as (eighth of the bar, MIDI note).
using Phrase = std::vector<Note>;
const Phrase Phrases[] = {
    /* 0: over C  */ {{0, 64}, {2, 67}, {3, 64}, {4, 62}, {6, 60}},
    /* 1: over G  */ {{0, 62}, {2, 59}, {3, 62}, {4, 67}},
    /* 2: over Am */ {{0, 60}, {2, 64}, {3, 69}, {4, 67}, {6, 64}},
    /* 3: over F  */ {{0, 65}, {2, 64}, {3, 60}, {4, 62}},
    /* 4: over F, answering */ {{0, 69}, {2, 67}, {3, 65}, {4, 64}, {6, 62}},
    /* 5: over C, climbing */ {{0, 67}, {1, 72}, {2, 67}, {3, 64}, {4, 67}, {6, 69}, {7, 67}},
    /* 6: over G  */ {{0, 74}, {2, 71}, {4, 67}, {6, 62}},
    /* 7: over Am */ {{0, 64}, {1, 69}, {2, 72}, {4, 71}, {5, 69}, {6, 64}},
    /* 8: over F  */ {{0, 65}, {1, 69}, {2, 72}, {4, 69}, {6, 67}},
    /* 9: over F, leading back to the top */ {{0, 60}, {2, 62}, {3, 65}, {4, 64}, {6, 62}},
};
// Which phrase each of the 16 bars plays: A A' B A''.
constexpr int Form[MusicBars] = {0, 1, 2, 3, 0, 1, 2, 4, 5, 6, 7, 8, 0, 1, 2, 9};

constexpr int BassPattern[][3] = {
    // eighth, semitones above the root, length in eighths
    {0, 0, 3},
    {3, 0, 1},
    {4, 7, 2},
    {6, 12, 2},
};
constexpr int ArpeggioPattern[8] = {0, 1, 2, 3, 2, 1, 2, 1};
}  // namespace

Clip MakeMusic() {
  Bus dry;
  Bus send;
  Random random(0x5EED);
  // Each pad voice holds its note while the chords share it, around the loop too, instead of
  // striking it again: two copies of one pitch would beat against each other.
  for (std::size_t line = 0; line < 3; ++line) {
    const auto noteAt = [line](int bar) { return Chords[((bar % MusicBars) + MusicBars) % MusicBars % 4].pad[line]; };
    bool moves = false;
    for (int bar = 0; bar < MusicBars; ++bar) {
      if (noteAt(bar) == noteAt(bar - 1)) {
        continue;
      }
      moves = true;
      int length = 1;
      while (noteAt(bar + length) == noteAt(bar)) {
        ++length;
      }
      Pad(dry, send, bar * Bar, length * Bar, noteAt(bar));
    }
    if (!moves) {
      Pad(dry, send, 0.0, MusicBars * Bar, noteAt(0));
    }
  }

  for (int bar = 0; bar < MusicBars; ++bar) {
    const double barStart = bar * Bar;
    const Chord& chord = Chords[bar % 4];

    for (const auto& step : BassPattern) {
      Bass(dry, send, barStart + step[0] * Eighth, step[2] * Eighth * 0.9, chord.bass + step[1],
           step[0] == 0 ? 1.0 : 0.8);
    }
    for (const Note& note : Phrases[Form[bar]]) {
      Marimba(dry, send, barStart + note.eighth * Eighth, note.pitch, random.Range(0.9, 1.0), random);
    }
    // The arpeggio joins from the second phrase on.
    if (bar >= 4) {
      for (int eighth = 0; eighth < 8; ++eighth) {
        Pluck(dry, send, barStart + eighth * Eighth, chord.arpeggio[ArpeggioPattern[eighth]],
              eighth % 2 == 0 ? 0.7 : 0.5);
      }
    }
    Kick(dry, send, barStart, 1.0);
    Kick(dry, send, barStart + 4 * Eighth, 0.8);
    if (bar % 2 == 1) {
      Kick(dry, send, barStart + 3 * Eighth, 0.5);
    }
    for (int sixteenth = 0; sixteenth < 16; ++sixteenth) {
      const double accent = sixteenth % 4 == 2 ? 0.9 : (sixteenth % 2 == 0 ? 0.45 : 0.25);
      Shaker(dry, send, barStart + sixteenth * Eighth / 2.0, accent, random);
    }
    if (bar >= 4) {
      Woodblock(dry, send, barStart + 6 * Eighth, 1.0, random);
    }
    if (bar >= 8) {
      Woodblock(dry, send, barStart + 2 * Eighth, 0.8, random);
    }
  }

  Reverb room(0.75, 0.45, 0.9);
  Clip clip;
  clip.channels = 2;
  clip.samples.resize(MusicFrames * 2);
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < MusicFrames; ++i) {
      double left = 0.0;
      double right = 0.0;
      room.Process(send.left[i], send.right[i], left, right);
      if (pass == 1) {
        clip.samples[2 * i] = static_cast<float>(dry.left[i] + 0.3 * left);
        clip.samples[2 * i + 1] = static_cast<float>(dry.right[i] + 0.3 * right);
      }
    }
  }
  NormalizePeak(clip, TargetPeakDecibels);
  return clip;
}

}  // namespace Skarvik::SoundGen
