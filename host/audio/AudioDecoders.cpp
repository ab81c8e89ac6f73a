/*
 * Converts WAV and Ogg Vorbis bytes held in memory into interleaved 16-bit samples. Decode looks
 * at the leading bytes and hands over to DecodeWav, which walks the chunks, validates the format
 * and converts sample by sample, or to DecodeOgg, which leaves the decoding to stb_vorbis and
 * checks the result. A failure returns nothing and puts the reason in the caller's error string.
 * The decoders keep no state between calls, and the input has to stay alive only during the call.
 */
#include "host/audio/AudioDecoders.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace Host::AudioDecoding {

namespace {

// Both readers build little-endian values byte by byte, so the result depends neither on the
// machine's byte order nor on the alignment of p. The caller must have checked that the bytes
// exist.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
bool Tag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }
// Makes a chunk name from the file fit for an error message: bytes outside printable ASCII become
// question marks.
std::string TagText(const std::uint8_t* p) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += (p[i] >= 32 && p[i] < 127) ? static_cast<char>(p[i]) : '?';
  return s;
}

enum class Encoding { Integer, Float };

struct Format {
  bool present = false;
  Encoding encoding = Encoding::Integer;
  int channels = 0;
  std::uint32_t frequency = 0;
  int bits = 0;
  int blockAlign = 0;
};

// Full scale is 32767 on both sides: 1.0 gives 32767, -1.0 gives -32767, 0.5 gives 16384 after
// rounding, and 2.0 is clamped to 32767 first. NaN has to be caught before the clamp, which would
// let it through to lround, where it has no defined result.
std::int16_t FromFloat(double v) {
  if (!(v == v)) return 0;  // NaN
  v = std::clamp(v, -1.0, 1.0);
  return static_cast<std::int16_t>(std::lround(v * 32767.0));
}

// Reads one sample of one channel at p. It relies on ReadFormat having accepted f: a float format
// that is not 32 bits wide is taken as 64, and an integer width other than 8, 16 or 24 as 32.
std::int16_t Sample(const std::uint8_t* p, const Format& f) {
  if (f.encoding == Encoding::Float) {
    if (f.bits == 32) {
      std::uint32_t u = U32(p);
      float v;
      std::memcpy(&v, &u, sizeof v);
      return FromFloat(v);
    }
    std::uint64_t u = static_cast<std::uint64_t>(U32(p)) | (static_cast<std::uint64_t>(U32(p + 4)) << 32);
    double v;
    std::memcpy(&v, &u, sizeof v);
    return FromFloat(v);
  }
  switch (f.bits) {
    // Shifts the midpoint 128 to 0 and widens to 16 bits: 0 gives -32768, 128 gives 0 and 255
    // gives 32512.
    case 8: return static_cast<std::int16_t>((static_cast<int>(p[0]) - 128) * 256);  // 8-bit WAV is unsigned
    case 16: return static_cast<std::int16_t>(U16(p));
    // Skipping the lowest byte truncates without rounding: the bytes 56 34 12 (hex) give 0x1234.
    // The 32-bit case below skips two bytes in the same way.
    case 24: return static_cast<std::int16_t>(U16(p + 1));  // the two most significant bytes
    default: return static_cast<std::int16_t>(U16(p + 2));
  }
}

