/*
 * Plays one main clip and a list of overlapping one-shots per source, keeping their clocks here
 * instead of asking the device. Play and PlayOneShot start device voices and put the source on its
 * service's live list; from there Advance moves the times on each frame and stops what has reached
 * its clip's length. A voice of 0 means the device gave none: the sound is not heard but runs its
 * full length all the same. Changed settings go to the running voices at once.
 */
#include <algorithm>
#include <cmath>

#include "host/audio/Audio.h"
#include "host/audio/AudioDevice.h"
#include "host/system/Log.h"

namespace Host {

namespace {

std::int64_t FrameOf(const SceneObject& o) { return o.GetWorld().GetTime().frameCount; }

}  // namespace

AudioSource::~AudioSource() {
  // Normally silent already (OnDisabled); this covers a source freed while sounding.
  if (Sounding())
    if (AudioBackend::Device* d = Device()) {
      if (mVoice) d->Stop(mVoice);
      for (auto& o : mOneShots)
        if (o.voice) d->Stop(o.voice);
    }
}

// Looks the service up without asking for a new one, so callers must accept null. The service owns
// the device; the pointer is not to be kept.
AudioBackend::Device* AudioSource::Device() const {
  auto* service = GetSceneObject().GetWorld().FindService<AudioService>();
  return service ? service->mImpl->device.get() : nullptr;
}

// The flag keeps a source on the live list at most once. Listed twice, it would be advanced twice
// a frame and end early.
void AudioSource::MarkLive() {
  if (mLive) return;
  mLive = true;
  AudioService::Of(GetSceneObject().GetWorld()).mImpl->live.emplace_back(*this);
}

void AudioSource::OnEnabled() {
  // This happens on every enabling, not just the first. Stop has set the time to 0 on disabling,
  // so the clip begins at its start unless SetTime moved it since.
  if (mPlayOnAwake && mClip) Play();
}

void AudioSource::OnDisabled() { Stop(); }

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again does not interrupt it. A different one stops the old clip but does
  // not start by itself, and one-shots play on.
  if (clip == mClip) return;
  if (mPlaying) StopClip(Device());
  mClip = std::move(clip);
  mTime = 0;
  // Held one-shots keep the source paused, so that Resume can still release them.
  if (!Sounding()) mPaused = false;
}

void AudioSource::SetVolume(float volume) {
  mVolume = std::isfinite(volume) ? Mathf::Clamp01(volume) : mVolume;
  if (auto* d = Device()) PushSettings(*d);
}

void AudioSource::SetPitch(float pitch) {
  // Pitch also scales the clock in Advance: at 2 a ten-second clip ends after five seconds, at 0
  // its time stands still.
  mPitch = std::isfinite(pitch) ? Mathf::Clamp(pitch, 0.0f, 3.0f) : mPitch;
  if (auto* d = Device()) PushSettings(*d);
}

void AudioSource::SetLoop(bool loop) {
  mLoop = loop;
  if (auto* d = Device()) PushSettings(*d);
}

void AudioSource::SetMute(bool mute) {
  mMute = mute;
  if (auto* d = Device()) PushSettings(*d);
}

void AudioSource::SetSpatialBlend(float blend) {
  mSpatialBlend = std::isfinite(blend) ? Mathf::Clamp01(blend) : mSpatialBlend;
  if (auto* d = Device()) PushSettings(*d);
}

// Muting only sets the gain to 0, so time runs on and unmuting lands mid-clip. The blend acts as a
// switch: 0.4 plays flat, 0.5 is placed at the object.
void AudioSource::PushSettings(AudioBackend::Device& device) {
  AudioBackend::VoiceSettings s;
  s.pitch = mPitch;
  s.spatial = mSpatialBlend >= 0.5f;
  if (s.spatial) s.position = GetTransform().Position();
  if (mVoice) {
    s.gain = mMute ? 0 : mVolume;
    s.loop = mLoop;
    device.Update(mVoice, s);
  }
  // The same settings serve the one-shots next, and without this they would inherit the clip's
  // looping.
  s.loop = false;
  for (auto& o : mOneShots)
    if (o.voice) {
      s.gain = mMute ? 0 : mVolume * o.volumeScale;
      device.Update(o.voice, s);
    }
}

void AudioSource::StartClip(double at) {
  AudioBackend::Device& device = *AudioService::Of(GetSceneObject().GetWorld()).mImpl->device;
  // The old voice has to be stopped before mVoice is overwritten, or nothing could reach it any
  // more.
  if (mVoice) device.Stop(mVoice);
  mPlaying = true;
  mTime = at;
  // Advance counts only frames after this one: a clip started in frame 10 first gains time in
  // frame 11, as frame 10's delta was spent before it began.
  mStartFrame = FrameOf(GetSceneObject());
  AudioBackend::VoiceSettings s;
  s.gain = mMute ? 0 : mVolume;
  s.pitch = mPitch;
  s.loop = mLoop;
  s.spatial = mSpatialBlend >= 0.5f;
  if (s.spatial) s.position = GetTransform().Position();
  mVoice = device.Start(mClip, s, at);
  MarkLive();
}

