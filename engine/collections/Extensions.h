#pragma once
// The general helpers of VantorEngine::Extensions: conversions, predicates, texts and scene
// objects. They live directly in the namespace, so framework code calls them as
// `Extensions::ReplaceFirst(...)`; other headers add their own members to the same namespace.

#include <concepts>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/collections/Array.h"
#include "host/core/Math.h"
#include "host/scene/SceneObject.h"

namespace VantorEngine::Extensions {

inline int ToInt(bool b) { return b ? 1 : 0; }
inline bool ToBool(int n) { return n != 0; }

// ---- Negated predicates ----

// A callable that answers the opposite of the one it holds, for the same arguments.
template <class P>
class Negation {
 public:
  explicit Negation(P predicate) : mPredicate(std::move(predicate)) {}
  template <class... A>
  requires std::predicate<const P&, A...>
  bool operator()(A&&... args) const { return !std::invoke(mPredicate, std::forward<A>(args)...); }
  template <class... A>
  requires std::predicate<P&, A...> &&(!std::predicate<const P&, A...>)bool operator()(A&&... args) {
    return !std::invoke(mPredicate, std::forward<A>(args)...);
  }

 private:
  P mPredicate;
};

namespace detail {
template <class T>
struct IsStdFunction : std::false_type {};
template <class R, class... A>
struct IsStdFunction<std::function<R(A...)>> : std::true_type {};
}  // namespace detail

// A new predicate that negates `predicate` for the same argument(s). Cheap: the result holds the
// callable itself, no type erasure.
template <class P>
requires(!detail::IsStdFunction<std::remove_cvref_t<P>>::value) Negation<std::decay_t<P>> Not(P&& predicate) {
  return Negation<std::decay_t<P>>(std::forward<P>(predicate));
}

// A predicate held as a value of a fixed signature (stored in a field, passed across an interface):
// the negation comes back in the same form, with the same parameter list.
template <class... A>
std::function<bool(A...)> Not(const std::function<bool(A...)>& predicate) {
  return [predicate](A... args) { return !predicate(std::forward<A>(args)...); };
}

// ---- Sequences sharing a caller's position ----

// A single-pass sequence over what remains between an iterator the caller owns and its end.
// Iterating it advances the caller's iterator itself, so whatever a loop consumed is gone from the
// caller's position as well; once the end is reached a second pass yields nothing. Copies share
// the same caller's iterator, which must outlive them.
template <std::input_iterator I, std::sentinel_for<I> S>
class SharedEnumeration {
 public:
  class iterator {
   public:
    using iterator_concept = std::input_iterator_tag;
    using value_type = std::iter_value_t<I>;
    using difference_type = std::iter_difference_t<I>;

    iterator() = default;
    iterator(I* current, S end) : mCurrent(current), mEnd(std::move(end)) {}
    decltype(auto) operator*() const { return **mCurrent; }
    iterator& operator++() {
      ++*mCurrent;
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& it, std::default_sentinel_t) { return *it.mCurrent == it.mEnd; }

   private:
    I* mCurrent = nullptr;
    S mEnd{};
  };

  SharedEnumeration(I& current, S end) : mCurrent(&current), mEnd(std::move(end)) {}

  iterator begin() const { return iterator(mCurrent, mEnd); }
  std::default_sentinel_t end() const { return std::default_sentinel; }

 private:
  I* mCurrent;
  S mEnd;
};

// `current` is taken by reference and advanced by the loop; a temporary iterator is refused, since
// nothing would be left to share.
template <std::input_iterator I, std::sentinel_for<I> S>
SharedEnumeration<I, S> ToEnumerable(I& current, S end) {
  return SharedEnumeration<I, S>(current, std::move(end));
}
template <std::input_iterator I, std::sentinel_for<I> S>
void ToEnumerable(I&& current, S end) = delete;

// `action(key, value)` for every entry, in the dictionary's own order.
template <class Map, class F>
void ForEach(Map&& dictionary, F&& action) {
  for (auto&& entry : dictionary) std::invoke(action, entry.first, entry.second);
}

// ---- Texts ----

// `source` with its first (last) occurrence of `find` replaced by `replace`. Throws
// std::invalid_argument when `find` does not occur in `source`.
std::string ReplaceFirst(std::string_view source, std::string_view find, std::string_view replace);
std::string ReplaceLast(std::string_view source, std::string_view find, std::string_view replace);

// Whether the character, lower-cased, is one of a..z (ASCII letters only).
bool IsInAlphabet(char c);

// ---- Scene objects ----

// T on the object if it has one, else a new T added to it.
template <class T>
requires std::derived_from<T, Host::Component> T& GetOrAddComponent(Host::SceneObject& object) {
  if constexpr (std::derived_from<T, Host::Transform>) {
    // Every object has its transform, chosen when the object is made: a derived transform kind
    // cannot be added later, so ask for it with GetComponent instead.
    static_assert(std::is_same_v<T, Host::Transform>, "a transform kind comes with the object");
    return object.GetTransform();
  } else {
    if (T* existing = object.GetComponent<T>()) return *existing;
    return object.AddComponent<T>();
  }
}
template <class T>
requires std::derived_from<T, Host::Component> T& GetOrAddComponent(const Host::Component& child) {
  return GetOrAddComponent<T>(child.GetSceneObject());
}

// The scene objects of the direct children, in child order.
List<Host::SceneObject*> GetChilds(const Host::SceneObject& object);
// Every live component on the object, in the host's order (the transform first).
Array<Host::Component*> GetAllComponents(const Host::SceneObject& object);

inline Host::Quaternion ToQuaternion(Host::Vector4 vect) { return {vect.x, vect.y, vect.z, vect.w}; }
inline Host::Vector4 ToVector4(Host::Quaternion quaternion) {
  return {quaternion.x, quaternion.y, quaternion.z, quaternion.w};
}

}  // namespace VantorEngine::Extensions
