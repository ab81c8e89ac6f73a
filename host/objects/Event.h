#pragma once
// A multicast event: an ordered list of handlers called in the order they were added. The host's
// events, the framework's scene-change notification, the game's events and the observer list of an
// Observable are all this one type.
//
// A handler can be removed by the token Add returned, or by its key (EventKey): a plain function
// is its own key, so `Remove(&Clear)` undoes `Add(&Clear)`, and an object's operation added with
// `Add(object, &T::Operation)` is removed by `Remove(object, &T::Operation)`. A handler bound to a
// scene object or component (an owner) is skipped, and dropped, once that owner has been destroyed,
// so an event never calls into a dead behaviour; such a handler reaches its owner by handle.
//
// Handlers may add or remove handlers while the event is raised. Invoke calls the list as it was
// when the raise began: a handler added during it is not called in it, a handler removed during it
// is not called after its removal. InvokeByIndex walks the list as it stands at each step instead.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "host/objects/Object.h"

namespace Host {

// What identifies a handler for removal: the object it belongs to, compared by address and never
// followed, and its operation (a function or member-function pointer), compared as its own type
// with ==. A key made from an object alone identifies every handler of that object added under
// such a key (an observer). The empty key identifies nothing.
class EventKey {
 public:
  EventKey() = default;
  template <class R, class... A>
  explicit EventKey(R (*function)(A...)) {
    SetOperation(function);
  }
  template <class T, class M>
  requires std::is_member_function_pointer_v<M> EventKey(const T& object, M operation)
      : mObject(static_cast<const void*>(std::addressof(object))) {
    SetOperation(operation);
  }
  explicit EventKey(const void* object) : mObject(object) {}

  EventKey(const EventKey& other) : mObject(other.mObject), mKind(other.mKind) {
    if (mKind) mKind->copy(mOperation, other.mOperation);
  }
  EventKey& operator=(const EventKey& other) {
    if (this == &other) return *this;
    mObject = other.mObject;
    mKind = other.mKind;
    if (mKind) mKind->copy(mOperation, other.mOperation);
    return *this;
  }

  bool IsEmpty() const { return !mObject && !mKind; }
  bool operator==(const EventKey& other) const {
    if (mObject != other.mObject) return false;
    if (!mKind || !other.mKind) return mKind == other.mKind;
    return mKind->type == other.mKind->type && mKind->same(mOperation, other.mOperation);
  }

 private:
  // How to compare and copy the operation held in mOperation, one per operation type.
  struct OperationKind {
    const std::type_info& type;
    bool (*same)(const void*, const void*);
    void (*copy)(void* to, const void* from);
  };
  template <class Op>
  static const Op& Held(const void* storage) {
    return *std::launder(static_cast<const Op*>(storage));
  }
  template <class Op>
  static inline const OperationKind kKind{typeid(Op),
                                          [](const void* a, const void* b) { return Held<Op>(a) == Held<Op>(b); },
                                          [](void* to, const void* from) { ::new (to) Op(Held<Op>(from)); }};

  template <class Op>
  void SetOperation(Op operation) {
    static_assert(sizeof(Op) <= sizeof(mOperation) && alignof(Op) <= alignof(void*));
    static_assert(std::is_trivially_destructible_v<Op>);
    ::new (static_cast<void*>(mOperation)) Op(operation);
    mKind = &kKind<Op>;
  }

  const void* mObject = nullptr;
  const OperationKind* mKind = nullptr;
  // Room for a member-function pointer (two words in the ABIs we build for).
  alignas(void*) unsigned char mOperation[2 * sizeof(void*)];
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = std::uint64_t;

  Token Add(Handler handler) { return Push(std::move(handler), {}, {}); }
  Token Add(void (*fn)(Args...)) { return Push(fn, EventKey(fn), {}); }
  // Bound to `owner`: dropped once the owner is destroyed.
  template <class T>
  Token Add(const Ref<T>& owner, Handler handler) {
    return Push(std::move(handler), {}, owner.Id());
  }
  // With a key for Remove(key); an owner, when given, binds it as above.
  Token Add(const EventKey& key, Handler handler) { return Push(std::move(handler), key, {}); }
  template <class T>
  Token Add(const Ref<T>& owner, const EventKey& key, Handler handler) {
    return Push(std::move(handler), key, owner.Id());
  }
  // An operation of an object, keyed by both. A scene object or component is held by handle and
  // bound as the owner; any other object must outlive the handler or remove it first.
  template <class T, class C>
  requires std::is_base_of_v<C, T> Token Add(T& object, void (C::*operation)(Args...)) {
    EventKey key(object, operation);
    if constexpr (std::is_base_of_v<Object, T>) {
      Ref<T> ref(object);
      return Push(
          [ref, operation](Args... args) {
            if (T* o = ref.Get()) (o->*operation)(std::forward<Args>(args)...);
          },
          key, ref.Id());
    } else {
      return Push([&object, operation](Args... args) { (object.*operation)(std::forward<Args>(args)...); }, key, {});
    }
  }

