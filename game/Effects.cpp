#include "game/Effects.h"

#include <cmath>

#include "audio/SoundManager.h"
#include "host/input/Input.h"
#include "host/scene/Time.h"

namespace Skarvik {

// --- ChipBurst ---

void ChipBurst::OnEnabled() {
  if (!mSeeded) {
    mRandom.Seed(0x9E3779B9u ^ (GetSceneObject().Id().index * 2654435761u));
    mSeeded = true;
  }
  if (mChips.empty()) {
    Host::Transform& t = GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) {
      Chip c;
      Host::Transform* child = t.GetChild(i);
      c.transform = Host::Ref<Host::Transform>(child);
      c.renderer = Host::Ref<Host::SpriteRenderer>(child->GetSceneObject().GetComponent<Host::SpriteRenderer>());
      c.baseScale = child->LocalScale();
      if (Host::SpriteRenderer* r = c.renderer.Get()) c.color = r->GetColor();
      mChips.push_back(c);
    }
  }
  mAge = 0;
  for (Chip& c : mChips) {
    float angle = mRandom.Next() * 6.2831853f;
    float s = minSpeed + (maxSpeed - minSpeed) * mRandom.Next();
    c.velocity = Host::Vector3(std::cos(angle) * s, std::sin(angle) * s + 0.4f, 0);
    c.angularSpeed = (mRandom.Next() * 2 - 1) * spin;
    if (Host::Transform* t = c.transform.Get()) {
      t->SetLocalPosition(Host::Vector3(0, 0, 0));
      t->SetLocalScale(c.baseScale);
      t->SetLocalRotation(Host::Quaternion::Euler(Host::Vector3(0, 0, mRandom.Next() * 360)));
    }
    if (Host::SpriteRenderer* r = c.renderer.Get()) r->SetColor(c.color);
  }
}

void ChipBurst::OnFrame() {
  float dt = Host::Time::DeltaTime();
  if (dt <= 0) return;
  mAge += dt;
  float left = 1.0f - mAge / lifetime;
  if (left <= 0) {
    GetSceneObject().SetActive(false);
    return;
  }
  for (Chip& c : mChips) {
    c.velocity.y -= gravity * dt;
    Host::Transform* t = c.transform.Get();
    if (!t) continue;
    t->SetLocalPosition(t->LocalPosition() + c.velocity * dt);
    t->SetLocalRotation(t->LocalRotation() * Host::Quaternion::Euler(Host::Vector3(0, 0, c.angularSpeed * dt)));
    if (growth != 0) t->SetLocalScale(t->LocalScale() + Host::Vector3(growth, growth, 0) * dt);
    if (Host::SpriteRenderer* r = c.renderer.Get()) {
      Host::Color col = c.color;
      col.a *= left < 0.5f ? left * 2 : 1.0f;
      r->SetColor(col);
    }
  }
}

// --- CutHalves ---

void CutHalves::OnEnabled() {
  Host::Transform& t = GetTransform();
  if (!mKnown && t.ChildCount() >= 2) {
    for (int i = 0; i < 2; ++i) {
      Host::Transform* child = t.GetChild(i);
      mHalves[i] = Half{Host::Ref<Host::Transform>(child), child->LocalPosition(), child->LocalRotation()};
    }
    mKnown = true;
  }
  mAge = 0;
  for (Half& h : mHalves)
    if (Host::Transform* ht = h.transform.Get()) {
      ht->SetLocalPosition(h.home);
      ht->SetLocalRotation(h.homeRotation);
    }
}

void CutHalves::OnFrame() {
  if (!mKnown) return;
  float dt = Host::Time::DeltaTime();
  if (dt <= 0) return;
  mAge += dt;
  float a = lean * 0.017453292f;
  // Across the cut: the left half goes left and a little down, the right half the other way.
  Host::Vector3 apart(std::cos(a), -std::sin(a), 0);
  float d = separation * mAge;
  for (int i = 0; i < 2; ++i) {
    Host::Transform* t = mHalves[i].transform.Get();
    if (!t) continue;
    float sign = i == 0 ? -1.0f : 1.0f;
    t->SetLocalPosition(mHalves[i].home + apart * (sign * d));
    t->SetLocalRotation(mHalves[i].homeRotation * Host::Quaternion::Euler(Host::Vector3(0, 0, -sign * turn * mAge)));
  }
}

// --- BladeTrail ---

// The input of a frame is the same in every behaviour, so whichever of the blade's frame call and
// the controller's move comes first in the frame notes the press the same.
void BladeTrail::NotePress() {
  if (Host::Input::GetMouseButtonDown(0)) mPressFrame = Host::Time::FrameCount();
}

void BladeTrail::OnFrame() { NotePress(); }

void BladeTrail::MoveTo(Host::Vector3 position) {
  NotePress();
  bool swipeStarts = mLastMoveFrame < mPressFrame;
  mLastMoveFrame = Host::Time::FrameCount();
  GetTransform().SetPosition(position);
  // The trail records at the render moment, so emptied now it starts at the new place.
  if (swipeStarts)
    if (auto* trail = GetComponent<Host::TrailRenderer>()) trail->Clear();
  double now = Host::Time::RealtimeSinceStartupAsDouble();
  // On the blade's own source, so the effect source stays free for the cuts (the big log listens to
  // it), with the player's effect switch and volume.
  if (now - mLastMove > restSeconds && swish)
    if (auto* source = GetComponent<Host::AudioSource>(); source && VantorEngine::SoundManager::Instance()->HasEffect())
      source->PlayOneShot(swish, VantorEngine::SoundManager::EffectVolume());
  mLastMove = now;
}

}  // namespace Skarvik
