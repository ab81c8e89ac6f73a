/*
 * Ties the audio sources and listeners of each world to an output device that services share. A
 * service takes its device from Acquire when it is built and keeps it, so later changes to the
 * requested kind or output name matter only to services built afterwards. Sources put themselves
 * on the service's live list when they start. Render then places the listener, advances the live
 * sources, drops the finished ones and now and then lets the device free unused buffers. Render
 * adds one frame's time per call, so it must run once a frame.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "host/audio/Audio.h"
#include "host/audio/AudioDevice.h"
#include "host/system/Log.h"

namespace Host {

namespace {

// Process-wide audio settings: there is one machine to play on, whatever the number of worlds.
AudioDeviceKind gRequested = AudioDeviceKind::Automatic;
std::string gOutputName;
float gListenerVolume = 1;
bool gOpenALFailed = false;  // automatic choice stops trying after a failure, for the rest of the run

}  // namespace

namespace AudioBackend {

// The static pointer is weak: services keep the device open, and it closes when the last of them
// lets go.
std::shared_ptr<Device> Acquire() {
  static std::weak_ptr<Device> shared;
  AudioDeviceKind kind = Audio::RequestedDeviceKind();
  // With Automatic, whatever is open will do. If another kind was asked for by name, a second
  // device opens and becomes the shared one, while earlier services keep theirs.
  if (auto open = shared.lock())
    if (kind == AudioDeviceKind::Automatic || open->Kind() == kind) return open;
  std::shared_ptr<Device> device;
  // The failure flag counts only for Automatic; an explicit OpenAL request still goes on to open
  // the device.
  if (kind == AudioDeviceKind::Null || (kind == AudioDeviceKind::Automatic && gOpenALFailed)) {
    device = std::make_shared<NullDevice>();
  } else {
    std::string error;
    device = OpenOpenAL(gOutputName, error);
    if (!device) {
      gOpenALFailed = true;
      Log::Warning("No sound: " + error + "; the game plays silently");
      device = std::make_shared<NullDevice>();
    }
  }
  shared = device;
  return device;
}

}  // namespace AudioBackend

// ---- AudioService ----

AudioService::AudioService() : mImpl(std::make_unique<Impl>()) { mImpl->device = AudioBackend::Acquire(); }

AudioService::~AudioService() = default;

AudioService& AudioService::Of(World& world) {
  AudioService& s = world.GetService<AudioService>();
  // The constructor is given no world, so each lookup records it here. Render falls back to the
  // current world until that has happened.
  s.mImpl->world = &world;
  return s;
}

bool AudioService::IsSilent() const { return mImpl->device->Kind() == AudioDeviceKind::Null; }
AudioDeviceKind AudioService::DeviceKind() const { return mImpl->device->Kind(); }
std::string AudioService::DeviceName() const { return mImpl->device->Name(); }

// Counts sources, not voices: a source with its clip and three one-shots going adds 1. Paused
// sources may still be on the list, hence the IsPlaying test.
int AudioService::PlayingSourceCount() const {
  int n = 0;
  for (auto& ref : mImpl->live)
    if (AudioSource* s = ref.Get(); s && s->IsPlaying()) ++n;
  return n;
}

void AudioService::Render() {
  World& world = mImpl->world ? *mImpl->world : World::Current();
  AudioBackend::Device& device = *mImpl->device;
  const TimeState& time = world.GetTime();

  // Listeners stand in the order they were enabled, and the first active one is used; the others
  // have no effect.
  AudioListener* listener = nullptr;
  for (auto& ref : mImpl->listeners)
    if (AudioListener* l = ref.Get(); l && l->IsActiveAndEnabled()) {
      listener = l;
      break;
    }
  if (listener) {
    Transform& t = listener->GetTransform();
    device.SetListener(t.Position(), t.Forward(), t.Up(), gListenerVolume);
  } else {
    device.SetListener(Vector3::Zero(), Vector3::Forward(), Vector3::Up(), gListenerVolume);
  }

  // Objects are destroyed after the loop, so that nothing Destroy sets off can change the live
  // list while it is being walked.
  std::vector<Ref<SceneObject>> finished;
  auto& live = mImpl->live;
  for (std::size_t i = 0; i < live.size();) {
    AudioSource* s = live[i].Get();
    if (s && s->Sounding()) s->Advance(time.unscaledDeltaTime, time.frameCount, device);
    // Asked again because Advance may just have ended the source's last sound.
    if (s && s->Sounding()) {
      ++i;
      continue;
    }
    if (s) {
      // Clearing the flag lets MarkLive list the source again the next time it plays.
      s->mLive = false;
      if (s->mDestroyWhenDone) finished.emplace_back(s->GetSceneObject());
    }
    // The last entry fills the gap and i stays put, so the moved entry is still handled this
    // frame. With A, B, C and A finished, C moves to slot 0 and is looked at next, then B.
    live[i] = live.back();
    live.pop_back();
  }
  for (auto& ref : finished)
    if (SceneObject* o = ref.Get()) world.Destroy(*o);

  if (++mImpl->framesSinceCollect >= 60) {
    mImpl->framesSinceCollect = 0;
    device.Collect();
  }
}

// ---- AudioListener ----

float AudioListener::Volume() { return gListenerVolume; }

void AudioListener::SetVolume(float volume) {
  // NaN and infinity leave the old volume; 1.5 becomes 1. The device hears of it at the next
  // Render.
  if (std::isfinite(volume)) gListenerVolume = Mathf::Clamp01(volume);
}

void AudioListener::OnEnabled() { AudioService::Of(GetSceneObject().GetWorld()).mImpl->listeners.emplace_back(*this); }

void AudioListener::OnDisabled() {
  // FindService may give null, and then there is no list to leave. The erase below also clears out
  // references whose listener is gone.
  auto* service = GetSceneObject().GetWorld().FindService<AudioService>();
  if (!service) return;
  auto& ls = service->mImpl->listeners;
  Ref<AudioListener> self(*this);
  ls.erase(std::remove_if(ls.begin(), ls.end(), [&](const Ref<AudioListener>& r) { return r == self || !r; }),
           ls.end());
}

// ---- Audio ----

void Audio::SetDeviceKind(AudioDeviceKind kind) {
  gRequested = kind;
  if (kind != AudioDeviceKind::Automatic) gOpenALFailed = false;  // an explicit request tries again
}

// The environment variable wins over SetDeviceKind and is read afresh on each call. The match is
// exact: "OpenAL" in capitals is not recognised and falls through to the program's own setting.
AudioDeviceKind Audio::RequestedDeviceKind() {
  if (const char* env = std::getenv("VANTOR_AUDIO")) {
    std::string_view v(env);
    if (v == "null") return AudioDeviceKind::Null;
    if (v == "openal") return AudioDeviceKind::OpenAL;
    if (v == "auto") return AudioDeviceKind::Automatic;
  }
  return gRequested;
}

void Audio::SetOutputName(std::string name) { gOutputName = std::move(name); }

bool Audio::IsSilent() { return AudioService::Of(World::Current()).IsSilent(); }
std::string Audio::DeviceName() { return AudioService::Of(World::Current()).DeviceName(); }

void Audio::PlayClipAtPoint(std::shared_ptr<AudioClip> clip, Vector3 position, float volume) {
  if (!clip) {
    Log::Error("PlayClipAtPoint was called without a clip");
    return;
  }
  World& world = World::Current();
  SceneObject& o = world.CreateSceneObject("One shot audio");
  o.GetTransform().SetPosition(position);
  // Configured before it is enabled, so that it starts by itself even inside a scene's creation.
  World::CreationBatch batch(world);
  auto& source = o.AddComponent<AudioSource>();
  source.SetClip(std::move(clip));
  source.SetSpatialBlend(1);
  source.SetVolume(volume);
  // Render destroys the whole object once this source has nothing left to play, so the caller has
  // nothing to clean up.
  source.mDestroyWhenDone = true;
}

}  // namespace Host
