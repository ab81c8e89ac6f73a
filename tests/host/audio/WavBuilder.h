/*
 * Turns samples given as doubles in -1..1 into the bytes of a WAV file held in memory. Tone makes
 * such samples, PutSample encodes them as a WavFormat asks, FormatChunk and DataChunk wrap header
 * and samples, and Riff joins chunks in the order given. The format is not checked for sense and
 * the pieces can be used separately, so tests can also build files that a reader has to refuse.
 */
#pragma once
// Writes WAV files for the tests, written independently of the reader under test.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace TestAudio {

using Bytes = std::vector<std::uint8_t>;

// Low byte first. Bits above 16 are dropped, so a negative sample cast to unsigned comes out in
// two's complement: -1 as FF FF.
inline void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void PutTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

struct WavFormat {
  std::uint16_t tag = 1;  // 1 integer PCM, 3 float
  int channels = 1;
  std::uint32_t rate = 8000;
  int bits = 16;
  bool extensible = false;
};

// One sample in the file's encoding, from a value in -1..1.
inline void PutSample(Bytes& b, const WavFormat& f, double v) {
  // Here a width other than 32 is written as a 64-bit double, and the integer switch below writes
  // unlisted widths, such as 12, as 32 bits.
  if (f.tag == 3) {
    if (f.bits == 32) {
      float x = static_cast<float>(v);
      std::uint32_t u;
      std::memcpy(&u, &x, 4);
      Put32(b, u);
    } else {
      std::uint64_t u;
      std::memcpy(&u, &v, 8);
      Put32(b, static_cast<std::uint32_t>(u));
      Put32(b, static_cast<std::uint32_t>(u >> 32));
    }
    return;
  }
  switch (f.bits) {
    // 8-bit WAV samples are unsigned with silence at 128: 0.5 gives 64 + 128 = 192.
    case 8: b.push_back(static_cast<std::uint8_t>(std::lround(v * 127) + 128)); break;
    case 16: Put16(b, static_cast<std::uint32_t>(std::lround(v * 32767))); break;
    case 24: {
      auto x = static_cast<std::uint32_t>(std::lround(v * 8388607));
      b.push_back(static_cast<std::uint8_t>(x));
      b.push_back(static_cast<std::uint8_t>(x >> 8));
      b.push_back(static_cast<std::uint8_t>(x >> 16));
      break;
    }
    default: Put32(b, static_cast<std::uint32_t>(std::llround(v * 2147483647.0)));
  }
}

inline Bytes FormatChunk(const WavFormat& f) {
  Bytes b;
  PutTag(b, "fmt ");
  Put32(b, f.extensible ? 40 : 16);
  Put16(b, f.extensible ? 0xFFFE : f.tag);
  Put16(b, static_cast<std::uint32_t>(f.channels));
  Put32(b, f.rate);
  std::uint32_t align = static_cast<std::uint32_t>(f.channels * f.bits / 8);
  Put32(b, f.rate * align);
  Put16(b, align);
  Put16(b, static_cast<std::uint32_t>(f.bits));
  if (f.extensible) {
    // Counts the extension bytes after this field: 2 + 4 + 2 + 14.
    Put16(b, 22);
    Put16(b, static_cast<std::uint32_t>(f.bits));
    Put32(b, f.channels == 2 ? 3 : 4);  // channel mask
    Put16(b, f.tag);
    const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    b.insert(b.end(), tail, tail + 14);
  }
  return b;
}

inline Bytes DataChunk(const WavFormat& f, const std::vector<double>& interleaved) {
  Bytes b;
  PutTag(b, "data");
  Bytes samples;
  for (double v : interleaved) PutSample(samples, f, v);
  // The length leaves out the pad byte, which a chunk of odd size needs so that the next one
  // starts at an even offset.
  Put32(b, static_cast<std::uint32_t>(samples.size()));
  b.insert(b.end(), samples.begin(), samples.end());
  if (samples.size() % 2) b.push_back(0);
  return b;
}

// RIFF WAVE around the given chunks, with the correct total length.
inline Bytes Riff(const std::vector<Bytes>& chunks) {
  Bytes body;
  PutTag(body, "WAVE");
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b;
  PutTag(b, "RIFF");
  Put32(b, static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

inline Bytes Wav(const WavFormat& f, const std::vector<double>& interleaved) {
  return Riff({FormatChunk(f), DataChunk(f, interleaved)});
}

// `seconds` of a sine tone per channel (frequencies in Hz), at amplitude `amplitude`.
inline std::vector<double> Tone(std::uint32_t rate, double seconds, const std::vector<double>& hz, double amplitude) {
  std::vector<double> out;
  // Truncated to whole frames: 0.5 s at 22050 Hz gives 11025.
  auto frames = static_cast<std::size_t>(rate * seconds);
  for (std::size_t i = 0; i < frames; ++i)
    for (double f : hz) out.push_back(amplitude * std::sin(2 * std::numbers::pi * f * static_cast<double>(i) / rate));
  return out;
}

}  // namespace TestAudio