// Fills f from the body of a format chunk, of which the caller guarantees size bytes. The fields
// are written before they are checked, so f may be used only when this returns true; present is
// set last for that reason.
bool ReadFormat(const std::uint8_t* p, std::uint32_t size, Format& f, std::string& error) {
  if (size < 16) {
    error = "the WAV format chunk is " + std::to_string(size) + " bytes long, shorter than the 16 it needs";
    return false;
  }
  std::uint16_t tag = U16(p);
  f.channels = U16(p + 2);
  f.frequency = U32(p + 4);
  f.blockAlign = U16(p + 12);
  f.bits = U16(p + 14);
  if (tag == 0xFFFE) {
    // WAVE_FORMAT_EXTENSIBLE: the real encoding is the first two bytes of the sub-format GUID.
    static const std::uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                               0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    // 40 bytes are the 16 basic ones, a 2-byte extension length and the 22-byte extension it must
    // announce. The GUID takes up bytes 24 to 39, so the reads below stay inside the chunk.
    if (size < 40 || U16(p + 16) < 22) {
      error = "the WAV format chunk says it is extensible but is too short for that";
      return false;
    }
    if (std::memcmp(p + 26, kGuidTail, sizeof kGuidTail) != 0) {
      error = "the WAV file uses an unsupported extensible sub-format";
      return false;
    }
    tag = U16(p + 24);
  }
  if (tag == 1) {
    f.encoding = Encoding::Integer;
    if (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32) {
      error = "the WAV file has " + std::to_string(f.bits) + "-bit samples; 8, 16, 24 and 32 are supported";
      return false;
    }
  } else if (tag == 3) {
    f.encoding = Encoding::Float;
    if (f.bits != 32 && f.bits != 64) {
      error = "the WAV file has " + std::to_string(f.bits) + "-bit floating-point samples; 32 and 64 are supported";
      return false;
    }
  } else {
    error =
        "the WAV file is compressed (format " + std::to_string(tag) + "); only PCM and floating point are supported";
    return false;
  }
  if (f.channels == 0) {
    error = "the WAV file says it has no channels";
    return false;
  }
  if (f.channels > MaxChannels) {
    error = "the WAV file has " + std::to_string(f.channels) + " channels; mono and stereo are supported";
    return false;
  }
  if (f.frequency < static_cast<std::uint32_t>(MinFrequency) ||
      f.frequency > static_cast<std::uint32_t>(MaxFrequency)) {
    error = "the WAV file's sample rate of " + std::to_string(f.frequency) + " Hz is outside " +
            std::to_string(MinFrequency) + ".." + std::to_string(MaxFrequency) + " Hz";
    return false;
  }
  // DecodeWav counts frames by blockAlign but steps through samples by bits, so the two must agree
  // or it would read past the data. For 16-bit stereo this is 2 * 16 / 8 = 4. Passing also means
  // blockAlign is at least 1, so it can be divided by.
  if (f.blockAlign != f.channels * f.bits / 8) {
    error = "the WAV file's frame size (" + std::to_string(f.blockAlign) + " bytes) does not match " +
            std::to_string(f.channels) + " channels of " + std::to_string(f.bits) + " bits";
    return false;
  }
  f.present = true;
  return true;
}

}  // namespace

std::optional<PcmSound> DecodeWav(const std::uint8_t* data, std::size_t size, std::string& error) {
  if (!data || size < 12 || !Tag(data, "RIFF") || !Tag(data + 8, "WAVE")) {
    error = size < 12 ? "the file is too short to be a WAV file" : "the file is not a RIFF WAVE file";
    return std::nullopt;
  }
  // The stored length leaves out the 8 bytes of the tag and the length itself. The sum is made in
  // 64 bits because a length near 4 GiB would wrap in 32.
  std::uint64_t riffEnd = 8 + static_cast<std::uint64_t>(U32(data + 4));
  if (riffEnd > size) {
    error = "the WAV file is damaged: its header says " + std::to_string(riffEnd) + " bytes but the file has " +
            std::to_string(size);
    return std::nullopt;
  }
  // Below 12 the RIFF chunk would end before its own WAVE tag, where the chunk walk starts.
  if (riffEnd < 12) {
    error = "the WAV file is damaged: its header gives an impossible length";
    return std::nullopt;
  }

  Format format;
  const std::uint8_t* samples = nullptr;
  std::uint32_t sampleBytes = 0;
  std::uint64_t at = 12;
  // A tail too short for a chunk header is ignored, as is everything after the RIFF chunk.
  while (at + 8 <= riffEnd) {
    const std::uint8_t* header = data + at;
    std::uint32_t chunkSize = U32(header + 4);
    std::uint64_t body = at + 8;
    // The loop condition guarantees body <= riffEnd, so the subtraction cannot wrap. From here on,
    // the whole chunk body is known to be in memory.
    if (chunkSize > riffEnd - body) {
      error = "the WAV file is damaged: its \"" + TagText(header) + "\" chunk claims " + std::to_string(chunkSize) +
              " bytes but only " + std::to_string(riffEnd - body) + " are left";
      return std::nullopt;
    }
    // The first format chunk and the first data chunk count; later ones are skipped. The data is
    // only remembered here and converted after the loop, which is why it may come before its
    // format.
    if (Tag(header, "fmt ") && !format.present) {
      if (!ReadFormat(data + body, chunkSize, format, error)) return std::nullopt;
    } else if (Tag(header, "data") && !samples) {
      samples = data + body;
      sampleBytes = chunkSize;
    }
    // A chunk of 5 bytes at 12 has its body at 20 and the next header at 26, not 25. Padding
    // missing at the very end puts the position one past riffEnd, which simply ends the loop.
    at = body + chunkSize + (chunkSize & 1u);  // chunks are padded to an even length
  }
  if (!format.present) {
    error = "the WAV file has no format chunk";
    return std::nullopt;
  }
  if (!samples) {
    error = "the WAV file has no data chunk";
    return std::nullopt;
  }
  std::size_t frameBytes = static_cast<std::size_t>(format.blockAlign);
  // With 4-byte frames, 10 bytes of data give 2 frames and the last 2 bytes are left out.
  std::size_t frames = sampleBytes / frameBytes;  // a partial last frame is dropped
  if (frames == 0) {
    error = "the WAV file contains no sound";
    return std::nullopt;
  }
  PcmSound out;
  out.channels = format.channels;
  out.frequency = static_cast<int>(format.frequency);
  std::size_t count = frames * static_cast<std::size_t>(format.channels);
  out.samples.resize(count);
  std::size_t step = static_cast<std::size_t>(format.bits / 8);
  // Counts samples, not frames, so the channels stay interleaved as they are in the file.
  for (std::size_t i = 0; i < count; ++i) out.samples[i] = Sample(samples + i * step, format);
  return out;
}

