#pragma once
// The look of a game, as scene content uses it: a burst of chips (a particle effect shown when an
// item is cut), the two halves of a log flying apart, the blade, the floating texts, and GameFeel,
// which gives the moments their punch (flashes, score pops, combos, the slow motion's tint, the
// bomb's flash and shake, vibrations). Cut effects run in scaled time, so they freeze while the
// game is paused and slow down with the big log. Everything here draws its own random numbers, so
// the game's draws (wave sizes, bombs, speeds) stay the same with or without it; nothing here
// changes the game's state.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/SmallRandom.h"
#include "host/audio/Audio.h"
#include "host/core/Math.h"
#include "host/objects/Object.h"
#include "host/presentation/Renderer.h"
#include "host/presentation/WorldText.h"
#include "host/scene/SceneObject.h"

namespace Skarvik {

// Throws its child sprites outward from the centre every time its object is shown, lets them fall
// and fade, and hides its object when they are done. The children are made by the template.
class ChipBurst : public Host::Behaviour {
 public:
  float minSpeed = 0.6f, maxSpeed = 1.6f;  // units per second, outward
  float gravity = 3.0f;
  float lifetime = 0.7f;  // scaled seconds
  float spin = 540;       // degrees per second, at most
  float growth = 0;       // scale added per second (an explosion's flash grows)

  // Turns the burst into a spray along `direction` (the blade's way through the item), keeping
  // the chips' speeds; a zero direction leaves it round.
  void Aim(Host::Vector3 direction);

 protected:
  void OnEnabled() override;
  void OnFrame() override;

 private:
  struct Chip {
    Host::Ref<Host::Transform> transform;
    Host::Ref<Host::SpriteRenderer> renderer;
    Host::Vector3 velocity;
    Host::Vector3 baseScale;
    float angularSpeed = 0;
    Host::Color color;
  };
  std::vector<Chip> mChips;
  float mAge = 0;
  SmallRandom mRandom;
  bool mSeeded = false;
};

// The two cut halves of a log (its first two children): each time they are shown they start where
// the whole log was and move apart across the cut, turning a little.
class CutHalves : public Host::Behaviour {
 public:
  float lean = 14.0f;        // degrees from vertical of the cut line
  float separation = 0.35f;  // units per second, each half
  float turn = 25;           // degrees per second, each half, away from the other
  // A thrown cut: how fast the halves leave along and across the blade's way, how quickly they
  // slow down to follow the log (per second), and their spin, degrees per second.
  float throwSpeed = 1.3f;
  float throwDrag = 2.2f;
  float throwSpin = 300;

  // The halves, just shown, fly apart across `direction` (the blade's way) and along it, spinning
  // away from each other.
  void Throw(Host::Vector3 direction);

 protected:
  void OnEnabled() override;
  void OnFrame() override;

 private:
  struct Half {
    Host::Ref<Host::Transform> transform;
    Host::Vector3 home;
    Host::Quaternion homeRotation;
  };
  Half mHalves[2];
  bool mKnown = false;
  bool mThrown = false;
  float mAge = 0;
  Host::Vector3 mVelocity[2];
  float mSpin[2] = {0, 0};
};

// The blade, moved by the view to where a swipe cuts. The first move of each press takes the blade
// there without a trail behind it, so a swipe's trail starts where the swipe does and never joins
// the place the blade rested (parked below the screen, or the end of the last swipe). A swish
// plays when the blade starts to cut after a rest; nothing but a move plays it.
class BladeTrail : public Host::Behaviour {
 public:
  std::shared_ptr<Host::AudioClip> swish;
  float restSeconds = 0.25f;  // real seconds without a move before the next move swishes again

  void MoveTo(Host::Vector3 position);

 protected:
  void OnFrame() override;

 private:
  void NotePress();

  // A move made in no frame since the current press began starts the trail afresh (with these
  // starting values, so does the very first move).
  std::int64_t mPressFrame = 0;
  std::int64_t mLastMoveFrame = -1;
  double mLastMove = -1e9;
};

// A floating text of the game ("Hit"): while it grows it drifts away from where it appeared, a
// little up and to one side, and fades out over its last part, so a run of them reads as a burst
// along the blade. Its colour's alpha is the only part of the colour it changes.
class TextBurst : public Host::Behaviour {
 public:
  float lifetime = 0.5f;  // scaled seconds to gone
  float drift = 0.45f;    // units per second, at most

 protected:
  void OnEnabled() override;
  void OnFrame() override;

 private:
  SmallRandom mRandom;
  bool mSeeded = false;
  float mAge = 0;
  Host::Vector3 mVelocity;
};

class GameItem;

// The moments of a game as a player feels them. The view tells it about cuts, lives and the
// blade; it reads the time scale for the slow motion. What it shows: a flash and a "+1" at every
// cut, a combo label when one swipe cuts several logs, a blue tint and a vignette while time is
// slowed, and for a cut bomb a white flash over the whole screen, a strong shake and a fade
// towards the end panel. A bomb and a lost life vibrate the phone (Host::Vibration, with the
// player's switch). It makes its own pictures and objects when the scene starts.
class GameFeel : public Host::Behaviour {
 public:
  int comboMinimum = 3;  // logs in one swipe that make a combo

  // The blade is at `position` this frame (a cutting move).
  void NoteBlade(Host::Vector3 position);
  // `item` was cut at `point` this frame.
  void OnCut(GameItem& item, Host::Vector3 point);
  void OnLifeLost();
  void OnGameStart();

  // How far the slow motion's look is in (0 none, 1 all), the screen flash's alpha and the fade's:
  // what the screen shows now.
  float SlowMotionLook() const { return mSlow; }
  float FlashAlpha() const { return mFlash; }
  float FadeAlpha() const { return mFade; }
  // The combo label's text while it shows, else empty.
  const std::string& ComboText() const;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  struct Pop {
    Host::Ref<Host::WorldText> text;
    float age = 1e9f;
    Host::Vector3 from;
  };
  struct Spark {
    Host::Ref<Host::SpriteRenderer> sprite;
    float age = 1e9f;
  };
  void Build();
  Host::SpriteRenderer& Overlay(const char* name, Host::Ref<Host::Sprite> sprite, int order, bool additive);
  void CoverView(Host::SpriteRenderer* r, float overscan);
  void OnBomb(Host::Vector3 point);
  void ShowPop(Pop& pop, Host::Vector3 at, int count);
  static void SetAlpha(Host::SpriteRenderer* r, float a);

  SmallRandom mRandom{0xC0FFEEu};
  bool mBuilt = false;
  Host::Ref<Host::Transform> mCamera;
  Host::Ref<Host::SpriteRenderer> mFlashSprite, mFadeSprite, mTintSprite, mVignetteSprite;
  std::vector<Pop> mPops;
  std::vector<Spark> mSparks;
  Pop mCombo;
  std::size_t mNextPop = 0, mNextSpark = 0;
  float mSlow = 0, mFlash = 0, mFade = 0, mFadeTarget = 0;
  float mShake = 0;  // real seconds of the bomb's shake left
  // The blade's last cutting place and frame, for the direction of a cut.
  Host::Vector3 mBlade, mBladeDirection{1, 0, 0};
  std::int64_t mBladeFrame = -10;
  std::int64_t mPressFrame = -1;
  int mSwipeCuts = 0;
  std::string mComboText;
};

}  // namespace Skarvik
