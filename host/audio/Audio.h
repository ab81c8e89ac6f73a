#pragma once
// Audio of the host: clips decoded from WAV and Ogg Vorbis files, audio sources that play them,
// and the listener that hears them.
//
// Playback state is the host's own and follows the world's clock: a playing source's time advances
// by each frame's unscaled duration times its pitch (game time scale and pause do not stop sound),
// from the first frame that begins after Play. A source started during a frame therefore starts
// counting at the next frame. The device only makes the state audible, so a run without a sound card
// (CI, the headless backend) behaves exactly like one with it, silently.
//
// Devices: OpenAL when it can open an output, otherwise the null device. Audio::SetDeviceKind
// chooses (automatic by default); the environment variable VANTOR_AUDIO=null|openal|auto overrides
// the choice, for silent runs of a desktop build.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Math.h"
#include "host/scene/SceneObject.h"
#include "host/scene/World.h"

namespace Host {

namespace AudioBackend {
class Device;
}

// Decoded sound, shared by every source that plays it and never changed once made.
class AudioClip {
 public:
  class Key {
    Key() = default;
    friend class AudioClip;
  };
  AudioClip(Key, std::string name, int channels, int frequency, std::vector<std::int16_t> samples);

  // Loads a WAV or Ogg Vorbis file, told apart by its content. A relative path is taken from the
  // application data directory. A missing or damaged file logs an error naming it and why, and
  // gives nullptr.
  static std::shared_ptr<AudioClip> Load(const std::string& path);
  // The same from bytes already in memory; `name` names the clip (and the file in errors).
  static std::shared_ptr<AudioClip> FromBytes(const std::string& name, const std::vector<std::uint8_t>& bytes);
  // From interleaved 16-bit samples (generated sounds); 1 or 2 channels, at least one frame.
  static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency,
                                           std::vector<std::int16_t> samples);

  const std::string& Name() const { return mName; }
  int Channels() const { return mChannels; }
  int Frequency() const { return mFrequency; }
  // Frames: samples per channel.
  int Samples() const { return static_cast<int>(mSamples.size() / static_cast<std::size_t>(mChannels)); }
  // Seconds.
  float Length() const { return static_cast<float>(LengthSeconds()); }
  double LengthSeconds() const { return static_cast<double>(Samples()) / mFrequency; }
  const std::vector<std::int16_t>& Data() const { return mSamples; }
  // Unique per clip for the whole run.
  std::uint64_t Serial() const { return mSerial; }

 private:
  std::string mName;
  int mChannels;
  int mFrequency;
  std::vector<std::int16_t> mSamples;
  std::uint64_t mSerial;
};

// Plays its clip (Play, Pause, Resume, Stop) and any number of one-shot sounds over it. A source
// plays only while it is enabled on an active object: disabling, deactivating or destroying it
// stops everything it plays.
class AudioSource final : public Behaviour {
 public:
  // One-shots sounding at once on one source; a further one replaces the oldest.
  static constexpr int MaxOneShots = 32;

  ~AudioSource() override;

  const std::shared_ptr<AudioClip>& Clip() const { return mClip; }
  // A different clip stops the clip playing (one-shots go on) and rewinds to 0.
  void SetClip(std::shared_ptr<AudioClip> clip);
  float Volume() const { return mVolume; }
  void SetVolume(float volume);  // clamped to 0..1
  float Pitch() const { return mPitch; }
  // Playback speed (and so time's pace), clamped to 0..3; 0 holds the sound where it is.
  void SetPitch(float pitch);
  bool Loop() const { return mLoop; }
  void SetLoop(bool loop);
  bool Mute() const { return mMute; }
  void SetMute(bool mute);
  // Plays the clip as soon as the source is enabled (on by default). Set it before the source is
  // enabled: in a creation batch, or with the object inactive.
  bool PlayOnAwake() const { return mPlayOnAwake; }
  void SetPlayOnAwake(bool play) { mPlayOnAwake = play; }
  // 0: heard as if at the listener; 1: positioned at the object (0.5 and above count as 1).
  float SpatialBlend() const { return mSpatialBlend; }
  void SetSpatialBlend(float blend);

