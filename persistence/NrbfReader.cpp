// The MS-NRBF reader of the store's graph, in two layers:
//  - Decoder turns the bytes into typed records, one top-level record (with everything written
//    inside it) at a time, and refuses at once any class, library or record the store does not use.
//  - Builder turns those records into the store's own objects and, at the end, checks the graph's
//    shape from the root down: store, list of 11 lists, storage arrays, entries.
// Entries are taken as the platform's reader takes them: a list may hold entries of any value type,
// and an entry's mType may name another list, or no PrefType at all. They stay where they were
// found, with their type as written, so a save writes them back unchanged.
// Nothing is allocated from a length or count in the data before the bytes are there: lengths are
// checked against what is left of the data, and arrays keep only the elements actually present.

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "persistence/Nrbf.h"
#include "persistence/detail/NrbfNames.h"
#include "persistence/detail/Utf8.h"

namespace VantorEngine::Serialization::Nrbf {

namespace {

using IPref = VP::IPref;

constexpr int kMaxDepth = 32;

// A short printable form of a text from the data, for messages.
std::string Printable(std::string_view s) {
  std::string out = "'";
  std::size_t n = 0;
  for (char ch : s) {
    if (++n > 80) {
      out += "...";
      break;
    }
    auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '\'') {
      out += ch;
    } else {
      static constexpr char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out + "'";
}

[[noreturn, gnu::noinline]] void Fail(std::uint64_t offset, const std::string& what) {
  throw std::runtime_error("damaged preference data at byte " + std::to_string(offset) + ": " + what);
}

// The store's classes, in the order of their value kind for the entry classes.
enum class ClassKind : std::uint8_t {
  Store,
  OuterList,
  InnerList,
  PrefInt32,
  PrefSingle,
  PrefDouble,
  PrefInt64,
  PrefString,
  PrefBoolean,
  PrefTypeEnum,
};
constexpr int ValueKindOf(ClassKind k) { return static_cast<int>(k) - static_cast<int>(ClassKind::PrefInt32); }
constexpr bool IsSystemClass(ClassKind k) { return k == ClassKind::OuterList || k == ClassKind::InnerList; }
constexpr int kTextKind = 4;
constexpr std::string_view kValueKindNames[] = {"Int32", "Single", "Double", "Int64", "String", "Boolean"};

// Type names without assembly qualifications: ", Assembly, Version=..." before a "]" or at the end
// is dropped, so names written against other assembly versions still match.
std::string WithoutAssemblies(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  std::size_t i = 0;
  while (i < name.size()) {
    if (name[i] == ',' && i + 1 < name.size() && name[i + 1] == ' ') {
      std::size_t j = name.find_first_of("[]", i);
      if (j == std::string_view::npos || name[j] == ']') {
        i = j == std::string_view::npos ? name.size() : j;
        continue;
      }
    }
    out += name[i++];
  }
  return out;
}

const std::string& InnerListPlain() {
  static const std::string plain = WithoutAssemblies(Names::InnerList);
  return plain;
}

std::optional<ClassKind> Classify(std::string_view name) {
  // The names as our writer and the usual writers spell them.
  static constexpr std::pair<std::string_view, ClassKind> exact[] = {
      {Names::Store, ClassKind::Store},           {Names::OuterList, ClassKind::OuterList},
      {Names::InnerList, ClassKind::InnerList},   {Names::PrefInt32, ClassKind::PrefInt32},
      {Names::PrefSingle, ClassKind::PrefSingle}, {Names::PrefDouble, ClassKind::PrefDouble},
      {Names::PrefInt64, ClassKind::PrefInt64},   {Names::PrefString, ClassKind::PrefString},
      {Names::PrefBoolean, ClassKind::PrefBoolean}, {Names::PrefTypeClass, ClassKind::PrefTypeEnum},
  };
  for (const auto& [n, kind] : exact) {
    if (name == n) return kind;
  }
  static const std::pair<std::string, ClassKind> known[] = {
      {WithoutAssemblies(Names::Store), ClassKind::Store},
      {WithoutAssemblies(Names::OuterList), ClassKind::OuterList},
      {WithoutAssemblies(Names::InnerList), ClassKind::InnerList},
      {WithoutAssemblies(Names::PrefInt32), ClassKind::PrefInt32},
      {WithoutAssemblies(Names::PrefSingle), ClassKind::PrefSingle},
      {WithoutAssemblies(Names::PrefDouble), ClassKind::PrefDouble},
      {WithoutAssemblies(Names::PrefInt64), ClassKind::PrefInt64},
      {WithoutAssemblies(Names::PrefString), ClassKind::PrefString},
      {WithoutAssemblies(Names::PrefBoolean), ClassKind::PrefBoolean},
      {WithoutAssemblies(Names::PrefTypeClass), ClassKind::PrefTypeEnum},
  };
  // Cheap reject before the normalising copy: every known name starts like one of these.
  if (name.substr(0, 13) != "VantorEngine." && name.substr(0, 27) != "System.Collections.Generic.") return std::nullopt;
  std::string plain = WithoutAssemblies(name);
  for (const auto& [n, kind] : known) {
    if (plain == n) return kind;
  }
  return std::nullopt;
}

// What a storage array holds, from its element type.
enum class ElementKind : std::uint8_t { Lists, Entries, Any };

enum class LibraryKind : std::uint8_t { Framework, System };

std::optional<LibraryKind> ClassifyLibrary(std::string_view name) {
  auto is = [&](std::string_view lib) {
    return name == lib || (name.size() > lib.size() && name.substr(0, lib.size()) == lib && name[lib.size()] == ',');
  };
  if (is(Names::Library)) return LibraryKind::Framework;
  if (is("mscorlib")) return LibraryKind::System;
  return std::nullopt;
}

// Member layout of each class: the member names in the order the schema slots are numbered.
constexpr std::string_view kStoreMembers[] = {"mPreferences"};
constexpr std::string_view kListMembers[] = {"_items", "_size", "_version"};
constexpr std::string_view kEntryMembers[] = {"mType", "mKey", "mValue", "mErrorMessage"};
constexpr std::string_view kEnumMembers[] = {"value__"};
enum : std::uint8_t { kItems = 0, kSize = 1, kVersion = 2 };
enum : std::uint8_t { kType = 0, kKey = 1, kValue = 2, kError = 3 };

std::span<const std::string_view> MembersOf(ClassKind k) {
  switch (k) {
    case ClassKind::Store: return kStoreMembers;
    case ClassKind::OuterList:
    case ClassKind::InnerList: return kListMembers;
    case ClassKind::PrefTypeEnum: return kEnumMembers;
    default: return kEntryMembers;
  }
}

std::string_view ClassName(ClassKind k) {
  switch (k) {
    case ClassKind::Store: return "VP";
    case ClassKind::OuterList: return "list of lists";
    case ClassKind::InnerList: return "list of entries";
    case ClassKind::PrefTypeEnum: return "PrefType";
    default: return "entry";
  }
}

constexpr PrimitiveType kEntryPrimitive[] = {PrimitiveType::Int32, PrimitiveType::Single, PrimitiveType::Double,
                                             PrimitiveType::Int64, PrimitiveType::Null,   PrimitiveType::Boolean};

struct ClassInfo {
  ClassKind kind{};
  std::uint8_t count = 0;
  std::array<std::uint8_t, 4> fileIndexOfSlot{};
  std::array<std::uint8_t, 4> slotOfFileIndex{};
  // An entry class whose members come in slot order with the types writers use: mType, mKey and
  // mErrorMessage as records, mValue a primitive (a record for texts). Its entries can be read in
  // place.
  bool usualEntry = false;
  std::array<BinaryType, 4> types{};
  std::array<PrimitiveType, 4> primitives{};
};

bool IsObjectType(BinaryType t) {
  return t == BinaryType::SystemClass || t == BinaryType::Class || t == BinaryType::Object;
}

// Whether a member of binary type `t` can hold what the store keeps in `slot` of a `kind` object.
bool AcceptsMemberType(ClassKind kind, std::uint8_t slot, BinaryType t, PrimitiveType p) {
  auto int32 = [&] { return (t == BinaryType::Primitive && p == PrimitiveType::Int32) || t == BinaryType::Object; };
  auto text = [&] { return t == BinaryType::String || t == BinaryType::Object; };
  switch (kind) {
    case ClassKind::Store: return IsObjectType(t);
    case ClassKind::OuterList:
    case ClassKind::InnerList: return slot == kItems ? IsObjectType(t) : int32();
    case ClassKind::PrefTypeEnum: return int32();
    default: break;
  }
  switch (slot) {
    case kType: return IsObjectType(t) || int32();
    case kKey:
    case kError: return text();
    default: {
      int v = ValueKindOf(kind);
      if (v == kTextKind) return text();
      return (t == BinaryType::Primitive && p == kEntryPrimitive[v]) || t == BinaryType::Object;
    }
  }
}

// One decoded value: a primitive, null, or an object (a reference, or an object written in place,
// which the decoder has decoded too).
struct Value {
  enum class Kind : std::uint8_t { Null, Boolean, Int32, Int64, Single, Double, Object };
  Kind kind = Kind::Null;
  std::int32_t id = 0;           // Object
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

// An entry record read in place (Decoder::ReadEntryInPlace): its parts, and its type as written.
struct InPlaceEntry {
  enum class Type : std::uint8_t { Integer, InPlace, Reference };
  EntryParts parts;
  Type type;
  std::int32_t typeValue;    // Integer, InPlace
  std::int32_t typeId;       // InPlace: the PrefType object's id and offset
  std::uint64_t typeOffset;
};

// An entry of the shape nearly every entry has (Decoder::ReadUsualRun): a value of type T, its
// PrefType and its key written in place, no error message.
template <class T>
struct UsualEntry {
  std::int32_t id, typeId, typeValue, keyId;
  std::string_view key;
  T value;
  std::uint64_t offset;
};

std::int32_t LoadInt32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                   std::uint32_t{p[3]} << 24);
}
std::int64_t LoadInt64(const std::uint8_t* p) {
  return static_cast<std::int64_t>(static_cast<std::uint32_t>(LoadInt32(p)) |
                                   std::uint64_t{static_cast<std::uint32_t>(LoadInt32(p + 4))} << 32);
}
// Neither 0 nor INT_MIN: the bits below the sign are not all clear.
constexpr bool IsValidId(std::int32_t id) { return (static_cast<std::uint32_t>(id) << 1) != 0; }

class Decoder {
 public:
  explicit Decoder(ByteSource& in) : mIn(in) {}

