#pragma once
// What ArrayExtensions and ListExtensions share: the loops themselves, written once over any
// random-access sequence (Array or List), and the text form of an element for Log.

#include <concepts>
#include <functional>
#include <memory>
#include <ostream>
#include <ranges>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "host/core/Random.h"
#include "host/objects/Object.h"
#include "host/system/Log.h"

namespace VantorEngine::Extensions::detail {

// An element predicate takes the element; an indexed one takes the element and its index. A
// callable that accepts both forms is used as an element predicate.
template <class F, class T>
concept ElementPredicate = std::predicate<F&, const T&>;
template <class F, class T>
concept IndexedPredicate = !ElementPredicate<F, T> && std::predicate<F&, const T&, int>;
template <class F, class T>
concept ElementAction = std::invocable<F&, const T&>;
template <class F, class T>
concept IndexedAction = !ElementAction<F, T> && std::invocable<F&, const T&, int>;

template <class S>
using ElementOf = std::ranges::range_value_t<S>;

template <class S, class T>
bool Contains(const S& sequence, const T& element) {
  for (const auto& e : sequence)
    if (e == element) return true;
  return false;
}

template <class S, class T>
int IndexOf(const S& sequence, const T& element) {
  int i = 0;
  for (const auto& e : sequence) {
    if (e == element) return i;
    ++i;
  }
  return -1;
}

template <class S, class T>
int LastIndexOf(const S& sequence, const T& element) {
  for (int i = static_cast<int>(std::ranges::size(sequence)) - 1; i >= 0; --i)
    if (sequence[i] == element) return i;
  return -1;
}

template <class S, class P>
int CountIf(const S& sequence, P& predicate) {
  int count = 0;
  for (const auto& e : sequence)
    if (std::invoke(predicate, e)) ++count;
  return count;
}

template <class S, class P>
ElementOf<S> First(const S& sequence, P& predicate) {
  for (const auto& e : sequence)
    if (std::invoke(predicate, e)) return e;
  return ElementOf<S>{};
}

template <class S, class P>
ElementOf<S> Last(const S& sequence, P& predicate) {
  for (int i = static_cast<int>(std::ranges::size(sequence)) - 1; i >= 0; --i)
    if (std::invoke(predicate, sequence[i])) return sequence[i];
  return ElementOf<S>{};
}

template <class S>
ElementOf<S> LastElement(const S& sequence) {
  auto n = std::ranges::size(sequence);
  return n == 0 ? ElementOf<S>{} : ElementOf<S>(sequence[static_cast<int>(n) - 1]);
}

template <class S, class F>
void For(const S& sequence, F& action, const std::function<void()>& callback) {
  if constexpr (ElementAction<F, ElementOf<S>>) {
    for (const auto& e : sequence) std::invoke(action, e);
  } else {
    int i = 0;
    for (const auto& e : sequence) std::invoke(action, e, i++);
  }
  if (callback) callback();
}

// Appends to `out` the elements of `sequence` not already in `out` and, when `filter` is given,
// also present in `filter`. Equality is the element's operator==, so this is quadratic: these
// helpers serve the short lists of a game, not bulk data.
template <class Out, class S, class Filter>
void AppendDistinct(Out& out, const S& sequence, const Filter* filter) {
  for (const auto& e : sequence) {
    if (filter && !Contains(*filter, e)) continue;
    if (!Contains(out, e)) out.push_back(e);
  }
}

// Picks from the host generator, so a seeded run picks the same elements every time.
template <class S>
ElementOf<S> Random(const S& sequence, const char* kind) {
  int n = static_cast<int>(std::ranges::size(sequence));
  if (n == 0) throw std::out_of_range(std::string("Random of an empty ") + kind);
  return sequence[Host::Random::Range(0, n)];
}

// For i from 0 to n - 1, swaps element i with one drawn from i..n - 1 (n excluded), the last
// position included, so the number of draws is always the length.
template <class S>
S& Shuffle(S& sequence) {
  int n = static_cast<int>(std::ranges::size(sequence));
  for (int i = 0; i < n; ++i) {
    int j = Host::Random::Range(i, n);
    using std::swap;
    swap(sequence[i], sequence[j]);
  }
  return sequence;
}

template <class S>
S& Shift(S& sequence, const char* kind) {
  int n = static_cast<int>(std::ranges::size(sequence));
  if (n == 0) throw std::out_of_range(std::string("Shift of an empty ") + kind);
  ElementOf<S> first = std::move(sequence[0]);
  for (int i = 1; i < n; ++i) sequence[i - 1] = std::move(sequence[i]);
  sequence[n - 1] = std::move(first);
  return sequence;
}

template <class Out, class S, class F>
void SelectInto(Out& out, const S& sequence, F& selector) {
  for (const auto& e : sequence) out.push_back(std::invoke(selector, e));
}

template <class Out, class S, class F>
void SelectManyInto(Out& out, const S& sequence, F& selector) {
  for (const auto& e : sequence) {
    auto&& part = std::invoke(selector, e);
    for (auto&& item : part) out.push_back(item);
  }
}

template <class Out, class S>
void TakeInto(Out& out, const S& sequence, int count) {
  int n = static_cast<int>(std::ranges::size(sequence));
  for (int i = 0; i < count && i < n; ++i) out.push_back(sequence[i]);
}

template <class P, class T>
bool Test(P& predicate, const T& element, int index) {
  if constexpr (ElementPredicate<P, T>) return std::invoke(predicate, element);
  else return std::invoke(predicate, element, index);
}

template <class Out, class S, class P>
void TakeWhileInto(Out& out, const S& sequence, P& predicate) {
  int i = 0;
  for (const auto& e : sequence) {
    if (!Test(predicate, e, i++)) break;
    out.push_back(e);
  }
}

template <class Out, class S, class P>
void WhereInto(Out& out, const S& sequence, P& predicate) {
  int i = 0;
  for (const auto& e : sequence)
    if (Test(predicate, e, i++)) out.push_back(e);
}

template <class S, class P>
bool TrueForAny(const S& sequence, P& predicate) {
  for (const auto& e : sequence)
    if (std::invoke(predicate, e)) return true;
  return false;
}

template <class S, class P>
bool TrueForAll(const S& sequence, P& predicate) {
  for (const auto& e : sequence)
    if (!std::invoke(predicate, e)) return false;
  return true;
}

// ---- Text of an element, for Log ----

template <class T>
concept Named = requires(const T& t) {
  { t.Name() } -> std::convertible_to<std::string_view>;
};
template <class T>
concept Streamable = requires(std::ostream& os, const T& t) {
  os << t;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Host::Ref<T>> : std::true_type {};

template <class T>
std::string ObjectText(const T* object) {
  if (!object) return "Null";
  if constexpr (Named<T>) {
    return std::string(object->Name());
  } else {
    std::ostringstream os;
    os << static_cast<const void*>(object);
    return os.str();
  }
}

template <class T>
std::string ElementText(const T& element) {
  if constexpr (std::is_pointer_v<T> && std::is_convertible_v<T, std::string_view>) {
    return element ? std::string(element) : std::string("Null");
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(element));
  } else if constexpr (std::is_same_v<T, bool>) {
    return element ? "True" : "False";
  } else if constexpr (std::is_pointer_v<T>) {
    return ObjectText(static_cast<const std::remove_pointer_t<T>*>(element));
  } else if constexpr (IsRef<T>::value) {
    return ObjectText(element.Get());
  } else if constexpr (std::is_enum_v<T>) {
    return std::to_string(static_cast<long long>(element));
  } else if constexpr (Named<T>) {
    return std::string(element.Name());
  } else {
    static_assert(Streamable<T>, "Log needs elements that can be written to a stream");
    std::ostringstream os;
    os << element;
    return os.str();
  }
}

// Straight to the host log, not through Debugger: the logging switch must not hide it.
template <class S>
void Log(const S& sequence) {
  for (const auto& e : sequence) Host::Log::Info(ElementText(e));
}

}  // namespace VantorEngine::Extensions::detail
