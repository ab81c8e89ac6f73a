#include "game/Model.h"

#include <any>
#include <exception>

#include "engine/core/Debugger.h"
#include "persistence/R2.h"

namespace Skarvik {

void Model::SetCuttedCount(int value) {
  _sliceCount = value;
  NotifyObservers(std::any(this));
}

int Model::bestScore() const {
  try {
    return VantorEngine::Serialization::R2::integers::BestScore.Value();
  } catch (const std::exception& e) {
    // A preference file that cannot be read is dealt with when the game starts; until then (and in
    // scenes that never did that) the best score reads as none.
    VantorEngine::Debugger::LogError(std::string("The best score cannot be read: ") + e.what());
    return 0;
  }
}

// The wave rules look at the score and at the cuts of the current refill cycle, so from a score of
// 20 on the first 50 cuts of every cycle are easier than the rest.
int Model::max() const {
  if (score < 6) return 1;
  if (score < 20) return 2;
  if (cuttedCount() < 50) return 3;
  if (score < 150) return 4;
  if (score < 250) return 5;
  return 6;
}

int Model::maxBomb() const {
  if (score < 6) return 0;
  if (score < 20) return 1;
  if (cuttedCount() < 50) return 2;
  if (score < 150) return 3;
  return 4;
}

float Model::bombProbability() const {
  if (score < 5) return 0.0f;
  if (score == 50) return 0.1f;
  if (score < 20) return 0.2f;
  return 0.3f;
}

void Model::ResetData() {
  life = maxLife;
  score = 0;
  ResetCuttedCount();
  isPlaying = true;
  interval = 0.01f;
  repeatRate = 1;
  newBest = false;
  enableBigWood = true;
}

}  // namespace Skarvik
