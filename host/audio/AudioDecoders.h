#pragma once
// Decoders of sound files into 16-bit PCM. Files come from outside: every length in a file is
// checked against the bytes that are really there, and a damaged or unsupported file gives
// nothing and a reason, never a crash.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Host {

// Interleaved signed 16-bit samples: frame after frame, one sample per channel in each.
struct PcmSound {
  int channels = 0;
  int frequency = 0;  // frames per second
  std::vector<std::int16_t> samples;
  std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

namespace AudioDecoding {

// Limits of what the host plays: mono or stereo, a sample rate OpenAL takes.
inline constexpr int MaxChannels = 2;
inline constexpr int MinFrequency = 1000;
inline constexpr int MaxFrequency = 384000;

// RIFF WAVE: integer PCM of 8, 16, 24 or 32 bits, 32- or 64-bit floating point, plain or in the
// extensible format. Chunks may come in any order; unknown chunks are skipped.
std::optional<PcmSound> DecodeWav(const std::uint8_t* data, std::size_t size, std::string& error);
// Ogg Vorbis (one logical stream), through stb_vorbis.
std::optional<PcmSound> DecodeOgg(const std::uint8_t* data, std::size_t size, std::string& error);
// Picks the decoder by the file's first bytes ("RIFF....WAVE" or "OggS"), whatever its name says.
std::optional<PcmSound> Decode(const std::uint8_t* data, std::size_t size, std::string& error);

}  // namespace AudioDecoding

}  // namespace Host
