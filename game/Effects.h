#pragma once
// The look of a cut, as scene content uses it: a burst of chips (a particle effect shown when an
// item is cut) and the two halves of a log drifting apart. Both run in scaled time, so they freeze
// while the game is paused and slow down with the big log. They draw their own random numbers, so
// the game's draws (wave sizes, bombs, speeds) stay the same with or without them.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/SmallRandom.h"
#include "host/audio/Audio.h"
#include "host/core/Math.h"
#include "host/objects/Object.h"
#include "host/presentation/Renderer.h"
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
  float mAge = 0;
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

}  // namespace Skarvik
