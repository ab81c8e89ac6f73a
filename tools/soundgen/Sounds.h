// The game's sound effects and music, each synthesized from a fixed recipe and seed.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "Dsp.h"

namespace Skarvik::SoundGen {

// Peak level every clip is normalized to, in dBFS.
inline constexpr double TargetPeakDecibels = -1.0;

// The music loop: 16 bars of 4/4 at 120 beats per minute, exactly 32 seconds.
inline constexpr int MusicBars = 16;
inline constexpr double MusicBeatsPerMinute = 120.0;
inline constexpr std::size_t MusicFrames =
    static_cast<std::size_t>(MusicBars * 4 * 60.0 / MusicBeatsPerMinute * SampleRate);

struct SoundRecipe {
  std::string_view name;
  Clip (*make)();
};

// Every clip the tool makes, under the name the game registers it by.
const std::vector<SoundRecipe>& SoundRecipes();
std::optional<Clip> MakeSound(std::string_view name);

Clip MakeBladeEffect();
Clip MakeExplosion();
// variant 1 to 4.
Clip MakeWoodCut(int variant);
Clip MakeMusic();

}  // namespace Skarvik::SoundGen
