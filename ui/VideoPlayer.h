#pragma once
// Plays a movie full screen when its scene starts: on black, unscaled, without controls. Its routine
// waits until the movie has ended; a missing or broken movie is logged and skipped.

#include <string>

#include "host/routines/Routine.h"
#include "host/scene/SceneObject.h"

namespace VantorEngine {

class VideoPlayer : public Host::Behaviour {
 public:
  std::string videoName;  // the movie file, in the application data directory

  // True from the first frame until the movie has ended (or was skipped).
  bool IsPlaying() const { return mPlaying; }
  // True once the movie played to its end.
  bool HasPlayed() const { return mPlayed; }

 protected:
  void OnFirstFrame() override;
  void OnGui() override;
  void OnDisabled() override;

 private:
  Host::Routine Play();
  bool mPlaying = false;
  bool mPlayed = false;
};

}  // namespace VantorEngine
