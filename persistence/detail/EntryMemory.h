#pragma once
// Memory of the store's entries. A store read from its file has hundreds or thousands of small
// entry objects, and giving each one a heap allocation of its own (and freeing it again when the
// store goes) was the largest single cost of a load. The reader therefore places the entries of one
// load next to each other in a few blocks of an EntryArena; an entry made anywhere else (a setter,
// the XML reader, a test) comes from the heap as before.
//
// Both kinds are owned and deleted the same way, through std::unique_ptr<IPref>: the entry class's
// own operator new and delete (VP::Pref) go through AllocateOnHeap and Release. Every entry is
// preceded by one word naming its block, null for a heap entry. A block counts the entries living
// in it, plus one while its arena may still fill it, and is freed when that count drops to zero,
// so an entry may outlive the list, the store and the reader it came from.
//
// Main thread only, like the store: the counters are plain integers.

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#define VANTOR_ENTRY_MEMORY_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTOR_ENTRY_MEMORY_POISON 1
#endif
#endif
#ifdef VANTOR_ENTRY_MEMORY_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace VantorEngine::Serialization::EntryMemory {

struct Block {
  std::size_t live;   // entries in the block, plus one while its arena holds it
  std::size_t bytes;  // the whole block, header included
};

// The word in front of every entry: 8 bytes also where pointers have 4 (wasm32), so the entry after
// it stays on an 8-byte boundary.
struct alignas(8) Prefix {
  Block* block;
};
inline constexpr std::size_t kPrefixBytes = sizeof(Prefix);
// Entries are placed on 8-byte boundaries; the header keeps the first one there.
inline constexpr std::size_t kAlign = 8;
static_assert(sizeof(Block) % kAlign == 0 && kPrefixBytes == kAlign);

constexpr std::size_t RoundUp(std::size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }
// Room one object of `size` bytes takes in a block.
constexpr std::size_t SlotBytes(std::size_t size) { return kPrefixBytes + RoundUp(size); }

// Under AddressSanitizer the room of a destroyed entry and the unused end of a block are poisoned,
// so a use of an entry after its deletion is still reported although its memory stays in the block.
inline void Poison([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t n) {
#ifdef VANTOR_ENTRY_MEMORY_POISON
  ASAN_POISON_MEMORY_REGION(p, n);
#endif
}
inline void Unpoison([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t n) {
#ifdef VANTOR_ENTRY_MEMORY_POISON
  ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
}

inline void Unref(Block* b) noexcept {
  if (--b->live != 0) return;
  const std::size_t bytes = b->bytes;
  Unpoison(b, bytes);
  ::operator delete(static_cast<void*>(b));
}

// An object of `size` bytes on the heap, with its prefix. Pref's operator new.
inline void* AllocateOnHeap(std::size_t size) {
  static_assert(alignof(std::max_align_t) >= kAlign);
  auto* prefix = static_cast<Prefix*>(::operator new(kPrefixBytes + size));
  prefix->block = nullptr;
  return prefix + 1;
}

// Gives back the room of a destroyed object of `size` bytes. Pref's operator delete.
inline void Release(void* object, std::size_t size) noexcept {
  Prefix* prefix = static_cast<Prefix*>(object) - 1;
  Block* block = prefix->block;
  if (!block) {
    ::operator delete(static_cast<void*>(prefix));
    return;
  }
  Poison(prefix, SlotBytes(size));
  Unref(block);
}

// Places objects one after another in blocks the caller sizes.
class EntryArena {
 public:
  EntryArena() = default;
  EntryArena(const EntryArena&) = delete;
  EntryArena& operator=(const EntryArena&) = delete;
  ~EntryArena() { Drop(); }

  // Whether an object of `size` bytes fits in the current block.
  bool Fits(std::size_t size) const { return static_cast<std::size_t>(mEnd - mPos) >= SlotBytes(size); }

  // Starts a block with room for at least `bytes` of slots (see SlotBytes); the rest of the current
  // one is left unused.
  void NewBlock(std::size_t bytes) {
    const std::size_t total = sizeof(Block) + RoundUp(std::max<std::size_t>(bytes, kAlign));
    auto* b = static_cast<Block*>(::operator new(total));
    b->live = 1;
    b->bytes = total;
    Drop();
    mBlock = b;
    mPos = reinterpret_cast<std::byte*>(b + 1);
    mEnd = reinterpret_cast<std::byte*>(b) + total;
    Poison(mPos, static_cast<std::size_t>(mEnd - mPos));
  }

  // A P made in the current block, which must have room for it (Fits). P's operator delete must
  // call Release.
  template <class P, class... Args>
  P* New(Args&&... args) {
    static_assert(alignof(P) <= kAlign);
    std::byte* slot = mPos;
    Unpoison(slot, SlotBytes(sizeof(P)));
    auto* prefix = reinterpret_cast<Prefix*>(slot);
    prefix->block = mBlock;
    ++mBlock->live;
    mPos += SlotBytes(sizeof(P));
    try {
      return ::new (static_cast<void*>(prefix + 1)) P(std::forward<Args>(args)...);
    } catch (...) {
      // The arena's own count keeps the block.
      --mBlock->live;
      Poison(slot, SlotBytes(sizeof(P)));
      throw;
    }
  }

 private:
  // Lets the current block go once its entries are gone.
  void Drop() noexcept {
    if (!mBlock) return;
    Unref(mBlock);
    mBlock = nullptr;
    mPos = mEnd = nullptr;
  }

  Block* mBlock = nullptr;
  std::byte* mPos = nullptr;
  std::byte* mEnd = nullptr;
};

}  // namespace VantorEngine::Serialization::EntryMemory