  // Plays the clip from the start, or from the time set while stopped; a playing or paused clip
  // starts over.
  void Play();
  // Holds the clip and the one-shots where they are.
  void Pause();
  // Continues what Pause held.
  void Resume();
  // Stops the clip and the one-shots, and rewinds to 0.
  void Stop();
  // Plays `clip` once over whatever the source plays, at the source's volume times `volumeScale`.
  void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);

  // The clip or a one-shot is sounding (paused sounds are not).
  bool IsPlaying() const;
  bool IsPaused() const { return mPaused; }
  // Position in the clip in seconds (0 when stopped, unless set).
  float Time() const { return static_cast<float>(mTime); }
  // Seeks; clamped into the clip.
  void SetTime(float seconds);
  int OneShotCount() const { return static_cast<int>(mOneShots.size()); }

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class AudioService;
  friend class Audio;
  struct OneShot {
    std::shared_ptr<AudioClip> clip;
    double time = 0;
    float volumeScale = 1;
    std::int64_t startFrame = 0;
    std::uint32_t voice = 0;
    bool paused = false;
  };
  bool Sounding() const { return mPlaying || !mOneShots.empty(); }
  void Advance(double seconds, std::int64_t frame, AudioBackend::Device& device);
  void PushSettings(AudioBackend::Device& device);
  AudioBackend::Device* Device() const;
  void StopClip(AudioBackend::Device* device);
  void StartClip(double at);
  void MarkLive();

  std::shared_ptr<AudioClip> mClip;
  float mVolume = 1;
  float mPitch = 1;
  bool mLoop = false;
  bool mMute = false;
  bool mPlayOnAwake = true;
  float mSpatialBlend = 0;
  bool mPlaying = false;
  bool mPaused = false;
  double mTime = 0;
  std::int64_t mStartFrame = 0;
  std::uint32_t mVoice = 0;
  std::vector<OneShot> mOneShots;
  bool mLive = false;             // in the service's list of sources to advance
  bool mDestroyWhenDone = false;  // the temporary source of Audio::PlayClipAtPoint
};

// Where sounds are heard from: the first enabled listener on an active object. Without one the
// listener is at the origin, looking along +z.
class AudioListener final : public Behaviour {
 public:
  // The master volume of every sound, 0..1.
  static float Volume();
  static void SetVolume(float volume);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
};

enum class AudioDeviceKind { Automatic, OpenAL, Null };

// The audio of one world: advances its playing sources every frame (at the render moment) and talks
// to the device.
class AudioService final : public WorldService {
 public:
  AudioService();
  ~AudioService() override;
  static AudioService& Of(World& world);

  void Render() override;

  // No sound can be heard (the null device).
  bool IsSilent() const;
  AudioDeviceKind DeviceKind() const;
  std::string DeviceName() const;
  // Sources playing something now.
  int PlayingSourceCount() const;

 private:
  friend class AudioSource;
  friend class AudioListener;
  friend class Audio;
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

class Audio {
 public:
  // The device used by worlds whose audio starts from now on (worlds already playing keep theirs).
  static void SetDeviceKind(AudioDeviceKind kind);
  // The kind asked for, after the VANTOR_AUDIO environment variable.
  static AudioDeviceKind RequestedDeviceKind();
  // The output OpenAL opens (empty: the system's default).
  static void SetOutputName(std::string name);

  // About the current world's audio.
  static bool IsSilent();
  static std::string DeviceName();
  // Plays `clip` once at the world position through a temporary source object ("One shot audio"),
  // removed when the sound ends.
  static void PlayClipAtPoint(std::shared_ptr<AudioClip> clip, Vector3 position, float volume = 1);
};

}  // namespace Host
