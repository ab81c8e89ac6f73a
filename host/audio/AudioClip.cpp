/*
 * Turns sound data into shared clips or a logged error and a null pointer. A file passes through
 * Load, which reads its bytes, then FromBytes, which has them decoded into 16-bit samples; Create
 * takes samples the program already has and checks them itself. Successful calls end in the one
 * constructor, which moves the samples in and draws the clip's serial from a shared counter.
 */
#include <atomic>
#include <filesystem>

#include "host/audio/Audio.h"
#include "host/audio/AudioDecoders.h"
#include "host/system/Application.h"
#include "host/system/Files.h"
#include "host/system/Log.h"

namespace Host {

namespace {
// Atomic, so clips made on several threads at once still get different serials; the first clip
// gets 1.
std::atomic<std::uint64_t> gNextSerial{1};
}

AudioClip::AudioClip(Key, std::string name, int channels, int frequency, std::vector<std::int16_t> samples)
    : mName(std::move(name)),
      mChannels(channels),
      mFrequency(frequency),
      mSamples(std::move(samples)),
      mSerial(gNextSerial.fetch_add(1)) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                             std::vector<std::int16_t> samples) {
  std::string problem;
  // The channel test must come first: the remainder taken in the last test would divide by zero
  // with 0 channels. Three samples for 2 channels leave a remainder of 1 and are refused.
  if (channels < 1 || channels > AudioDecoding::MaxChannels)
    problem = "it has " + std::to_string(channels) + " channels; mono and stereo are supported";
  else if (frequency < AudioDecoding::MinFrequency || frequency > AudioDecoding::MaxFrequency)
    problem = "its sample rate of " + std::to_string(frequency) + " Hz is not supported";
  else if (samples.empty() || samples.size() % static_cast<std::size_t>(channels) != 0)
    problem = "its samples do not make whole frames of " + std::to_string(channels) + " channels";
  if (!problem.empty()) {
    Log::Error("The sound \"" + name + "\" cannot be made: " + problem);
    return nullptr;
  }
  return std::make_shared<AudioClip>(Key{}, std::move(name), channels, frequency, std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::FromBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::string error;
  auto pcm = AudioDecoding::Decode(bytes.data(), bytes.size(), error);
  if (!pcm) {
    Log::Error("The sound \"" + name + "\" cannot be loaded: " + error);
    return nullptr;
  }
  // Create's checks are not repeated here, because both decoders already enforce the same channel
  // and rate limits and refuse a sound without frames.
  return std::make_shared<AudioClip>(Key{}, name, pcm->channels, pcm->frequency, std::move(pcm->samples));
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
  std::string full = path;
  // An empty path stays empty instead of being joined, which could name the data directory itself.
  if (!path.empty() && std::filesystem::path(path).is_relative()) full = Files::Join(Application::DataPath(), path);
  std::string error;
  auto bytes = Files::ReadBytes(full, &error);
  if (!bytes) {
    Log::Error("The sound \"" + full + "\" cannot be loaded: " + (error.empty() ? "the file cannot be read" : error));
    return nullptr;
  }
  // The full path becomes the clip's name, and so also appears in decoding errors.
  return FromBytes(full, *bytes);
}

}  // namespace Host
