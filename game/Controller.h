#pragma once
// The flow of a game: starts it when the player presses the start control, launches a wave of items
// every second, turns fast swipes into cuts, counts the score and the cut cycles, takes and gives
// lives, ends the game and pauses it. It writes the Model and tells the View what to show, by
// direct calls and through the three game events the view subscribes to.

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/collections/Array.h"
#include "game/GameEvent.h"
#include "host/objects/Event.h"
#include "host/objects/Object.h"
#include "host/scene/SceneObject.h"
#include "host/scene/Template.h"
#include "host/physics/Physics.h"

namespace Skarvik {

class Model;
class View;
class GameItem;

class Controller : public Host::Behaviour {
 public:
  using Action = std::function<void()>;

  Controller();

  // The controller most recently created (nullptr once it is gone).
  static Controller* Instance() { return sInstance.Get(); }

  Host::Event<> GameStartEvent;
  Host::Event<> GameEndEvent;
  Host::Event<> GamePauseEvent;

  Host::Ref<Model> model;
  Host::Ref<View> view;
  // The ordinary logs: the registry's "WoodA", "WoodB", "WoodC".
  VantorEngine::Array<std::shared_ptr<const Host::ObjectTemplate>> templates;

  // Subscribes an operation of an object to a game event of the first active controller in the
  // scene; nothing when there is none. Unsubscribing removes the handler of the same object and
  // operation. A scene component as object is unsubscribed by itself once it is destroyed.
  template <class T>
  static void RegisterEvent(GameEvent evt, T& object, void (T::*operation)()) {
    Subscribe(evt, Key(&object, operation), OwnerOf(object), [&object, operation] { (object.*operation)(); });
  }
  template <class T>
  static void UnRegisterEvent(GameEvent evt, T& object, void (T::*operation)()) {
    Unsubscribe(evt, Key(&object, operation));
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
  // A handler's identity: the object and the bytes of its operation.
  struct HandlerKey {
    const void* object = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> operation{};
    bool operator==(const HandlerKey&) const = default;
  };
  template <class T>
  static HandlerKey Key(T* object, void (T::*operation)()) {
    static_assert(sizeof(operation) <= sizeof(HandlerKey::operation));
    HandlerKey k;
    k.object = object;
    std::memcpy(k.operation.data(), &operation, sizeof(operation));
    return k;
  }
  template <class T>
  static Host::Object* OwnerOf(T& object) {
    if constexpr (std::is_base_of_v<Host::Object, T>) return &static_cast<Host::Object&>(object);
    else return nullptr;
  }
  struct Subscription {
    GameEvent evt;
    HandlerKey key;
    Host::Event<>::Token token;
  };
  static void Subscribe(GameEvent evt, HandlerKey key, Host::Object* owner, Action action);
  static void Unsubscribe(GameEvent evt, HandlerKey key);
  Host::Event<>* EventOf(GameEvent evt);
  // The event of the first active controller in the scene (nullptr, and no controller, when there
  // is none).
  static Host::Event<>* ListeningEvent(GameEvent evt, Controller*& controller);
  Host::Routine LaunchRoutine();
  void Cut(Host::Vector3 worldPoint);

  // The big log's and the bomb's templates, looked up once (a registry lookup costs an allocation).
  std::shared_ptr<const Host::ObjectTemplate> BigWoodTemplate();
  std::shared_ptr<const Host::ObjectTemplate> BombTemplate();

  static Host::Ref<Controller> sInstance;
  std::shared_ptr<const Host::ObjectTemplate> mBigWood;
  std::shared_ptr<const Host::ObjectTemplate> mBomb;
  std::vector<Subscription> mSubscriptions;
  std::vector<Host::Collider2D*> mHits;  // reused by every cutting frame
};

}  // namespace Skarvik
