/*
 * Forwards the observer interface to one Host::Event, where adding, removing and lookup must all
 * build the key from the same Observer pointer.
 */
#include "engine/core/Observable.h"

#include "engine/core/Debugger.h"

namespace VantorEngine::DesignPatterns {

void Observable::AddObserver(Observer* obs) {
  if (!obs) {
    Debugger::LogError("[Observable] A null observer cannot be added");
    return;
  }
  Host::EventKey key(static_cast<const void*>(obs));
  if (auto* component = dynamic_cast<Host::Object*>(obs)) {
    // A scene component is reached by handle, so nothing dangles once it is destroyed.
    Host::Ref<Host::Object> ref(*component);
    observers.Add(ref, key, [ref](const std::any& obj) {
      // The handle yields a Host::Object, so a second dynamic_cast crosses back to the Observer
      // side.
      if (auto* o = dynamic_cast<Observer*>(ref.Get())) o->OnChanged(obj);
    });
  } else {
    // Other observers are captured as a plain pointer and must be removed before they are
    // destroyed.
    observers.Add(key, [obs](const std::any& obj) { obs->OnChanged(obj); });
  }
}

void Observable::RemoveAllObservers() { observers.Clear(); }

void Observable::RemoveObserver(Observer* obs) { observers.RemoveFirst(Host::EventKey(static_cast<const void*>(obs))); }

void Observable::NotifyObservers(const std::any& obj) { observers.InvokeByIndex(obj); }

bool Observable::HasObserver(Observer* obs) {
  return observers.Contains(Host::EventKey(static_cast<const void*>(obs)));
}

}  // namespace VantorEngine::DesignPatterns