// The state is reset even when there is no device to tell. One-shots are left alone.
void AudioSource::StopClip(AudioBackend::Device* device) {
  if (mVoice && device) device->Stop(mVoice);
  mVoice = 0;
  mPlaying = false;
  mTime = 0;
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    Log::Warning("An audio source cannot play while it is disabled or its object is inactive", Name());
    return;
  }
  if (!mClip) {
    Log::Warning("The audio source has no clip to play", Name());
    return;
  }
  Resume();  // one-shots held by Pause go on
  // A clip already started, paused or not, begins again at 0; otherwise it starts at mTime. After
  // SetTime(2) the first Play starts at two seconds, a second Play at 0.
  StartClip(mPlaying ? 0.0 : mTime);
}

void AudioSource::Pause() {
  if (mPaused || !Sounding()) return;
  mPaused = true;
  AudioBackend::Device* d = Device();
  if (d && mVoice) d->SetPaused(mVoice, true);
  for (auto& o : mOneShots) {
    // Each one-shot is marked by itself, because one started later, while the source is paused, is
    // not held.
    o.paused = true;
    if (d && o.voice) d->SetPaused(o.voice, true);
  }
}

void AudioSource::Resume() {
  if (!mPaused) return;
  mPaused = false;
  AudioBackend::Device* d = Device();
  std::int64_t now = FrameOf(GetSceneObject());
  // Held time counts again from the next frame, as after Play.
  mStartFrame = now;
  if (d && mVoice) d->SetPaused(mVoice, false);
  for (auto& o : mOneShots)
    if (o.paused) {
      o.paused = false;
      o.startFrame = now;
      if (d && o.voice) d->SetPaused(o.voice, false);
    }
}

void AudioSource::Stop() {
  // The device is looked up only if something sounds, since OnDisabled also calls this on silent
  // sources.
  AudioBackend::Device* d = Sounding() ? Device() : nullptr;
  StopClip(d);
  for (auto& o : mOneShots)
    if (d && o.voice) d->Stop(o.voice);
  mOneShots.clear();
  mPaused = false;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!clip) {
    Log::Error("PlayOneShot was called without a clip", Name());
    return;
  }
  if (!IsActiveAndEnabled()) {
    Log::Warning("An audio source cannot play while it is disabled or its object is inactive", Name());
    return;
  }
  // Negative scales, minus infinity included, become 0. NaN fails the comparison and becomes 1, as
  // does plus infinity.
  if (!std::isfinite(volumeScale) || volumeScale < 0) volumeScale = volumeScale < 0 ? 0 : 1;
  AudioBackend::Device& device = *AudioService::Of(GetSceneObject().GetWorld()).mImpl->device;
  if (static_cast<int>(mOneShots.size()) >= MaxOneShots) {
    // The list is in starting order, so the oldest one-shot makes room for the new one.
    if (mOneShots.front().voice) device.Stop(mOneShots.front().voice);
    mOneShots.erase(mOneShots.begin());
  }
  AudioBackend::VoiceSettings s;
  s.gain = mMute ? 0 : mVolume * volumeScale;
  s.pitch = mPitch;
  s.spatial = mSpatialBlend >= 0.5f;
  if (s.spatial) s.position = GetTransform().Position();
  OneShot o;
  // Holding the clip keeps its length at hand for Advance, even if the caller drops its own
  // pointer.
  o.clip = clip;
  o.volumeScale = volumeScale;
  o.startFrame = FrameOf(GetSceneObject());
  o.voice = device.Start(clip, s, 0);
  mOneShots.push_back(std::move(o));
  MarkLive();
}

bool AudioSource::IsPlaying() const {
  if (mPlaying && !mPaused) return true;
  for (auto& o : mOneShots)
    if (!o.paused) return true;
  return false;
}

void AudioSource::SetTime(float seconds) {
  if (!std::isfinite(seconds)) {
    Log::Error("An audio source's time must be a finite number of seconds", Name());
    return;
  }
  if (!mClip) return;
  // A time past the end is cut to the length: 20 on a 12-second clip gives 12, and a playing clip
  // then ends or loops at the next counted frame.
  mTime = std::clamp(static_cast<double>(seconds), 0.0, mClip->LengthSeconds());
  if (mPlaying && mVoice)
    if (auto* d = Device()) d->Seek(mVoice, mTime);
}

void AudioSource::Advance(double seconds, std::int64_t frame, AudioBackend::Device& device) {
  double step = seconds * mPitch;
  if (mPlaying && !mPaused && frame > mStartFrame) {
    double length = mClip ? mClip->LengthSeconds() : 0;
    mTime += step;
    if (mTime >= length) {
      // fmod copes with a frame longer than the clip: length 2 and time 5.25 give 1.25. A clip of
      // zero length stops even when looping, as there is nothing to wrap around.
      if (mLoop && length > 0) mTime = std::fmod(mTime, length);
      else StopClip(&device);
    }
  }
  for (std::size_t i = 0; i < mOneShots.size();) {
    OneShot& o = mOneShots[i];
    if (!o.paused && frame > o.startFrame) o.time += step;
    if (o.time >= o.clip->LengthSeconds()) {
      if (o.voice) device.Stop(o.voice);
      // The next one-shot slides into slot i, so i must not move on.
      mOneShots.erase(mOneShots.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
  // Without this a source whose last sound has ended would stay marked as paused, and a later
  // Pause would return at once.
  if (!Sounding()) mPaused = false;
  if (mSpatialBlend >= 0.5f) PushSettings(device);  // positioned sounds follow their object
}

}  // namespace Host
