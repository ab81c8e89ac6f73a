#pragma once
// The in-place reading of entries. Nearly every record of a store file is an entry, and nearly
// every entry has one shape; such records are read here straight from the source's buffer, with
// the same primitives and the same checks as the general decoder (NrbfDecoder.h), which reads
// whatever this leaves: another shape, a fault, a record across the buffer's end.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include "host/core/BitCast.h"
#include "persistence/ByteSource.h"
#include "persistence/detail/NrbfClasses.h"
#include "persistence/detail/NrbfDecoder.h"
#include "persistence/detail/NrbfRecords.h"
#include "persistence/detail/NrbfWire.h"
#include "persistence/detail/Utf8.h"

namespace VantorEngine::Serialization::Nrbf::detail {

// The classes are those the decoder has read so far.
class InPlaceReader {
 public:
  InPlaceReader(ByteSource& in, Decoder& decoder) : mIn(in), mDecoder(decoder) {}

  // An entry read in place (Entry()), if the next record is one; see ReadEntryInPlace.
  [[gnu::always_inline]] bool NextEntry() { return ReadEntryInPlace(); }

  // After an entry read in place with a primitive value, its PrefType and key in place and no
  // error message: the entries that follow in the same shape and classes, each given to `take` as
  // a UsualEntry, until a record differs in any way (which NextEntry() or the decoder then reads).
  template <class Take>
  void ReadUsualRun(Take&& take) {
    const EntryParts& last = mEntry.parts;
    if (mEntry.type != InPlaceEntry::Type::InPlace || !last.key.inlineId || last.error.inlineId ||
        last.error.reference) {
      return;
    }
    switch (last.kind) {
      case 0: UsualRun<std::int32_t>(take); break;
      case 1: UsualRun<float>(take); break;
      case 2: UsualRun<double>(take); break;
      case 3: UsualRun<std::int64_t>(take); break;
      case 5: UsualRun<bool>(take); break;
      default: break;
    }
  }

  // Valid until the next read from the source: its texts point into the source's buffer.
  const InPlaceEntry& Entry() const { return mEntry; }

 private:
  // A PrefType object written in place as an entry's mType: a class-with-id record and value__.
  struct PrefTypeRecord {
    static constexpr std::size_t Value = ClassWithIdRecord::End;
    static constexpr std::size_t End = Value + kInt32Bytes;
  };
  // The entry record of the usual shape (see NextUsual), field by field.
  struct UsualRecord {
    static constexpr std::size_t Type = kEntryTypeAt;               // a PrefType in place
    static constexpr std::size_t Key = Type + PrefTypeRecord::End;  // a text in place
    static constexpr std::size_t KeyLength = Key + BinaryObjectStringRecord::Length;
    static constexpr std::size_t KeyText = KeyLength + 1;  // after a one-byte length
  };
  // The smallest entry record's head and mType (a reference), for the first checks.
  static_assert(UsualRecord::Type == 9 && UsualRecord::Key == 22 && UsualRecord::KeyText == 28);
  static constexpr std::size_t kSmallestEntryHead = kEntryTypeAt + MemberReferenceRecord::End;

