// Writes clips as RIFF/WAVE files with 16-bit PCM samples, the format every audio backend reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Dsp.h"

namespace Skarvik::SoundGen {

// Rounds a sample in [-1, 1] to 16 bits; values outside are clamped, never wrapped.
std::int16_t ToPcm16(float sample);
// The whole file: the 44-byte header followed by little-endian samples.
std::vector<std::uint8_t> EncodeWav(const Clip& clip);
// Writes through a temporary file renamed into place, so an interrupted build never leaves a
// truncated clip that looks up to date. Returns false on failure.
bool WriteWav(const std::string& path, const Clip& clip);

}  // namespace Skarvik::SoundGen