  // Removes the handler added under this token; false when none matched.
  bool Remove(Token token) {
    auto& entries = mList->entries;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (it->token == token && it->alive) return Erase(*mList, *it);
    return false;
  }
  bool Remove(void (*fn)(Args...)) { return Remove(EventKey(fn)); }
  template <class T, class C>
  requires std::is_base_of_v<C, T>
  bool Remove(T& object, void (C::*operation)(Args...)) { return Remove(EventKey(object, operation)); }
  // Removes the last handler added under this key (the one a delegate's removal takes); false when
  // none matched. A handler whose owner is gone matches no key.
  bool Remove(const EventKey& key) {
    auto& entries = mList->entries;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (Matches(*it, key)) return Erase(*mList, *it);
    return false;
  }
  // Removes the first handler added under this key (the one a list's removal takes).
  bool RemoveFirst(const EventKey& key) {
    for (auto& e : mList->entries)
      if (Matches(e, key)) return Erase(*mList, e);
    return false;
  }
  bool Contains(const EventKey& key) const {
    auto& entries = mList->entries;
    return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return Matches(e, key); });
  }
  void Clear() {
    for (auto& e : mList->entries) e.alive = false;
    ++mList->removals;
    if (mList->raising == 0) Compact(*mList);
  }

  int Count() const {
    int n = 0;
    for (auto& e : mList->entries) n += e.alive && !OwnerGone(e);
    return n;
  }
  bool Empty() const { return Count() == 0; }
  explicit operator bool() const { return !Empty(); }

  // A raise works on the list alone, which it keeps alive, so a handler may destroy the event.
  void Invoke(Args... args) {
    std::shared_ptr<List> list = mList;
    auto& entries = list->entries;
    ++list->raising;
    std::size_t n = entries.size();
    for (std::size_t i = 0; i < n && i < entries.size(); ++i) {
      Entry& e = entries[i];
      if (!e.alive) continue;
      if (OwnerGone(e)) {
        e.alive = false;
        ++list->removals;
        continue;
      }
      Handler h = e.handler;  // the entry may be erased while it runs
      h(args...);
    }
    if (--list->raising == 0) Compact(*list);
  }
  void operator()(Args... args) { Invoke(args...); }

  // Calls the handlers by their place in the list, re-reading its length before each call, the way
  // a loop over a list by index does: a handler added during the raise is called in it, and a
  // handler removed during it shifts the later ones down, so the one right after it is passed over.
  // A handler whose owner is gone keeps its place in the raise without being called.
  void InvokeByIndex(Args... args) {
    std::shared_ptr<List> list = mList;
    auto& entries = list->entries;
    ++list->raising;
    // entries[at] is the first entry not yet looked at, `before` the places taken ahead of it; both
    // stay valid while nothing is removed, so a raise with no removals walks the list once.
    std::size_t at = 0, before = 0;
    std::uint64_t removals = list->removals;
    for (std::size_t place = 0;; ++place) {
      if (removals != list->removals) {
        at = before = 0;
        removals = list->removals;
      }
      while (at < entries.size() && !(entries[at].alive && before++ == place)) ++at;
      if (at == entries.size()) break;
      Entry& e = entries[at++];
      if (OwnerGone(e)) continue;
      Handler h = e.handler;  // the entry may be erased, or the list grow, while it runs
      h(args...);
    }
    if (--list->raising == 0) {
      for (auto& e : entries)
        if (e.alive && OwnerGone(e)) e.alive = false;
      Compact(*list);
    }
  }

 private:
  struct Entry {
    Handler handler;
    EventKey key;
    ObjectId owner;
    Token token;
    bool alive;
  };
  struct List {
    std::vector<Entry> entries;
    int raising = 0;             // raises in progress: removed entries wait for their end
    std::uint64_t removals = 0;  // entries turned dead so far; a raise by index re-finds its place
  };
  static bool OwnerGone(const Entry& e) { return !e.owner.IsNull() && detail::ResolveObject(e.owner) == nullptr; }
  static bool Matches(const Entry& e, const EventKey& key) {
    return e.alive && !key.IsEmpty() && e.key == key && !OwnerGone(e);
  }
  Token Push(Handler h, const EventKey& key, ObjectId owner) {
    Token t = ++mNextToken;
    mList->entries.push_back(Entry{std::move(h), key, owner, t, true});
    return t;
  }
  static bool Erase(List& list, Entry& e) {
    e.alive = false;
    ++list.removals;
    if (list.raising == 0) Compact(list);
    return true;
  }
  static void Compact(List& list) {
    std::erase_if(list.entries, [](const Entry& e) { return !e.alive; });
  }

  std::shared_ptr<List> mList = std::make_shared<List>();
  Token mNextToken = 0;
};

}  // namespace Host
