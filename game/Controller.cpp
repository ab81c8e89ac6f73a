/*
 * Runs the course of a game: it throws items in timed waves, turns pointer swipes into cuts, and
 * handles score, lives, pause and end. OnStart schedules Launch, and each Launch starts a
 * LaunchRoutine that pops items from the pool and hands them to the view. Meanwhile OnFrame passes
 * input to ProcessInput, which calls Cut when the pointer moves fast enough. The model holds the
 * state they share, above all isPlaying, which gates input and the loss of lives. OnEnd stops the
 * waves and stores the score before it tells the listeners.
 */
#include "game/Controller.h"

#include <exception>

#include "ads/AdsManager.h"
#include "audio/SoundManager.h"
#include "engine/collections/ArrayExtensions.h"
#include "engine/core/Debugger.h"
#include "engine/core/Vantor.h"
#include "engine/pooling/PoolManager.h"
#include "game/GameItem.h"
#include "game/GamePreferences.h"
#include "game/GameText.h"
#include "game/Model.h"
#include "game/View.h"
#include "host/core/Random.h"
#include "host/input/Input.h"
#include "host/presentation/Camera.h"
#include "host/scene/Time.h"
#include "host/scene/World.h"
#include "persistence/R2.h"
#include "resources/R.h"

namespace Skarvik {

using VantorEngine::Debugger;
using VantorEngine::SoundManager;
using VantorEngine::Vantor;
using VantorEngine::ResourceManagement::R;

Host::Ref<Controller> Controller::sInstance;

namespace {
// The item layer (8, "GameItem") is reserved for items.
constexpr int kItemLayerMask = R::layers::GameItem;
}  // namespace

Controller::Controller() {
  // InvokeRepeating and CancelInvoke find the operation by this string, so the name must stay the
  // same in all three places.
  RegisterOperation("Launch", [this] { Launch(); });
}

// --- events ---

Host::Event<>* Controller::EventOf(GameEvent evt) {
  switch (evt) {
    case GameEvent::Start: return &GameStartEvent;
    case GameEvent::End: return &GameEndEvent;
    case GameEvent::Pause: return &GamePauseEvent;
  }
  return nullptr;
}

// Searches the world instead of using sInstance, so listeners can register before OnCreated has
// set it. With no controller in the world a registration is dropped silently; Bot::OnFrame
// therefore adds itself once a controller appears.
Host::Event<>* Controller::ListeningEvent(GameEvent evt) {
  Controller* c = Host::World::HasCurrent() ? Host::World::Current().FindObjectOfType<Controller>() : nullptr;
  return c ? c->EventOf(evt) : nullptr;
}

void Controller::RegisterEvent(GameEvent evt, void (*action)()) {
  if (Host::Event<>* e = ListeningEvent(evt)) e->Add(action);
}

void Controller::UnRegisterEvent(GameEvent evt, void (*action)()) {
  if (Host::Event<>* e = ListeningEvent(evt)) e->Remove(action);
}

// --- moments ---

void Controller::OnCreated() {
  sInstance = Host::Ref<Controller>(*this);
  // A damaged preference file is set aside before anything reads the best score.
  GamePreferences::Prepare();
  Host::World& world = GetSceneObject().GetWorld();
  model = Host::Ref<Model>(world.FindObjectOfType<Model>());
  view = Host::Ref<View>(world.FindObjectOfType<View>());
  if (Model* m = model.Get()) {
    // The view is attached first so that the notification that follows reaches it too.
    if (View* v = view.Get()) m->AddObserver(v);
    m->NotifyObservers(std::any(m));
  } else {
    Debugger::LogError("The game scene has no Model", &GetSceneObject());
  }
  if (!view) Debugger::LogError("The game scene has no View", &GetSceneObject());
  templates = {R::objecttemplate::WoodA(), R::objecttemplate::WoodB(), R::objecttemplate::WoodC()};
}

void Controller::OnFirstFrame() {
  Model* m = model.Get();
  View* v = view.Get();
  // The number of life icons in the panel sets the maximum, so adding an icon to the scene adds a
  // life to the limit. Without a panel the model keeps its own value.
  if (m && v)
    if (Host::Transform* panel = v->LifePanel()) m->maxLife = panel->ChildCount();
}

void Controller::OnFrame() {
  if (Model* m = model.Get(); m && m->isPlaying) ProcessInput();
}

void Controller::OnDestroyed() {
  // Cleared only if it still points here, since another controller may have taken the place in the
  // meantime.
  if (sInstance.Get() == this) sInstance = nullptr;
}

// --- the flow of a game ---

void Controller::OnStart() {
  Model* m = model.Get();
  if (!m) return;
  m->ResetData();
  // A second start while a game runs (a double click on "Play again" while its panel leaves)
  // replaces the wave schedule instead of adding a second one.
  CancelInvoke("Launch");
  // The first wave comes after one second, the following ones every repeatRate seconds.
  InvokeRepeating("Launch", 1.0f, m->repeatRate);
  GameStartEvent.Invoke();
  SoundManager::PlayMusic();
  m->isPlaying = true;
}

void Controller::Launch() { StartRoutine(LaunchRoutine()); }

std::shared_ptr<const Host::ObjectTemplate> Controller::BigWoodTemplate() {
  // Looked up on first use and then kept. A failed lookup leaves the member null, so the next call
  // asks the registry again.
  if (!mBigWood) mBigWood = R::objecttemplate::BigWood();
  return mBigWood;
}

std::shared_ptr<const Host::ObjectTemplate> Controller::BombTemplate() {
  if (!mBomb) mBomb = R::objecttemplate::Bomb();
  return mBomb;
}

Host::Routine Controller::LaunchRoutine() {
  Model* m = model.Get();
  if (!m) co_return;
  // The order of the draws is part of the game: the wave size, then per item the template, the
  // bomb roll (not for the big log), the sideways speed and the upward speed.
  int count = m->max() == 1 ? 1 : Host::Random::Range(m->min(), m->max());
  // Counts the bombs of this wave only; each routine has its own limit of maxBomb.
  int bombs = 0;
  for (int i = 0; i < count; ++i) {
    // Fetched again for each item, because the routine sleeps between items and the model or view
    // may be gone when it resumes.
    m = model.Get();
    View* v = view.Get();
    if (!m || !v) co_return;
    float minVelocity = MinVelocity, maxVelocity = MaxVelocity;
    // Drawn even when the big log or a bomb replaces it below, which keeps the sequence of random
    // draws.
    std::shared_ptr<const Host::ObjectTemplate> tpl = VantorEngine::Extensions::ArrayExtensions::Random(templates);
    // One big log per arming: the flag drops here and ProcessInput raises it again when the cut
    // count reaches lifeResetInterval.
    if (m->cuttedCount() >= m->bigWoodInterval && m->enableBigWood) {
      minVelocity = maxVelocity = BigWoodVelocity;
      tpl = BigWoodTemplate();
      m->enableBigWood = false;
    } else if (Host::Random::Range(0.0f, 1.0f) < m->bombProbability() && bombs < m->maxBomb()) {
      tpl = BombTemplate();
      ++bombs;
    }
    if (!tpl) {
      Debugger::LogError("An item template of the game is missing from the registry", &GetSceneObject());
      co_return;
    }
    Host::SceneObject* object = VantorEngine::PoolManager::Pop(tpl->Name());
    GameItem* item = object ? object->GetComponent<GameItem>() : nullptr;
    if (!item) {
      Debugger::LogError("The template " + tpl->Name() + " makes no game item", &GetSceneObject());
      co_return;
    }
    v->AddItem(*item);
    float sideways = Host::Random::Range(-MaxSideways, MaxSideways);
    float velocity = Host::Random::Range(minVelocity, maxVelocity);
    // From x = -speed at the launch line toward the other side.
    item->Launch(velocity, sideways, -sideways);
    co_await Host::WaitForSeconds(m->interval);
  }
}

void Controller::ProcessInput() {
  Model* m = model.Get();
  if (!m) return;
  Host::Vector3 pointer = Host::Input::MousePosition();
  if (Host::Input::GetMouseButton(0)) {
    Host::Vector3 delta = pointer - m->lastMousePos;
    // The movement since the last frame is compared squared, so 20 pixels count as 400.
    if (delta.SqrMagnitude() >= m->RequiredSliceForce()) {
      if (Host::Camera* camera = Host::Camera::Main()) {
        Host::Vector3 world = camera->ScreenToWorldPoint(pointer);
        Cut(Host::Vector3(world.x, world.y, -1));
      }
    }
    // The count restarts even when lives are full; the big log then needs bigWoodInterval new
    // cuts.
    if (m->cuttedCount() >= m->lifeResetInterval) {
      m->enableBigWood = true;
      m->SetCuttedCount(0);
      if (m->life < m->maxLife) {
        m->life += 1;
        if (View* v = view.Get()) v->AddLife();
      }
    }
  }
  // Updated with the button up as well, so a press is measured from the previous frame's position,
  // not from the end of the last stroke.
  m->lastMousePos = pointer;
}

void Controller::Cut(Host::Vector3 point) {
  Model* m = model.Get();
  View* v = view.Get();
  if (!m || !v) return;
  v->MoveBlade(point);
  Host::Physics2D::OverlapPointNonAlloc(Host::Vector2(point.x, point.y), mHits, kItemLayerMask);
  m->cuttedItems.clear();
  // Held as references because handling one item may destroy another's collider; those come back
  // null and are skipped.
  for (Host::Collider2D* c : mHits) m->cuttedItems.emplace_back(c);
  for (const Host::Ref<Host::Collider2D>& ref : m->cuttedItems) {
    Host::Collider2D* collider = ref.Get();
    if (!collider) continue;
    GameItem* item = collider->GetComponent<GameItem>();
    if (!item) {
      Debugger::LogError("A collider on the item layer has no game item: " + collider->GetSceneObject().Name(),
                         &collider->GetSceneObject());
      continue;
    }
    // A swipe can stay over the same item for several frames; it scores only once.
    if (item->isTouched) continue;
    item->OnTouch();
    if (item->itemType() == ItemType::BigWood) v->DisplayText(GameText("hit"), point);
    m->score += 1;
    m->SetCuttedCount(m->cuttedCount() + 1);
    v->ShakeCamera();
    v->OnItemCut(*item, point);
  }
}

void Controller::LoseLife() {
  Controller* c = Instance();
  if (!c) return;
  Model* m = c->model.Get();
  // Items that drop while the game is paused or over cost nothing.
  if (!m || !m->isPlaying) return;
  if (View* v = c->view.Get()) v->RemoveLife();
  m->life -= 1;
  if (m->life <= 0) c->OnEnd();
}

void Controller::EndGame() {
  if (Controller* c = Instance()) c->OnEnd();
}

void Controller::OnEnd() {
  Model* m = model.Get();
  if (!m) return;
  // Asks for an interstitial; the placement decides whether one shows. Nothing is waited for.
  VantorEngine::AdsManager::ShowAdIfAny();
  // Set before the cleanup, so a LoseLife call during it cannot end the game a second time.
  m->isPlaying = false;
  StopAllRoutines();
  CancelInvoke("Launch");
  Vantor::Clear();
  SoundManager::StopMusic();
  Host::Time::SetTimeScale(1);
  // Compared before the best score is written. With a best of 50, a score of 50 is stored again
  // but is not a new best; 51 is.
  m->newBest = m->score > m->bestScore();
  if (m->score >= m->bestScore()) VantorEngine::Serialization::R2::integers::BestScore.SetValue(m->score);
  GamePreferences::Save();
  GameEndEvent.Invoke();
}

void Controller::OnPause() {
  Model* m = model.Get();
  if (!m) return;
  m->isPaused = !m->isPaused;
  m->isPlaying = !m->isPaused;
  GamePauseEvent.Invoke();
  if (m->isPaused) {
    // Kept so that resuming restores the speed in force before the pause, which need not be 1.
    m->timeScaleBeforePause = Host::Time::TimeScale();
    Host::Time::SetTimeScale(0);
    SoundManager::PauseMusic();
  } else {
    SoundManager::ResumeMusic();
    Host::Time::SetTimeScale(m->timeScaleBeforePause);
  }
}

}  // namespace Skarvik
