#pragma once
// Operations on growable lists, the list counterparts of ArrayExtensions with the same meaning.
//
// Adding and reordering (AddIFNot, Shuffle, Shift) work on the list itself and return it; the
// queries return new values: Take, TakeWhile, Where, Intersect and Union a new list, Select and
// SelectMany an array. Lists have no Add, Contains, IndexOf, Remove or RemoveAt here: List is
// std::vector and the standard library already does those. As with any std::vector loop, an action
// or predicate must not add to or remove from the list it is called for.

#include <functional>
#include <ranges>
#include <type_traits>
#include <utility>

#include "engine/collections/ArrayExtensions.h"

namespace VantorEngine::Extensions::ListExtensions {

// Appends `element` when the list does not hold it yet.
template <class T>
List<T>& AddIFNot(List<T>& list, const std::type_identity_t<T>& element) {
  if (!detail::Contains(list, element)) list.push_back(element);
  return list;
}

template <class T>
int Count(const List<T>& list, const std::type_identity_t<T>& elem) {
  auto equal = [&elem](const T& e) { return elem == e; };
  return detail::CountIf(list, equal);
}

template <class T, class P>
requires detail::ElementPredicate<P, T>
int Count(const List<T>& list, P&& predicate) { return detail::CountIf(list, predicate); }

template <class T, class P>
requires detail::ElementPredicate<P, T> T First(const List<T>& list, P&& predicate) {
  return detail::First(list, predicate);
}

template <class T, class P>
requires detail::ElementPredicate<P, T> T Last(const List<T>& list, P&& predicate) {
  return detail::Last(list, predicate);
}

// The last element, or the empty value for an empty list.
template <class T>
T LastElement(const List<T>& list) {
  return detail::LastElement(list);
}

template <class T, class F>
requires detail::ElementAction<F, T> || detail::IndexedAction<F, T>
void For(const List<T>& list, F&& action, const std::function<void()>& callback = nullptr) {
  detail::For(list, action, callback);
}

template <class T>
List<T> Intersect(const List<T>& list, const Array<T>& array2) {
  List<T> out;
  detail::AppendDistinct(out, list, &array2);
  return out;
}

template <class T>
List<T> Union(const List<T>& list, const Array<T>& array2) {
  List<T> out;
  detail::AppendDistinct(out, list, static_cast<const Array<T>*>(nullptr));
  detail::AppendDistinct(out, array2, static_cast<const Array<T>*>(nullptr));
  return out;
}

template <class T>
void Log(const List<T>& list) {
  detail::Log(list);
}

// The element at a random index. Throws std::out_of_range for an empty list.
template <class T>
T Random(const List<T>& list) {
  return detail::Random(list, "list");
}

template <class T>
List<T>& Shuffle(List<T>& list) {
  return detail::Shuffle(list);
}

// Rotates left by one, in place. Throws std::out_of_range for an empty list.
template <class T>
List<T>& Shift(List<T>& list) {
  return detail::Shift(list, "list");
}

template <class T, class F>
requires std::invocable<F&, const T&>
auto Select(const List<T>& list, F&& selector) {
  using R = std::remove_cvref_t<std::invoke_result_t<F&, const T&>>;
  List<R> out;
  out.reserve(list.size());
  detail::SelectInto(out, list, selector);
  return Array<R>(std::move(out));
}

template <class T, class F>
requires std::invocable<F&, const T&> && std::ranges::range<std::invoke_result_t<F&, const T&>>
auto SelectMany(const List<T>& list, F&& selector) {
  using R = std::ranges::range_value_t<std::invoke_result_t<F&, const T&>>;
  List<R> out;
  detail::SelectManyInto(out, list, selector);
  return Array<R>(std::move(out));
}

template <class T>
List<T> Take(const List<T>& list, int count) {
  List<T> out;
  detail::TakeInto(out, list, count);
  return out;
}

template <class T, class P>
requires detail::ElementPredicate<P, T> || detail::IndexedPredicate<P, T> List<T> TakeWhile(const List<T>& list,
                                                                                            P&& predicate) {
  List<T> out;
  detail::TakeWhileInto(out, list, predicate);
  return out;
}

template <class T, class P>
requires detail::ElementPredicate<P, T>
bool TrueForAny(const List<T>& list, P&& predicate) { return detail::TrueForAny(list, predicate); }

template <class T, class P>
requires detail::ElementPredicate<P, T>
bool TrueForAll(const List<T>& list, P&& predicate) { return detail::TrueForAll(list, predicate); }

template <class T, class P>
requires detail::ElementPredicate<P, T> || detail::IndexedPredicate<P, T> List<T> Where(const List<T>& list,
                                                                                        P&& predicate) {
  List<T> out;
  detail::WhereInto(out, list, predicate);
  return out;
}

}  // namespace VantorEngine::Extensions::ListExtensions
