#pragma once
// The framework's touch interpreter. Every frame it turns raw touches into five parameterless events:
// a touch anywhere, and left, right, up or down. In tap mode a new touch on the left or right half of
// the screen counts as a direction; in swipe mode a finished drag longer than a fifth of the screen
// height counts as a four-way swipe. BLOCK_INPUT silences it (between games, for example).

#include <cstdint>
#include <functional>
#include <map>

#include "engine/core/Singleton.h"
#include "host/core/Math.h"
#include "host/objects/Event.h"

namespace VantorEngine {

enum class MobileInput : std::int32_t { SWIP = 0, TAP = 1 };

class InputManager : public DesignPatterns::Singleton<InputManager> {
 public:
  // The handler types of the five events.
  using TouchScreen = std::function<void()>;
  using TouchLeft = std::function<void()>;
  using TouchRight = std::function<void()>;
  using TouchUp = std::function<void()>;
  using TouchDown = std::function<void()>;

  // Subscribers are called in subscription order; subscribe with Add, unsubscribe with Remove.
  static Host::Event<> OnTouchScreen;
  static Host::Event<> OnTouchLeft;
  static Host::Event<> OnTouchRight;
  static Host::Event<> OnTouchUp;
  static Host::Event<> OnTouchDown;

  // When set, the manager does nothing.
  bool BLOCK_INPUT = false;
  MobileInput mobileInput = MobileInput::TAP;
  // Screen pixels (z = 0) where the last touch began, and where the last touch ended (set at its
  // begin too).
  Host::Vector3 firstTouch;
  Host::Vector3 lastTouch;
  // The shortest swipe in pixels: a fifth of the screen height, whole pixels. It follows the screen
  // when the window is resized or the phone turned.
  float dragDistance = 0;

  // Sets the mode of the instance, creating it if needed.
  static void SetMobileInputType(MobileInput type);
  void OnGameStarted() { BLOCK_INPUT = false; }
  void OnGameEnded() { BLOCK_INPUT = true; }

  // The shortest swipe for a screen of this height: (height x 20) / 100 in whole pixels.
  static float DragDistanceFor(int screenHeight) { return static_cast<float>((screenHeight * 20) / 100); }

 protected:
  void OnCreated() override;
  void OnFrame() override;

 private:
  void FollowScreen();
  void DetectTap();
  void DetectSwipe();
  void _OnTouchScreen();
  void RaiseDirection(Host::Event<>& direction);
  void _OnTouchLeft() { RaiseDirection(OnTouchLeft); }
  void _OnTouchRight() { RaiseDirection(OnTouchRight); }
  void _OnTouchUp() { RaiseDirection(OnTouchUp); }
  void _OnTouchDown() { RaiseDirection(OnTouchDown); }

  // Where each finger now down began, so every finger's swipe is measured from its own start.
  std::map<int, Host::Vector3> mTouchStarts;
  int mScreenHeight = -1;  // the height dragDistance was computed for
};

}  // namespace VantorEngine
