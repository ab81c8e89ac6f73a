#pragma once
// The machine side of audio (internal to the host). Playback state lives in the audio sources and
// follows the world's clock; a device only makes it audible. The null device makes nothing
// audible, so everything above it behaves the same with or without a sound card.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/Audio.h"
#include "host/core/Math.h"

namespace Host::AudioBackend {

struct VoiceSettings {
  float gain = 1;
  float pitch = 1;
  bool loop = false;
  bool spatial = false;  // positioned in the world; otherwise heard as if at the listener
  Vector3 position;
};

class Device {
 public:
  virtual ~Device() = default;
  virtual AudioDeviceKind Kind() const = 0;
  virtual std::string Name() const = 0;
  // Starts `clip` at `offset` seconds; 0 when it cannot be heard (no device, out of voices).
  virtual std::uint32_t Start(const std::shared_ptr<AudioClip>& clip, const VoiceSettings& settings, double offset) = 0;
  virtual void Update(std::uint32_t voice, const VoiceSettings& settings) = 0;
  virtual void SetPaused(std::uint32_t voice, bool paused) = 0;
  virtual void Seek(std::uint32_t voice, double offset) = 0;
  virtual void Stop(std::uint32_t voice) = 0;
  virtual void SetListener(Vector3 position, Vector3 forward, Vector3 up, float gain) = 0;
  // Releases what the device keeps for clips that no longer exist.
  virtual void Collect() {}
};

class NullDevice final : public Device {
 public:
  AudioDeviceKind Kind() const override { return AudioDeviceKind::Null; }
  std::string Name() const override { return "null"; }
  std::uint32_t Start(const std::shared_ptr<AudioClip>&, const VoiceSettings&, double) override { return 0; }
  void Update(std::uint32_t, const VoiceSettings&) override {}
  void SetPaused(std::uint32_t, bool) override {}
  void Seek(std::uint32_t, double) override {}
  void Stop(std::uint32_t) override {}
  void SetListener(Vector3, Vector3, Vector3, float) override {}
};

// Opens an OpenAL device (`name` empty: the system's default); nullptr and `error` when it cannot.
std::unique_ptr<Device> OpenOpenAL(const std::string& name, std::string& error);

// The device for a world starting its audio now, shared by every world that uses it at once.
std::shared_ptr<Device> Acquire();

}  // namespace Host::AudioBackend

namespace Host {

struct AudioService::Impl {
  std::shared_ptr<AudioBackend::Device> device;
  World* world = nullptr;              // the owner of this service
  std::vector<Ref<AudioSource>> live;  // sources that have something to advance
  std::vector<Ref<AudioListener>> listeners;
  int framesSinceCollect = 0;
};

}  // namespace Host
