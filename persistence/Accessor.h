#pragma once
// Callable wrappers. Differently typed getters and setters share one table through the empty marker
// interfaces; the table's user knows the exact wrapper type it stored under each key.
//   Accessor<TResult>, Accessor<T, TResult>, ... up to four arguments: `func` returns TResult.
//   Mutator<>, Mutator<T>, ... up to four arguments: `action` returns nothing.

#include <functional>
#include <utility>

namespace VantorEngine {

class IAccessor {
 public:
  virtual ~IAccessor() = default;
};

class IMutator {
 public:
  virtual ~IMutator() = default;
};

template <class... Types>
class Accessor;

template <class TResult>
class Accessor<TResult> : public IAccessor {
 public:
  explicit Accessor(std::function<TResult()> f) : func(std::move(f)) {}
  TResult Invoke() const { return func(); }
  std::function<TResult()> func;
};

template <class T, class TResult>
class Accessor<T, TResult> : public IAccessor {
 public:
  explicit Accessor(std::function<TResult(T)> f) : func(std::move(f)) {}
  TResult Invoke(T a) const { return func(std::forward<T>(a)); }
  std::function<TResult(T)> func;
};

template <class T1, class T2, class TResult>
class Accessor<T1, T2, TResult> : public IAccessor {
 public:
  explicit Accessor(std::function<TResult(T1, T2)> f) : func(std::move(f)) {}
  TResult Invoke(T1 a, T2 b) const { return func(std::forward<T1>(a), std::forward<T2>(b)); }
  std::function<TResult(T1, T2)> func;
};

template <class T1, class T2, class T3, class TResult>
class Accessor<T1, T2, T3, TResult> : public IAccessor {
 public:
  explicit Accessor(std::function<TResult(T1, T2, T3)> f) : func(std::move(f)) {}
  TResult Invoke(T1 a, T2 b, T3 c) const { return func(std::forward<T1>(a), std::forward<T2>(b), std::forward<T3>(c)); }
  std::function<TResult(T1, T2, T3)> func;
};

template <class T1, class T2, class T3, class T4, class TResult>
class Accessor<T1, T2, T3, T4, TResult> : public IAccessor {
 public:
  explicit Accessor(std::function<TResult(T1, T2, T3, T4)> f) : func(std::move(f)) {}
  TResult Invoke(T1 a, T2 b, T3 c, T4 d) const {
    return func(std::forward<T1>(a), std::forward<T2>(b), std::forward<T3>(c), std::forward<T4>(d));
  }
  std::function<TResult(T1, T2, T3, T4)> func;
};

template <class... T>
class Mutator : public IMutator {
  static_assert(sizeof...(T) <= 4, "a Mutator takes at most four arguments");

 public:
  explicit Mutator(std::function<void(T...)> a) : action(std::move(a)) {}
  void Invoke(T... args) const { action(std::forward<T>(args)...); }
  std::function<void(T...)> action;
};

}  // namespace VantorEngine
