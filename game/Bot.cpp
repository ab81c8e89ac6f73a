#include "game/Bot.h"

#include <algorithm>
#include <cmath>

#include "ads/AdsManager.h"
#include "game/Controller.h"
#include "game/GameItem.h"
#include "game/Model.h"
#include "game/View.h"
#include "host/ads/AdNetwork.h"
#include "host/presentation/Camera.h"
#include "host/presentation/Canvas.h"
#include "host/presentation/RectTransform.h"
#include "host/scene/Time.h"
#include "host/scene/World.h"
#include "host/system/Application.h"

namespace Skarvik {

namespace {
// The "Later" control of a rate-us prompt that is fully up (not fading in or out), or nothing.
Host::SceneObject* PromptLater(Host::World& world) {
  Host::SceneObject* later = world.Find("RateLaterButton");
  if (!later || !later->ActiveInHierarchy()) return nullptr;
  for (Host::Transform* t = &later->GetTransform(); t; t = t->Parent())
    if (auto* group = t->GetSceneObject().GetComponent<Host::CanvasGroup>()) return group->Alpha() >= 1 ? later : nullptr;
  return later;
}

bool AdvertShowing() { return VantorEngine::AdsManager::Instance() && Host::AdNetwork::Current().IsShowing(); }

Host::Vector2 ScreenOf(const Host::Camera& camera, Host::Vector3 world) {
  Host::Vector3 s = camera.WorldToScreenPoint(world);
  return Host::Vector2(s.x, s.y);
}

// The bot's distances are pixels of a 1280 x 720 screen showing 3.2 units of height; on another
// screen they follow the size the items are drawn at, so it aims and keeps clear alike.
float Scale(const Host::Camera& camera) {
  float units = 2 * camera.HalfExtentsAt(0).y;
  return units > 0 ? static_cast<float>(camera.PixelHeight()) / units / (720.0f / 3.2f) : 1.0f;
}

// Items the player can see: on the screen, not beside it or below it.
bool OnScreen(const Host::Camera& camera, Host::Vector3 world) {
  Host::Vector3 v = camera.WorldToViewportPoint(world);
  return v.x > 0.03f && v.x < 0.97f && v.y > 0.0f && v.y < 0.97f;
}
}  // namespace

void Bot::OnEnabled() {
  mRandom.Seed(seed * 2654435761u + 0x6D2B79F5u);
  Controller::RegisterEvent(GameEvent::End, *this, &Bot::OnGameEnd);
}

void Bot::OnDisabled() { Controller::UnRegisterEvent(GameEvent::End, *this, &Bot::OnGameEnd); }

void Bot::OnGameEnd() {
  ++mGamesFinished;
  mTarget = nullptr;
  if (mPressed) Release();
  mIdleSince = -1;
}

void Bot::Press(Host::Vector2 at) {
  Host::InputState& in = GetSceneObject().GetWorld().GetInput();
  mPointer = at;
  in.PointerMoved(at);
  in.PointerButton(0, true);
  mPressed = true;
}

void Bot::MoveTo(Host::Vector2 at) {
  mPointer = at;
  GetSceneObject().GetWorld().GetInput().PointerMoved(at);
}

void Bot::Release() {
  GetSceneObject().GetWorld().GetInput().PointerButton(0, false);
  mPressed = false;
  mTarget = nullptr;
}

bool Bot::InLaunchBand(Host::Vector2 screen) const {
  // New items appear on the launch line y = 0: a pointer resting there would meet a bomb the moment
  // it is thrown.
  Host::Camera* camera = Host::Camera::Main();
  if (!camera) return false;
  float y = camera->ScreenToWorldPoint(Host::Vector3(screen.x, screen.y, 0)).y;
  return y > -0.3f && y < 0.3f;
}

const View* Bot::CurrentView() {
  Controller* c = Controller::Instance();
  return c ? c->view.Get() : nullptr;
}

bool Bot::NearBomb(Host::Vector2 screen, float radius) const {
  const View* v = CurrentView();
  Host::Camera* camera = Host::Camera::Main();
  if (!v || !camera) return false;
  radius *= Scale(*camera);
  bool near = false;
  v->ForEachItemInFlight([&](GameItem& item) {
    if (item.itemType() != ItemType::Bomb || item.isTouched) return;
    Host::Vector2 b = ScreenOf(*camera, item.GetTransform().Position());
    near = near || (b - screen).SqrMagnitude() < radius * radius;
  });
  return near;
}

GameItem* Bot::ChooseTarget() const {
  const View* v = CurrentView();
  Host::Camera* camera = Host::Camera::Main();
  if (!v || !camera) return nullptr;
  GameItem* best = nullptr;
  float bestY = 1e9f;
  v->ForEachItemInFlight([&](GameItem& item) {
    if (item.isTouched || item.itemType() == ItemType::Bomb) return;
    Host::Vector3 p = item.GetTransform().Position();
    if (!OnScreen(*camera, p)) return;
    // The most urgent: the lowest of those coming down, else the lowest.
    float urgency = p.y + (item.verticalVelocity > 0 ? 3.0f : 0.0f);
    if (urgency < bestY) {
      bestY = urgency;
      best = &item;
    }
  });
  return best;
}

bool Bot::ClickStart() {
  Host::World& world = GetSceneObject().GetWorld();
  if (!startButton) startButton = Host::Ref<Host::SceneObject>(world.Find("StartButton"));
  if (!againButton || !againButton.Get()->ActiveInHierarchy())
    againButton = Host::Ref<Host::SceneObject>(world.Find("PlayAgainButton"));
  for (const Host::Ref<Host::SceneObject>& ref : {againButton, startButton}) {
    Host::SceneObject* button = ref.Get();
    if (!button || !button->ActiveInHierarchy()) continue;
    auto* rt = dynamic_cast<Host::RectTransform*>(&button->GetTransform());
    if (!rt) continue;
    Host::Vector3 corners[4];
    rt->GetWorldCorners(corners);
    Host::Vector2 centre((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f);
    Press(centre);
    mClicking = true;
    return true;
  }
  return false;
}

void Bot::OnFrame() {
  Controller* c = Controller::Instance();
  Model* m = c ? c->model.Get() : nullptr;
  Host::Camera* camera = Host::Camera::Main();
  if (!c || !m || !camera) return;
  // The game scene may come after the bot (the splash loads it): its game ends are counted too.
  if (mHeard.Get() != c) {
    c->GameEndEvent.Remove(*this, &Bot::OnGameEnd);
    c->GameEndEvent.Add(*this, &Bot::OnGameEnd);
    mHeard = Host::Ref<Controller>(*c);
  }

  if (mClicking) {  // the release that completes the click
    Release();
    mClicking = false;
    return;
  }
  if (!m->isPlaying) {
    if (mPressed) Release();
    if (m->isPaused) return;
    if (maxGames > 0 && mGamesFinished >= maxGames) {
      Host::Application::Quit();
      return;
    }
    // A rate-us prompt waits for an answer: the bot says "Later", as a player in a hurry would.
    if (Host::SceneObject* later = PromptLater(GetSceneObject().GetWorld())) {
      if (auto* rt = dynamic_cast<Host::RectTransform*>(&later->GetTransform())) {
        Host::Vector3 corners[4];
        rt->GetWorldCorners(corners);
        Press(Host::Vector2((corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f));
        mClicking = true;
        return;
      }
    }
    double now = Host::Time::RealtimeSinceStartup();
    if (mIdleSince < 0) mIdleSince = now;
    // While an advert covers the screen the controls under it cannot be pressed: wait.
    if (now - mIdleSince >= restartDelay && !AdvertShowing()) {
      mIdleSince = -1;
      ++mGamesStarted;
      if (!ClickStart()) c->OnStart();
    }
    return;
  }

  if (mCooldown > 0) {
    --mCooldown;
    return;
  }
  // A stroke never slower than the set speed (the game cuts from 20 pixels a frame), and long
  // enough for a few frames of it on a small screen.
  float scale = Scale(*camera);
  float step = swipeSpeed * std::max(1.0f, scale);
  GameItem* target = mTarget.Get();
  if (mPressed) {
    bool targetLive = target && !target->isTouched && target->GetSceneObject().ActiveInHierarchy();
    // Followed through past the log once it is cut; given up when the log is gone uncut.
    if (mU >= 1 || (!targetLive && !(target && target->isTouched))) {
      Release();
      mCooldown = 1 + static_cast<int>(mRandom.Next() * 3);
      return;
    }
    // Keeps over the log while it flies.
    if (targetLive) mShift = ScreenOf(*camera, target->GetTransform().Position()) - mAimAt;
    // Slow at the ends, about twice as fast in the middle.
    float speed = step * (1.0f + 1.0f * std::sin(3.14159265f * mU));
    mU = std::min(1.0f, mU + speed / mLength);
    Host::Vector2 next = StrokePoint(mU);
    if (!mCareless && (NearBomb(next, 95) || InLaunchBand(next))) {
      Release();
      mCooldown = 2;
      return;
    }
    MoveTo(next);
    return;
  }

  // Deciding: a less skilled bot hesitates more often.
  if (mRandom.Next() > 0.25f + 0.75f * skill) return;
  target = ChooseTarget();
  if (!target) return;
  Host::Vector2 aim = ScreenOf(*camera, target->GetTransform().Position());
  mDirection = aim.x < static_cast<float>(Host::Screen::Width()) * 0.5f ? -1.0f : 1.0f;
  if (mRandom.Next() < 0.5f) mDirection = -mDirection;
  mMiss = (1.0f - skill) * (mRandom.Next() * 2 - 1) * 120.0f * scale;  // aim error, pixels
  // A slant of up to 25 degrees (downwards for a low log: a stroke from above, away from the launch
  // line), or straight at a second log close by.
  float slant = (mRandom.Next() * 2 - 1) * 0.44f;
  if (aim.y < static_cast<float>(Host::Screen::Height()) * 0.3f) slant = -std::abs(slant);
  Host::Vector2 dir(mDirection * std::cos(slant), std::sin(slant));
  if (GameItem* other = Companion(*target, aim, 260 * scale)) {
    Host::Vector2 to = ScreenOf(*camera, other->GetTransform().Position()) - aim;
    if (to.Magnitude() > 1 && std::abs(to.y) < std::abs(to.x)) dir = to * (1 / to.Magnitude());
  }
  float length = std::max(260 * scale, 7 * step) * (0.85f + 0.3f * mRandom.Next());
  Host::Vector2 across(-dir.y, dir.x);
  Host::Vector2 through = aim + across * mMiss;
  mStart = through - dir * (length * 0.4f);
  mEnd = through + dir * (length * 0.6f);
  mBow = (mRandom.Next() * 2 - 1) * 0.12f * length;
  mLength = length;
  mAimAt = aim;
  mShift = Host::Vector2(0, 0);
  mU = 0;
  Host::Vector2 start = StrokePoint(0);
  // Now and then a less skilled player forgets to look for bombs during a swipe.
  float lapse = (1.0f - skill) * (1.0f - skill) * 0.3f;
  mCareless = mRandom.Next() < lapse;
  if (!mCareless && (NearBomb(start, 110) || InLaunchBand(start) || InLaunchBand(aim))) return;
  mTarget = Host::Ref<GameItem>(*target);
  Press(start);
}

Host::Vector2 Bot::StrokePoint(float u) const {
  Host::Vector2 d = mEnd - mStart;
  float len = d.Magnitude();
  Host::Vector2 across = len > 0 ? Host::Vector2(-d.y / len, d.x / len) : Host::Vector2(0, 1);
  // Bowed, but through the aimed point (at u = 0.4) exactly.
  float b = (u - 0.4f) * (u - 0.4f) / 0.36f;
  return mStart + d * u + across * (mBow * b) + mShift;
}

GameItem* Bot::Companion(const GameItem& target, Host::Vector2 screen, float reach) const {
  const View* v = CurrentView();
  Host::Camera* camera = Host::Camera::Main();
  if (!v || !camera) return nullptr;
  GameItem* best = nullptr;
  float bestD = reach * reach;
  v->ForEachItemInFlight([&](GameItem& item) {
    if (&item == &target || item.isTouched || item.itemType() == ItemType::Bomb) return;
    if (!OnScreen(*camera, item.GetTransform().Position())) return;
    float d = (ScreenOf(*camera, item.GetTransform().Position()) - screen).SqrMagnitude();
    if (d < bestD) {
      bestD = d;
      best = &item;
    }
  });
  return best;
}

}  // namespace Skarvik
