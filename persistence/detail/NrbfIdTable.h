#pragma once
// Ids to what they stand for, as the builder resolves references.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "persistence/detail/NrbfFault.h"

namespace VantorEngine::Serialization::Nrbf::detail {

// What an id stands for once decoded.
enum class Ref : std::uint8_t { None, Entry, KeyText, ValueText, ErrorText, Text, PrefTypeValue, Node };

// Ids to what they stand for. Ids are usually dense (numbered from 1 as objects are met, some
// writers negating those of value types), so most live in a vector indexed by magnitude; the rest in
// a hash map.
class IdTable {
 public:
  struct Found {
    Ref ref;
    std::uint32_t payload;
  };

  explicit IdTable(std::size_t expected) : mDense(expected), mFastSize(expected) {}

  [[gnu::always_inline]] void Add(std::int32_t id, Ref ref, std::uint32_t payload, std::uint64_t at) {
    const std::uint32_t magnitude = Magnitude(id);
    // Nearly always: a new id in the dense part while the sparse one is empty.
    if (magnitude < mFastSize && payload < (1u << 28)) [[likely]] {
      std::uint32_t& slot = mDense[magnitude];
      if (slot == 0) [[likely]] {
        ++mCount;
        slot = Pack(id, ref, payload);
        return;
      }
    }
    AddElsewhere(id, ref, payload, at);
    mFastSize = mSparse.empty() ? mDense.size() : 0;
  }

  // Gives back the table's memory; it is empty afterwards.
  void Release() {
    std::vector<std::uint32_t>().swap(mDense);
    std::unordered_map<std::int32_t, std::uint32_t>().swap(mSparse);
    mFastSize = 0;
    mCount = 0;
  }

  std::optional<Found> Find(std::int32_t id) const {
    const std::uint32_t magnitude = Magnitude(id);
    if (magnitude < mDense.size()) {
      std::uint32_t slot = mDense[magnitude];
      if (slot != 0 && (slot & 1) == (id < 0 ? 1u : 0u)) return Unpack(slot);
    }
    if (mSparse.empty()) return std::nullopt;
    auto it = mSparse.find(id);
    if (it == mSparse.end()) return std::nullopt;
    return Unpack(it->second);
  }

 private:
  [[gnu::noinline]] void AddElsewhere(std::int32_t id, Ref ref, std::uint32_t payload, std::uint64_t at) {
    if (payload >= (1u << 28)) Fail(at, "too many objects");
    const std::uint32_t sign = id < 0 ? 1 : 0;
    const std::uint32_t magnitude = Magnitude(id);
    const std::uint32_t packed = Pack(id, ref, payload);
    ++mCount;
    if (!mSparse.empty() && mSparse.count(id)) Duplicate(id, at);
    if (magnitude >= mDense.size() && magnitude < 2 * mCount + 4096) {
      mDense.resize(std::max<std::size_t>(magnitude + 1, mDense.size() + mDense.size() / 2));
    }
    if (magnitude < mDense.size()) {
      std::uint32_t& slot = mDense[magnitude];
      if (slot == 0) {
        slot = packed;
        return;
      }
      if ((slot & 1) == sign) Duplicate(id, at);
    }
    if (!mSparse.emplace(id, packed).second) Duplicate(id, at);
  }

  static std::uint32_t Magnitude(std::int32_t id) {
    return id < 0 ? static_cast<std::uint32_t>(-static_cast<std::int64_t>(id)) : static_cast<std::uint32_t>(id);
  }
  // Payload, what it stands for, and the id's sign (a slot is shared by an id and its negation).
  static std::uint32_t Pack(std::int32_t id, Ref ref, std::uint32_t payload) {
    return payload << 4 | static_cast<std::uint32_t>(ref) << 1 | static_cast<std::uint32_t>(id) >> 31;
  }
  static Found Unpack(std::uint32_t packed) { return {static_cast<Ref>(packed >> 1 & 7), packed >> 4}; }
  [[noreturn, gnu::noinline]] static void Duplicate(std::int32_t id, std::uint64_t at) {
    Fail(at, "object id " + std::to_string(id) + " is used twice");
  }

  std::vector<std::uint32_t> mDense;
  // The size of mDense while mSparse is empty, else 0: below it an id is added by the quick path.
  std::size_t mFastSize;
  std::unordered_map<std::int32_t, std::uint32_t> mSparse;
  std::size_t mCount = 0;
};

}  // namespace VantorEngine::Serialization::Nrbf::detail
