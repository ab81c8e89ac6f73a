#include "game/Shell.h"

#include <cmath>

#include "engine/core/Debugger.h"
#include "engine/input/InputManager.h"
#include "game/Controller.h"
#include "game/Model.h"
#include "host/input/Input.h"
#include "host/scene/World.h"
#include "host/system/Settings.h"
#include "ui/BackButtonManager.h"

namespace Skarvik {

using VantorEngine::InputManager;

// --- Splash ---

void Splash::OnFirstFrame() { VantorEngine::BackButtonManager::SetActionExit(""); }

void Splash::OnFrame() {
  if (mLoading) return;
  // The player's routine starts at its first frame and ends a frame after the movie; one frame in,
  // "not playing" means it is over (a movie that cannot play ends at once).
  ++mFrames;
  VantorEngine::VideoPlayer* p = player.Get();
  if (p && (mFrames < 2 || p->IsPlaying())) return;
  mLoading = true;
  if (VantorEngine::SceneLoader* l = loader.Get()) l->Load();
  else VantorEngine::Debugger::LogError("The splash has no scene loader: the game is not loaded", &GetSceneObject());
}

// --- SwipeStart ---

void SwipeStart::OnEnabled() {
  InputManager::SetMobileInputType(VantorEngine::MobileInput::SWIP);
  for (Host::Event<>* e : {&InputManager::OnTouchLeft, &InputManager::OnTouchRight, &InputManager::OnTouchUp,
                           &InputManager::OnTouchDown})
    e->Add(*this, &SwipeStart::OnSwipe);
}

void SwipeStart::OnDisabled() {
  for (Host::Event<>* e : {&InputManager::OnTouchLeft, &InputManager::OnTouchRight, &InputManager::OnTouchUp,
                           &InputManager::OnTouchDown})
    e->Remove(*this, &SwipeStart::OnSwipe);
  mDragging = false;
}

void SwipeStart::OnSwipe() {
  Host::SceneObject* title = titlePanel.Get();
  Controller* c = Controller::Instance();
  Model* m = c ? c->model.Get() : nullptr;
  if (!title || !title->ActiveInHierarchy() || !m || m->isPlaying || m->isPaused) return;
  c->OnStart();
}

void SwipeStart::OnFrame() {
  // Fingers go through the InputManager (finger 0 also moves the pointer: not counted twice).
  if (Host::Input::TouchCount() > 0) {
    mDragging = false;
    return;
  }
  if (Host::Input::GetMouseButtonDown(0)) {
    mDragging = true;
    mDragStart = Host::Input::MousePosition();
  } else if (mDragging && Host::Input::GetMouseButtonUp(0)) {
    mDragging = false;
    Host::Vector3 d = Host::Input::MousePosition() - mDragStart;
    float shortest = InputManager::DragDistanceFor(Host::Screen::Height());
    if (std::abs(d.x) > shortest || std::abs(d.y) > shortest) OnSwipe();
  }
}

// --- RatePrompt ---

std::string RatePrompt::StoreUrl() { return Host::Settings::GetString(StoreUrlKey, DefaultStoreUrl); }

void RatePrompt::OnEnabled() { Controller::RegisterEvent(GameEvent::End, *this, &RatePrompt::OnGameEnd); }

void RatePrompt::OnDisabled() { Controller::UnRegisterEvent(GameEvent::End, *this, &RatePrompt::OnGameEnd); }

void RatePrompt::OnGameEnd() {
  Host::Transform* p = parent.Get();
  if (!build || !p) {
    VantorEngine::Debugger::LogError("The rate-us prompt has no popup to build", &GetSceneObject());
    return;
  }
  // The last game's popup (answered, or never shown) makes room for this game's.
  if (VantorEngine::RateUsManager* old = mCurrent.Get()) GetSceneObject().GetWorld().Destroy(old->GetSceneObject());
  Host::SceneObject& popup = build(*p);
  mCurrent = Host::Ref<VantorEngine::RateUsManager>(popup.GetComponent<VantorEngine::RateUsManager>());
}

}  // namespace Skarvik
