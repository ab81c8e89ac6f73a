/*
 * Turns input that arrives at any moment into a picture that holds still for a frame. The event
 * methods store pending flags and raw touches and pass the event on through Tell at once; Sample
 * then moves what was stored into the state that the queries read. The static Input and Screen
 * calls go to the InputState made current on the calling thread, so SetCurrent has to come first.
 */
#include "host/input/Input.h"

#include <algorithm>

#include <cstdlib>

#include "host/system/Log.h"

namespace Host {

void InputState::PointerMoved(Vector2 position) {
  MovePointer(position);
  Tell({InputEvent::Kind::PointerMoved, 0, false, position});
}

void InputState::PointerButton(int button, bool down) {
  // An index out of range changes no state, yet the event is still passed on.
  SetButton(button, down);
  Tell({InputEvent::Kind::PointerButton, button, down, mPointer});
}

// Records an edge only when the held state changes, so a repeated press adds nothing. Both flags
// can be set between two samples, which keeps a quick click from being lost.
void InputState::SetButton(int button, bool down) {
  if (button < 0 || button >= kButtons) return;
  if (down && !mHeld[button]) mPendingDown[button] = true;
  if (!down && mHeld[button]) mPendingUp[button] = true;
  mHeld[button] = down;
}

void InputState::TouchDown(int fingerId, Vector2 position) {
  bool held = false;
  // Only a finger still down blocks a new entry. An earlier touch with the same id that has ended
  // but is not yet reported keeps its own entry beside the new one.
  for (auto& t : mRaw) held = held || (t.fingerId == fingerId && t.down);
  if (!held) {
    mRaw.push_back(RawTouch{fingerId, position, position, true, true, false, false, false});
    // Finger 0 doubles as mouse button 0. These calls change state without a Tell of their own, so
    // listeners get the touch event alone.
    if (mSimulateMouse && fingerId == 0) {
      MovePointer(position);
      SetButton(0, true);
    }
  }
  Tell({InputEvent::Kind::TouchDown, fingerId, false, position});
}

void InputState::TouchMoved(int fingerId, Vector2 position) {
  for (auto& t : mRaw)
    if (t.fingerId == fingerId && t.down) t.position = position;
  if (mSimulateMouse && fingerId == 0) MovePointer(position);
  Tell({InputEvent::Kind::TouchMoved, fingerId, false, position});
}

void InputState::TouchUp(int fingerId, Vector2 position) {
  for (auto& t : mRaw)
    if (t.fingerId == fingerId && t.down) {
      t.position = position;
      // The entry stays in the list until Sample has reported its end.
      t.down = false;
      t.ended = true;
    }
  if (mSimulateMouse && fingerId == 0) {
    MovePointer(position);
    SetButton(0, false);
  }
  Tell({InputEvent::Kind::TouchUp, fingerId, false, position});
}

void InputState::TouchCanceled(int fingerId) {
  for (auto& t : mRaw)
    if (t.fingerId == fingerId && t.down) {
      t.down = false;
      t.canceled = true;
    }
  // A cancel brings no position, so the pointer stays where it was and the simulated button is
  // released like a normal one.
  if (mSimulateMouse && fingerId == 0) SetButton(0, false);
  Tell({InputEvent::Kind::TouchCanceled, fingerId, false, {}});
}

void InputState::BackKey() {
  mPendingBack = true;
  Tell({InputEvent::Kind::BackKey, 0, false, {}});
}

void InputState::SetScreenSize(int width, int height) {
  // At least 1 each way, so a size of zero is never stored.
  mWidth = std::max(1, width);
  mHeight = std::max(1, height);
  // A square screen counts as landscape. The orientation is replaced only when it disagrees with
  // the shape, so a resize keeps one that already fits.
  const bool portrait = mHeight > mWidth;
  if (portrait != InputState::IsPortrait(mOrientation))
    SetOrientation(portrait ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft);
  Tell({InputEvent::Kind::ScreenSize, 0, false, {}, mWidth, mHeight});
}

void InputState::SetOrientation(ScreenOrientation o) {
  if (o == mOrientation) return;
  mOrientation = o;
  // Held until the next Sample. Changing and changing back before then still reports a change.
  mPendingOrientationChange = true;
}

// Meant to run once per frame: a second call would clear the down, up and back flags before they
// are read. A click made wholly between two samples shows as down, up and held in one frame, and
// as none of them in the next.
void InputState::Sample(float deltaTime) {
  mOrientationChanged = mPendingOrientationChange;
  mPendingOrientationChange = false;
  for (int b = 0; b < kButtons; ++b) {
    mDown[b] = mPendingDown[b];
    mUp[b] = mPendingUp[b];
    // A press released within the frame still counts as held for that frame.
    mNow[b] = mHeld[b] || mPendingDown[b];
    mPendingDown[b] = mPendingUp[b] = false;
  }
  mBackDown = mPendingBack;
  mPendingBack = false;

  mTouches.clear();
  for (auto& t : mRaw) {
    Touch out;
    out.fingerId = t.fingerId;
    out.position = t.position;
    // Movement since the last sample, however many move events came between.
    out.deltaPosition = t.position - t.sampledPosition;
    out.deltaTime = deltaTime;
    // Began is tested first so that a start is not skipped. A tap that goes down and up before one
    // Sample gives Began now and Ended in the next, and is then removed. Movement before the first
    // sample is not reported as a delta.
    if (t.began) {
      out.phase = TouchPhase::Began;
      out.deltaPosition = Vector2::Zero();
      t.began = false;  // an end in the same frame is reported next frame
    } else if (t.canceled) {
      out.phase = TouchPhase::Canceled;
      t.reported = true;
    } else if (t.ended) {
      out.phase = TouchPhase::Ended;
      t.reported = true;
    } else {
      out.phase = out.deltaPosition == Vector2::Zero() ? TouchPhase::Stationary : TouchPhase::Moved;
    }
    t.sampledPosition = t.position;
    mTouches.push_back(out);
  }
  // A touch whose end was reported this frame is gone; one that began and ended within a single
  // frame stays one more frame to report its end.
  mRaw.erase(std::remove_if(mRaw.begin(), mRaw.end(), [](const RawTouch& t) { return t.reported; }), mRaw.end());
}

// The range check comes before the array access, so an unknown button reads as false.
bool InputState::Button(int button) const { return button >= 0 && button < kButtons && mNow[button]; }
bool InputState::ButtonDown(int button) const { return button >= 0 && button < kButtons && mDown[button]; }
bool InputState::ButtonUp(int button) const { return button >= 0 && button < kButtons && mUp[button]; }

namespace {
// Each thread has its own pointer, null until SetCurrent is called there. It does not own the
// state, which must outlive its use or be replaced first.
thread_local InputState* tCurrentInput = nullptr;
}  // namespace

InputState& InputState::Current() {
  // Without a current state there is nothing to refer to, so the process logs the cause and aborts
  // instead of returning.
  if (!tCurrentInput) {
    Log::Error("No world exists: create a Host::World (or run the app through Host::Runner) first");
    std::abort();
  }
  return *tCurrentInput;
}
void InputState::SetCurrent(InputState* state) { tCurrentInput = state; }

Vector3 Input::MousePosition() { return InputState::Current().PointerPosition(); }
bool Input::GetMouseButton(int b) { return InputState::Current().Button(b); }
bool Input::GetMouseButtonDown(int b) { return InputState::Current().ButtonDown(b); }
bool Input::GetMouseButtonUp(int b) { return InputState::Current().ButtonUp(b); }
int Input::TouchCount() { return InputState::Current().TouchCount(); }
Touch Input::GetTouch(int i) { return InputState::Current().GetTouch(i); }
bool Input::BackKeyDown() { return InputState::Current().BackKeyDown(); }
bool Input::TouchSupported() { return true; }
int Screen::Width() { return InputState::Current().ScreenWidth(); }
int Screen::Height() { return InputState::Current().ScreenHeight(); }
ScreenOrientation Screen::Orientation() { return InputState::Current().Orientation(); }
bool Screen::OrientationChanged() { return InputState::Current().OrientationChanged(); }

}  // namespace Host
