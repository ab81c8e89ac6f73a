#pragma once
// A tutorial: a UI panel that walks the player through hint steps once. Each step shows one label
// and can move an indicator (an arrow, a highlight) to a place on the screen. Code starts one by
// name with Tutorial::Show(name, callback); one completed before is skipped. Completion is kept in
// the framework's preference store (VP) under the tutorial's own key, `conditionPrefKey`.
//
//   Tutorial::Show("FirstGame", [] { StartTheGame(); });
//
// The panel opens by growing and fading in; Next goes to the next step (after the last it closes),
// Close closes at once (the skip). Closing stores the completion at once and saves the store, then
// fades the panel out over 0.5 s, hides it and runs the callback. Every callback given to Show runs
// exactly once: when the tutorial is skipped, or when it has closed. Vantor::Clear cutting a tween
// short leaves what its completion would (see ui/TweenEnd.h).
//
// Every tutorial created is in ALL_TUTORIAL, in creation order, until it is destroyed, so the
// tutorial of a scene loaded again is found. A tutorial shown again (its key cleared) starts from
// its first step.

#include <functional>
#include <string>
#include <string_view>

#include "engine/collections/Array.h"
#include "host/core/Math.h"
#include "host/presentation/Presentation.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Button.h"
#include "tween/Easing.h"
#include "ui/TweenEnd.h"

namespace VantorEngine {

class Tutorial : public Host::Behaviour {
 public:
  // One step, set in the editor.
  class Task {
   public:
    Host::Ref<Host::Label> label;    // the hint shown during this step
    bool enableIndicator = false;    // whether this step shows the indicator
    Host::Vector3 indicatorPosition;  // where the indicator moves to (anchored 3D position)

    Host::Ref<Host::Label> Label() const { return label; }
    bool EnableIndicator() const { return enableIndicator; }
    Host::Vector3 Position() const { return indicatorPosition; }
  };

  // Set in the editor.
  std::string conditionPrefKey;           // the tutorial's name and its completion key
  Host::Ref<Host::Button> nextButton;     // optional
  Host::Ref<Host::Button> closeButton;    // optional
  Host::Ref<Host::RectTransform> indicator;  // steps without it only show their label (logged once)
  Interpolations::EaseType easeType = Interpolations::EaseType::Linear;
  Array<Task> listTutorials;
  // State.
  int current = 0;
  std::function<void()> callback;
  Host::Ref<Host::RectTransform> rectTransform;
  Host::Ref<Host::CanvasGroup> canvasGroup;

  // Every tutorial created and not destroyed, in creation order.
  static List<Host::Ref<Tutorial>> ALL_TUTORIAL;

  // Shows the tutorial named `name` unless it is completed; otherwise (also when there is none, or
  // it has no steps) runs `callback` at once. A tutorial already on screen keeps its step and runs
  // this callback too when it closes.
  static void Show(std::string_view name, std::function<void()> callback);
  // The first tutorial in ALL_TUTORIAL with this key, for the call; nullptr, with an error, if none.
  static Tutorial* Find(std::string_view name);

  // Each does nothing unless the tutorial is on screen and not closing.
  void Next();
  void Close();
  void ShowCurrent();

  // On screen: shown and not yet closed (closing included).
  bool IsShowing() const { return mOpen; }
  bool IsClosing() const { return mClosing; }

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void TakeParts();
  void Open(std::function<void()> then);
  void Closed();
  void HideLabels();
  void Settle();
  static bool IsCompleted(const std::string& key);
  void StoreCompleted();

  bool mOpen = false;
  bool mClosing = false;
  bool mListening = false;
  bool mIndicatorReported = false;
  TweenEnd mScale;
  TweenEnd mFade;
  TweenEnd mIndicatorMove;
};

}  // namespace VantorEngine
