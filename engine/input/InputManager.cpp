#include "engine/input/InputManager.h"

#include <cmath>

#include "engine/core/Debugger.h"
#include "host/input/Input.h"

namespace VantorEngine {

using Host::Input;
using Host::Screen;
using Host::ScreenOrientation;
using Host::TouchPhase;

Host::Event<> InputManager::OnTouchScreen;
Host::Event<> InputManager::OnTouchLeft;
Host::Event<> InputManager::OnTouchRight;
Host::Event<> InputManager::OnTouchUp;
Host::Event<> InputManager::OnTouchDown;

void InputManager::SetMobileInputType(MobileInput type) {
  if (InputManager* self = Instance()) self->mobileInput = type;
}

void InputManager::OnCreated() { FollowScreen(); }

void InputManager::FollowScreen() {
  // Computed again whenever the height changes, so a resized window or a turned phone keeps a swipe
  // at a fifth of the screen it is made on.
  const int height = Screen::Height();
  if (height == mScreenHeight) return;
  mScreenHeight = height;
  dragDistance = DragDistanceFor(height);
}

void InputManager::OnFrame() {
  if (BLOCK_INPUT) return;
  FollowScreen();
  if (Input::GetMouseButtonDown(0)) _OnTouchScreen();
  if (mobileInput == MobileInput::TAP) DetectTap();
  else DetectSwipe();
}

void InputManager::DetectTap() {
  if (Input::TouchCount() == 0) return;
  const Host::Touch touch = Input::GetTouch(0);
  if (touch.phase != TouchPhase::Began) return;
  // Held either way round, the screen's left half is the player's left in landscape; in portrait
  // the halves stand for down and up.
  const bool landscape = !Host::InputState::IsPortrait(Screen::Orientation());
  if (touch.position.x < static_cast<float>(Screen::Width()) / 2.0f) {
    if (landscape) _OnTouchLeft();
    else _OnTouchDown();
  } else {
    if (landscape) _OnTouchRight();
    else _OnTouchUp();
  }
}

void InputManager::DetectSwipe() {
  bool swiped = false;
  for (const Host::Touch& touch : Host::InputState::Current().Touches()) {
    const Host::Vector3 at(touch.position.x, touch.position.y, 0);
    if (touch.phase == TouchPhase::Began) {
      mTouchStarts[touch.fingerId] = at;
      firstTouch = at;
      lastTouch = at;
      continue;
    }
    if (touch.phase == TouchPhase::Canceled) {
      mTouchStarts.erase(touch.fingerId);
      continue;
    }
    if (touch.phase != TouchPhase::Ended) continue;
    auto start = mTouchStarts.find(touch.fingerId);
    // A finger that went down while input was blocked (or before the manager existed) has no start
    // of its own to measure from.
    if (start == mTouchStarts.end()) continue;
    const Host::Vector3 from = start->second;
    mTouchStarts.erase(start);
    lastTouch = at;
    // One swipe a frame; the other fingers' starts and ends are still noted so none is measured
    // from a stale point later.
    if (swiped) continue;
    const float dx = at.x - from.x;
    const float dy = at.y - from.y;
    if (!(std::abs(dx) > dragDistance) && !(std::abs(dy) > dragDistance)) continue;
    swiped = true;
    if (std::abs(dx) > std::abs(dy)) {
      if (dx > 0) {
        Debugger::Log("Right Swipe");
        _OnTouchRight();
      } else {
        Debugger::Log("Left Swipe");
        _OnTouchLeft();
      }
    } else if (dy > 0) {
      _OnTouchUp();
    } else {
      Debugger::Log("Down Swipe");
      _OnTouchDown();
    }
  }
}

void InputManager::_OnTouchScreen() {
  if (OnTouchScreen) OnTouchScreen.Invoke();
}

void InputManager::RaiseDirection(Host::Event<>& direction) {
  if (OnTouchScreen) OnTouchScreen.Invoke();
  // A touch-screen handler may have blocked input.
  if (direction && !BLOCK_INPUT) direction.Invoke();
}

}  // namespace VantorEngine
