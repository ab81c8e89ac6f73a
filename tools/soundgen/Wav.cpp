/*
 * Turns a clip's float samples into the bytes of a WAV file and puts them on disk. WriteWav has
 * EncodeWav build the whole file in memory, header first, then each sample passed through ToPcm16.
 * The Put helpers append to one growing vector, so the order of the calls is the file layout.
 */
#include "Wav.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Skarvik::SoundGen {

namespace {
// Shifts and masks fix the low byte first whatever the machine's byte order: 0x1234 gives 34 then
// 12.
void PutU16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFFu));
  out.push_back(static_cast<std::uint8_t>((value >> 8u) & 0xFFu));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFFu);
  PutU16(out, value >> 16u);
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<std::uint8_t>(tag[i]));
  }
}
}  // namespace

// The range is symmetric, so -32768 never comes out; 0.5 scales to 16383.5 and rounds to 16384.
std::int16_t ToPcm16(float sample) {
  const double scaled = std::round(static_cast<double>(sample) * 32767.0);
  if (scaled >= 32767.0) {
    return 32767;
  }
  if (scaled <= -32767.0) {
    return -32767;
  }
  return static_cast<std::int16_t>(scaled);
}

std::vector<std::uint8_t> EncodeWav(const Clip& clip) {
  const auto channels = static_cast<std::uint32_t>(clip.channels);
  const auto rate = static_cast<std::uint32_t>(clip.sampleRate);
  const auto dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36.
  PutU32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, channels);
  PutU32(out, rate);
  PutU32(out, rate * channels * 2);
  PutU16(out, channels * 2);
  PutU16(out, 16);
  PutTag(out, "data");
  PutU32(out, dataBytes);
  for (float sample : clip.samples) {
    PutU16(out, static_cast<std::uint16_t>(ToPcm16(sample)));
  }
  return out;
}

bool WriteWav(const std::string& path, const Clip& clip) {
  const std::vector<std::uint8_t> bytes = EncodeWav(clip);
  const std::string temporary = path + ".part";
  {
    // The inner block closes the stream before the rename.
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) {
      return false;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

}  // namespace Skarvik::SoundGen
