#pragma once
// What the reader's paths hand to the builder: decoded values and objects, and the entries read
// in place.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/detail/NrbfClasses.h"
#include "persistence/detail/NrbfWire.h"

namespace VantorEngine::Serialization::Nrbf::detail {

// One decoded value: a primitive, null, or an object (a reference, or an object written in place,
// which the decoder has decoded too).
struct Value {
  enum class Kind : std::uint8_t { Null, Boolean, Int32, Int64, Single, Double, Object };
  Kind kind = Kind::Null;
  std::int32_t id = 0;            // Object
  std::int32_t inlineIndex = -1;  // Object written in place: its index among the decoded objects
  union {
    std::int64_t i64 = 0;
    std::int32_t i32;
    float f32;
    double f64;
    bool b;
  };
};

// The value each entry class holds, in the order of the value kinds (texts are not primitives).
constexpr Value::Kind kEntryValue[] = {Value::Kind::Int32, Value::Kind::Single, Value::Kind::Double,
                                       Value::Kind::Int64, Value::Kind::Null,   Value::Kind::Boolean};

struct Decoded {
  enum class Kind : std::uint8_t { Class, String, Array };
  Kind kind = Kind::Class;
  bool consumed = false;  // taken over by the object it was written inside
  std::int32_t id = 0;
  std::uint64_t offset = 0;
  std::uint32_t classIndex = 0;  // Class
  std::uint32_t firstValue = 0;  // Class: members, in the class's file order
  std::string text;              // String
  ElementKind elements{};        // Array
  std::int32_t length = 0;
  std::vector<std::int32_t> items;  // Array: ids of the elements before the first null
};

// A text member of an entry: written in place (its text, and its id, never 0), a reference
// (resolved at the end), or neither (null).
struct TextMember {
  std::string_view text;
  std::int32_t inlineId;
  std::int32_t reference;
};

// An entry's members once checked, as the builder makes the entry from them. Whoever fills them sets
// every field (they are made per entry, so they are not cleared first).
struct EntryParts {
  int kind;
  std::int32_t id;
  std::uint64_t offset;
  std::int32_t typeReference;
  TextMember key, value, error;
  Value primitive;  // the value of a class that holds no text
};

// An entry record read in place (InPlaceReader::ReadEntryInPlace): its parts, and its type as written.
struct InPlaceEntry {
  enum class Type : std::uint8_t { Integer, InPlace, Reference };
  EntryParts parts;
  Type type;
  std::int32_t typeValue;  // Integer, InPlace
  std::int32_t typeId;     // InPlace: the PrefType object's id and offset
  std::uint64_t typeOffset;
};

// An entry written as a class-with-id record: its members follow the record's head, mType first.
inline constexpr std::size_t kEntryTypeAt = ClassWithIdRecord::End;

// An entry of the shape nearly every entry has (InPlaceReader::ReadUsualRun): a value of type T, its
// PrefType and its key written in place, no error message.
template <class T>
struct UsualEntry {
  std::int32_t id, typeId, typeValue, keyId;
  std::string_view key;
  T value;
  std::uint64_t offset;
};

}  // namespace VantorEngine::Serialization::Nrbf::detail
