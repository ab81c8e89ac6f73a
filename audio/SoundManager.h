#pragma once
// The framework's audio manager: one source for music and one for sound effects, made on demand;
// a list of music tracks played as one looping track or as an automatic sequence; effects played
// one-shot; and four user settings (music and effects on or off, their volumes) plus the current
// track, kept in the host's settings store. Everything is reachable through static operations.
//
// Stored settings (Host::Settings; written when changed):
//   "___MUSIC_ON___"      integer, default 1     "___EFFECT_ON___"      integer, default 1
//   "___MUSIC_VOLUME___"  float,   default 0.5   "___EFFECT_VOLUME___"  float,   default 0.5
//   "___CURRENT_MUSIC___" integer, default 0 (the track looping mode plays)
// When the application quits the four user settings go back to their defaults and the store is
// saved, so a new run starts with music and effects on at half volume.
//
// The two sources live on ordinary scene objects ("Music Audio Source", "Effect Audio Source"): a
// scene load destroys them, a load through Vantor::LoadLevelAfterDelay destroys them explicitly, and
// the next PlayMusic, ShuffleMusics or PlayEffect makes them again with the stored volumes.

#include <memory>
#include <vector>

#include "engine/core/Singleton.h"
#include "host/audio/Audio.h"
#include "host/core/Math.h"
#include "host/routines/Routine.h"

namespace Host {
class Slider;
class Toggle;
}  // namespace Host

namespace VantorEngine {

class SoundManager : public DesignPatterns::Singleton<SoundManager> {
 public:
  static constexpr const char* MusicOnPref = "___MUSIC_ON___";
  static constexpr const char* EffectOnPref = "___EFFECT_ON___";
  static constexpr const char* MusicVolumePref = "___MUSIC_VOLUME___";
  static constexpr const char* EffectVolumePref = "___EFFECT_VOLUME___";
  static constexpr const char* CurrentMusicPref = "___CURRENT_MUSIC___";

  // Index into `musics` of the track being played.
  static int CurrentMusicIndex;

  // Settings (set before the manager is created, as a scene would).
  std::vector<std::shared_ptr<Host::AudioClip>> musics;
  bool isPlayingOnAwake = false;
  // Looping mode (one track repeated) rather than the automatic sequence.
  bool isLoop = true;

  static float MusicVolume();
  // Stores the value; an existing music source takes it at once.
  static void SetMusicVolume(float volume);
  static float EffectVolume();
  static void SetEffectVolume(float volume);
  // False without tracks; otherwise the stored music switch. Setting: DOOnMusic / DOOffMusic.
  bool HasMusic() const;
  void SetHasMusic(bool on);
  // The stored effect switch. Setting: DOOnEffects / DOOffEffects.
  bool HasEffect() const;
  void SetHasEffect(bool on);
  static bool IsPlayingMusic();
  // One-shot sounds on the effect source count as playing.
  static bool IsPlayingEffect();
  static int MusicCount();
  // The music source's clip while music plays, else nullptr.
  static std::shared_ptr<Host::AudioClip> CurrentMusic();
  // Looping mode; an existing music source keeps its looping flag until it is made again.
  static bool Loop();
  static void SetLoop(bool loop);

  void AddMusicSource();
  void AddEffectSource();
  // Nothing without music; otherwise makes sure the music source exists and either plays the stored
  // track looping, or (isLoop false) starts the automatic sequence from CurrentMusicIndex, each
  // track followed after its length in scaled seconds by the next.
  static void PlayMusic();
  // Stores `index` as the current track, then PlayMusic (an index out of range plays track 0).
  static void PlayMusic(int index);
  static void AddMusic(std::shared_ptr<Host::AudioClip> clip);
  static void StopMusic();
  static void PauseMusic();
  static void ResumeMusic();
  // Shuffles the tracks (with the host's random generator); playback is not restarted.
  static void ShuffleMusics();
  void DOOnMusic();
  void DOOffMusic();
  // Effects already playing go on.
  void DOOnEffects();
  void DOOffEffects();
  // Plays `clip` once on the effect source, over what it plays; nothing while effects are off.
  static void PlayEffect(std::shared_ptr<Host::AudioClip> clip);
  // The pitch of the effect source (1 as recorded), for what it plays now and next: a game varies
  // its cuts' sound with it. Nothing before the source exists.
  static void SetEffectPitch(float pitch);
  // Plays `clip` once at a world position through a temporary source (at full volume).
  static void PlayEffect(std::shared_ptr<Host::AudioClip> clip, Host::Vector3 position);
  // Shows the switches and volumes on the controls and binds them to the settings. Each control is
  // set before its handler is added; handlers go with the control's object.
  static void AddListeners(Host::Toggle& musicToggle, Host::Slider& musicSlider, Host::Toggle& effectToggle,
                           Host::Slider& effectSlider);

 protected:
  void OnCreated() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  Host::Routine AutomaticSequence();

  Host::Ref<Host::AudioSource> mSonoreEffectSource;
  Host::Ref<Host::AudioSource> mMusicSource;
};

// Binds two sliders to the music and effect volumes before its first frame.
class SoundManagerUI : public Host::Behaviour {
 public:
  Host::Ref<Host::Slider> musicSlider;
  Host::Ref<Host::Slider> effectSlider;

 protected:
  void OnFirstFrame() override;
};

}  // namespace VantorEngine
