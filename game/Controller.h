#pragma once
// The flow of a game: starts it when the player presses the start control, launches a wave of items
// every second, turns fast swipes into cuts, counts the score and the cut cycles, takes and gives
// lives, ends the game and pauses it. It writes the Model and tells the View what to show, by
// direct calls and through the three game events the view subscribes to.

#include <memory>
#include <type_traits>
#include <vector>

#include "engine/collections/Array.h"
#include "game/GameEvent.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"
#include "host/physics/Physics.h"
#include "host/scene/SceneObject.h"
#include "host/scene/Template.h"

namespace Skarvik {

class Model;
class View;
class GameItem;

class Controller : public Host::Behaviour {
 public:
  Controller();

  // The controller most recently created (nullptr once it is gone).
  static Controller* Instance() { return sInstance.Get(); }

  // The throws: sideways speeds up to this either way (an item starts at x = -speed), upward
  // speeds in the ordinary range, the big log's fixed.
  static constexpr float MaxSideways = 1.6f;
  static constexpr float MinVelocity = 1.65f;
  static constexpr float MaxVelocity = 2.75f;
  static constexpr float BigWoodVelocity = 2.0f;

  Host::Event<> GameStartEvent;
  Host::Event<> GameEndEvent;
  Host::Event<> GamePauseEvent;

  Host::Ref<Model> model;
  Host::Ref<View> view;
  // The ordinary logs: the registry's "WoodA", "WoodB", "WoodC".
  VantorEngine::Array<std::shared_ptr<const Host::ObjectTemplate>> templates;

  // Subscribes an operation of an object to a game event of the first active controller in the
  // scene; nothing when there is none. Unsubscribing removes the handler of the same object and
  // operation. A scene component as object is held by handle and unsubscribed by itself once it is
  // destroyed.
  template <class T, class C>
  requires std::is_base_of_v<C, T>
  static void RegisterEvent(GameEvent evt, T& object, void (C::*operation)()) {
    if (Host::Event<>* e = ListeningEvent(evt)) e->Add(object, operation);
  }
  template <class T, class C>
  requires std::is_base_of_v<C, T>
  static void UnRegisterEvent(GameEvent evt, T& object, void (C::*operation)()) {
    if (Host::Event<>* e = ListeningEvent(evt)) e->Remove(object, operation);
  }
  // The same for a plain function.
  static void RegisterEvent(GameEvent evt, void (*action)());
  static void UnRegisterEvent(GameEvent evt, void (*action)());

  // Starts a game (the scene's start control).
  void OnStart();
  // Toggles pause (the pause and resume controls).
  void OnPause();
  void OnEnd();
  static void EndGame();
  // Takes one life (a log fell uncut); ends the game at 0.
  static void LoseLife();
  // One wave.
  void Launch();
  // Reads the pointer and cuts; every frame while a game is played.
  void ProcessInput();

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  Host::Event<>* EventOf(GameEvent evt);
  // The event of the first active controller in the scene (nullptr when there is none).
  static Host::Event<>* ListeningEvent(GameEvent evt);
  Host::Routine LaunchRoutine();
  void Cut(Host::Vector3 worldPoint);

  // The big log's and the bomb's templates, looked up once (a registry lookup costs an allocation).
  std::shared_ptr<const Host::ObjectTemplate> BigWoodTemplate();
  std::shared_ptr<const Host::ObjectTemplate> BombTemplate();

  static Host::Ref<Controller> sInstance;
  std::shared_ptr<const Host::ObjectTemplate> mBigWood;
  std::shared_ptr<const Host::ObjectTemplate> mBomb;
  std::vector<Host::Collider2D*> mHits;  // reused by every cutting frame
};

}  // namespace Skarvik
