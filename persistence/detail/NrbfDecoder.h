/*
 * Reads the serialized object stream front to back from a ByteSource, refusing through Fail
 * whatever the store does not accept. Start takes the header, then each Next decodes one top-level
 * object into flat arrays, where a nested object is known by its index and a member value by its
 * class's slot numbering. Nested data is handled by recursion between the object, array and value
 * readers, with the depth passed along. Libraries and class definitions last for the whole load,
 * since later records refer back to them. Objects and values are overwritten by the next object,
 * so the builder has to take them between two calls of Next.
 */
#pragma once
// The general decoder: turns the bytes into typed records, one top-level record (with everything
// written inside it) at a time, and refuses at once any class, library or record the store does
// not use. Every record can be read by it, whatever the blocks the data arrives in.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/core/BitCast.h"
#include "persistence/ByteSource.h"
#include "persistence/detail/NrbfClasses.h"
#include "persistence/detail/NrbfFault.h"
#include "persistence/detail/NrbfRecords.h"
#include "persistence/detail/NrbfWire.h"
#include "persistence/detail/Utf8.h"

namespace VantorEngine::Serialization::Nrbf::detail {

// Bounds the recursion, and so the call stack, whatever the data nests. The top-level object has
// depth 0 and each level inside adds one, so depth 32 is still read and 33 fails.
constexpr int kMaxDepth = 32;

// Call Start once, then Next until it returns End. The source is held by reference and must
// outlive the decoder.
class Decoder {
 public:
  explicit Decoder(ByteSource& in) : mIn(in) {}

  enum class Got : std::uint8_t { End, Objects };

  void Start() {
    if (mIn.AtEnd()) Fail(0, "the data is empty");
    if (mIn.ReadByte() != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader)) {
      Fail(0, "it does not start with a serialization header");
    }
    // Kept as read: whether the id names an object at all is known only at the end, when the
    // builder's Finish looks it up.
    mRootId = Int32();
    Int32();  // header id
    std::int32_t major = Int32(), minor = Int32();
    if (major != 1 || minor != 0) {
      Fail(1, "format version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");
    }
  }
  std::int32_t RootId() const { return mRootId; }

  // Decodes the next top-level object with everything written inside it into Objects(); End after
  // the end record. The caller tries the in-place reading first (NrbfInPlace.h): an entry read
  // there skips all this. Inlined into the reading loop, its one caller.
  [[gnu::always_inline]] Got Next() {
    // Library records yield no object, so they are noted and the loop goes on to the next record.
    for (;;) {
      std::uint64_t at = mIn.Offset();
      auto rt = static_cast<RecordType>(mIn.ReadByte());
      switch (rt) {
        case RecordType::BinaryLibrary: Library(at); continue;
        case RecordType::MessageEnd:
          // The end record must be the last byte of the source; anything after it is an error, not
          // ignored.
          if (!mIn.AtEnd()) Fail(mIn.Offset(), std::to_string(mIn.Remaining()) + " bytes follow the end record");
          return Got::End;
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembers:
        case RecordType::ClassWithMembers:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes:
        case RecordType::BinaryObjectString:
        case RecordType::BinaryArray:
          // Done only when a new object starts. After End, Objects() therefore still shows the
          // previous object, and taking it again would add its ids twice.
          ResetScratch();
          Object(rt, at, 0);
          return Got::Objects;
        default: Unexpected(rt, at, "at the top level");
      }
    }
  }

