// WAV files come from outside: decoding any bytes either gives whole frames of sound or a reason.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/audio/AudioDecoders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto pcm = Host::AudioDecoding::DecodeWav(data, size, error);
  if (pcm) {
    bool sound = pcm->channels >= 1 && pcm->channels <= Host::AudioDecoding::MaxChannels &&
                 pcm->frequency >= Host::AudioDecoding::MinFrequency &&
                 pcm->frequency <= Host::AudioDecoding::MaxFrequency && !pcm->samples.empty() &&
                 pcm->samples.size() % static_cast<std::size_t>(pcm->channels) == 0 &&
                 pcm->samples.size() <= size;  // never more samples than the file has bytes
    if (!sound || !error.empty()) __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  return 0;
}
