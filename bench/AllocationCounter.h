#pragma once
// Counts heap allocations made through the global operator new, so a benchmark can report how many
// allocations a piece of work costs. Include in exactly one translation unit of a benchmark program.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace BenchSupport {
inline std::atomic<long long> gAllocations{0};
inline long long Allocations() { return gAllocations.load(std::memory_order_relaxed); }
// Called on every counted allocation when set (a benchmark that wants to know where they come from).
// It must not allocate.
inline void (*gOnAllocate)() = nullptr;
}  // namespace BenchSupport

// GCC cannot see that these new and delete are a matching pair built on malloc and free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  BenchSupport::gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (BenchSupport::gOnAllocate) BenchSupport::gOnAllocate();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
