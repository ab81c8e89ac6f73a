#pragma once
// The full name of a type, namespaces included ("VantorEngine::Vantor"), taken from the compiler.

#include <string>
#include <string_view>

namespace Host {

namespace detail {
template <class T>
constexpr std::string_view RawTypeName() {
  return __PRETTY_FUNCTION__;
}
}  // namespace detail

template <class T>
std::string TypeName() {
  std::string_view raw = detail::RawTypeName<T>();
  auto start = raw.find("T = ");
  if (start == std::string_view::npos) return std::string(raw);
  start += 4;
  auto end = raw.find_first_of(";]", start);
  std::string_view name = raw.substr(start, end - start);
  if (name.substr(0, 6) == "class ") name.remove_prefix(6);
  if (name.substr(0, 7) == "struct ") name.remove_prefix(7);
  return std::string(name);
}

}  // namespace Host
