#pragma once
// A multicast callback: actions that take the object they report on, called in the order they were
// added. While the list is being called it does not change under the running actions: actions
// added then wait for the next call, and a clear takes effect once the call is over (the actions
// of the call still run), so an action may add, clear or reset freely.
//
// The first action is kept inline: a tween's update callback is called every frame, and reaching it
// must not cost a trip to a separate heap block. Which lists are being called is kept on a chain of
// the calling frames (one per thread) rather than in each list, so a list is one action and one
// pointer: every byte of a tween counts when a frame walks through many of them.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace VantorEngine::Interpolations {

namespace detail {
// A call in progress: the list being called and the call it runs inside of.
struct CallbackCall {
  const void* list;
  const CallbackCall* outer;
};
inline thread_local const CallbackCall* tCallbackCalls = nullptr;
}  // namespace detail

template <class Target>
class CallbackList {
 public:
  using Callback = std::function<void(Target&)>;

  CallbackList() = default;
  CallbackList(const CallbackList& other) {
    for (auto& c : other.Snapshot()) Add(std::move(c));
  }
  // Assigning replaces the actions, with the same rules as Clear followed by Add.
  CallbackList& operator=(const CallbackList& other) {
    if (this == &other) return *this;
    std::vector<Callback> items = other.Snapshot();
    Clear();
    for (auto& c : items) Add(std::move(c));
    return *this;
  }

  // A missing action is ignored.
  void Add(Callback callback) {
    if (!callback) return;
    if (Invoking()) {
      More().pending.push_back(std::move(callback));
    } else if (!mFirst) {
      mFirst = std::move(callback);
    } else {
      More().rest.push_back(std::move(callback));
    }
  }
  void Clear() {
    if (Invoking()) {
      More().cleared = true;
      mMore->pending.clear();
      return;
    }
    mFirst = nullptr;
    if (mMore) mMore->rest.clear();
  }
  // The actions the next call will run.
  int Count() const {
    std::size_t n = 0;
    if (!(mMore && mMore->cleared)) n += (mFirst ? 1 : 0) + (mMore ? mMore->rest.size() : 0);
    if (mMore) n += mMore->pending.size();
    return static_cast<int>(n);
  }
  bool Empty() const { return Count() == 0; }
  explicit operator bool() const { return !Empty(); }

  // Always inlined: a tween's step calls it every frame, and a call more per tween shows.
  [[gnu::always_inline]] void Invoke(Target& target) {
    if (!mFirst) return;  // mFirst is set whenever the list has an action
    Guard guard(*this);
    mFirst(target);
    if (mMore) {
      const std::size_t n = mMore->rest.size();
      for (std::size_t i = 0; i < n; ++i) mMore->rest[i](target);
    }
  }

 private:
  struct Overflow {
    std::vector<Callback> rest;     // the actions after the first
    std::vector<Callback> pending;  // added while a call runs
    bool cleared = false;           // cleared while a call runs
  };
  struct Guard {
    explicit Guard(CallbackList& l) : list(l), call{&l, detail::tCallbackCalls} { detail::tCallbackCalls = &call; }
    ~Guard() {
      detail::tCallbackCalls = call.outer;
      if (list.mMore && !list.Invoking()) list.Settle();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    CallbackList& list;
    detail::CallbackCall call;
  };

  // True while a call of this list runs (in this thread): actions added or cleared wait for its end.
  bool Invoking() const {
    for (const detail::CallbackCall* c = detail::tCallbackCalls; c; c = c->outer)
      if (c->list == this) return true;
    return false;
  }

  Overflow& More() {
    if (!mMore) mMore = std::make_unique<Overflow>();
    return *mMore;
  }
  void Settle() {
    std::vector<Callback> pending = std::move(mMore->pending);
    mMore->pending.clear();
    if (mMore->cleared) {
      mMore->cleared = false;
      mFirst = nullptr;
      mMore->rest.clear();
    }
    for (auto& c : pending) Add(std::move(c));
  }
  std::vector<Callback> Snapshot() const {
    std::vector<Callback> out;
    if (!(mMore && mMore->cleared)) {
      if (mFirst) out.push_back(mFirst);
      if (mMore) out.insert(out.end(), mMore->rest.begin(), mMore->rest.end());
    }
    if (mMore) out.insert(out.end(), mMore->pending.begin(), mMore->pending.end());
    return out;
  }

  Callback mFirst;
  std::unique_ptr<Overflow> mMore;
};

}  // namespace VantorEngine::Interpolations
