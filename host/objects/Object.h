#pragma once
// Identity and weak references for everything that lives in the scene.
//
// Every scene object and component registers in one process-wide table of generation-checked
// slots. A Ref<T> stores only the slot index and generation; it resolves to the object while the
// object lives and reads as empty from the moment the object is destroyed, even before its memory
// is released at the end of the frame. Nothing outside the owning containers keeps a raw pointer.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

namespace Host {

struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0: no object
  constexpr bool IsNull() const { return generation == 0; }
  constexpr bool operator==(const ObjectId&) const = default;
};

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  ObjectId Id() const { return mId; }
  // True from the moment Destroy was requested for this object.
  bool IsDestroyed() const { return mDestroyed; }

 protected:
  Object();
  // Releases the slot: every Ref to this object reads as empty from now on.
  void ReleaseIdentity();
  bool mDestroyed = false;

 private:
  ObjectId mId;
};

namespace detail {
Object* ResolveObject(ObjectId id);
}

template <class T>
class Ref {
 public:
  constexpr Ref() = default;
  constexpr Ref(std::nullptr_t) {}
  Ref(T* object) : mId(object ? static_cast<const Object*>(object)->Id() : ObjectId{}) {}
  Ref(T& object) : mId(static_cast<const Object&>(object).Id()) {}
  template <class U>
  requires std::is_base_of_v<T, U> &&(!std::is_same_v<T, U>)Ref(const Ref<U>& other) : Ref(other.Get()) {}

  // The object, or nullptr once it has been destroyed.
  T* Get() const {
    if (mId.IsNull()) return nullptr;
    return static_cast<T*>(detail::ResolveObject(mId));
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsAlive() const { return Get() != nullptr; }
  ObjectId Id() const { return mId; }
  void Reset() { mId = {}; }
  bool operator==(const Ref& o) const { return mId == o.mId; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

 private:
  template <class U>
  friend class Ref;
  ObjectId mId;
};

template <class T>
Ref(T*) -> Ref<T>;
template <class T>
Ref(T&) -> Ref<T>;

}  // namespace Host
