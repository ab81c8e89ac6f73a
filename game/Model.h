#pragma once
// The state of one game and the rules that turn it into difficulty: how many items a wave may hold,
// how likely and how many bombs, when the big log comes, when a life is given back. The controller
// writes it; the view observes it. Only writing the cut counter through SetCuttedCount notifies the
// observers (with the model itself); every other field changes silently.

#include <vector>

#include "engine/core/Observable.h"
#include "host/core/Math.h"
#include "host/objects/Object.h"
#include "host/physics/Physics.h"

namespace Skarvik {

class Model : public VantorEngine::DesignPatterns::Observable {
 public:
  // Cuts counted toward the next refill and the next big log (0 again every lifeResetInterval cuts).
  int cuttedCount() const { return _sliceCount; }
  // Writes the counter and notifies the observers.
  void SetCuttedCount(int value);
  // The counter without a notification (a new game).
  void ResetCuttedCount() { _sliceCount = 0; }

  // Minimum squared pointer movement, pixels squared per frame, for the blade to cut.
  float RequiredSliceForce() const { return requiredSliceForce; }
  void SetRequiredSliceForce(float value) { requiredSliceForce = value; }

  // Scene setting: squared pixels per frame (400 = 20 pixels).
  float requiredSliceForce = 400;
  // The colliders found under the blade in the last cutting frame.
  std::vector<Host::Ref<Host::Collider2D>> cuttedItems;
  // Pointer position in pixels at the end of the previous frame.
  Host::Vector3 lastMousePos;
  float interval = 0;    // seconds between two launches of one wave
  float repeatRate = 0;  // seconds between waves
  int life = 0;
  int maxLife = 0;
  int score = 0;
  bool isPlaying = false;
  int lifeResetInterval = 100;  // scene setting: cuts per refill cycle
  int bigWoodInterval = 70;     // scene setting: cuts into a cycle after which the big log may come
  bool enableBigWood = false;
  bool isPaused = false;
  float timeScaleBeforePause = 0;
  // The last game ended above the best score stored before it (a tie is no new best).
  bool newBest = false;

  // The stored best score (0 while the preference store cannot be read).
  int bestScore() const;
  bool hasLife() const { return life > 0; }
  int min() const { return 1; }
  // Upper bound (excluded) of the wave size draw.
  int max() const;
  // Bombs allowed in one wave.
  int maxBomb() const;
  // Chance that one launch becomes a bomb while the wave's allowance lasts.
  float bombProbability() const;

  // The state at the start of a game.
  void ResetData();

 private:
  int _sliceCount = 0;
};

}  // namespace Skarvik
