#pragma once
// A multicast event: an ordered list of handlers called in the order they were added.
//
// A handler can be removed by the token Add returned, or by its key: a plain function pointer is its
// own key, so `Remove(&Clear)` undoes `Add(&Clear)`. A handler added with an owner object is skipped
// (and dropped) once that owner has been destroyed, so an event never calls into a dead behaviour.
// Handlers may add or remove handlers while the event is raised; a handler added during a raise is
// not called in that raise, a handler removed during it is not called after its removal.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/objects/Object.h"

namespace Host {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = std::uint64_t;

  Token Add(Handler handler) { return Push(std::move(handler), nullptr, {}); }
  Token Add(void (*fn)(Args...)) { return Push(fn, reinterpret_cast<const void*>(fn), {}); }
  // Bound to `owner`: dropped once the owner is destroyed.
  template <class T>
  Token Add(const Ref<T>& owner, Handler handler) {
    return Push(std::move(handler), nullptr, owner.Id());
  }
  // With an explicit key for Remove(key).
  Token AddKeyed(const void* key, Handler handler) { return Push(std::move(handler), key, {}); }

  // Removes the last handler added under this token or key; false when none matched.
  bool Remove(Token token) {
    for (auto it = mEntries->rbegin(); it != mEntries->rend(); ++it)
      if (it->token == token && it->alive) return Erase(it);
    return false;
  }
  bool Remove(void (*fn)(Args...)) { return RemoveKey(reinterpret_cast<const void*>(fn)); }
  bool RemoveKey(const void* key) {
    if (!key) return false;
    for (auto it = mEntries->rbegin(); it != mEntries->rend(); ++it)
      if (it->key == key && it->alive) return Erase(it);
    return false;
  }
  void Clear() {
    for (auto& e : *mEntries) e.alive = false;
    Compact();
  }

  int Count() const {
    int n = 0;
    for (auto& e : *mEntries) n += e.alive && !OwnerGone(e);
    return n;
  }
  bool Empty() const { return Count() == 0; }
  explicit operator bool() const { return !Empty(); }

  void Invoke(Args... args) {
    // Keep the list alive even if the event's owner is destroyed by a handler.
    auto entries = mEntries;
    ++mRaising;
    std::size_t n = entries->size();
    for (std::size_t i = 0; i < n && i < entries->size(); ++i) {
      Entry& e = (*entries)[i];
      if (!e.alive) continue;
      if (OwnerGone(e)) {
        e.alive = false;
        continue;
      }
      Handler h = e.handler;  // the entry may be erased while it runs
      h(args...);
    }
    --mRaising;
    if (mRaising == 0) Compact();
  }
  void operator()(Args... args) { Invoke(args...); }

 private:
  struct Entry {
    Handler handler;
    const void* key;
    ObjectId owner;
    Token token;
    bool alive;
  };
  static bool OwnerGone(const Entry& e) { return !e.owner.IsNull() && detail::ResolveObject(e.owner) == nullptr; }
  Token Push(Handler h, const void* key, ObjectId owner) {
    Token t = ++mNextToken;
    mEntries->push_back(Entry{std::move(h), key, owner, t, true});
    return t;
  }
  template <class It>
  bool Erase(It it) {
    it->alive = false;
    if (mRaising == 0) Compact();
    return true;
  }
  void Compact() {
    mEntries->erase(std::remove_if(mEntries->begin(), mEntries->end(), [](const Entry& e) { return !e.alive; }),
                    mEntries->end());
  }

  std::shared_ptr<std::vector<Entry>> mEntries = std::make_shared<std::vector<Entry>>();
  Token mNextToken = 0;
  int mRaising = 0;
};

}  // namespace Host