  // Index 0 is the top-level object; nested ones follow in the order they begin. The span stops at
  // the count in use, as the vector may hold leftovers behind it, and is valid only until the next
  // call of Next.
  std::span<Decoded> Objects() { return std::span<Decoded>(mObjects.data(), mObjectCount); }
  const ClassInfo& Class(std::uint32_t index) const { return mClasses[index]; }
  // Values lie in the order the data lists the members, so the slot is translated first. If a
  // class lists mKey before mType, slot kType maps to file index 1 and the value is at firstValue
  // + 1. Meaningful only for objects of kind Class.
  const Value& Member(const Decoded& o, std::uint8_t slot) const {
    return mValues[o.firstValue + mClasses[o.classIndex].fileIndexOfSlot[slot]];
  }
  // The class defined by object `metadataId`, or null.
  const ClassInfo* FindClass(std::int32_t metadataId) {
    // Unused places of mRecent hold id 0. Without the test for 0, looking up id 0 would match one
    // of them and return class 0, which may not even exist.
    for (const auto& [id, index] : mRecent) {
      if (id == metadataId && id != 0) return &mClasses[index];
    }
    auto it = mClassById.find(metadataId);
    if (it == mClassById.end()) return nullptr;
    // Replaces the four places in turn. A cached index cannot go stale, because classes are only
    // appended and an id keeps its first class. The pointer returned, though, is good only until
    // the next definition, which may move mClasses.
    mRecent[mRecentNext++ % mRecent.size()] = {metadataId, it->second};
    return &mClasses[it->second];
  }
  // Works by pointer distance, so `c` must be an element of mClasses itself, not a copy.
  std::uint32_t IndexOf(const ClassInfo& c) const { return static_cast<std::uint32_t>(&c - mClasses.data()); }

 private:
  [[noreturn]] static void Unexpected(RecordType rt, std::uint64_t at, const char* where) {
    Fail(at, "record type " + std::to_string(static_cast<int>(rt)) + " is not expected " + where);
  }

