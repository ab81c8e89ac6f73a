#pragma once
// A non-owning reference to a callable, for parameters that are called during the call and never
// kept: unlike std::function it never allocates, whatever the callable captures.

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace VantorEngine {

template <class Signature>
class FunctionRef;

template <class R, class... A>
class FunctionRef<R(A...)> {
 public:
  FunctionRef() = default;
  FunctionRef(std::nullptr_t) {}
  // `f` must outlive every call through this reference (a temporary lives to the end of the
  // full-expression that passes it).
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, A...>)
      FunctionRef(F&& f)
      : mObject(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        mCall([](void* object, A... args) -> R {
          return std::invoke(*static_cast<std::remove_reference_t<F>*>(object), std::forward<A>(args)...);
        }) {
    if constexpr (std::is_pointer_v<std::remove_cvref_t<F>> || std::is_member_pointer_v<std::remove_cvref_t<F>>) {
      if (!f) mCall = nullptr;
    } else if constexpr (IsFunction<std::remove_cvref_t<F>>::value) {
      if (!f) mCall = nullptr;  // an empty std::function
    }
  }

  R operator()(A... args) const { return mCall(mObject, std::forward<A>(args)...); }
  explicit operator bool() const { return mCall != nullptr; }

 private:
  template <class T>
  struct IsFunction : std::false_type {};
  template <class S>
  struct IsFunction<std::function<S>> : std::true_type {};

  void* mObject = nullptr;
  R (*mCall)(void*, A...) = nullptr;
};

}  // namespace VantorEngine