  enum class Got : std::uint8_t { End, Objects };

  void Start() {
    if (mIn.AtEnd()) Fail(0, "the data is empty");
    if (mIn.ReadByte() != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader)) {
      Fail(0, "it does not start with a serialization header");
    }
    mRootId = Int32();
    Int32();  // header id
    std::int32_t major = Int32(), minor = Int32();
    if (major != 1 || minor != 0) {
      Fail(1, "format version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");
    }
  }
  std::int32_t RootId() const { return mRootId; }

  // Decodes the next top-level object with everything written inside it into Objects(); End after
  // the end record. The caller tries NextEntry() first: an entry read in place skips all this.
  Got Next() {
    for (;;) {
      std::uint64_t at = mIn.Offset();
      auto rt = static_cast<RecordType>(mIn.ReadByte());
      switch (rt) {
        case RecordType::BinaryLibrary: Library(at); continue;
        case RecordType::MessageEnd:
          if (!mIn.AtEnd()) Fail(mIn.Offset(), std::to_string(mIn.Remaining()) + " bytes follow the end record");
          return Got::End;
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembers:
        case RecordType::ClassWithMembers:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes:
        case RecordType::BinaryObjectString:
        case RecordType::BinaryArray:
          ResetScratch();
          Object(rt, at, 0);
          return Got::Objects;
        default: Unexpected(rt, at, "at the top level");
      }
    }
  }

  // An entry read in place (Entry()), if the next record is one; see ReadEntryInPlace.
  [[gnu::always_inline]] bool NextEntry() { return ReadEntryInPlace(); }

  // After an entry read in place with a primitive value, its PrefType and key in place and no
  // error message: the entries that follow in the same shape and classes, each given to `take` as
  // a UsualEntry, until a record differs in any way (which NextEntry() or Next() then reads).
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

  std::span<Decoded> Objects() { return std::span<Decoded>(mObjects.data(), mObjectCount); }
  // Valid until the next call of Next(): its texts point into the source's buffer.
  const InPlaceEntry& Entry() const { return mEntry; }
  const ClassInfo& Class(std::uint32_t index) const { return mClasses[index]; }
  const Value& Member(const Decoded& o, std::uint8_t slot) const {
    return mValues[o.firstValue + mClasses[o.classIndex].fileIndexOfSlot[slot]];
  }

 private:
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
    if (end - start < 14 || *start != static_cast<std::uint8_t>(RecordType::ClassWithId)) return false;
    const std::int32_t id = LoadInt32(start + 1);
    const ClassInfo* c = CachedClass(mEntryClass, LoadInt32(start + 5));
    if (!IsValidId(id) || !c || !c->usualEntry) return false;
    const int kind = ValueKindOf(c->kind);
    InPlaceEntry& e = mEntry;
    EntryParts& parts = e.parts;
    const std::uint8_t* p = start + 9;