std::optional<PcmSound> DecodeOgg(const std::uint8_t* data, std::size_t size, std::string& error) {
  if (!data || size < 4 || !Tag(data, "OggS")) {
    error = "the file is not an Ogg file";
    return std::nullopt;
  }
  // stb_vorbis takes the length as an int, so a larger size would not survive the cast below.
  if (size > static_cast<std::size_t>(INT_MAX)) {
    error = "the Ogg file is too large";
    return std::nullopt;
  }
  int channels = 0, frequency = 0;
  short* decoded = nullptr;
  int frames = stb_vorbis_decode_memory(data, static_cast<int>(size), &channels, &frequency, &decoded);
  // Frees the buffer stb_vorbis allocated on every way out, including the error returns and an
  // exception while copying. A null pointer is fine for free.
  struct Free {
    short* p;
    ~Free() { std::free(p); }
  } owner{decoded};
  // stb_vorbis reports failure as a negative count; zero is a valid stream without sound and gets
  // its own message below.
  if (frames < 0 || !decoded) {
    error = "the Ogg Vorbis file is damaged or not Vorbis";
    return std::nullopt;
  }
  if (channels < 1 || channels > MaxChannels) {
    error = "the Ogg file has " + std::to_string(channels) + " channels; mono and stereo are supported";
    return std::nullopt;
  }
  if (frequency < MinFrequency || frequency > MaxFrequency) {
    error = "the Ogg file's sample rate of " + std::to_string(frequency) + " Hz is not supported";
    return std::nullopt;
  }
  if (frames == 0) {
    error = "the Ogg file contains no sound";
    return std::nullopt;
  }
  PcmSound out;
  out.channels = channels;
  out.frequency = frequency;
  // The frame count is per channel: 1000 stereo frames are 2000 samples. The samples are copied
  // because the buffer goes away with its owner.
  out.samples.assign(decoded, decoded + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
  return out;
}

std::optional<PcmSound> Decode(const std::uint8_t* data, std::size_t size, std::string& error) {
  // The size tests come before the tag tests, which read up to byte 12. A RIFF file of another
  // kind matches neither decoder and gets the general message.
  if (data && size >= 12 && Tag(data, "RIFF") && Tag(data + 8, "WAVE")) return DecodeWav(data, size, error);
  if (data && size >= 4 && Tag(data, "OggS")) return DecodeOgg(data, size, error);
  error = size == 0 ? "the file is empty" : "the file is neither a WAV nor an Ogg Vorbis file";
  return std::nullopt;
}

}  // namespace Host::AudioDecoding
