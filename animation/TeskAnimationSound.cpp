// The records' start and complete sounds, played as effects of the sound manager.
#include "animation/TeskAnimation.h"
#include "audio/SoundManager.h"

namespace VantorEngine {

void TeskAnimation::PlayStartSound() {
  if (mOnStartSound) SoundManager::PlayEffect(mOnStartSound);
  mIsPlaying = true;
}

void TeskAnimation::PlayCompleteSound() {
  if (mOnCompleteSound) SoundManager::PlayEffect(mOnCompleteSound);
  mIsPlaying = false;
}

}  // namespace VantorEngine