    // mType: a PrefType (whose value is a plain integer) in place, a reference, or an integer.
    parts.typeReference = 0;
    switch (static_cast<RecordType>(*p)) {
      case RecordType::ClassWithId: {
        if (end - p < 13 || !IsValidId(e.typeId = LoadInt32(p + 1))) return false;
        const ClassInfo* t = CachedClass(mTypeClass, LoadInt32(p + 5));
        if (!t || t->kind != ClassKind::PrefTypeEnum || t->types[0] != BinaryType::Primitive ||
            t->primitives[0] != PrimitiveType::Int32) {
          return false;
        }
        e.type = InPlaceEntry::Type::InPlace;
        e.typeOffset = mIn.Offset() + 9;
        e.typeValue = LoadInt32(p + 9);
        p += 13;
        break;
      }
      case RecordType::MemberReference:
        if (!IsValidId(parts.typeReference = LoadInt32(p + 1))) return false;
        e.type = InPlaceEntry::Type::Reference;
        p += 5;
        break;
      case RecordType::MemberPrimitiveTyped:
        if (end - p < 6 || p[1] != static_cast<std::uint8_t>(PrimitiveType::Int32)) return false;
        e.type = InPlaceEntry::Type::Integer;
        e.typeValue = LoadInt32(p + 2);
        p += 6;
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

  // The record at the read position, if it is wholly buffered and is, byte for byte:
  //   0: class-with-id, id, `entryClass`    9: its mType, class-with-id, id, `typeClass`, value
  //  22: its mKey, a text: id, a one-byte length, the text    28 + length: its mValue, then null.
  // ReadEntryInPlace reads such a record the same way.
  template <class T>
  [[gnu::always_inline]] bool NextUsual(std::int32_t entryClass, std::int32_t typeClass, UsualEntry<T>& u) {
    constexpr std::size_t kValueBytes = std::is_same_v<T, bool> ? 1 : sizeof(T);
    constexpr std::size_t kFixed = 28 + kValueBytes + 1;  // all but the key's text
    const std::uint8_t* const p = mIn.Peek();
    const std::size_t buffered = mIn.Buffered();
    if (buffered < kFixed) return false;
    const std::size_t length = p[27];
    if (p[0] != static_cast<std::uint8_t>(RecordType::ClassWithId) ||
        p[9] != static_cast<std::uint8_t>(RecordType::ClassWithId) ||
        p[22] != static_cast<std::uint8_t>(RecordType::BinaryObjectString) || LoadInt32(p + 5) != entryClass ||
        LoadInt32(p + 14) != typeClass || length >= 0x80 || buffered - kFixed < length) {
      return false;
    }
    u.id = LoadInt32(p + 1);
    u.typeId = LoadInt32(p + 10);
    u.keyId = LoadInt32(p + 23);
    if (!IsValidId(u.id) || !IsValidId(u.typeId) || !IsValidId(u.keyId)) return false;
    u.key = std::string_view(reinterpret_cast<const char*>(p + 28), length);
    const std::uint8_t* const v = p + 28 + length;
    if (v[kValueBytes] != static_cast<std::uint8_t>(RecordType::ObjectNull) || !IsValidUtf8(u.key)) return false;
    if constexpr (std::is_same_v<T, bool>) {
      if (*v > 1) return false;
      u.value = *v == 1;
    } else if constexpr (sizeof(T) == 4) {
      u.value = std::bit_cast<T>(LoadInt32(v));
    } else {
      u.value = std::bit_cast<T>(LoadInt64(v));
    }
    u.typeValue = LoadInt32(p + 18);
    u.offset = mIn.Offset();
    mIn.Skip(kFixed + length);
    return true;
  }

  // The class defined by object `metadataId`, remembered in `cache` (a class once defined stays).
  const ClassInfo* CachedClass(std::pair<std::int32_t, std::uint32_t>& cache, std::int32_t metadataId) {
    if (cache.first == metadataId && metadataId != 0) return &mClasses[cache.second];
    const ClassInfo* c = FindClass(metadataId);
    if (c) cache = {metadataId, static_cast<std::uint32_t>(c - mClasses.data())};
    return c;
  }

  // A text member's record at `p`: a text written in place, a reference, or (where `nullable`)
  // null. Null for anything else, or where the general decoder would complain or read past `end`.
  [[gnu::always_inline]] static const std::uint8_t* InPlaceTextMember(const std::uint8_t* p, const std::uint8_t* end,
                                                                      TextMember& t, bool nullable) {
    if (end - p < 5) {
      if (p == end || !nullable || *p != static_cast<std::uint8_t>(RecordType::ObjectNull)) return nullptr;
      t = {{}, 0, 0};
      return p + 1;
    }
    switch (static_cast<RecordType>(*p)) {
      case RecordType::ObjectNull:
        if (!nullable) return nullptr;
        t = {{}, 0, 0};
        return p + 1;
      case RecordType::MemberReference:
        t = {{}, 0, LoadInt32(p + 1)};
        return IsValidId(t.reference) ? p + 5 : nullptr;
      case RecordType::BinaryObjectString: {
        t.reference = 0;
        t.inlineId = LoadInt32(p + 1);
        if (!IsValidId(t.inlineId)) return nullptr;
        p += 5;
        if (p == end) return nullptr;
        std::uint32_t length = *p;
        if (length < 0x80) {
          ++p;  // the usual one-byte length
        } else {
          length = 0;
          for (int shift = 0;; shift += 7) {
            if (p == end) return nullptr;
            const std::uint8_t b = *p++;
            if (shift == 28 && b > 0x07) return nullptr;
            length |= std::uint32_t{b & 0x7Fu} << shift;
            if (!(b & 0x80)) break;
          }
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
        if (left < 1 || *p > 1) return nullptr;
        v.kind = Value::Kind::Boolean;
        v.b = *p == 1;
        return p + 1;
      case PrimitiveType::Int32:
        if (left < 4) return nullptr;
        v.kind = Value::Kind::Int32;
        v.i32 = LoadInt32(p);
        return p + 4;
      case PrimitiveType::Single:
        if (left < 4) return nullptr;
        v.kind = Value::Kind::Single;
        v.f32 = std::bit_cast<float>(static_cast<std::uint32_t>(LoadInt32(p)));
        return p + 4;
      case PrimitiveType::Int64:
        if (left < 8) return nullptr;
        v.kind = Value::Kind::Int64;
        v.i64 = LoadInt64(p);
        return p + 8;
      case PrimitiveType::Double:
        if (left < 8) return nullptr;
        v.kind = Value::Kind::Double;
        v.f64 = std::bit_cast<double>(static_cast<std::uint64_t>(LoadInt64(p)));
        return p + 8;
      default: return nullptr;
    }
  }

  [[noreturn]] static void Unexpected(RecordType rt, std::uint64_t at, const char* where) {
    Fail(at, "record type " + std::to_string(static_cast<int>(rt)) + " is not expected " + where);
  }

  // The decoded objects are reused from one record to the next, unless one record made many.
  void ResetScratch() {
    if (mObjects.size() > 4096) std::vector<Decoded>().swap(mObjects);
    if (mValues.size() > 4096) std::vector<Value>().swap(mValues);
    mObjectCount = 0;
    mValueCount = 0;
  }
  std::uint32_t NewObject(std::uint64_t at) {
    if (mObjectCount == mObjects.size()) mObjects.emplace_back();
    Decoded& o = mObjects[mObjectCount];
    o.kind = Decoded::Kind::Class;
    o.consumed = false;
    o.id = 0;
    o.offset = at;
    o.classIndex = o.firstValue = 0;
    o.text.clear();
    o.elements = ElementKind::Any;
    o.length = 0;
    o.items.clear();
    return static_cast<std::uint32_t>(mObjectCount++);
  }

  std::int32_t Int32() {
    std::uint8_t b[4];
    mIn.Read(b, 4);
    return static_cast<std::int32_t>(std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                                     std::uint32_t{b[3]} << 24);
  }
  std::int64_t Int64() {
    std::uint8_t b[8];
    mIn.Read(b, 8);
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
    return static_cast<std::int64_t>(v);
  }
  std::int32_t ObjectId(const char* what) {
    std::uint64_t at = mIn.Offset();
    std::int32_t id = Int32();
    if (id == 0 || id == INT_MIN) Fail(at, std::string(what) + " " + std::to_string(id) + " is not a valid id");
    return id;
  }

  // A length-prefixed UTF-8 text.
  void Text(std::string& out) {
    std::uint64_t at = mIn.Offset();
    std::uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
      std::uint8_t b = mIn.ReadByte();
      if (shift == 28 && b > 0x07) Fail(at, "a text length does not fit in 31 bits");
      length |= std::uint32_t{b & 0x7Fu} << shift;
      if (!(b & 0x80)) break;
    }
    if (length > mIn.Remaining()) {
      Fail(at, "a text of " + std::to_string(length) + " bytes is longer than the " +
                   std::to_string(mIn.Remaining()) + " bytes left");
    }
    out.clear();
    mIn.AppendTo(out, length);
    if (!IsValidUtf8(out)) Fail(at, "a text is not valid UTF-8");
  }
  std::string Text() {
    std::string s;
    Text(s);
    return s;
  }

  void Library(std::uint64_t at) {
    std::int32_t id = ObjectId("library id");
    std::string name = Text();
    std::optional<LibraryKind> kind = ClassifyLibrary(name);
    if (!kind) Fail(at, "the library " + Printable(name) + " is not one the store uses");
    if (!mLibraries.emplace(id, *kind).second) Fail(at, "library id " + std::to_string(id) + " is defined twice");
  }
  LibraryKind LibraryOf(std::uint64_t at) {
    std::int32_t id = Int32();
    auto it = mLibraries.find(id);
    if (it == mLibraries.end()) Fail(at, "library id " + std::to_string(id) + " has not been defined");
    return it->second;
  }

  Value Primitive(PrimitiveType p, std::uint64_t at) {
    Value v;
    switch (p) {
      case PrimitiveType::Boolean: {
        std::uint8_t b = mIn.ReadByte();
        if (b > 1) Fail(at, "a boolean holds " + std::to_string(b));
        v.kind = Value::Kind::Boolean;
        v.b = b == 1;
        break;
      }
      case PrimitiveType::Int32:
        v.kind = Value::Kind::Int32;
        v.i32 = Int32();
        break;
      case PrimitiveType::Int64:
        v.kind = Value::Kind::Int64;
        v.i64 = Int64();
        break;
      case PrimitiveType::Single:
        v.kind = Value::Kind::Single;
        v.f32 = std::bit_cast<float>(static_cast<std::uint32_t>(Int32()));
        break;
      case PrimitiveType::Double:
        v.kind = Value::Kind::Double;
        v.f64 = std::bit_cast<double>(static_cast<std::uint64_t>(Int64()));
        break;
      default: Fail(at, "primitive type " + std::to_string(static_cast<int>(p)) + " is not used by the store");
    }
    return v;
  }

  // A value given as a record (a member of non-primitive type, or an array element). Null runs are
  // returned through `nullRun` where `inArray`.
  Value RecordValue(int depth, bool inArray, std::int32_t* nullRun) {
    for (;;) {
      std::uint64_t at = mIn.Offset();
      auto rt = static_cast<RecordType>(mIn.ReadByte());
      switch (rt) {
        case RecordType::BinaryLibrary: Library(at); continue;
        case RecordType::ObjectNull: return Value{};
        case RecordType::MemberReference: {
          Value v;
          v.kind = Value::Kind::Object;
          v.id = ObjectId("a reference to");
          return v;
        }
        case RecordType::MemberPrimitiveTyped: {
          auto p = static_cast<PrimitiveType>(mIn.ReadByte());
          return Primitive(p, at);
        }
        case RecordType::ObjectNullMultiple256:
        case RecordType::ObjectNullMultiple: {
          if (!inArray) Unexpected(rt, at, "outside an array");
          std::int32_t n = rt == RecordType::ObjectNullMultiple256 ? mIn.ReadByte() : Int32();
          if (n <= 0) Fail(at, "a run of " + std::to_string(n) + " nulls");
          *nullRun = n;
          return Value{};
        }
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembers:
        case RecordType::ClassWithMembers:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes:
        case RecordType::BinaryObjectString:
        case RecordType::BinaryArray: {
          std::uint32_t index = Object(rt, at, depth);
          Value v;
          v.kind = Value::Kind::Object;
          v.id = mObjects[index].id;
          v.inlineIndex = static_cast<std::int32_t>(index);
          return v;
        }
        default: Unexpected(rt, at, inArray ? "inside an array" : "as a member value");
      }
    }
  }

  std::uint32_t Object(RecordType rt, std::uint64_t at, int depth) {
    if (depth > kMaxDepth) Fail(at, "objects are nested more than " + std::to_string(kMaxDepth) + " deep");
    const std::uint32_t index = NewObject(at);
    switch (rt) {
      case RecordType::BinaryObjectString:
        mObjects[index].kind = Decoded::Kind::String;
        mObjects[index].id = ObjectId("object id");
        Text(mObjects[index].text);
        break;
      case RecordType::BinaryArray: Array(index, at, depth); break;
      default: ClassObject(rt, index, at, depth); break;
    }
    return index;
  }

  // The class defined by object `metadataId`, or null.
  const ClassInfo* FindClass(std::int32_t metadataId) {
    for (const auto& [id, index] : mRecent) {
      if (id == metadataId && id != 0) return &mClasses[index];
    }
    auto it = mClassById.find(metadataId);
    if (it == mClassById.end()) return nullptr;
    mRecent[mRecentNext++ % mRecent.size()] = {metadataId, it->second};
    return &mClasses[it->second];
  }
  std::uint32_t ClassIndexOf(std::int32_t metadataId, std::uint64_t at) {
    const ClassInfo* c = FindClass(metadataId);
    if (!c) Fail(at, "class-with-id record refers to object " + std::to_string(metadataId) +
                         ", which has not defined a class");
    return static_cast<std::uint32_t>(c - mClasses.data());
  }

  void ClassObject(RecordType rt, std::uint32_t index, std::uint64_t at, int depth) {
    const std::int32_t id = ObjectId("object id");
    mObjects[index].id = id;
    std::uint32_t classIndex;
    if (rt == RecordType::ClassWithId) {
      classIndex = ClassIndexOf(Int32(), at);
    } else {
      classIndex = Definition(rt, at);
      mClassById.emplace(id, classIndex);
    }
    mObjects[index].classIndex = classIndex;
    const ClassInfo c = mClasses[classIndex];
    // Member slots are taken before the members are read, since members written in place take
    // slots of their own after these.
    auto first = static_cast<std::uint32_t>(mValueCount);
    mObjects[index].firstValue = first;
    mValueCount += c.count;
    if (mValues.size() < mValueCount) mValues.resize(std::max<std::size_t>(mValueCount, 2 * mValues.size()));
    for (std::uint32_t m = 0; m < c.count; ++m) {
      Value v = c.types[m] == BinaryType::Primitive ? Primitive(c.primitives[m], mIn.Offset())
                                                    : RecordValue(depth + 1, false, nullptr);
      mValues[first + m] = v;
    }
  }

  // A class record with its member names (and types): checked against the store's classes.
  std::uint32_t Definition(RecordType rt, std::uint64_t at) {
    const bool withTypes =
        rt == RecordType::ClassWithMembersAndTypes || rt == RecordType::SystemClassWithMembersAndTypes;
    const bool withLibrary = rt == RecordType::ClassWithMembersAndTypes || rt == RecordType::ClassWithMembers;
    std::string name = Text();
    std::optional<ClassKind> kind = Classify(name);
    if (!kind) Fail(at, "the class " + Printable(name) + " is not one of the store's classes");
    ClassInfo c;
    c.kind = *kind;
    std::span<const std::string_view> members = MembersOf(c.kind);
    std::int32_t count = Int32();
    if (count != static_cast<std::int32_t>(members.size())) {
      Fail(at, "the " + std::string(ClassName(c.kind)) + " class has " + std::to_string(count) +
                   " members instead of " + std::to_string(members.size()));
    }
    c.count = static_cast<std::uint8_t>(count);
    unsigned seen = 0;
    std::string member;
    for (std::uint8_t m = 0; m < c.count; ++m) {
      Text(member);
      auto it = std::find(members.begin(), members.end(), member);
      if (it == members.end()) {
        Fail(at, "the " + std::string(ClassName(c.kind)) + " class has no member " + Printable(member));
      }
      auto slot = static_cast<std::uint8_t>(it - members.begin());
      if (seen & (1u << slot)) Fail(at, "the member " + Printable(member) + " appears twice");
      seen |= 1u << slot;
      c.slotOfFileIndex[m] = slot;
      c.fileIndexOfSlot[slot] = m;
    }
    for (std::uint8_t m = 0; m < c.count; ++m) c.types[m] = BinaryType::Object;
    if (withTypes) {
      for (std::uint8_t m = 0; m < c.count; ++m) {
        std::uint8_t t = mIn.ReadByte();
        if (t > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) {
          Fail(at, "binary type " + std::to_string(t) + " does not exist");
        }
        c.types[m] = static_cast<BinaryType>(t);
      }
      for (std::uint8_t m = 0; m < c.count; ++m) {
        switch (c.types[m]) {
          case BinaryType::Primitive:
          case BinaryType::PrimitiveArray: c.primitives[m] = static_cast<PrimitiveType>(mIn.ReadByte()); break;
          case BinaryType::SystemClass: Text(member); break;
          case BinaryType::Class:
            Text(member);
            LibraryOf(at);
            break;
          default: break;
        }
        if (!AcceptsMemberType(c.kind, c.slotOfFileIndex[m], c.types[m], c.primitives[m])) {
          Fail(at, "the member " + std::string(MembersOf(c.kind)[c.slotOfFileIndex[m]]) + " of the " +
                       std::string(ClassName(c.kind)) + " class has a type the store does not use");
        }
      }
    }
    if (withLibrary) {
      LibraryKind lib = LibraryOf(at);
      if ((lib == LibraryKind::System) != IsSystemClass(c.kind)) {
        Fail(at, "the " + std::string(ClassName(c.kind)) + " class is given the wrong library");
      }
    } else if (!IsSystemClass(c.kind)) {
      Fail(at, "the " + std::string(ClassName(c.kind)) + " class is written without its library");
    }
    if (c.kind >= ClassKind::PrefInt32 && c.kind <= ClassKind::PrefBoolean) {
      bool inSlotOrder = true;
      for (std::uint8_t m = 0; m < c.count; ++m) inSlotOrder = inSlotOrder && c.slotOfFileIndex[m] == m;
      const bool primitiveValue = ValueKindOf(c.kind) != kTextKind;
      c.usualEntry = inSlotOrder && c.types[kType] != BinaryType::Primitive && c.types[kKey] != BinaryType::Primitive &&
                     c.types[kError] != BinaryType::Primitive &&
                     (c.types[kValue] == BinaryType::Primitive) == primitiveValue;
    }
    mClasses.push_back(c);
    return static_cast<std::uint32_t>(mClasses.size() - 1);
  }

  void Array(std::uint32_t index, std::uint64_t at, int depth) {
    mObjects[index].kind = Decoded::Kind::Array;
    mObjects[index].id = ObjectId("object id");
    if (std::uint8_t shape = mIn.ReadByte(); shape != 0) {
      Fail(at, "array shape " + std::to_string(shape) + " is not used by the store");
    }
    if (std::int32_t rank = Int32(); rank != 1) Fail(at, "an array of rank " + std::to_string(rank));
    const std::int32_t length = Int32();
    if (length < 0) Fail(at, "an array of length " + std::to_string(length));
    mObjects[index].length = length;
    auto type = static_cast<BinaryType>(mIn.ReadByte());
    ElementKind elements = ElementKind::Any;
    if (type == BinaryType::SystemClass || type == BinaryType::Class) {
      std::string name = Text();
      if (type == BinaryType::Class) LibraryOf(at);
      if (name == Names::IPref) {
        elements = ElementKind::Entries;
      } else if (name == Names::InnerList || WithoutAssemblies(name) == InnerListPlain()) {
        elements = ElementKind::Lists;
      } else {
        Fail(at, "an array of " + Printable(name) + " is not used by the store");
      }
    } else if (type != BinaryType::Object) {
      Fail(at, "an array of binary type " + std::to_string(static_cast<int>(type)) + " is not used by the store");
    }
    mObjects[index].elements = elements;
    std::int64_t filled = 0;
    bool afterNull = false;
    while (filled < length) {
      if (!afterNull && ReferencesInPlace(mObjects[index].items, length, filled)) break;
      std::uint64_t elementAt = mIn.Offset();
      std::int32_t run = 0;
      Value v = RecordValue(depth + 1, true, &run);
      if (run > 0) {
        if (run > length - filled) Fail(elementAt, "a run of nulls goes past the end of its array");
        filled += run;
        afterNull = true;
        continue;
      }
      ++filled;
      if (v.kind == Value::Kind::Null) {
        afterNull = true;
        continue;
      }
      if (v.kind != Value::Kind::Object) Fail(elementAt, "a storage array holds a value that is not an object");
      if (afterNull) Fail(elementAt, "a storage array holds an element after a null");
      mObjects[index].items.push_back(v.id);
    }
  }

  // Reads the buffered run of plain references that storage arrays nearly always hold, as the
  // general path would; true when that filled the array.
  bool ReferencesInPlace(std::vector<std::int32_t>& items, std::int32_t length, std::int64_t& filled) {
    const std::uint8_t* const from = mIn.Peek();
    const std::uint8_t* const end = from + mIn.Buffered();
    // The run is measured first, so room is made only for elements that are there (and grows at
    // least by half, so that many short runs stay cheap).
    const std::uint8_t* p = from;
    const auto most = std::min<std::int64_t>(length - filled, (end - from) / 5);
    std::int64_t run = 0;
    while (run < most && *p == static_cast<std::uint8_t>(RecordType::MemberReference) && IsValidId(LoadInt32(p + 1))) {
      p += 5;
      ++run;
    }
    const std::size_t have = items.size();
    const std::size_t want = have + static_cast<std::size_t>(run);
    if (want > items.capacity()) items.reserve(std::max(want, items.capacity() + items.capacity() / 2));
    items.resize(want);
    std::int32_t* out = items.data() + have;
    for (const std::uint8_t* q = from; q < p; q += 5) *out++ = LoadInt32(q + 1);
    filled += run;
    mIn.Skip(static_cast<std::size_t>(p - from));
    return filled == length;
  }

  ByteSource& mIn;
  std::int32_t mRootId = 0;
  std::unordered_map<std::int32_t, LibraryKind> mLibraries;
  std::vector<ClassInfo> mClasses;
  std::unordered_map<std::int32_t, std::uint32_t> mClassById;
  std::array<std::pair<std::int32_t, std::uint32_t>, 4> mRecent{};
  std::size_t mRecentNext = 0;
  std::vector<Decoded> mObjects;
  std::size_t mObjectCount = 0;
  std::vector<Value> mValues;  // the first mValueCount are in use
  std::size_t mValueCount = 0;
  InPlaceEntry mEntry;
  std::pair<std::int32_t, std::uint32_t> mEntryClass{};  // last class of an entry read in place
  std::pair<std::int32_t, std::uint32_t> mTypeClass{};   // and of its PrefType
};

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

class Builder {
 public:
  explicit Builder(std::uint64_t dataSize) : mIds(static_cast<std::size_t>(dataSize / 12 + 64)), mDataSize(dataSize) {}

  void Take(Decoder& d) {
    std::span<Decoded> objects = d.Objects();
    for (std::size_t i = 0; i < objects.size(); ++i) {
      Decoded& o = objects[i];
      if (o.consumed) continue;
      switch (o.kind) {
        case Decoded::Kind::String:
          mTexts.push_back(std::move(o.text));
          mIds.Add(o.id, Ref::Text, static_cast<std::uint32_t>(mTexts.size() - 1), o.offset);
          break;
        case Decoded::Kind::Array: {
          Node n;
          n.kind = NodeKind::Array;
          n.offset = o.offset;
          n.elements = o.elements;
          n.length = o.length;
          n.elementIds = std::move(o.items);
          // The entries these elements refer to follow; room for them at once avoids regrowing.
          if (n.elements != ElementKind::Lists) {
            MakeRoom(mEntryCount + n.elementIds.size());
            mEntryElements += n.elementIds.size();
          }
          AddNode(o.id, std::move(n));
          break;
        }
        case Decoded::Kind::Class: ClassObject(d, o); break;
      }
    }
  }

  // An entry the decoder read in place: only the ids are left to check, in the order Entry()
  // checks them.
  [[gnu::always_inline]] void Take(const InPlaceEntry& e) {
    PrefType type = PrefType::Integer;
    switch (e.type) {
      case InPlaceEntry::Type::Integer: type = static_cast<PrefType>(e.typeValue); break;
      case InPlaceEntry::Type::InPlace:
        type = static_cast<PrefType>(e.typeValue);
        mIds.Add(e.typeId, Ref::PrefTypeValue, TypePayload(e.typeValue), e.typeOffset);
        break;
      case InPlaceEntry::Type::Reference: break;
    }
    MakeEntry(e.parts, type);
  }

  // An entry of the usual shape: the same checks in the same order, with nothing optional left.
  template <class T>
  [[gnu::always_inline]] void Take(const UsualEntry<T>& u) {
    const std::uint64_t typeAt = u.offset + 9;
    const auto type = static_cast<PrefType>(u.typeValue);
    const auto entry = static_cast<std::uint32_t>(mEntryCount);
    mIds.Add(u.typeId, Ref::PrefTypeValue, TypePayload(u.typeValue), typeAt);
    mIds.Add(u.id, Ref::Entry, entry, u.offset);
    mIds.Add(u.keyId, Ref::KeyText, entry, u.offset);
    PlaceEntry<T>(type, u.key, u.value, u.id, u.offset);
  }

  // Out of line: inlined into the decoding loop, its own loop would run short of registers.
  [[gnu::noinline]] VP::PreferenceLists Finish(std::int32_t rootId) {
    mEntries.resize(mEntryCount);
    mEntryKinds.resize(mEntryCount);
    for (const Fixup& f : mFixups) Apply(f);
    Node& store = NodeOf(rootId, NodeKind::Store, "the root object", 0);
    Node& outer = NodeOf(store.target, NodeKind::OuterList, "the store's list of lists", store.offset);
    Node& outerArray = StorageOf(outer, ElementKind::Lists);
    if (outer.size != PrefTypeCount) {
      Fail(outer.offset, "the store holds " + std::to_string(outer.size) + " lists instead of " +
                             std::to_string(PrefTypeCount));
    }
    // First every check, in list order, with the entries' places noted; then the id table and the
    // nodes go, before the lists' own storage is made, so the two are never in memory together.
    struct ListShape {
      std::size_t count;
      std::int32_t capacity, version;
    };
    std::array<ListShape, PrefTypeCount> shapes{};
    // Entries are nearly always made in the order the storage arrays name them; while that holds
    // (`inOrder`), the lists below take runs of them as they are, and `order` (the entry of each
    // place in the lists) is written only from the first place where it fails.
    std::vector<std::uint32_t> order;
    std::uint32_t places = 0;
    bool inOrder = true;
    // Ids are unique (the id table refuses one used twice), so where entries were made with
    // consecutive ids, the entry an id names is found by subtraction, as the table would.
    const bool consecutive = mIdDrift == 0;
    const std::int64_t firstId = mFirstEntryId;
    const auto made = static_cast<std::int64_t>(mEntries.size());
    EntryKind* const kinds = mEntryKinds.data();
    for (std::size_t i = 0; i < PrefTypeCount; ++i) {
      Node& inner = NodeOf(outerArray.elementIds[i], NodeKind::InnerList, "a list of entries", outerArray.offset);
      if (inner.claimed) Fail(inner.offset, "the same list of entries appears twice in the store");
      inner.claimed = true;
      Node& storage = StorageOf(inner, ElementKind::Entries);
      const std::span<const std::int32_t> ids = storage.elementIds;
      std::size_t j = 0;
      // Nearly always the entry of each place is simply the next one made; that run is taken first.
      if (consecutive && inOrder) {
        j = ClaimRun(ids, firstId, mEntryKinds, places);
        places += static_cast<std::uint32_t>(j);
      }
      for (; j < ids.size(); ++j) {
        const std::int32_t id = ids[j];
        const std::int64_t k = std::int64_t{id} - firstId;
        const std::uint32_t index =
            consecutive && k >= 0 && k < made ? static_cast<std::uint32_t>(k) : EntryIndexOf(id, storage.offset);
        if (!Claim(kinds[index])) AppearsTwice(id, storage.offset);
        if (!inOrder || index != places) {
          if (inOrder) {
            inOrder = false;
            order.reserve(mEntries.size());
            for (std::uint32_t place = 0; place < places; ++place) order.push_back(place);
          }
          order.push_back(index);
        }
        ++places;
      }
      shapes[i] = {storage.elementIds.size(), storage.length, inner.version};
    }
    const std::int32_t capacity = outerArray.length, version = outer.version;
    mIds.Release();
    std::vector<Node>().swap(mNodes);

    std::vector<VP::PreferenceList> lists;
    lists.reserve(PrefTypeCount);
    std::size_t place = 0;
    for (const ListShape& shape : shapes) {
      std::vector<std::unique_ptr<IPref>> entries;
      if (shape.count == 0) {
        // Nothing to take (and mEntries may have gone to a list already).
      } else if (inOrder && shape.count == mEntries.size()) {
        // Every entry, in the order made: the list takes them as they are.
        entries = std::move(mEntries);
      } else if (inOrder) {
        auto from = mEntries.begin() + static_cast<std::ptrdiff_t>(place);
        entries.assign(std::make_move_iterator(from),
                       std::make_move_iterator(from + static_cast<std::ptrdiff_t>(shape.count)));
      } else {
        entries.reserve(shape.count);
        for (std::size_t k = 0; k < shape.count; ++k) entries.push_back(std::move(mEntries[order[place + k]]));
      }
      place += shape.count;
      lists.emplace_back(std::move(entries), shape.capacity, shape.version);
    }
    return VP::PreferenceLists(std::move(lists), capacity, version);
  }

 private:
  enum class NodeKind : std::uint8_t { Store, OuterList, InnerList, Array };
  // Beside each entry its value kind, and whether a list holds it already, so the final checks
  // need not visit the entries.
  struct EntryKind {
    std::uint8_t kind;
    bool placed;
  };
  struct Node {
    NodeKind kind{};
    bool claimed = false;
    ElementKind elements{};
    std::int32_t target = 0;  // Store: id of its list of lists; lists: id of their storage array
    std::int32_t size = 0;
    std::int32_t version = 0;
    std::int32_t length = 0;  // Array
    std::uint64_t offset = 0;
    std::vector<std::int32_t> elementIds;  // Array
  };
  enum class Field : std::uint8_t { Type, Key, Value, Error };
  struct Fixup {
    std::uint32_t entry;
    Field field;
    std::int32_t target;
    std::uint64_t offset;
  };

  void AddNode(std::int32_t id, Node n) {
    mNodes.push_back(std::move(n));
    mIds.Add(id, Ref::Node, static_cast<std::uint32_t>(mNodes.size() - 1), mNodes.back().offset);
  }

  static std::int32_t ObjectIdOf(const Value& v, const char* what, std::uint64_t at) {
    if (v.kind != Value::Kind::Object) Fail(at, std::string(what) + " is missing or not an object");
    return v.id;
  }
  static std::int32_t Int32Of(const Value& v, const char* what, std::uint64_t at) {
    if (v.kind != Value::Kind::Int32) Fail(at, std::string(what) + " is not a 32-bit integer");
    return v.i32;
  }
  // A PrefType as the id table keeps it: its value, or for a value below 0 or from kOddType on
  // (which names no member, yet is a valid enumeration value) kOddType plus its place in mOddTypes.
  static constexpr std::uint32_t kOddType = 1u << 27;
  [[gnu::always_inline]] std::uint32_t TypePayload(std::int32_t value) {
    if (static_cast<std::uint32_t>(value) < kOddType) [[likely]] return static_cast<std::uint32_t>(value);
    return OddTypePayload(value);
  }
  [[gnu::noinline]] std::uint32_t OddTypePayload(std::int32_t value) {
    // Past 2^27 of them the payload no longer fits the table, which then reports too many objects.
    mOddTypes.push_back(value);
    return kOddType + static_cast<std::uint32_t>(std::min<std::size_t>(mOddTypes.size() - 1, kOddType));
  }
  PrefType TypeOfPayload(std::uint32_t payload) const {
    if (payload < kOddType) return static_cast<PrefType>(payload);
    return static_cast<PrefType>(mOddTypes[payload - kOddType]);
  }

  void ClassObject(Decoder& d, Decoded& o) {
    const ClassInfo& c = d.Class(o.classIndex);
    switch (c.kind) {
      case ClassKind::Store: {
        Node n;
        n.kind = NodeKind::Store;
        n.offset = o.offset;
        n.target = ObjectIdOf(d.Member(o, 0), "the store's mPreferences", o.offset);
        AddNode(o.id, std::move(n));
        return;
      }
      case ClassKind::OuterList:
      case ClassKind::InnerList: {
        Node n;
        n.kind = c.kind == ClassKind::OuterList ? NodeKind::OuterList : NodeKind::InnerList;
        n.offset = o.offset;
        n.target = ObjectIdOf(d.Member(o, kItems), "a list's _items", o.offset);
        n.size = Int32Of(d.Member(o, kSize), "a list's _size", o.offset);
        n.version = Int32Of(d.Member(o, kVersion), "a list's _version", o.offset);
        if (n.size < 0) Fail(o.offset, "a list has the size " + std::to_string(n.size));
        AddNode(o.id, std::move(n));
        return;
      }
      case ClassKind::PrefTypeEnum: {
        const std::int32_t value = Int32Of(d.Member(o, 0), "value__", o.offset);
        mIds.Add(o.id, Ref::PrefTypeValue, TypePayload(value), o.offset);
        return;
      }
      default: Entry(d, o, ValueKindOf(c.kind)); return;
    }
  }

  TextMember EntryText(Decoder& d, const Value& v, const char* what, bool nullable, std::uint64_t at) {
    if (v.kind == Value::Kind::Null) {
      if (!nullable) Fail(at, std::string("an entry has no ") + what);
      return {{}, 0, 0};
    }
    if (v.kind != Value::Kind::Object) Fail(at, std::string("the ") + what + " of an entry is not a text");
    if (v.inlineIndex < 0) return {{}, 0, v.id};
    Decoded& s = d.Objects()[static_cast<std::size_t>(v.inlineIndex)];
    if (s.kind != Decoded::Kind::String) Fail(s.offset, std::string("the ") + what + " of an entry is not a text");
    s.consumed = true;
    return {s.text, s.id, 0};
  }

  void Entry(Decoder& d, Decoded& o, int kind) {
    EntryParts p;
    p.kind = kind;
    p.id = o.id;
    p.offset = o.offset;
    p.typeReference = 0;
    PrefType type = PrefType::Integer;
    // mType: a PrefType object written in place, an integer, or a reference.
    const Value& tv = d.Member(o, kType);
    if (tv.kind == Value::Kind::Int32) {
      type = static_cast<PrefType>(tv.i32);
    } else if (tv.kind == Value::Kind::Object && tv.inlineIndex >= 0) {
      Decoded& e = d.Objects()[static_cast<std::size_t>(tv.inlineIndex)];
      if (e.kind != Decoded::Kind::Class || d.Class(e.classIndex).kind != ClassKind::PrefTypeEnum) {
        Fail(e.offset, "the type of an entry is not a PrefType");
      }
      e.consumed = true;
      const std::int32_t value = Int32Of(d.Member(e, 0), "value__", e.offset);
      type = static_cast<PrefType>(value);
      mIds.Add(e.id, Ref::PrefTypeValue, TypePayload(value), e.offset);
    } else if (tv.kind == Value::Kind::Object) {
      p.typeReference = tv.id;
    } else {
      Fail(o.offset, "an entry has no type");
    }

    p.key = EntryText(d, d.Member(o, kKey), "key", false, o.offset);
    p.error = EntryText(d, d.Member(o, kError), "error message", true, o.offset);
    const Value& v = d.Member(o, kValue);
    p.primitive = v;
    if (kind == kTextKind) {
      // A null text value reads as the empty text.
      p.value = EntryText(d, v, "value", true, o.offset);
    } else {
      if (v.kind != kEntryValue[kind]) {
        Fail(o.offset, "the value of an entry is not of its class's type " + std::string(kValueKindNames[kind]));
      }
      p.value = {{}, 0, 0};
    }
    MakeEntry(p, type);
  }

  void MakeEntry(const EntryParts& p, PrefType type) {
    const auto entry = static_cast<std::uint32_t>(mEntryCount);
    switch (p.kind) {
      case 0: PlaceEntry<int>(type, p.key.text, p.primitive.i32, p.id, p.offset); break;
      case 1: PlaceEntry<float>(type, p.key.text, p.primitive.f32, p.id, p.offset); break;
      case 2: PlaceEntry<double>(type, p.key.text, p.primitive.f64, p.id, p.offset); break;
      case 3: PlaceEntry<std::int64_t>(type, p.key.text, p.primitive.i64, p.id, p.offset); break;
      case 4: PlaceEntry<std::string>(type, p.key.text, std::string(p.value.text), p.id, p.offset); break;
      default: PlaceEntry<bool>(type, p.key.text, p.primitive.b, p.id, p.offset); break;
    }
    if (p.error.inlineId) mEntries[entry]->SetErrorMessage(std::string(p.error.text));
    mIds.Add(p.id, Ref::Entry, entry, p.offset);
    if (p.key.inlineId) mIds.Add(p.key.inlineId, Ref::KeyText, entry, p.offset);
    if (p.value.inlineId) mIds.Add(p.value.inlineId, Ref::ValueText, entry, p.offset);
    if (p.error.inlineId) mIds.Add(p.error.inlineId, Ref::ErrorText, entry, p.offset);
    if (p.typeReference) mFixups.push_back({entry, Field::Type, p.typeReference, p.offset});
    if (p.key.reference) mFixups.push_back({entry, Field::Key, p.key.reference, p.offset});
    if (p.value.reference) mFixups.push_back({entry, Field::Value, p.value.reference, p.offset});
    if (p.error.reference) mFixups.push_back({entry, Field::Error, p.error.reference, p.offset});
  }

  // The next entry, in the load's blocks; the caller adds its ids.
  template <class T>
  void PlaceEntry(PrefType type, std::string_view key, T value, std::int32_t id, std::uint64_t offset) {
    const std::size_t entry = mEntryCount;
    if (entry == mEntries.size()) MakeRoom(std::max<std::size_t>(2 * entry, 1));
    if (!mArena.Fits(sizeof(VP::Pref<T>))) mArena.NewBlock(BlockBytes(sizeof(VP::Pref<T>), offset));
    mEntries[entry].reset(mArena.New<VP::Pref<T>>(type, key, std::move(value)));
    mEntryKinds[entry] = {KindOf<T>(), false};
    if (entry == 0) mFirstEntryId = id;
    mIdDrift |= (std::int64_t{id} - static_cast<std::int64_t>(entry)) ^ mFirstEntryId;
    mEntryCount = entry + 1;
  }
  // Room for `count` entries at least (see mEntries).
  [[gnu::noinline]] void MakeRoom(std::size_t count) {
    if (count <= mEntries.size()) return;
    mEntries.reserve(count);
    mEntries.resize(count);
    mEntryKinds.reserve(count);
    mEntryKinds.resize(count);
  }
  // The value kind of entries holding a T.
  template <class T>
  static constexpr std::uint8_t KindOf() {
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
  // Room for the entries still expected, from the storage arrays read so far (with entries of the
  // size of the one being made), and at least half as many again as were made, so that data
  // without arrays in front still takes few blocks. Never more than three times the bytes of data
  // left: an entry in memory takes at most about that many times its record.
  [[gnu::noinline]] std::size_t BlockBytes(std::size_t entrySize, std::uint64_t offset) const {
    const std::size_t made = mEntryCount;
    const std::size_t expected = std::max(mEntryElements > made ? mEntryElements - made : 0, made / 2 + 1);
    const std::size_t slot = EntryMemory::SlotBytes(entrySize);
    const std::uint64_t left = mDataSize > offset ? mDataSize - offset : 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{expected} * slot, 3 * left + slot));
  }

  IdTable::Found Resolve(std::int32_t id, std::uint64_t at) const {
    std::optional<IdTable::Found> f = mIds.Find(id);
    if (!f) Dangling(id, at);
    return *f;
  }
  [[noreturn, gnu::noinline]] static void Dangling(std::int32_t id, std::uint64_t at) {
    Fail(at, "a reference to object " + std::to_string(id) + ", which the data does not hold");
  }

  // The text an id stands for.
  std::string TextOf(std::int32_t id, std::uint64_t at) const {
    IdTable::Found f = Resolve(id, at);
    switch (f.ref) {
      case Ref::Text: return mTexts[f.payload];
      case Ref::KeyText: return mEntries[f.payload]->Key();
      case Ref::ValueText: return static_cast<const VP::Pref<std::string>&>(*mEntries[f.payload]).Value();
      case Ref::ErrorText: return *mEntries[f.payload]->ErrorMessage();
      default: Fail(at, "a reference to object " + std::to_string(id) + ", which is not a text");
    }
  }

  template <class T>
  void Retype(std::uint32_t entry, PrefType type) {
    auto& old = static_cast<VP::Pref<T>&>(*mEntries[entry]);
    auto made = std::make_unique<VP::Pref<T>>(type, old.Key(), old.Value());
    made->SetErrorMessage(old.ErrorMessage());
    mEntries[entry] = std::move(made);
  }

  void Apply(const Fixup& f) {
    IPref& e = *mEntries[f.entry];
    switch (f.field) {
      case Field::Type: {
        IdTable::Found found = Resolve(f.target, f.offset);
        if (found.ref != Ref::PrefTypeValue) Fail(f.offset, "the type of an entry is not a PrefType");
        const PrefType type = TypeOfPayload(found.payload);
        switch (mEntryKinds[f.entry].kind) {
          case 0: Retype<int>(f.entry, type); break;
          case 1: Retype<float>(f.entry, type); break;
          case 2: Retype<double>(f.entry, type); break;
          case 3: Retype<std::int64_t>(f.entry, type); break;
          case 4: Retype<std::string>(f.entry, type); break;
          default: Retype<bool>(f.entry, type); break;
        }
        break;
      }
      case Field::Key: e.SetKey(TextOf(f.target, f.offset)); break;
      case Field::Value: static_cast<VP::Pref<std::string>&>(e).SetValue(TextOf(f.target, f.offset)); break;
      case Field::Error: e.SetErrorMessage(TextOf(f.target, f.offset)); break;
    }
  }

  Node& NodeOf(std::int32_t id, NodeKind kind, const char* what, std::uint64_t at) {
    IdTable::Found f = Resolve(id, at);
    if (f.ref != Ref::Node || mNodes[f.payload].kind != kind) {
      Fail(at, std::string(what) + " (object " + std::to_string(id) + ") is not what the store expects there");
    }
    return mNodes[f.payload];
  }

  Node& StorageOf(const Node& list, ElementKind elements) {
    Node& array = NodeOf(list.target, NodeKind::Array, "a list's storage array", list.offset);
    if (array.elements != elements && array.elements != ElementKind::Any) {
      Fail(array.offset, "a storage array holds elements of the wrong type");
    }
    if (static_cast<std::size_t>(list.size) != array.elementIds.size()) {
      Fail(list.offset, "a list of size " + std::to_string(list.size) + " has " +
                            std::to_string(array.elementIds.size()) + " elements in its storage array");
    }
    return array;
  }

  // The index of entry `id`.
  std::uint32_t EntryIndexOf(std::int32_t id, std::uint64_t at) const {
    IdTable::Found f = Resolve(id, at);
    if (f.ref != Ref::Entry) Fail(at, "object " + std::to_string(id) + " in a list of entries is not an entry");
    return f.payload;
  }
  // Marks an entry as placed when no list holds it yet. Any list may hold it, whatever its value
  // type and its mType: the platform's lists hold any entry.
  static bool Claim(EntryKind& e) {
    if (e.placed) return false;
    e.placed = true;
    return true;
  }
  // Claims the entries from `first` on in that order while `ids` names them, by their consecutive
  // ids from `firstId`; how many. A loop of its own, with registers enough.
  [[gnu::noinline]] static std::size_t ClaimRun(std::span<const std::int32_t> ids, std::int64_t firstId,
                                                std::span<EntryKind> kinds, std::size_t first) {
    const std::size_t most = std::min(ids.size(), kinds.size() - std::min(first, kinds.size()));
    const std::int64_t base = firstId + static_cast<std::int64_t>(first);
    std::size_t n = 0;
    while (n < most && ids[n] == base + static_cast<std::int64_t>(n) && Claim(kinds[first + n])) ++n;
    return n;
  }
  [[noreturn, gnu::noinline]] static void AppearsTwice(std::int32_t id, std::uint64_t at) {
    Fail(at, "entry " + std::to_string(id) + " appears twice in the store");
  }

  IdTable mIds;
  std::uint64_t mDataSize;
  std::vector<Node> mNodes;
  EntryMemory::EntryArena mArena;
  std::size_t mEntryElements = 0;  // elements of the entry arrays read so far
  // The first mEntryCount are the entries made, and their kinds; the rest is room made ahead, so
  // that an entry is placed by index (the vector's own push is a call). Finish() drops the room.
  std::vector<std::unique_ptr<IPref>> mEntries;
  std::size_t mEntryCount = 0;
  std::vector<EntryKind> mEntryKinds;
  // Zero while entry k has the id mFirstEntryId + k, for every k so far (writers number the entries
  // one after the other as their storage arrays name them).
  std::int64_t mIdDrift = 0;
  std::int64_t mFirstEntryId = 0;
  std::vector<std::string> mTexts;
  std::vector<Fixup> mFixups;
  std::vector<std::int32_t> mOddTypes;  // see TypePayload
};

}  // namespace

VP::PreferenceLists ReadPreferences(ByteSource& in) {
  try {
    Decoder decoder(in);
    decoder.Start();
    Builder builder(in.Size());
    for (;;) {
      // Nearly every record: an entry read in place, taken here without the general decoding.
      if (decoder.NextEntry()) {
        builder.Take(decoder.Entry());
        decoder.ReadUsualRun([&](const auto& entry) { builder.Take(entry); });
        continue;
      }
      const Decoder::Got got = decoder.Next();
      if (got == Decoder::Got::End) break;
      builder.Take(decoder);
    }
    return builder.Finish(decoder.RootId());
  } catch (const TruncatedData& e) {
    throw std::runtime_error(std::string("damaged preference data: ") + e.what());
  }
}

VP::PreferenceLists ReadPreferences(std::span<const std::uint8_t> bytes) {
  ByteSource in(bytes);
  return ReadPreferences(in);
}

}  // namespace VantorEngine::Serialization::Nrbf
