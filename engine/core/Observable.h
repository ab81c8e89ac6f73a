#pragma once
// The subject-listener pattern: an Observable behaviour keeps an ordered list of observers and
// tells each of them of every change. The list is a Host::Event: an observer that is a scene
// component is held by handle and passed over once it has been destroyed.

#include <any>

#include "host/objects/Event.h"
#include "host/scene/SceneObject.h"

namespace VantorEngine::DesignPatterns {

class Observer {
 public:
  virtual ~Observer() = default;
  // `obj` is what changed (the game's model passes itself).
  virtual void OnChanged(const std::any& obj) = 0;
};

class IObservable {
 public:
  virtual ~IObservable() = default;
  virtual void AddObserver(Observer* obs) = 0;
  virtual void RemoveAllObservers() = 0;
  virtual void RemoveObserver(Observer* obs) = 0;
  virtual void NotifyObservers(const std::any& obj) = 0;
  virtual bool HasObserver(Observer* obs) = 0;
};

class Observable : public Host::Behaviour, public IObservable {
 public:
  // Appends; an observer added twice is told twice. A null observer is refused.
  void AddObserver(Observer* obs) override;
  void RemoveAllObservers() override;
  // Removes the first registration; absent observers are ignored.
  void RemoveObserver(Observer* obs) override;
  // Tells each observer in list order, re-reading the list's length before each call: one added
  // during the pass is told in it, and removing one shifts the later ones down (the next is skipped).
  // An observer that is a scene component and has been destroyed is passed over, never called.
  void NotifyObservers(const std::any& obj) override;
  bool HasObserver(Observer* obs) override;

  // The observers still there to be told.
  int ObserverCount() const { return observers.Count(); }

 private:
  // Each observer's handler is keyed by the observer's address, compared and never followed.
  Host::Event<const std::any&> observers;
};

}  // namespace VantorEngine::DesignPatterns
