#pragma once
// A weak reference to a plain framework object (a record or a sequence) that is not a scene object.
// Timers and tween callbacks outlive the call that made them, so they hold one of these instead of
// a pointer: it reads as empty once the object has been destroyed.

#include <memory>

namespace VantorEngine {

template <class T>
class WeakRef {
 public:
  WeakRef() = default;
  explicit WeakRef(std::weak_ptr<T* const> token) : mToken(std::move(token)) {}
  // The object, or nullptr once it is gone.
  T* Get() const {
    auto t = mToken.lock();
    return t ? *t : nullptr;
  }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const WeakRef& o) const { return Get() == o.Get(); }

 private:
  std::weak_ptr<T* const> mToken;
};

// Held by the object itself; every WeakRef made from it expires when the object is destroyed.
template <class T>
class WeakSelf {
 public:
  explicit WeakSelf(T* self) : mToken(std::make_shared<T* const>(self)) {}
  WeakSelf(const WeakSelf&) = delete;
  WeakSelf& operator=(const WeakSelf&) = delete;
  WeakRef<T> Ref() const { return WeakRef<T>(mToken); }

 private:
  std::shared_ptr<T* const> mToken;
};

}  // namespace VantorEngine
