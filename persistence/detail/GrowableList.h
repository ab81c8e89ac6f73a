#pragma once
// A list that keeps the bookkeeping of the growable list the preference file stores: a capacity
// that starts at 0, becomes 4 on the first add and doubles whenever it is full, and a change counter
// raised by every add and removal. The file records both (storage array length and `_version`), so
// the model keeps them to write the same graph again.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace VantorEngine::Serialization {

template <class T>
class GrowableList {
 public:
  GrowableList() = default;
  // A list as read back from a file: `capacity` is the length of its storage array and must not be
  // smaller than the number of items.
  GrowableList(std::vector<T> items, std::int32_t capacity, std::int32_t version)
      : mItems(std::move(items)), mCapacity(capacity), mVersion(version) {}

  void Add(T item) {
    if (Count() == mCapacity) Grow();
    mItems.push_back(std::move(item));
    Touch();
  }
  void RemoveAt(std::size_t index) {
    mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(index));
    Touch();
  }

  std::int32_t Count() const { return static_cast<std::int32_t>(mItems.size()); }
  std::int32_t Capacity() const { return mCapacity; }
  std::int32_t Version() const { return mVersion; }
  bool Empty() const { return mItems.empty(); }

  T& operator[](std::size_t i) { return mItems[i]; }
  const T& operator[](std::size_t i) const { return mItems[i]; }
  auto begin() { return mItems.begin(); }
  auto end() { return mItems.end(); }
  auto begin() const { return mItems.begin(); }
  auto end() const { return mItems.end(); }

 private:
  void Grow() {
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    mCapacity = mCapacity == 0 ? 4 : (mCapacity > max / 2 ? max : mCapacity * 2);
  }
  // The counter wraps like the 32-bit counter it mirrors.
  void Touch() { mVersion = static_cast<std::int32_t>(static_cast<std::uint32_t>(mVersion) + 1u); }

  std::vector<T> mItems;
  std::int32_t mCapacity = 0;
  std::int32_t mVersion = 0;
};

}  // namespace VantorEngine::Serialization