  // Nearly every record of a store file is an entry: a class-with-id record with its PrefType and
  // key written inside it. When the whole record is in the buffer, has that shape and has no fault,
  // it is read here in place, without the general decoding. Anything else (another shape, a fault,
  // a record across the buffer's end) reads nothing and is left to the general decoder, which then
  // decodes the same bytes the same way or reports their fault. Members are taken only in the
  // forms the builder's Entry() accepts without complaint, so only the ids are left to check (any
  // type's value is taken).
  [[gnu::always_inline]] bool ReadEntryInPlace() {
    const std::uint8_t* const start = mIn.Peek();
    const std::uint8_t* const end = start + mIn.Buffered();
    if (end - start < static_cast<std::ptrdiff_t>(kSmallestEntryHead) ||
        *start != static_cast<std::uint8_t>(RecordType::ClassWithId)) {
      return false;
    }
    const std::int32_t id = LoadInt32(start + ClassWithIdRecord::Id);
    const ClassInfo* c = CachedClass(mEntryClass, LoadInt32(start + ClassWithIdRecord::MetadataId));
    if (!IsValidId(id) || !c || !c->usualEntry) return false;
    const int kind = ValueKindOf(c->kind);
    InPlaceEntry& e = mEntry;
    EntryParts& parts = e.parts;
    const std::uint8_t* p = start + kEntryTypeAt;

    // mType: a PrefType (whose value is a plain integer) in place, a reference, or an integer.
    parts.typeReference = 0;
    switch (static_cast<RecordType>(*p)) {
      case RecordType::ClassWithId: {
        if (end - p < static_cast<std::ptrdiff_t>(PrefTypeRecord::End) ||
            !IsValidId(e.typeId = LoadInt32(p + ClassWithIdRecord::Id))) {
          return false;
        }
        const ClassInfo* t = CachedClass(mTypeClass, LoadInt32(p + ClassWithIdRecord::MetadataId));
        if (!t || t->kind != ClassKind::PrefTypeEnum || t->types[0] != BinaryType::Primitive ||
            t->primitives[0] != PrimitiveType::Int32) {
          return false;
        }
        e.type = InPlaceEntry::Type::InPlace;
        e.typeOffset = mIn.Offset() + kEntryTypeAt;
        e.typeValue = LoadInt32(p + PrefTypeRecord::Value);
        p += PrefTypeRecord::End;
        break;
      }
      case RecordType::MemberReference:
        if (!IsValidId(parts.typeReference = LoadInt32(p + MemberReferenceRecord::Id))) return false;
        e.type = InPlaceEntry::Type::Reference;
        p += MemberReferenceRecord::End;
        break;
      case RecordType::MemberPrimitiveTyped:
        if (end - p < static_cast<std::ptrdiff_t>(MemberPrimitiveTypedRecord::Value + kInt32Bytes) ||
            p[MemberPrimitiveTypedRecord::Type] != static_cast<std::uint8_t>(PrimitiveType::Int32)) {
          return false;
        }
        e.type = InPlaceEntry::Type::Integer;
        e.typeValue = LoadInt32(p + MemberPrimitiveTypedRecord::Value);
        p += MemberPrimitiveTypedRecord::Value + kInt32Bytes;
        break;
      default: return false;
    }

    // mKey: a text or a reference; mValue: the class's primitive, or for a text class a text, a
    // reference or null; mErrorMessage: null, a text or a reference.
    if (!(p = InPlaceTextMember(p, end, parts.key, false))) return false;
    // Only its kind and the member of that kind are read.
    Value& value = parts.primitive;
    value.kind = Value::Kind::Null;
    if (kind == kTextKind) {
      if (!(p = InPlaceTextMember(p, end, parts.value, true))) return false;
    } else {
      parts.value = {{}, 0, 0};
      if (!(p = InPlacePrimitive(p, end, c->primitives[kValue], value)) || value.kind != kEntryValue[kind]) {
        return false;
      }
    }
    if (!(p = InPlaceTextMember(p, end, parts.error, true))) return false;

    parts.kind = kind;
    parts.id = id;
    parts.offset = mIn.Offset();
    mIn.Skip(static_cast<std::size_t>(p - start));
    return true;
  }

  // The caches name the classes of the entry just read in place, and a class once defined stays,
  // so a record naming the same classes needs no class checks. Flattened: without it the text and
  // vector code of each entry stays out of line.
  template <class T, class Take>
  [[gnu::flatten]] void UsualRun(Take& take) {
    const std::int32_t entryClass = mEntryClass.first, typeClass = mTypeClass.first;
    UsualEntry<T> u;
    while (NextUsual(entryClass, typeClass, u)) take(u);
  }

  // The record at the read position, if it is wholly buffered and is, byte for byte (UsualRecord):
  //   0: class-with-id, id, `entryClass`    9: its mType, class-with-id, id, `typeClass`, value
  //  22: its mKey, a text: id, a one-byte length, the text    28 + length: its mValue, then null.
  // ReadEntryInPlace reads such a record the same way.
  template <class T>
  [[gnu::always_inline]] bool NextUsual(std::int32_t entryClass, std::int32_t typeClass, UsualEntry<T>& u) {
    constexpr std::size_t kValueBytes = std::is_same_v<T, bool> ? kBooleanBytes : sizeof(T);
    // All but the key's text.
    constexpr std::size_t kFixed = UsualRecord::KeyText + kValueBytes + ObjectNullRecord::End;
    using R = UsualRecord;
    const std::uint8_t* const p = mIn.Peek();
    const std::size_t buffered = mIn.Buffered();
    if (buffered < kFixed) return false;
    const std::uint8_t lengthByte = p[R::KeyLength];
    const std::size_t length = lengthByte;
    if (p[0] != static_cast<std::uint8_t>(RecordType::ClassWithId) ||
        p[R::Type] != static_cast<std::uint8_t>(RecordType::ClassWithId) ||
        p[R::Key] != static_cast<std::uint8_t>(RecordType::BinaryObjectString) ||
        LoadInt32(p + ClassWithIdRecord::MetadataId) != entryClass ||
        LoadInt32(p + R::Type + ClassWithIdRecord::MetadataId) != typeClass || !IsLastLengthByte(lengthByte) ||
        buffered - kFixed < length) {
      return false;
    }
    u.id = LoadInt32(p + ClassWithIdRecord::Id);
    u.typeId = LoadInt32(p + R::Type + ClassWithIdRecord::Id);
    u.keyId = LoadInt32(p + R::Key + BinaryObjectStringRecord::Id);
    if (!IsValidId(u.id) || !IsValidId(u.typeId) || !IsValidId(u.keyId)) return false;
    u.key = std::string_view(reinterpret_cast<const char*>(p + R::KeyText), length);
    const std::uint8_t* const v = p + R::KeyText + length;
    if (v[kValueBytes] != static_cast<std::uint8_t>(RecordType::ObjectNull) || !IsValidUtf8(u.key)) return false;
    if constexpr (std::is_same_v<T, bool>) {
      if (*v > 1) return false;
      u.value = *v == 1;
    } else if constexpr (sizeof(T) == 4) {
      u.value = Host::BitCast<T>(LoadInt32(v));
    } else {
      u.value = Host::BitCast<T>(LoadInt64(v));
    }
    u.typeValue = LoadInt32(p + R::Type + PrefTypeRecord::Value);
    u.offset = mIn.Offset();
    mIn.Skip(kFixed + length);
    return true;
  }

