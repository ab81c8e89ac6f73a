#pragma once
// The subject-listener pattern: an Observable behaviour keeps an ordered list of observers and
// tells each of them of every change.

#include <any>
#include <vector>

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
  // Appends; an observer added twice is told twice.
  void AddObserver(Observer* obs) override;
  void RemoveAllObservers() override;
  // Removes the first registration; absent observers are ignored.
  void RemoveObserver(Observer* obs) override;
  // Tells each observer in list order, re-reading the list's length before each call: one added
  // during the pass is told in it, and removing one shifts the later ones down (the next is skipped).
  // An observer that is a scene component and has been destroyed is passed over, never called.
  void NotifyObservers(const std::any& obj) override;
  bool HasObserver(Observer* obs) override;

  int ObserverCount() const { return static_cast<int>(observers.size()); }

 private:
  struct Entry {
    Observer* observer;
    Host::ObjectId id;  // set when the observer is a scene component
  };
  std::vector<Entry> observers;
};

}  // namespace VantorEngine::DesignPatterns
