#pragma once
// A slide show: pages through a row of slides with a next and a previous button. The slide on show
// slides out to one side while its neighbour slides in from the other to the centre; only the
// slide on show stays active. Clicks while a movement plays are ignored.
//
// A movement cut short by Vantor::Clear ends where it would have (the old slide out and hidden,
// the new one in the centre; see ui/TweenEnd.h). Buttons and slides that were not set are reported
// and left out.

#include <cstdint>

#include "engine/collections/Array.h"
#include "host/core/Math.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Button.h"
#include "tween/ComponentTweens.h"
#include "tween/Easing.h"
#include "ui/TweenEnd.h"

namespace VantorEngine {

class SliderManager : public Host::Behaviour {
 public:
  // How slides move: by their anchored 3D position (UI elements) or by their local position.
  enum class SlideType : std::int32_t { RectTransform = 0, Transform = 1 };

  // Set in the editor.
  bool hideButtons = false;
  float speed = 0.5f;  // seconds of one movement (scaled)
  Interpolations::EaseType easeType = Interpolations::EaseType::Linear;
  SlideType slideType = SlideType::RectTransform;
  Host::Vector3 slideCenter;
  Host::Vector3 slideRight;
  Host::Vector3 slideLeft;
  Host::Ref<Host::Button> nextButton;
  Host::Ref<Host::Button> previewButton;
  Array<Host::Ref<Host::Transform>> slides;
  // State.
  int count = 0;    // taken before the first frame
  int current = 0;  // the slide on show
  Interpolations::InterpolablePtr inInterpolation;
  Interpolations::InterpolablePtr outInterpolation;

  // False before the first movement; true while the last movement has not ended.
  bool isPlaying();

  void OnClickNext();
  void OnClickPreview();
  // Moves the current slide out: to the right for direction 1, else to the left.
  void DoOutCurrent(int direction);
  // Moves the current slide in: from the left for direction 1, else from the right.
  void DoInCurrent(int direction);

 protected:
  void OnFirstFrame() override;
  void OnFrame() override;

 private:
  Interpolations::InterpolablePtr Move(Host::Transform& slide, Host::Vector3 from, Host::Vector3 to);
  void Place(const Host::Ref<Host::Transform>& slide, Host::Vector3 at) const;
  Host::Transform* SlideAt(int index) const;
  void Settle();

  TweenEnd mIn;
  TweenEnd mOut;
};

}  // namespace VantorEngine
