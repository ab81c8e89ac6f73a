#include "engine/core/Observable.h"

#include <algorithm>

namespace VantorEngine::DesignPatterns {

void Observable::AddObserver(Observer* obs) {
  Host::ObjectId id;
  if (auto* o = dynamic_cast<Host::Object*>(obs)) id = o->Id();
  observers.push_back(Entry{obs, id});
}

void Observable::RemoveAllObservers() { observers.clear(); }

void Observable::RemoveObserver(Observer* obs) {
  auto it = std::find_if(observers.begin(), observers.end(), [&](const Entry& e) { return e.observer == obs; });
  if (it != observers.end()) observers.erase(it);
}

void Observable::NotifyObservers(const std::any& obj) {
  for (std::size_t i = 0; i < observers.size(); ++i) {
    Entry e = observers[i];
    if (!e.id.IsNull() && Host::detail::ResolveObject(e.id) == nullptr) continue;
    e.observer->OnChanged(obj);
  }
}

bool Observable::HasObserver(Observer* obs) {
  return std::any_of(observers.begin(), observers.end(), [&](const Entry& e) { return e.observer == obs; });
}

}  // namespace VantorEngine::DesignPatterns
