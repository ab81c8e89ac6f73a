#pragma once
// std::bit_cast under the host's name: the libc++ of Debian's emscripten does not have it yet, and
// GCC and clang both have the builtin the standard one is made of.

#include <type_traits>

namespace Host {

template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From), "BitCast needs types of the same size");
  static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
  return __builtin_bit_cast(To, from);
}

}  // namespace Host