  // The class defined by object `metadataId`, remembered in `cache` (a class once defined stays).
  const ClassInfo* CachedClass(std::pair<std::int32_t, std::uint32_t>& cache, std::int32_t metadataId) {
    if (cache.first == metadataId && metadataId != 0) return &mDecoder.Class(cache.second);
    const ClassInfo* c = mDecoder.FindClass(metadataId);
    if (c) cache = {metadataId, mDecoder.IndexOf(*c)};
    return c;
  }

  // A text member's record at `p`: a text written in place, a reference, or (where `nullable`)
  // null. Null for anything else, or where the general decoder would complain or read past `end`.
  [[gnu::always_inline]] static const std::uint8_t* InPlaceTextMember(const std::uint8_t* p, const std::uint8_t* end,
                                                                      TextMember& t, bool nullable) {
    // A reference and a text's head are as long; a null is shorter.
    static_assert(MemberReferenceRecord::End == BinaryObjectStringRecord::Length);
    if (end - p < static_cast<std::ptrdiff_t>(MemberReferenceRecord::End)) {
      if (p == end || !nullable || *p != static_cast<std::uint8_t>(RecordType::ObjectNull)) return nullptr;
      t = {{}, 0, 0};
      return p + ObjectNullRecord::End;
    }
    switch (static_cast<RecordType>(*p)) {
      case RecordType::ObjectNull:
        if (!nullable) return nullptr;
        t = {{}, 0, 0};
        return p + ObjectNullRecord::End;
      case RecordType::MemberReference:
        t = {{}, 0, LoadInt32(p + MemberReferenceRecord::Id)};
        return IsValidId(t.reference) ? p + MemberReferenceRecord::End : nullptr;
      case RecordType::BinaryObjectString: {
        t.reference = 0;
        t.inlineId = LoadInt32(p + BinaryObjectStringRecord::Id);
        if (!IsValidId(t.inlineId)) return nullptr;
        p += BinaryObjectStringRecord::Length;
        std::uint32_t length;
        if (ReadLengthPrefix([&]() -> int { return p == end ? -1 : *p++; }, length) != LengthPrefix::Read) {
          return nullptr;
        }
        if (length > static_cast<std::size_t>(end - p)) return nullptr;
        t.text = std::string_view(reinterpret_cast<const char*>(p), length);
        return IsValidUtf8(t.text) ? p + length : nullptr;
      }
      default: return nullptr;
    }
  }

  // A primitive of type `t` at `p`, or null where the general decoder would complain or read past
  // `end`.
  [[gnu::always_inline]] static const std::uint8_t* InPlacePrimitive(const std::uint8_t* p, const std::uint8_t* end,
                                                                     PrimitiveType t, Value& v) {
    const std::ptrdiff_t left = end - p;
    switch (t) {
      case PrimitiveType::Boolean:
        if (left < static_cast<std::ptrdiff_t>(kBooleanBytes) || *p > 1) return nullptr;
        v.kind = Value::Kind::Boolean;
        v.b = *p == 1;
        return p + kBooleanBytes;
      case PrimitiveType::Int32:
        if (left < static_cast<std::ptrdiff_t>(kInt32Bytes)) return nullptr;
        v.kind = Value::Kind::Int32;
        v.i32 = LoadInt32(p);
        return p + kInt32Bytes;
      case PrimitiveType::Single:
        if (left < static_cast<std::ptrdiff_t>(kInt32Bytes)) return nullptr;
        v.kind = Value::Kind::Single;
        v.f32 = Host::BitCast<float>(static_cast<std::uint32_t>(LoadInt32(p)));
        return p + kInt32Bytes;
      case PrimitiveType::Int64:
        if (left < static_cast<std::ptrdiff_t>(kInt64Bytes)) return nullptr;
        v.kind = Value::Kind::Int64;
        v.i64 = LoadInt64(p);
        return p + kInt64Bytes;
      case PrimitiveType::Double:
        if (left < static_cast<std::ptrdiff_t>(kInt64Bytes)) return nullptr;
        v.kind = Value::Kind::Double;
        v.f64 = Host::BitCast<double>(static_cast<std::uint64_t>(LoadInt64(p)));
        return p + kInt64Bytes;
      default: return nullptr;
    }
  }

  ByteSource& mIn;
  Decoder& mDecoder;
  InPlaceEntry mEntry;
  std::pair<std::int32_t, std::uint32_t> mEntryClass{};  // last class of an entry read in place
  std::pair<std::int32_t, std::uint32_t> mTypeClass{};   // and of its PrefType
};

}  // namespace VantorEngine::Serialization::Nrbf::detail
