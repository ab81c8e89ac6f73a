#pragma once
// The wire format's primitives, read the same way by every path of the reader (the general
// decoder, the in-place reading of entries) and named for the writer: record kinds, member types,
// little-endian integers, object ids, length prefixes and the layout of the fixed-size records.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace VantorEngine::Serialization::Nrbf {

enum class RecordType : std::uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
  MethodCall = 21,
  MethodReturn = 22,
};

enum class BinaryType : std::uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum class PrimitiveType : std::uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

}  // namespace VantorEngine::Serialization::Nrbf

namespace VantorEngine::Serialization::Nrbf::detail {

inline constexpr std::size_t kKindBytes = 1;  // the record kind that starts every record
inline constexpr std::size_t kIdBytes = 4;
inline constexpr std::size_t kInt32Bytes = 4;
inline constexpr std::size_t kInt64Bytes = 8;
inline constexpr std::size_t kBooleanBytes = 1;  // 0 or 1

// Where the fields of the records read in place lie, from the record's kind at 0, and where a
// record of fixed size ends.
struct ClassWithIdRecord {  // an object of a class defined before: its id and the defining object's
  static constexpr std::size_t Id = kKindBytes;
  static constexpr std::size_t MetadataId = Id + kIdBytes;
  static constexpr std::size_t End = MetadataId + kIdBytes;  // its members follow
};
struct MemberReferenceRecord {
  static constexpr std::size_t Id = kKindBytes;
  static constexpr std::size_t End = Id + kIdBytes;
};
struct MemberPrimitiveTypedRecord {  // a primitive type, then the value
  static constexpr std::size_t Type = kKindBytes;
  static constexpr std::size_t Value = Type + 1;
};
struct BinaryObjectStringRecord {  // its id, then a length prefix and the text
  static constexpr std::size_t Id = kKindBytes;
  static constexpr std::size_t Length = Id + kIdBytes;
};
struct ObjectNullRecord {
  static constexpr std::size_t End = kKindBytes;
};

// Little-endian integers.
inline std::int32_t LoadInt32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                   std::uint32_t{p[3]} << 24);
}
inline std::int64_t LoadInt64(const std::uint8_t* p) {
  return static_cast<std::int64_t>(static_cast<std::uint32_t>(LoadInt32(p)) |
                                   std::uint64_t{static_cast<std::uint32_t>(LoadInt32(p + 4))} << 32);
}

// An object id: neither 0 nor INT_MIN, i.e. the bits below the sign are not all clear.
constexpr bool IsValidId(std::int32_t id) { return (static_cast<std::uint32_t>(id) << 1) != 0; }

// A length prefix: the length in 7-bit groups, low group first, the high bit set on every byte but
// the last; at most 5 bytes, and the length fits in 31 bits.
constexpr bool IsLastLengthByte(std::uint8_t b) { return (b & 0x80) == 0; }
enum class LengthPrefix : std::uint8_t { Read, Ended, TooLong };
// Reads a length prefix into `length`, taking its bytes from `next()`, which gives the next byte or
// -1 where the bytes end. The one-byte prefix of nearly every text is answered first.
template <class NextByte>
[[gnu::always_inline]] inline LengthPrefix ReadLengthPrefix(NextByte&& next, std::uint32_t& length) {
  int got = next();
  if (got < 0) return LengthPrefix::Ended;
  length = static_cast<std::uint32_t>(got) & 0x7Fu;
  if (IsLastLengthByte(static_cast<std::uint8_t>(got))) return LengthPrefix::Read;
  for (int shift = 7;; shift += 7) {
    if ((got = next()) < 0) return LengthPrefix::Ended;
    const auto b = static_cast<std::uint8_t>(got);
    if (shift == 28 && b > 0x07) return LengthPrefix::TooLong;
    length |= std::uint32_t{b & 0x7Fu} << shift;
    if (IsLastLengthByte(b)) return LengthPrefix::Read;
  }
}

// The value kind of entries holding a T, in the order of the store's entry classes (Int32, Single,
// Double, Int64, String, Boolean); the writer and the builder both number them so.
template <class T>
constexpr std::uint8_t KindOf() {
  if constexpr (std::is_same_v<T, int>) {
    return 0;
  } else if constexpr (std::is_same_v<T, float>) {
    return 1;
  } else if constexpr (std::is_same_v<T, double>) {
    return 2;
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return 3;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return 4;
  } else {
    static_assert(std::is_same_v<T, bool>);
    return 5;
  }
}

}  // namespace VantorEngine::Serialization::Nrbf::detail