  // The decoded objects are reused from one record to the next, unless one record made many.
  void ResetScratch() {
    // The vector's size is the largest number used since it was last dropped, not the number the
    // last object used. Below the limit the storage stays, which saves allocating for each small
    // entry.
    if (mObjects.size() > 4096) std::vector<Decoded>().swap(mObjects);
    if (mValues.size() > 4096) std::vector<Value>().swap(mValues);
    mObjectCount = 0;
    mValueCount = 0;
  }
  // The place may hold an earlier object, so each field the decoder or builder reads is reset
  // here; a new field of Decoded needs its reset too. Growing mObjects may move it, which ends any
  // reference into it.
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
    std::uint8_t b[kInt32Bytes];
    mIn.Read(b, 4);
    return LoadInt32(b);
  }
  std::int64_t Int64() {
    std::uint8_t b[kInt64Bytes];
    mIn.Read(b, 8);
    return LoadInt64(b);
  }
  std::int32_t ObjectId(const char* what) {
    // Taken before the read, so the error points at the id itself and not behind it.
    std::uint64_t at = mIn.Offset();
    std::int32_t id = Int32();
    if (!IsValidId(id)) Fail(at, std::string(what) + " " + std::to_string(id) + " is not a valid id");
    return id;
  }

  // A length-prefixed UTF-8 text.
  void Text(std::string& out) {
    std::uint64_t at = mIn.Offset();
    std::uint32_t length;
    // The source throws where the data ends, so the prefix is read or too long.
    if (ReadLengthPrefix([&]() -> int { return mIn.ReadByte(); }, length) == LengthPrefix::TooLong) {
      Fail(at, "a text length does not fit in 31 bits");
    }
    // Checked before any room is made: a prefix that claims 500 bytes with 40 left fails here,
    // without allocating for the claim.
    if (length > mIn.Remaining()) {
      Fail(at, "a text of " + std::to_string(length) + " bytes is longer than the " + std::to_string(mIn.Remaining()) +
                   " bytes left");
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
    // The emplace inserts nothing when the id is already there, so a false second marks the
    // duplicate.
    if (!mLibraries.emplace(id, *kind).second) Fail(at, "library id " + std::to_string(id) + " is defined twice");
  }
  // Reads the id from the data as well as looking it up. Callers that ignore the result still need
  // the call, both to move past the id and to check that the library was defined earlier.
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
        // Only 0 and 1 are accepted, so no other byte is silently turned into true.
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
        // The bits are taken over, not the number converted: 0x3F800000 becomes 1.0f, not
        // 1065353216.
        v.f32 = Host::BitCast<float>(static_cast<std::uint32_t>(Int32()));
        break;
      case PrimitiveType::Double:
        v.kind = Value::Kind::Double;
        v.f64 = Host::BitCast<double>(static_cast<std::uint64_t>(Int64()));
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
          // The target may come later in the data, so only its id is noted; the builder resolves
          // it at the end.
          Value v;
          v.kind = Value::Kind::Object;
          v.id = ObjectId("a reference to");
          return v;
        }
        case RecordType::MemberPrimitiveTyped: {
          // The type stands in the data itself here, which is how a member declared as a plain
          // object carries a number or a boolean.
          auto p = static_cast<PrimitiveType>(mIn.ReadByte());
          return Primitive(p, at);
        }
        case RecordType::ObjectNullMultiple256:
        case RecordType::ObjectNullMultiple: {
          // Must come before the write to `nullRun`, which is a null pointer when a class member
          // is read.
          if (!inArray) Unexpected(rt, at, "outside an array");
          std::int32_t n = rt == RecordType::ObjectNullMultiple256 ? mIn.ReadByte() : Int32();
          // A run of 0 may not pass: Array tells a run from a single null by `run > 0` and would
          // count an empty run as one null.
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
          // The nested object is complete, with all objects inside it, when this returns. Its id
          // is then read through the index, as mObjects may have moved meanwhile.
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
    // An index and not a reference, because objects written inside this one also call NewObject,
    // which can move the vector.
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

  // The class must have been defined by an earlier record, since the member layout is needed to
  // read what follows.
  std::uint32_t ClassIndexOf(std::int32_t metadataId, std::uint64_t at) {
    const ClassInfo* c = FindClass(metadataId);
    if (!c)
      Fail(at,
           "class-with-id record refers to object " + std::to_string(metadataId) + ", which has not defined a class");
    return IndexOf(*c);
  }

  // ClassObject, Array and ReferencesInPlace are inlined into their one caller each, as the
  // compiler does of its own accord only for functions private to the file.
  [[gnu::always_inline]] void ClassObject(RecordType rt, std::uint32_t index, std::uint64_t at, int depth) {
    const std::int32_t id = ObjectId("object id");
    mObjects[index].id = id;
    std::uint32_t classIndex;
    if (rt == RecordType::ClassWithId) {
      classIndex = ClassIndexOf(Int32(), at);
    } else {
      classIndex = Definition(rt, at);
      // A class goes by the id of the object that first carried its definition. It is registered
      // before the members are read, so an object written inside this one can already use it.
      mClassById.emplace(id, classIndex);
    }
    mObjects[index].classIndex = classIndex;
    // A copy on purpose: a member written in place may bring a class definition of its own, and
    // the push into mClasses could leave a reference dangling.
    const ClassInfo c = mClasses[classIndex];
    // Member slots are taken before the members are read, since members written in place take
    // slots of their own after these.
    auto first = static_cast<std::uint32_t>(mValueCount);
    mObjects[index].firstValue = first;
    mValueCount += c.count;
    // At least doubles, so that deep or wide objects do not resize for every class read. An entry
    // with four members takes places 0 to 3, and a PrefType written inside it then takes place 4.
    if (mValues.size() < mValueCount) mValues.resize(std::max<std::size_t>(mValueCount, 2 * mValues.size()));
    for (std::uint32_t m = 0; m < c.count; ++m) {
      // The index `m` runs in file order, as the data does. The value goes through a local, so its
      // place in mValues is looked up after RecordValue, which may have resized the vector.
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
    // An exact count also keeps the loops below within the four places of the ClassInfo arrays.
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
      // With the count exact, refusing unknown and repeated names means that each member is
      // present, so every slot of the class gets a file index.
      if (seen & (1u << slot)) Fail(at, "the member " + Printable(member) + " appears twice");
      seen |= 1u << slot;
      // Both directions are kept. For the file order mKey, mValue, mType, mErrorMessage,
      // slotOfFileIndex is {1, 2, 0, 3} and fileIndexOfSlot is {2, 0, 1, 3}.
      c.slotOfFileIndex[m] = slot;
      c.fileIndexOfSlot[slot] = m;
    }
    // A definition without types leaves this in place: each member is then read as a record, and
    // the builder checks what kind of value came.
    for (std::uint8_t m = 0; m < c.count; ++m) c.types[m] = BinaryType::Object;
    if (withTypes) {
      for (std::uint8_t m = 0; m < c.count; ++m) {
        std::uint8_t t = mIn.ReadByte();
        if (t > static_cast<std::uint8_t>(BinaryType::PrimitiveArray)) {
          Fail(at, "binary type " + std::to_string(t) + " does not exist");
        }
        c.types[m] = static_cast<BinaryType>(t);
      }
      // A second loop, because the data first lists the type bytes of all members and only then
      // the further details, in the same order.
      for (std::uint8_t m = 0; m < c.count; ++m) {
        switch (c.types[m]) {
          case BinaryType::Primitive:
          // A primitive array has a detail byte too and it must be read, though AcceptsMemberType
          // then refuses that type for every class.
          case BinaryType::PrimitiveArray: c.primitives[m] = static_cast<PrimitiveType>(mIn.ReadByte()); break;
          // The type name is read only to move past it; `member` merely serves as the buffer.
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
      // The two list classes must come from the system library, and the store's own classes must
      // not.
      if ((lib == LibraryKind::System) != IsSystemClass(c.kind)) {
        Fail(at, "the " + std::string(ClassName(c.kind)) + " class is given the wrong library");
      }
    } else if (!IsSystemClass(c.kind)) {
      Fail(at, "the " + std::string(ClassName(c.kind)) + " class is written without its library");
    }
    // Relies on the entry classes standing together in ClassKind, from PrefInt32 to PrefBoolean.
    if (c.kind >= ClassKind::PrefInt32 && c.kind <= ClassKind::PrefBoolean) {
      bool inSlotOrder = true;
      for (std::uint8_t m = 0; m < c.count; ++m) inSlotOrder = inSlotOrder && c.slotOfFileIndex[m] == m;
      const bool primitiveValue = ValueKindOf(c.kind) != kTextKind;
      // The last test wants a primitive mValue for numbers and booleans and a record for texts. An
      // Int32 entry whose mValue is declared as an object fails it and is left to the general
      // path.
      c.usualEntry = inSlotOrder && c.types[kType] != BinaryType::Primitive && c.types[kKey] != BinaryType::Primitive &&
                     c.types[kError] != BinaryType::Primitive &&
                     (c.types[kValue] == BinaryType::Primitive) == primitiveValue;
    }
    mClasses.push_back(c);
    return static_cast<std::uint32_t>(mClasses.size() - 1);
  }

  [[gnu::always_inline]] void Array(std::uint32_t index, std::uint64_t at, int depth) {
    mObjects[index].kind = Decoded::Kind::Array;
    mObjects[index].id = ObjectId("object id");
    if (std::uint8_t shape = mIn.ReadByte(); shape != 0) {
      Fail(at, "array shape " + std::to_string(shape) + " is not used by the store");
    }
    // With shape 0 and rank 1 exactly one length follows and no lower bounds, which is what the
    // reads below count on.
    if (std::int32_t rank = Int32(); rank != 1) Fail(at, "an array of rank " + std::to_string(rank));
    const std::int32_t length = Int32();
    if (length < 0) Fail(at, "an array of length " + std::to_string(length));
    // No room is reserved from this number: the items grow only as elements are really read, so a
    // huge length in short data costs nothing.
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
    // Counts nulls as well, while `items` gets only the objects. Five references and a run of 3
    // nulls fill an array of length 8 with 5 items, which the builder takes as a list of size 5
    // and capacity 8.
    std::int64_t filled = 0;
    bool afterNull = false;
    while (filled < length) {
      // Skipped after a null, since the quick path does not know of it and would accept references
      // the check below refuses. When it stops early, the general path reads one record and the
      // quick one is tried again.
      if (!afterNull && ReferencesInPlace(mObjects[index].items, length, filled)) break;
      std::uint64_t elementAt = mIn.Offset();
      std::int32_t run = 0;
      Value v = RecordValue(depth + 1, true, &run);
      if (run > 0) {
        // With length 8 and 5 places filled, a run of 3 fits and a run of 4 fails.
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
      // Nulls may only be the unused room at the end of a list's storage, so the items are exactly
      // the list's elements in order.
      if (afterNull) Fail(elementAt, "a storage array holds an element after a null");
      // An element written in place is stored by its id like a reference; the object itself stays
      // in mObjects for the builder to take.
      mObjects[index].items.push_back(v.id);
    }
  }

  // Reads the buffered run of plain references that storage arrays nearly always hold, as the
  // general path would; true when that filled the array.
  [[gnu::always_inline]] bool ReferencesInPlace(std::vector<std::int32_t>& items, std::int32_t length,
                                                std::int64_t& filled) {
    const std::uint8_t* const from = mIn.Peek();
    const std::uint8_t* const end = from + mIn.Buffered();
    // The run is measured first, so room is made only for elements that are there (and grows at
    // least by half, so that many short runs stay cheap).
    const std::uint8_t* p = from;
    constexpr std::size_t kStep = MemberReferenceRecord::End;
    // Whole records only. At five bytes each, 23 buffered bytes give 4 records, and the 3 bytes
    // left over go to the general path, which can read across blocks.
    const auto most = std::min<std::int64_t>(length - filled, (end - from) / static_cast<std::ptrdiff_t>(kStep));
    std::int64_t run = 0;
    // An invalid id ends the run without being consumed, so the general path meets it and reports
    // it with its offset.
    while (run < most && *p == static_cast<std::uint8_t>(RecordType::MemberReference) &&
           IsValidId(LoadInt32(p + MemberReferenceRecord::Id))) {
      p += kStep;
      ++run;
    }
    const std::size_t have = items.size();
    const std::size_t want = have + static_cast<std::size_t>(run);
    if (want > items.capacity()) items.reserve(std::max(want, items.capacity() + items.capacity() / 2));
    items.resize(want);
    // Taken after the resize, which may have moved the items.
    std::int32_t* out = items.data() + have;
    for (const std::uint8_t* q = from; q < p; q += kStep) *out++ = LoadInt32(q + MemberReferenceRecord::Id);
    filled += run;
    // The source moves only past the measured run. For an empty run it stays put, and the general
    // path starts at the same byte.
    mIn.Skip(static_cast<std::size_t>(p - from));
    return filled == length;
  }

  ByteSource& mIn;
  std::int32_t mRootId = 0;
  std::unordered_map<std::int32_t, LibraryKind> mLibraries;
  // Only ever appended to: an index stays valid for the whole load, a pointer or reference only
  // until the next definition.
  std::vector<ClassInfo> mClasses;
  std::unordered_map<std::int32_t, std::uint32_t> mClassById;
  std::array<std::pair<std::int32_t, std::uint32_t>, 4> mRecent{};
  std::size_t mRecentNext = 0;
  // Only the first mObjectCount are in use; those behind are kept for reuse and hold old content
  // until NewObject resets them.
  std::vector<Decoded> mObjects;
  std::size_t mObjectCount = 0;
  std::vector<Value> mValues;  // the first mValueCount are in use
  std::size_t mValueCount = 0;
};

}  // namespace VantorEngine::Serialization::Nrbf::detail
