#pragma once
// Fixed-size blocks for tween objects, carved from 64 KiB slabs and reused through a free list.
// Tweens made one after another sit next to each other in memory, which keeps stepping many of them
// cache friendly, and a steady stream of short tweens allocates nothing once the pool is warm.
// Main thread only, like everything that touches tweens. The pools live until the process ends,
// so a tween released during static destruction still finds its pool.

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace VantorEngine::Interpolations::detail {

// Under AddressSanitizer every block comes from the global heap, so a tween used after its release
// or never released is reported instead of hidden in a pool.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPoolBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kPoolBlocks = false;
#else
inline constexpr bool kPoolBlocks = true;
#endif
#else
inline constexpr bool kPoolBlocks = true;
#endif

class BlockPool {
 public:
  explicit BlockPool(std::size_t blockSize) : mBlockSize(blockSize) {}

  void* Allocate() {
    if (!mFree.empty()) {
      void* p = mFree.back();
      mFree.pop_back();
      return p;
    }
    if (mLeft == 0) {
      mSlabs.push_back(Slab(static_cast<std::byte*>(::operator new(kSlabBytes, kSlabAlignment))));
      mNext = mSlabs.back().get();
      mLeft = kSlabBytes / mBlockSize;
    }
    void* p = mNext;
    mNext += mBlockSize;
    --mLeft;
    return p;
  }
  void Free(void* p) noexcept {
    try {
      mFree.push_back(p);
    } catch (...) {
      // Out of memory for the free list: the block stays unused in its slab.
    }
  }

 private:
  static constexpr std::size_t kSlabBytes = 64 * 1024;
  // Slabs start on a cache line, so blocks whose size is a multiple of one do too.
  static constexpr std::align_val_t kSlabAlignment{64};
  struct SlabDelete {
    void operator()(std::byte* p) const noexcept { ::operator delete(p, kSlabAlignment); }
  };
  using Slab = std::unique_ptr<std::byte, SlabDelete>;
  std::size_t mBlockSize;
  std::vector<Slab> mSlabs;
  std::vector<void*> mFree;
  std::byte* mNext = nullptr;
  std::size_t mLeft = 0;
};

// One pool per block size; never destroyed.
template <std::size_t Size>
BlockPool& PoolOf() {
  alignas(BlockPool) static std::byte storage[sizeof(BlockPool)];
  static BlockPool* pool = std::construct_at(reinterpret_cast<BlockPool*>(storage), Size);
  return *pool;
}

// An allocator for std::allocate_shared: single objects come from the pool of their size.
template <class T>
struct PoolAllocator {
  using value_type = T;
  // Blocks are whole 16-byte units and no more: a frame walks through the playing tweens in the
  // order they were made, so what it costs follows the bytes each tween takes.
  static constexpr std::size_t kBlock = (sizeof(T) + 15) / 16 * 16;

  PoolAllocator() = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= 16, "pooled blocks are 16-byte aligned");
    if (kPoolBlocks && n == 1 && kBlock <= 1024) return static_cast<T*>(PoolOf<kBlock>().Allocate());
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (kPoolBlocks && n == 1 && kBlock <= 1024) PoolOf<kBlock>().Free(p);
    else ::operator delete(p);
  }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }
};

// Destroys a pooled object and gives its block back (the deleter of a tween's shared pointer).
template <class T>
struct PoolDelete {
  void operator()(T* p) const noexcept {
    std::destroy_at(p);
    PoolAllocator<T>().deallocate(p, 1);
  }
};

}  // namespace VantorEngine::Interpolations::detail
