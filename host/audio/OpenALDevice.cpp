// OpenAL output: OpenAL Soft on the desktop, the browser's built-in OpenAL in the web build.
#include <AL/al.h>
#include <AL/alc.h>

#include <unordered_map>
#include <vector>

#include "host/audio/AudioDevice.h"
#include "host/system/Log.h"

namespace Host::AudioBackend {

namespace {

const char* ErrorText(ALenum e) {
  switch (e) {
    case AL_INVALID_NAME: return "invalid name";
    case AL_INVALID_ENUM: return "invalid enum";
    case AL_INVALID_VALUE: return "invalid value";
    case AL_INVALID_OPERATION: return "invalid operation";
    case AL_OUT_OF_MEMORY: return "out of memory";
    default: return "unknown error";
  }
}

// Our space has z into the screen; OpenAL's has z out of it.
void ToAL(Vector3 v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

// Gives each sound a voice id backed by an OpenAL source, and each clip one buffer that all its
// voices share. Stopped sources wait in a free list for the next Start, while buffers stay until
// Collect finds them unused. It owns the device and context it is given.
class OpenALDevice final : public Device {
 public:
  OpenALDevice(ALCdevice* device, ALCcontext* context) : mDevice(device), mContext(context) {
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    mName = name ? name : "OpenAL";
  }

  ~OpenALDevice() override {
    // Sources go before buffers, because a buffer still attached to a source cannot be deleted.
    // The context goes before the device, which will not close while it has one.
    MakeCurrent();
    for (auto& [id, voice] : mVoices) {
      alSourceStop(voice.source);
      alDeleteSources(1, &voice.source);
    }
    if (!mFreeSources.empty()) alDeleteSources(static_cast<ALsizei>(mFreeSources.size()), mFreeSources.data());
    for (auto& [serial, buffer] : mBuffers) alDeleteBuffers(1, &buffer.id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(mContext);
    alcCloseDevice(mDevice);
  }

  AudioDeviceKind Kind() const override { return AudioDeviceKind::OpenAL; }
  std::string Name() const override { return mName; }

  // Returns 0 when the sound cannot be played; the calls that take a voice id ignore 0 like any
  // unknown id.
  std::uint32_t Start(const std::shared_ptr<AudioClip>& clip, const VoiceSettings& s, double offset) override {
    if (!clip) return 0;
    MakeCurrent();
    ALuint buffer = BufferFor(clip);
    if (!buffer) return 0;
    ALuint source = 0;
    if (!mFreeSources.empty()) {
      source = mFreeSources.back();
      mFreeSources.pop_back();
    } else {
      // OpenAL keeps an error until it is read. Clearing an old one first makes the check below
      // speak for alGenSources alone.
      alGetError();
      alGenSources(1, &source);
      if (ALenum e = alGetError(); e != AL_NO_ERROR) {
        if (!mWarnedVoices)
          Log::Warning(std::string("Too many sounds at once; some are not heard (") + ErrorText(e) + ")");
        // One warning per device; later sounds without a source fail quietly.
        mWarnedVoices = true;
        return 0;
      }
    }
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    // Under OpenAL's default distance model a positioned sound is at full gain up to 1 unit away
    // and then falls as 1/distance: 0.1 at 10 units, and no lower than 0.002 from 500 on.
    alSourcef(source, AL_REFERENCE_DISTANCE, 1.0f);
    alSourcef(source, AL_MAX_DISTANCE, 500.0f);
    Apply(source, s);
    // The offset needs the buffer attached first, and setting it before alSourcePlay keeps the
    // start of the clip from being heard.
    alSourcef(source, AL_SEC_OFFSET, static_cast<ALfloat>(offset));
    alSourcePlay(source);
    std::uint32_t id = mNext++;
    // When the counter wraps round, 0 is skipped because it means no voice.
    if (mNext == 0) mNext = 1;
    mVoices[id] = {source, clip->Serial()};
    // Stop takes this count back. While it is above 0, Collect leaves the buffer alone.
    ++mBuffers[clip->Serial()].users;
    return id;
  }

  void Update(std::uint32_t voice, const VoiceSettings& s) override {
    if (auto* v = Find(voice)) {
      MakeCurrent();
      Apply(v->source, s);
    }
  }

  void SetPaused(std::uint32_t voice, bool paused) override {
    if (auto* v = Find(voice)) {
      MakeCurrent();
      if (paused) alSourcePause(v->source);
      else alSourcePlay(v->source);
    }
  }

  void Seek(std::uint32_t voice, double offset) override {
    if (auto* v = Find(voice)) {
      MakeCurrent();
      alSourcef(v->source, AL_SEC_OFFSET, static_cast<ALfloat>(offset));
    }
  }

  void Stop(std::uint32_t voice) override {
    auto it = mVoices.find(voice);
    // Stopping a voice twice, or one never started, does nothing.
    if (it == mVoices.end()) return;
    MakeCurrent();
    alSourceStop(it->second.source);
    // Detaching the buffer lets Collect delete it later. The source must be stopped first, as
    // OpenAL refuses to change the buffer of a playing one.
    alSourcei(it->second.source, AL_BUFFER, 0);
    mFreeSources.push_back(it->second.source);
    if (auto b = mBuffers.find(it->second.clip); b != mBuffers.end()) --b->second.users;
    mVoices.erase(it);
  }

  void SetListener(Vector3 position, Vector3 forward, Vector3 up, float gain) override {
    MakeCurrent();
    // OpenAL takes the orientation as six numbers, forward first and then up.
    ALfloat p[3], o[6];
    ToAL(position, p);
    ToAL(forward, o);
    ToAL(up, o + 3);
    alListenerfv(AL_POSITION, p);
    alListenerfv(AL_ORIENTATION, o);
    alListenerf(AL_GAIN, gain);
  }

  void Collect() override {
    for (auto it = mBuffers.begin(); it != mBuffers.end();) {
      // Both conditions are needed: a living clip may be played again, and a voice may still be
      // sounding after its clip is gone.
      if (it->second.clip.expired() && it->second.users <= 0) {
        MakeCurrent();
        alDeleteBuffers(1, &it->second.id);
        it = mBuffers.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  struct Voice {
    ALuint source;
    // The clip's serial, which is the key into mBuffers; a voice does not keep the clip itself
    // alive.
    std::uint64_t clip;
  };
  struct Buffer {
    // Weak, so that having been played once does not hold a clip in memory.
    std::weak_ptr<AudioClip> clip;
    ALuint id = 0;
    int users = 0;  // voices playing it: OpenAL refuses to delete a buffer a source holds
  };

  // The current context is shared by the process, and two devices can be open at once after a
  // change of kind, so each method that talks to OpenAL selects its own first.
  void MakeCurrent() {
    if (alcGetCurrentContext() != mContext) alcMakeContextCurrent(mContext);
  }

  Voice* Find(std::uint32_t voice) {
    auto it = mVoices.find(voice);
    return it == mVoices.end() ? nullptr : &it->second;
  }

  static void Apply(ALuint source, const VoiceSettings& s) {
    alSourcef(source, AL_GAIN, s.gain);
    alSourcef(source, AL_PITCH, s.pitch > 0 ? s.pitch : 0.0f);
    alSourcei(source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    // A flat sound is placed at zero relative to the listener, so it moves with the listener and
    // has neither direction nor falloff.
    alSourcei(source, AL_SOURCE_RELATIVE, s.spatial ? AL_FALSE : AL_TRUE);
    ALfloat p[3] = {0, 0, 0};
    if (s.spatial) ToAL(s.position, p);
    alSourcefv(source, AL_POSITION, p);
  }

  // The first start of a clip uploads its samples; later starts find the buffer by serial.
  ALuint BufferFor(const std::shared_ptr<AudioClip>& clip) {
    auto it = mBuffers.find(clip->Serial());
    if (it != mBuffers.end()) return it->second.id;
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    const auto& data = clip->Data();
    // OpenAL places only mono buffers in space; a stereo clip plays as it is, even with a
    // position.
    ALenum format = clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    if (alGetError() == AL_NO_ERROR)
      alBufferData(id, format, data.data(), static_cast<ALsizei>(data.size() * sizeof(data[0])), clip->Frequency());
    if (ALenum e = alGetError(); e != AL_NO_ERROR) {
      Log::Error("The sound \"" + clip->Name() + "\" cannot be handed to the audio device (" + ErrorText(e) +
                 "); it plays silently");
      if (id) alDeleteBuffers(1, &id);
      alGetError();
      return 0;
    }
    // Users begin at 0 because Start adds the voice once it is playing.
    mBuffers[clip->Serial()] = {clip, id, 0};
    return id;
  }

  ALCdevice* mDevice;
  ALCcontext* mContext;
  std::string mName;
  std::unordered_map<std::uint32_t, Voice> mVoices;
  std::unordered_map<std::uint64_t, Buffer> mBuffers;
  // Grows to the largest number of voices stopped so far without being reused; the destructor
  // deletes them.
  std::vector<ALuint> mFreeSources;
  std::uint32_t mNext = 1;
  bool mWarnedVoices = false;
};

}  // namespace

// Returns null with the reason in error, having undone the steps already taken. On success the
// context is current and the returned object closes both handles. An empty name asks OpenAL for
// its default output.
std::unique_ptr<Device> OpenOpenAL(const std::string& name, std::string& error) {
  ALCdevice* device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
  if (!device) {
    error = name.empty() ? "no sound output could be opened" : "the sound output \"" + name + "\" could not be opened";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    error = "the sound output opened but refused a playback context";
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  return std::make_unique<OpenALDevice>(device, context);
}

}  // namespace Host::AudioBackend
