/*
 * Plays music and sound effects through two sources, behind mostly static calls that act on
 * Instance(), and keeps the switches, volumes and chosen track in Host::Settings. A scene change
 * can destroy the sources, so they are held as Refs that are tested, or refilled by AddMusicSource
 * and AddEffectSource, before use. PlayMusic either starts one looping track or hands over to the
 * AutomaticSequence routine, and both share the static CurrentMusicIndex. Sliders and toggles
 * reach the same setters through AddListeners and SoundManagerUI.
 */
#include "audio/SoundManager.h"

#include "engine/collections/ListExtensions.h"
#include "engine/core/Debugger.h"
#include "engine/core/Vantor.h"
#include "host/scene/World.h"
#include "host/system/Settings.h"
#include "host/ui/Slider.h"
#include "host/ui/Toggle.h"

namespace VantorEngine {

int SoundManager::CurrentMusicIndex = 0;

namespace {
// Serves both as the fallback for an unset volume and as the value OnApplicationQuit writes back,
// so the two cannot drift apart.
constexpr float kDefaultVolume = 0.5f;

// A source on its own root object, destroyed by the next scene change raised through the engine
// object. The handler goes with the object, so once a scene load has destroyed it nothing is left.
// The source is configured before it is enabled, so it never starts by itself.
template <class Configure>
Host::Ref<Host::AudioSource> MakeSource(const char* name, Configure configure) {
  Host::World& world = Host::World::Current();
  // Lives until the return, so it spans the component's creation and the configure call.
  Host::World::CreationBatch batch(world);
  Host::SceneObject& object = world.CreateSceneObject(name);
  Host::Ref<Host::SceneObject> ref(object);
  // The handler holds a Ref and asks it again when it runs, because a plain scene load may have
  // destroyed the object by then.
  Vantor::onSceneChanged.Add(ref, [ref] {
    if (Host::SceneObject* o = ref.Get()) o->GetWorld().Destroy(*o);
  });
  auto& source = object.AddComponent<Host::AudioSource>();
  source.SetPlayOnAwake(false);
  configure(source);
  return Host::Ref<Host::AudioSource>(source);
}

bool ValidIndex(int index, int count) { return index >= 0 && index < count; }
}  // namespace

float SoundManager::MusicVolume() { return Host::Settings::GetFloat(MusicVolumePref, kDefaultVolume); }

void SoundManager::SetMusicVolume(float volume) {
  Host::Settings::SetFloat(MusicVolumePref, volume);
  // Without a source the stored value is enough: AddMusicSource reads it when it makes the next
  // one.
  if (Host::AudioSource* s = Instance()->mMusicSource.Get()) s->SetVolume(volume);
}

float SoundManager::EffectVolume() { return Host::Settings::GetFloat(EffectVolumePref, kDefaultVolume); }

void SoundManager::SetEffectVolume(float volume) {
  Host::Settings::SetFloat(EffectVolumePref, volume);
  if (Host::AudioSource* s = Instance()->mSonoreEffectSource.Get()) s->SetVolume(volume);
}

bool SoundManager::HasMusic() const {
  // An empty list reads as no music even while the stored switch is on; the switch itself is left
  // alone.
  if (musics.empty()) return false;
  return Host::Settings::GetInt(MusicOnPref, 1) != 0;
}

void SoundManager::SetHasMusic(bool on) {
  if (on) DOOnMusic();
  else DOOffMusic();
}

bool SoundManager::HasEffect() const { return Host::Settings::GetInt(EffectOnPref, 1) != 0; }

void SoundManager::SetHasEffect(bool on) {
  if (on) DOOnEffects();
  else DOOffEffects();
}

bool SoundManager::IsPlayingMusic() {
  Host::AudioSource* s = Instance()->mMusicSource.Get();
  return s && s->IsPlaying();
}

bool SoundManager::IsPlayingEffect() {
  Host::AudioSource* s = Instance()->mSonoreEffectSource.Get();
  return s && s->IsPlaying();
}

int SoundManager::MusicCount() { return static_cast<int>(Instance()->musics.size()); }

std::shared_ptr<Host::AudioClip> SoundManager::CurrentMusic() {
  if (!IsPlayingMusic()) return nullptr;
  // Needs no null check of its own: IsPlayingMusic is true only when the source exists.
  return Instance()->mMusicSource->Clip();
}

bool SoundManager::Loop() { return Instance()->isLoop; }

void SoundManager::SetLoop(bool loop) { Instance()->isLoop = loop; }

void SoundManager::AddMusicSource() {
  // The Ref tests false once its object is gone, so repeated calls keep a live source and replace
  // a destroyed one.
  if (mMusicSource) return;
  mMusicSource = MakeSource("Music Audio Source", [this](Host::AudioSource& source) {
    source.SetLoop(isLoop);
    source.SetVolume(MusicVolume());
  });
}

void SoundManager::AddEffectSource() {
  if (mSonoreEffectSource) return;
  mSonoreEffectSource =
      MakeSource("Effect Audio Source", [](Host::AudioSource& source) { source.SetVolume(EffectVolume()); });
}

void SoundManager::OnCreated() {
  // Made up front because SetEffectPitch, for one, does nothing without a source.
  AddMusicSource();
  AddEffectSource();
  if (isPlayingOnAwake) PlayMusic();
}

void SoundManager::PlayMusic() {
  SoundManager* self = Instance();
  if (!self->HasMusic()) return;
  self->AddMusicSource();
  if (!self->isLoop) {
    self->StartRoutine(self->AutomaticSequence());
    return;
  }
  CurrentMusicIndex = Host::Settings::GetInt(CurrentMusicPref, 0);
  // The stored index may not fit the present list: 5 with three tracks plays track 0. The setting
  // keeps its 5, so it counts again if the list grows.
  if (!ValidIndex(CurrentMusicIndex, MusicCount())) CurrentMusicIndex = 0;
  Host::AudioSource& source = *self->mMusicSource;
  source.SetClip(self->musics[static_cast<std::size_t>(CurrentMusicIndex)]);
  source.Play();
}

void SoundManager::PlayMusic(int index) {
  // Both writes are needed: the automatic sequence starts from the static index, while looping
  // mode reloads it from the setting.
  CurrentMusicIndex = index;
  Host::Settings::SetInt(CurrentMusicPref, index);
  PlayMusic();
}

Host::Routine SoundManager::AutomaticSequence() {
  // The switch is read again only between tracks, so turning music off ends the routine after the
  // current wait.
  while (HasMusic()) {
    // Wraps the list: after track 2 of three the index becomes 3 and returns to 0. It also covers
    // a list changed during the wait.
    if (!ValidIndex(CurrentMusicIndex, static_cast<int>(musics.size()))) CurrentMusicIndex = 0;
    // Fetched anew for each track, since the source can be destroyed while the routine waits and
    // an older pointer would dangle.
    Host::AudioSource* source = mMusicSource.Get();
    if (!source) co_return;  // destroyed by a scene load: the music stops until PlayMusic
    std::shared_ptr<Host::AudioClip> clip = musics[static_cast<std::size_t>(CurrentMusicIndex)];
    source->SetClip(clip);
    source->Play();
    co_await Host::WaitForSeconds(clip ? clip->Length() : 0.0f);
    ++CurrentMusicIndex;
  }
  // Reached when HasMusic turns false, not through the co_return above. The index is already one
  // past the last track played and may equal the list's size, which the range checks on reading
  // absorb.
  Host::Settings::SetInt(CurrentMusicPref, CurrentMusicIndex);
}

void SoundManager::AddMusic(std::shared_ptr<Host::AudioClip> clip) { Instance()->musics.push_back(std::move(clip)); }

void SoundManager::StopMusic() {
  SoundManager* self = Instance();
  if (Host::AudioSource* s = self->mMusicSource.Get(); s && self->HasMusic()) s->Stop();
}

void SoundManager::PauseMusic() {
  SoundManager* self = Instance();
  if (Host::AudioSource* s = self->mMusicSource.Get(); s && self->HasMusic()) s->Pause();
}

void SoundManager::ResumeMusic() {
  SoundManager* self = Instance();
  if (Host::AudioSource* s = self->mMusicSource.Get(); s && self->HasMusic()) s->Resume();
}

void SoundManager::ShuffleMusics() {
  SoundManager* self = Instance();
  if (!self->HasMusic()) return;
  self->AddMusicSource();
  // CurrentMusicIndex keeps its number, so it may now name a different track from the one being
  // heard.
  Extensions::ListExtensions::Shuffle(self->musics);
}

void SoundManager::DOOnMusic() {
  // Must come before PlayMusic, which returns at once while the stored switch reads 0.
  Host::Settings::SetInt(MusicOnPref, 1);
  PlayMusic();
}

void SoundManager::DOOffMusic() {
  Host::Settings::SetInt(MusicOnPref, 0);
  // Stops the source directly: with the switch already stored as 0, StopMusic would see HasMusic
  // as false and do nothing.
  if (Host::AudioSource* s = mMusicSource.Get()) s->Stop();
}

void SoundManager::DOOnEffects() { Host::Settings::SetInt(EffectOnPref, 1); }

void SoundManager::DOOffEffects() { Host::Settings::SetInt(EffectOnPref, 0); }

void SoundManager::PlayEffect(std::shared_ptr<Host::AudioClip> clip) {
  SoundManager* self = Instance();
  if (!self->HasEffect()) return;
  // Guarantees the source that the next line uses without a check.
  self->AddEffectSource();
  self->mSonoreEffectSource->PlayOneShot(std::move(clip));
}

void SoundManager::SetEffectPitch(float pitch) {
  if (Host::AudioSource* source = Instance()->mSonoreEffectSource.Get()) source->SetPitch(pitch);
}

void SoundManager::PlayEffect(std::shared_ptr<Host::AudioClip> clip, Host::Vector3 position) {
  SoundManager* self = Instance();
  if (!self->HasEffect()) return;
  self->AddEffectSource();
  Host::Audio::PlayClipAtPoint(std::move(clip), position);
}

void SoundManager::AddListeners(Host::Toggle& musicToggle, Host::Slider& musicSlider, Host::Toggle& effectToggle,
                                Host::Slider& effectSlider) {
  SoundManager* self = Instance();
  // Set before the handler is bound: with no tracks this shows off, and a bound handler could
  // react by storing the switch as off.
  musicToggle.SetIsOn(self->HasMusic());
  // The handler looks up Instance() when it runs instead of capturing self, so it does not depend
  // on this pointer staying valid.
  musicToggle.OnValueChanged().Add(Host::Ref<Host::Toggle>(musicToggle), [](bool on) { Instance()->SetHasMusic(on); });
  effectToggle.SetIsOn(self->HasEffect());
  effectToggle.OnValueChanged().Add(Host::Ref<Host::Toggle>(effectToggle),
                                    [](bool on) { Instance()->SetHasEffect(on); });
  musicSlider.SetValue(MusicVolume());
  musicSlider.OnValueChanged().Add(Host::Ref<Host::Slider>(musicSlider), [](float v) { SetMusicVolume(v); });
  effectSlider.SetValue(EffectVolume());
  effectSlider.OnValueChanged().Add(Host::Ref<Host::Slider>(effectSlider), [](float v) { SetEffectVolume(v); });
}

void SoundManager::OnApplicationPause(bool paused) {
  // Both calls do nothing while music is off, so returning to the app cannot resume music the
  // player switched off.
  if (paused) PauseMusic();
  else ResumeMusic();
}

void SoundManager::OnApplicationQuit() {
  // Written straight to the store, because DOOnMusic would also start playback during the quit.
  // The current track is not reset.
  Host::Settings::SetInt(MusicOnPref, 1);
  Host::Settings::SetInt(EffectOnPref, 1);
  Host::Settings::SetFloat(MusicVolumePref, kDefaultVolume);
  Host::Settings::SetFloat(EffectVolumePref, kDefaultVolume);
  // The store reaches its file only on Save; without it the next run could read the choices an
  // earlier save left there.
  Host::Settings::Save();
}

// Each slider is handled on its own: a missing one is logged and the other still works. The value
// is set before the handler is added, so showing the stored volume does not write it back.
void SoundManagerUI::OnFirstFrame() {
  if (Host::Slider* s = musicSlider.Get()) {
    s->SetValue(SoundManager::MusicVolume());
    s->OnValueChanged().Add(musicSlider, [](float v) { SoundManager::SetMusicVolume(v); });
  } else {
    Debugger::LogError("SoundManagerUI has no music slider", &GetSceneObject());
  }
  if (Host::Slider* s = effectSlider.Get()) {
    s->SetValue(SoundManager::EffectVolume());
    s->OnValueChanged().Add(effectSlider, [](float v) { SoundManager::SetEffectVolume(v); });
  } else {
    Debugger::LogError("SoundManagerUI has no effect slider", &GetSceneObject());
  }
}

}  // namespace VantorEngine
