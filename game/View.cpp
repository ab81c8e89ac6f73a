/*
 * Turns two streams of news into labels, icons, panels and pooled texts: the model's change
 * notices, which arrive in OnChanged, and the controller's start, end and pause events. OnChanged
 * also stores the reference to the Model that the other handlers read, so until the first notice
 * they show zeros or leave the screen as it is. An empty label, panel or blade reference just
 * skips that part of the display. Floating texts and items live under two parent transforms, and
 * the end of a game returns whatever is still active there to the pools.
 */
#include "game/View.h"

#include "engine/core/Debugger.h"
#include "engine/pooling/PoolManager.h"
#include "game/Controller.h"
#include "game/Effects.h"
#include "game/GameItem.h"
#include "game/GameText.h"
#include "game/Model.h"
#include "host/presentation/Camera.h"
#include "host/presentation/WorldText.h"
#include "resources/R.h"
#include "tween/ComponentTweens.h"

namespace Skarvik {

using VantorEngine::PoolManager;
using VantorEngine::ResourceManagement::R;
namespace TransformExtensions = VantorEngine::Extensions::TransformExtensions;

// The events registered here must match those in OnDisabled one for one, or a disabled view would
// go on reacting to the game.
void View::OnEnabled() {
  Controller::RegisterEvent(GameEvent::Start, *this, &View::OnStart);
  Controller::RegisterEvent(GameEvent::End, *this, &View::OnEnd);
  Controller::RegisterEvent(GameEvent::Pause, *this, &View::OnPause);
}

void View::OnDisabled() {
  Controller::UnRegisterEvent(GameEvent::Start, *this, &View::OnStart);
  Controller::UnRegisterEvent(GameEvent::End, *this, &View::OnEnd);
  Controller::UnRegisterEvent(GameEvent::Pause, *this, &View::OnPause);
}

void View::OnFirstFrame() {
  if (Host::Label* best = bestScoreLabel.Get())
    bestScoreAnim = best->GetSceneObject().GetComponent<VantorEngine::Interpolations::TransformInterpolation>();
  // Without a main camera both mainCamera and cameraShake stay empty, and ShakeCamera and OnEnd
  // check for that.
  Host::Camera* camera = Host::Camera::Main();
  if (!camera) {
    VantorEngine::Debugger::LogError("The game scene has no main camera", &GetSceneObject());
    return;
  }
  mainCamera = Host::Ref<Host::Transform>(camera->GetTransform());
  // Prepared, not started: every cut starts it again.
  cameraShake = TransformExtensions::DOShakeRotation(camera->GetTransform(), Host::Vector3(1, 1, 1), 0.3f, 0.1f);
  // The callback holds a Ref and not a pointer, because the camera may be destroyed before a shake
  // completes. Resetting to identity takes it that the camera's rest rotation is identity.
  Host::Ref<Host::Transform> cam = mainCamera;
  cameraShake->OnComplete([cam](VantorEngine::Interpolations::Interpolable&) {
    if (Host::Transform* t = cam.Get()) t->SetRotation(Host::Quaternion::Identity());
  });
}

// Being an active child of this parent is what makes an item count as in flight:
// ForEachItemInFlight and OnEnd both walk it.
void View::AddItem(GameItem& item) { item.GetTransform().SetParent(itemsParent.Get(), false); }

void View::MoveBlade(Host::Vector3 position) {
  // The feel object hears of each blade position, even when the scene has no blade to move.
  if (GameFeel* f = feel.Get()) f->NoteBlade(position);
  Host::Transform* b = blade.Get();
  if (!b) return;
  // The blade's behaviour knows where a swipe begins, so its trail starts there.
  if (auto* bladeTrail = b->GetSceneObject().GetComponent<BladeTrail>()) bladeTrail->MoveTo(position);
  else b->SetPosition(position);
}

void View::DisplayText(std::string_view message, Host::Vector3 position) {
  Host::SceneObject* object = PoolManager::Pop("TextEffect");
  Host::WorldText* label = object ? object->GetComponent<Host::WorldText>() : nullptr;
  if (!label) {
    VantorEngine::Debugger::LogError("The TextEffect template makes no world text", &GetSceneObject());
    return;
  }
  Host::Transform& t = label->GetTransform();
  // SetParent is told not to keep the world placement, so this position ends up relative to the
  // text parent.
  t.SetLocalPosition(position);
  t.SetParent(textEffectsParent.Get(), false);
  // A pooled text may still have the scale 2 its last flight ended with, so it is shrunk to
  // nothing before it becomes active.
  t.SetLocalScale(Host::Vector3(0, 0, 0));
  label->GetSceneObject().SetActive(true);
  label->SetText(std::string(message));
  label->SetColor(Host::Color(0, 1, 0, 1));
  Host::Ref<Host::SceneObject> ref(label->GetSceneObject());
  TransformExtensions::DOScale(t, Host::Vector3(0, 0, 0), Host::Vector3(2, 2, 2), 0.5f)
      ->OnComplete([ref](VantorEngine::Interpolations::Interpolable&) {
        if (Host::SceneObject* o = ref.Get()) PoolManager::Push(o);
      })
      .Start();
}

void View::ShakeCamera() {
  if (cameraShake) cameraShake->Start();
}

void View::OnItemCut(GameItem& item, Host::Vector3 point) {
  if (GameFeel* f = feel.Get()) f->OnCut(item, point);
}

void View::SetLifeIcon(int index, bool available) {
  Host::Transform* panel = lifePanel.Get();
  // Outside the row (more lives than icons) there is no icon to change.
  if (!panel || index < 0 || index >= panel->ChildCount()) return;
  if (Host::Image* icon = panel->GetChild(index)->GetSceneObject().GetComponent<Host::Image>())
    icon->SetSprite(available ? R::sprite::LifeEmpty() : R::sprite::LifeFilled());
}

void View::RemoveLife() {
  // The icon index counts lives already lost, so this must run before the life count drops. With
  // maxLife 3, losing the first life changes icon 3 - 3 = 0 and losing the next changes icon 3 - 2
  // = 1.
  if (Model* m = model.Get()) SetLifeIcon(m->maxLife - m->life, false);
  if (GameFeel* f = feel.Get()) f->OnLifeLost();
}

void View::AddLife() {
  // Runs after the count has risen, so it finds the icon the last loss changed: with maxLife 3,
  // going from 2 back to 3 lives gives index 0 again.
  if (Model* m = model.Get()) SetLifeIcon(m->maxLife - m->life, true);
}

void View::OnChanged(const std::any& obj) {
  // The pointer form of any_cast gives null for any other payload type instead of throwing, so
  // foreign notices are ignored.
  Model* const* m = std::any_cast<Model*>(&obj);
  if (!m || !*m) return;
  model = Host::Ref<Model>(**m);
  if (auto* anim = woodAnim.Get()) anim->Invoke();
  int score = (*m)->score;
  if (Host::Label* label = scoreLabel.Get()) label->SetText(std::to_string(score));
  // While the score is above the stored best, the best label follows the running score. A score
  // equal to the best changes nothing.
  if (score > (*m)->bestScore()) {
    if (Host::Label* best = bestScoreLabel.Get()) best->SetText(GameText("best", score));
    auto* anim = bestScoreAnim.Get();
    // Further notices can come while the animation still runs; they leave it to finish instead of
    // restarting it.
    if (anim && !anim->IsPlaying()) anim->Invoke();
  }
}

void View::OnStart() {
  // Only a panel that is showing is animated out, so a start with no end panel up plays nothing.
  if (auto* end = endGameUI.Get(); end && end->IsActiveAndEnabled()) end->DoOutAnimation();
  if (Host::Label* label = scoreLabel.Get()) label->SetText("0");
  int best = 0;
  if (Model* m = model.Get()) best = m->bestScore();
  if (Host::Label* label = bestScoreLabel.Get()) label->SetText(GameText("best", best));
  if (Host::Transform* panel = lifePanel.Get())
    for (int i = 0; i < panel->ChildCount(); ++i) SetLifeIcon(i, true);
}

void View::PushActiveChildren(Host::Transform* parent) {
  if (!parent) return;
  // Pushing moves a child under its pool, so the list is taken first.
  std::vector<Host::Ref<Host::SceneObject>> children;
  for (int i = 0; i < parent->ChildCount(); ++i) {
    Host::SceneObject& o = parent->GetChild(i)->GetSceneObject();
    // Inactive children are passed over; only objects in use go back to a pool.
    if (o.ActiveSelf()) children.emplace_back(o);
  }
  for (auto& ref : children)
    if (Host::SceneObject* o = ref.Get()) PoolManager::Push(o);
}

void View::OnEnd() {
  if (Host::Transform* cam = mainCamera.Get()) cam->SetRotation(Host::Quaternion::Identity());
  PushActiveChildren(textEffectsParent.Get());
  PushActiveChildren(itemsParent.Get());
  int score = 0, best = 0;
  if (Model* m = model.Get()) {
    score = m->score;
    best = m->bestScore();
  }
  if (Host::Label* label = endScoreLabel.Get()) label->SetText(GameText("score", score));
  if (Host::Label* label = endBestScoreLabel.Get()) label->SetText(GameText("best", best));
  if (auto* end = endGameUI.Get()) end->DoInAnimation();
}

void View::OnPause() {
  auto* panel = pauseGameUI.Get();
  Model* m = model.Get();
  if (!panel || !m) return;
  // One event serves both pausing and resuming, so isPaused must already hold its new value when
  // the event is raised.
  if (m->isPaused) panel->DoInAnimation();
  else panel->DoOutAnimation();
}

}  // namespace Skarvik
