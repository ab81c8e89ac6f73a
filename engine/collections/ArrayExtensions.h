#pragma once
// Operations on fixed-length arrays, used instead of writing loops.
//
// An operation that changes the length (Add, AddIFNot, RemoveAt, Remove, and the queries) returns
// a new array; the reordering ones (Shuffle, Shift) work in place and return the same array.
// Equality is the element's operator==. "Empty value" is the element type's default: no object,
// zero, all-zero colours and vectors. Random and Shuffle draw from Host::Random, so a seeded run
// repeats its picks.
//
//   using namespace VantorEngine::Extensions;
//   Array<int> a{1, 2, 3};
//   a = ArrayExtensions::Add(a, 4);       // [1, 2, 3, 4]
//   ArrayExtensions::Shift(a);            // [2, 3, 4, 1], in place

#include <functional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/collections/Array.h"
#include "engine/collections/detail/Sequence.h"

namespace VantorEngine::Extensions::ArrayExtensions {

// A copy one longer with `elem` at the end.
template <class T>
Array<T> Add(const Array<T>& array, const std::type_identity_t<T>& elem) {
  List<T> out;
  out.reserve(array.size() + 1);
  out.assign(array.begin(), array.end());
  out.push_back(elem);
  return Array<T>(std::move(out));
}

template <class T>
bool Contains(const Array<T>& array, const std::type_identity_t<T>& elem) {
  return detail::Contains(array, elem);
}

// Add when absent; otherwise (a copy of) the array as it is.
template <class T>
Array<T> AddIFNot(const Array<T>& array, const std::type_identity_t<T>& element) {
  return Contains(array, element) ? array : Add(array, element);
}

template <class T>
int Count(const Array<T>& array, const std::type_identity_t<T>& elem) {
  auto equal = [&elem](const T& e) { return elem == e; };
  return detail::CountIf(array, equal);
}

template <class T, class P>
requires detail::ElementPredicate<P, T>
int Count(const Array<T>& array, P&& predicate) { return detail::CountIf(array, predicate); }

// The first element that satisfies `predicate`, or the empty value.
template <class T, class P>
requires detail::ElementPredicate<P, T> T First(const Array<T>& array, P&& predicate) {
  return detail::First(array, predicate);
}

// The last element that satisfies `predicate`, or the empty value.
template <class T, class P>
requires detail::ElementPredicate<P, T> T Last(const Array<T>& array, P&& predicate) {
  return detail::Last(array, predicate);
}

// The last element, or the empty value for an empty array.
template <class T>
T LastElement(const Array<T>& array) {
  return detail::LastElement(array);
}

// Index of the first / last element equal to `elem`, or -1.
template <class T>
int IndexOf(const Array<T>& array, const std::type_identity_t<T>& elem) {
  return detail::IndexOf(array, elem);
}
template <class T>
int LastIndexOf(const Array<T>& array, const std::type_identity_t<T>& elem) {
  return detail::LastIndexOf(array, elem);
}

// `action(element)` or `action(element, index)` for each element in order, then `callback`.
template <class T, class F>
requires detail::ElementAction<F, T> || detail::IndexedAction<F, T>
void For(const Array<T>& array, F&& action, const std::function<void()>& callback = nullptr) {
  detail::For(array, action, callback);
}

// The distinct elements of `array` that also occur in `array2`, in the order of `array`.
template <class T>
Array<T> Intersect(const Array<T>& array, const Array<T>& array2) {
  List<T> out;
  detail::AppendDistinct(out, array, &array2);
  return Array<T>(std::move(out));
}

// The distinct elements of `array`, then those of `array2` not seen yet.
template <class T>
Array<T> Union(const Array<T>& array, const Array<T>& array2) {
  List<T> out;
  detail::AppendDistinct(out, array, static_cast<const Array<T>*>(nullptr));
  detail::AppendDistinct(out, array2, static_cast<const Array<T>*>(nullptr));
  return Array<T>(std::move(out));
}

// One host log entry (info level) per element, whatever the logging switch says.
template <class T>
void Log(const Array<T>& array) {
  detail::Log(array);
}

// The element at a random index. Throws std::out_of_range for an empty array.
template <class T>
T Random(const Array<T>& array) {
  return detail::Random(array, "array");
}

// A copy one shorter without the element at `index`. Throws std::out_of_range for an index
// outside the array.
template <class T>
Array<T> RemoveAt(const Array<T>& array, int index) {
  if (index < 0 || index >= array.Length())
    throw std::out_of_range("RemoveAt index " + std::to_string(index) + " is outside an array of length " +
                            std::to_string(array.Length()));
  List<T> out;
  out.reserve(array.size() - 1);
  for (int i = 0; i < array.Length(); ++i)
    if (i != index) out.push_back(array[i]);
  return Array<T>(std::move(out));
}

// Without the first element equal to `elem`; the array as it is when there is none.
template <class T>
Array<T> Remove(const Array<T>& array, const std::type_identity_t<T>& elem) {
  int index = IndexOf(array, elem);
  return index < 0 ? array : RemoveAt(array, index);
}

template <class T>
Array<T>& Shuffle(Array<T>& array) {
  return detail::Shuffle(array);
}

// Rotates left by one, in place: [a, b, c] becomes [b, c, a]. Throws std::out_of_range for an
// empty array.
template <class T>
Array<T>& Shift(Array<T>& array) {
  return detail::Shift(array, "array");
}

template <class T, class F>
requires std::invocable<F&, const T&>
auto Select(const Array<T>& array, F&& selector) {
  using R = std::remove_cvref_t<std::invoke_result_t<F&, const T&>>;
  List<R> out;
  out.reserve(array.size());
  detail::SelectInto(out, array, selector);
  return Array<R>(std::move(out));
}

// The sequences `selector` returns for each element, concatenated in order.
template <class T, class F>
requires std::invocable<F&, const T&> && std::ranges::range<std::invoke_result_t<F&, const T&>>
auto SelectMany(const Array<T>& array, F&& selector) {
  using R = std::ranges::range_value_t<std::invoke_result_t<F&, const T&>>;
  List<R> out;
  detail::SelectManyInto(out, array, selector);
  return Array<R>(std::move(out));
}

// The first `count` elements; all when there are fewer, none when `count` <= 0.
template <class T>
Array<T> Take(const Array<T>& array, int count) {
  List<T> out;
  detail::TakeInto(out, array, count);
  return Array<T>(std::move(out));
}

// The leading elements up to, not including, the first that fails `predicate`.
template <class T, class P>
requires detail::ElementPredicate<P, T> || detail::IndexedPredicate<P, T> Array<T> TakeWhile(const Array<T>& array,
                                                                                             P&& predicate) {
  List<T> out;
  detail::TakeWhileInto(out, array, predicate);
  return Array<T>(std::move(out));
}

// False for an empty array.
template <class T, class P>
requires detail::ElementPredicate<P, T>
bool TrueForAny(const Array<T>& array, P&& predicate) { return detail::TrueForAny(array, predicate); }

// True for an empty array.
template <class T, class P>
requires detail::ElementPredicate<P, T>
bool TrueForAll(const Array<T>& array, P&& predicate) { return detail::TrueForAll(array, predicate); }

template <class T, class P>
requires detail::ElementPredicate<P, T> || detail::IndexedPredicate<P, T> Array<T> Where(const Array<T>& array,
                                                                                         P&& predicate) {
  List<T> out;
  detail::WhereInto(out, array, predicate);
  return Array<T>(std::move(out));
}

}  // namespace VantorEngine::Extensions::ArrayExtensions
