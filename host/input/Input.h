#pragma once
// Pointer, touches, screen and the back key. A backend feeds raw events between frames; at the
// start of each frame the world samples them into the state the game reads during that frame, so a
// button that went down and up within one frame reports both.

#include <cstdint>
#include <functional>
#include <vector>

#include "host/core/Math.h"

namespace Host {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

struct Touch {
  int fingerId = 0;
  Vector2 position;       // screen pixels, origin at the bottom left
  Vector2 deltaPosition;  // movement since the previous frame
  float deltaTime = 0;
  int tapCount = 1;
  TouchPhase phase = TouchPhase::Began;
};

// One raw event call as a tap hears it (see InputState::SetTap).
struct InputEvent {
  enum class Kind { PointerMoved, PointerButton, TouchDown, TouchMoved, TouchUp, TouchCanceled, BackKey, ScreenSize };
  Kind kind = Kind::PointerMoved;
  int id = 0;                 // the button (PointerButton) or the finger (touches)
  bool down = false;          // PointerButton
  Vector2 position;           // of the pointer or the touch; for PointerButton, where the pointer was
  int width = 0, height = 0;  // ScreenSize, as applied
};

class InputState {
 public:
  // The input of the thread's current world, which the static Input and Screen read. The world
  // installs its own when it is made and gives the place back when it goes.
  static InputState& Current();
  static void SetCurrent(InputState* state);

  using Tap = std::function<void(const InputEvent&)>;

  // Raw events from a backend or a test script. Positions are in screen pixels, origin bottom left.
  void PointerMoved(Vector2 position);
  void PointerButton(int button, bool down);
  void TouchDown(int fingerId, Vector2 position);
  void TouchMoved(int fingerId, Vector2 position);
  void TouchUp(int fingerId, Vector2 position);
  void TouchCanceled(int fingerId);
  void BackKey();
  // Also derives the orientation from the shape: taller than wide is portrait, otherwise landscape
  // (a square counts as landscape). A turn keeps the side last set: a landscape-right screen resized
  // but still wide stays landscape-right.
  void SetScreenSize(int width, int height);
  // A platform that knows which way the device is held says so; a resize that changes the shape
  // derives it again.
  void SetOrientation(ScreenOrientation o);
  // When on (the default), the first touch also drives the pointer and its primary button.
  void SetSimulateMouseWithTouches(bool on) { mSimulateMouse = on; }
  // The tap hears each raw event call above (not orientation or the mouse simulation switch) once
  // it has taken effect, exactly as it was made: a touch does not also report the pointer it moves.
  // Recording listens here. Empty: nobody listens.
  void SetTap(Tap tap) { mTap = std::move(tap); }
  const Tap& GetTap() const { return mTap; }

  // Turns the events since the last sample into this frame's state.
  void Sample(float deltaTime);

  // This frame's state.
  Vector3 PointerPosition() const { return Vector3(mPointer.x, mPointer.y, 0); }
  bool Button(int button) const;
  bool ButtonDown(int button) const;
  bool ButtonUp(int button) const;
  int TouchCount() const { return static_cast<int>(mTouches.size()); }
  const Touch& GetTouch(int index) const { return mTouches.at(static_cast<std::size_t>(index)); }
  const std::vector<Touch>& Touches() const { return mTouches; }
  bool BackKeyDown() const { return mBackDown; }
  int ScreenWidth() const { return mWidth; }
  int ScreenHeight() const { return mHeight; }
  ScreenOrientation Orientation() const { return mOrientation; }
  // True in the frame after the orientation changed (portrait to landscape or the side turned).
  bool OrientationChanged() const { return mOrientationChanged; }
  static bool IsPortrait(ScreenOrientation o) {
    return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
  }

 private:
  struct RawTouch {
    int fingerId;
    Vector2 position;
    Vector2 sampledPosition;
    bool down;   // still held
    bool began;  // went down since last sample
    bool ended;  // went up since last sample
    bool canceled;
    bool reported;  // its end was reported in the last sample
  };
  static constexpr int kButtons = 3;
  void MovePointer(Vector2 position) { mPointer = position; }
  void SetButton(int button, bool down);
  void Tell(const InputEvent& e) const {
    if (mTap) mTap(e);
  }
  Tap mTap;
  Vector2 mPointer;
  bool mHeld[kButtons] = {};
  bool mPendingDown[kButtons] = {};
  bool mPendingUp[kButtons] = {};
  bool mDown[kButtons] = {};
  bool mUp[kButtons] = {};
  bool mNow[kButtons] = {};
  std::vector<RawTouch> mRaw;
  std::vector<Touch> mTouches;
  bool mPendingBack = false;
  bool mBackDown = false;
  bool mSimulateMouse = true;
  int mWidth = 1280, mHeight = 720;
  ScreenOrientation mOrientation = ScreenOrientation::LandscapeLeft;
  bool mPendingOrientationChange = false;
  bool mOrientationChanged = false;
};

// Static view of the current world's input.
class Input {
 public:
  static Vector3 MousePosition();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static int TouchCount();
  static Touch GetTouch(int index);
  static bool BackKeyDown();
  static bool TouchSupported();
};

class Screen {
 public:
  static int Width();
  static int Height();
  static ScreenOrientation Orientation();
  static bool OrientationChanged();
};

}  // namespace Host
