/*
 * Flies the pooled items and reacts to the blade. Launch sets position and speeds and clears what
 * the last flight left; OnFrame then moves the item until it reaches the fall-out line, where
 * OnFallDown runs and the object goes back to its pool. OnTouch kicks an uncut item, then calls
 * DOTouchAction for what its kind does. The big log takes its own path and stays uncut until a
 * delayed Reveal marks it touched. SpriteOutline stands apart and only writes renderer parameters.
 */
#include "game/GameItem.h"

#include "audio/SoundManager.h"
#include "engine/core/Vantor.h"
#include "engine/pooling/PoolManager.h"
#include "game/Controller.h"
#include "host/presentation/Material.h"
#include "host/scene/Time.h"

namespace Skarvik {

using VantorEngine::SoundManager;
using VantorEngine::Vantor;

// --- GameItem ---

void GameItem::SetShown(const Host::Ref<Host::SceneObject>& object, bool shown) {
  if (Host::SceneObject* o = object.Get()) o->SetActive(shown);
}

void GameItem::Launch(float velocity, float sideways, float xStart) {
  verticalVelocity = velocity;
  speed = sideways;
  GetTransform().SetPosition(Host::Vector3(xStart, LaunchLine, 0));
  if (!spriteRenderer) spriteRenderer = Host::Ref<Host::SpriteRenderer>(GetComponent<Host::SpriteRenderer>());
  OnLaunch();
  if (Host::SpriteRenderer* r = spriteRenderer.Get()) r->SetEnabled(true);
  SetShown(particle, false);
  isTouched = false;
}

void GameItem::OnFrame() {
  float dt = Host::Time::DeltaTime();
  // The velocity changes before the move.
  verticalVelocity += dt * -GRAVITY;
  // With an upward speed of 2 and a step of 0.1 s, the speed drops to 1.8 first and the item then
  // rises by 0.18.
  Host::Transform& t = GetTransform();
  t.SetPosition(t.Position() + Host::Vector3(speed, verticalVelocity, 0) * dt);
  if (t.Position().y <= FallOutLine) {
    OnFallDown();
    VantorEngine::PoolManager::Push(&GetSceneObject());
  }
}

void GameItem::CutKick() {
  // A log falling at -0.8 with sideways speed 0.4 leaves with 0.5 and 0.2; one rising at 0.9 keeps
  // both. The big log can be kicked repeatedly, and its sideways speed halves each time.
  if (verticalVelocity <= KickVelocity) {
    verticalVelocity = KickVelocity;
    speed *= 0.5f;
  }
}

void GameItem::OnTouch() {
  if (isTouched) return;
  CutKick();
  DOTouchAction();
  isTouched = true;
}

// --- Wood ---

void Wood::OnLaunch() {
  SetShown(slicedWood, false);
  isOnSlowMotion = false;
}

void Wood::DOTouchAction() {
  SoundManager::PlayEffect(sound);
  SetShown(particle, true);
  if (Host::SpriteRenderer* r = spriteRenderer.Get()) r->SetEnabled(false);
  SetShown(slicedWood, true);
}

void Wood::Reveal() {
  if (Host::SpriteRenderer* r = spriteRenderer.Get()) r->SetEnabled(false);
  SetShown(slicedWood, true);
  isTouched = true;
}

void Wood::OnTouch() {
  if (itemType() != ItemType::BigWood) {
    GameItem::OnTouch();
    return;
  }
  if (isTouched) return;
  if (!SoundManager::IsPlayingEffect()) SoundManager::PlayEffect(sound);
  CutKick();
  // Later touches in the same flight stop here, so slow motion and the reveal are started once per
  // launch.
  if (isOnSlowMotion) return;
  SetShown(particle, true);
  // One real second at a fifth of the speed.
  Vantor::SlowMotion(1, 5);
  // Scaled seconds: the halves show about 1.8 real seconds after the first cut. The reveal holds
  // the log by handle; on a log that fell out and went back to its pool it still runs, and the next
  // launch undoes it.
  Host::Ref<Wood> self(*this);
  Vantor::After(1, [self] {
    if (Wood* w = self.Get()) w->Reveal();
  });
  isOnSlowMotion = true;
}

void Wood::OnFallDown() {
  // A big log that falls out before its reveal still has isTouched false, so it costs a life.
  if (!isTouched) Controller::LoseLife();
  SetShown(particle, false);
}

// --- Bomb ---

void Bomb::DOTouchAction() {
  SoundManager::PlayEffect(sound);
  SetShown(particle, true);
  if (Host::SpriteRenderer* r = spriteRenderer.Get()) r->SetEnabled(false);
  Vantor::After(0.5f, &Controller::EndGame);
}

// --- SpriteOutline ---

void SpriteOutline::OnEnabled() {
  mSpriteRenderer = Host::Ref<Host::SpriteRenderer>(GetComponent<Host::SpriteRenderer>());
  UpdateOutline(true);
}

void SpriteOutline::OnFrame() { UpdateOutline(true); }

void SpriteOutline::OnDisabled() { UpdateOutline(false); }

void SpriteOutline::UpdateOutline(bool outline) {
  Host::SpriteRenderer* r = mSpriteRenderer.Get();
  if (!r) return;
  Host::MaterialPropertyBlock block;
  // The current block is read first, so the write below changes the two outline values on top of
  // it.
  r->GetPropertyBlock(block);
  block.SetFloat("_Outline", outline ? 1.0f : 0.0f);
  block.SetColor("_OutlineColor", color);
  r->SetPropertyBlock(block);
}

}  // namespace Skarvik
