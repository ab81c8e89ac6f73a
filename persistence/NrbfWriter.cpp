// The MS-NRBF writer of the store's graph. The graph has a fixed shape (store, list of lists, its
// storage array, 11 lists, their storage arrays, the entries), so the breadth-first walk is written
// out level by level instead of through a general object queue.

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

#include "persistence/Nrbf.h"
#include "persistence/NrbfNames.h"
#include "persistence/Utf8.h"

namespace VantorEngine::Serialization::Nrbf {

namespace {

using IPref = VP::IPref;

// Value kind of an entry class, which is also the index of its class record: Int32, Single, Double,
// Int64, String, Boolean. Lists 0 to 5 hold these in this order; lists 6 to 10 hold texts.
constexpr int kValueKinds = 6;
constexpr int kTextKind = 4;
constexpr int ValueKindOfList(std::size_t list) { return list < 6 ? static_cast<int>(list) : kTextKind; }

constexpr std::string_view kPrefClassNames[kValueKinds] = {Names::PrefInt32, Names::PrefSingle, Names::PrefDouble,
                                                           Names::PrefInt64, Names::PrefString, Names::PrefBoolean};
constexpr PrimitiveType kPrefPrimitive[kValueKinds] = {PrimitiveType::Int32, PrimitiveType::Single,
                                                       PrimitiveType::Double, PrimitiveType::Int64,
                                                       PrimitiveType::Null, PrimitiveType::Boolean};

// Bytes appended at a write position inside a buffer that grows by doubling.
class Output {
 public:
  void Reserve(std::size_t n) { mBytes.resize(n); }
  void Byte(std::uint8_t v) { *Room(1) = v; }
  void Record(RecordType t) { Byte(static_cast<std::uint8_t>(t)); }
  void Int32(std::int32_t v) { Little(static_cast<std::uint32_t>(v)); }
  void Int64(std::int64_t v) { Little(static_cast<std::uint64_t>(v)); }
  void Single(float v) { Little(std::bit_cast<std::uint32_t>(v)); }
  void Double(double v) { Little(std::bit_cast<std::uint64_t>(v)); }
  void Boolean(bool v) { Byte(v ? 1 : 0); }
  // Length-prefixed UTF-8: the length in 7-bit groups, low group first, high bit = more follows.
  void String(std::string_view s) {
    if (s.size() > 0x7FFFFFFFu) throw std::invalid_argument("A text is too long for the preference file");
    std::uint8_t* p = Room(5 + s.size());
    auto n = static_cast<std::uint32_t>(s.size());
    while (n >= 0x80) {
      *p++ = static_cast<std::uint8_t>(n | 0x80);
      n >>= 7;
    }
    *p++ = static_cast<std::uint8_t>(n);
    if (!s.empty()) std::memcpy(p, s.data(), s.size());
    mSize = static_cast<std::size_t>(p + s.size() - mBytes.data());
  }
  std::vector<std::uint8_t> Take() {
    mBytes.resize(mSize);
    return std::move(mBytes);
  }

 private:
  // Space for `n` more bytes; the write position moves past them.
  std::uint8_t* Room(std::size_t n) {
    if (mBytes.size() - mSize < n) mBytes.resize(std::max(mBytes.size() * 2, mSize + n));
    std::uint8_t* p = mBytes.data() + mSize;
    mSize += n;
    return p;
  }
  template <class U>
  void Little(U v) {
    if constexpr (std::endian::native == std::endian::big) v = ByteSwapped(v);
    std::memcpy(Room(sizeof(U)), &v, sizeof(U));
  }
  template <class U>
  static U ByteSwapped(U v) {
    U r = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i) r = static_cast<U>(r << 8 | ((v >> (8 * i)) & 0xFF));
    return r;
  }
  std::vector<std::uint8_t> mBytes;
  std::size_t mSize = 0;
};

// Ids of the texts written so far, found by value (open addressing, sized once).
class TextIds {
 public:
  explicit TextIds(std::size_t expected) {
    std::size_t n = 16;
    while (n < expected * 2) n <<= 1;
    mSlots.resize(n);
    mMask = n - 1;
  }
  // The id of an equal text written before, or 0 after recording `id` for this one.
  std::int32_t FindOrAdd(std::string_view s, std::int32_t id) {
    std::size_t i = std::hash<std::string_view>{}(s) & mMask;
    while (mSlots[i].id != 0) {
      if (mSlots[i].text == s) return mSlots[i].id;
      i = (i + 1) & mMask;
    }
    mSlots[i] = {s, id};
    if (++mUsed * 2 > mSlots.size()) Grow();
    return 0;
  }

 private:
  struct Slot {
    std::string_view text;
    std::int32_t id = 0;
  };
  void Grow() {
    std::vector<Slot> old = std::move(mSlots);
    mSlots.assign(old.size() * 2, Slot{});
    mMask = mSlots.size() - 1;
    for (const Slot& s : old) {
      if (s.id == 0) continue;
      std::size_t i = std::hash<std::string_view>{}(s.text) & mMask;
      while (mSlots[i].id != 0) i = (i + 1) & mMask;
      mSlots[i] = s;
    }
  }
  std::vector<Slot> mSlots;
  std::size_t mMask = 0;
  std::size_t mUsed = 0;
};

class GraphWriter {
 public:
  explicit GraphWriter(const VP::PreferenceLists& lists) : mLists(lists), mTexts(CountTexts(lists)) {}

  std::vector<std::uint8_t> Write() {
    if (mLists.Count() != PrefTypeCount) {
      throw std::invalid_argument("The store must hold " + std::to_string(PrefTypeCount) + " lists, not " +
                                  std::to_string(mLists.Count()));
    }
    if (mLists.Count() > mLists.Capacity()) throw std::invalid_argument("The list of lists exceeds its capacity");
    for (const auto& list : mLists) {
      if (list.Count() > list.Capacity()) throw std::invalid_argument("A list of the store exceeds its capacity");
    }
    mOut.Reserve(EstimateSize());
    const std::int32_t rootId = NewId();
    mOut.Record(RecordType::SerializedStreamHeader);
    mOut.Int32(rootId);
    mOut.Int32(-1);
    mOut.Int32(1);
    mOut.Int32(0);

    // The store object, with the library it belongs to written just before it.
    mLibraryId = NewId();
    mOut.Record(RecordType::BinaryLibrary);
    mOut.Int32(mLibraryId);
    mOut.String(Names::Library);
    mOut.Record(RecordType::ClassWithMembersAndTypes);
    mOut.Int32(rootId);
    mOut.String(Names::Store);
    mOut.Int32(1);
    mOut.String("mPreferences");
    mOut.Byte(static_cast<std::uint8_t>(BinaryType::SystemClass));
    mOut.String(Names::OuterList);
    mOut.Int32(mLibraryId);
    const std::int32_t outerListId = NewId();
    Reference(outerListId);

    // The list of lists and its storage array.
    mOut.Record(RecordType::SystemClassWithMembersAndTypes);
    mOut.Int32(outerListId);
    mOut.String(Names::OuterList);
    ListMembers(BinaryType::SystemClass);
    mOut.String(Names::InnerListArray);
    mOut.Byte(static_cast<std::uint8_t>(PrimitiveType::Int32));
    mOut.Byte(static_cast<std::uint8_t>(PrimitiveType::Int32));
    const std::int32_t outerArrayId = NewId();
    Reference(outerArrayId);
    mOut.Int32(mLists.Count());
    mOut.Int32(mLists.Version());

    ArrayHeader(outerArrayId, mLists.Capacity(), BinaryType::SystemClass, Names::InnerList);
    std::int32_t listIds[PrefTypeCount];
    for (std::int32_t& id : listIds) {
      id = NewId();
      Reference(id);
    }
    Nulls(mLists.Capacity() - mLists.Count());

    // The 11 lists; each refers to its own storage array, or to the one shared empty array.
    std::int32_t arrayIds[PrefTypeCount];
    std::int32_t sharedEmptyId = 0;
    std::int32_t listClassId = 0;
    for (std::size_t i = 0; i < PrefTypeCount; ++i) {
      const VP::PreferenceList& list = mLists[i];
      if (listClassId == 0) {
        listClassId = listIds[i];
        mOut.Record(RecordType::SystemClassWithMembersAndTypes);
        mOut.Int32(listIds[i]);
        mOut.String(Names::InnerList);
        ListMembers(BinaryType::Class);
        mOut.String(Names::IPrefArray);
        mOut.Int32(mLibraryId);
        mOut.Byte(static_cast<std::uint8_t>(PrimitiveType::Int32));
        mOut.Byte(static_cast<std::uint8_t>(PrimitiveType::Int32));
      } else {
        mOut.Record(RecordType::ClassWithId);
        mOut.Int32(listIds[i]);
        mOut.Int32(listClassId);
      }
      if (list.Capacity() == 0) {
        if (sharedEmptyId == 0) sharedEmptyId = arrayIds[i] = NewId();
        else arrayIds[i] = 0;  // refers to the array met before
        Reference(sharedEmptyId);
      } else {
        arrayIds[i] = NewId();
        Reference(arrayIds[i]);
      }
      mOut.Int32(list.Count());
      mOut.Int32(list.Version());
    }

    // Storage arrays in the order they were first referenced; entry ids follow the same order.
    std::vector<std::int32_t> entryIds;
    entryIds.reserve(EntryCount());
    for (std::size_t i = 0; i < PrefTypeCount; ++i) {
      if (arrayIds[i] == 0) continue;
      const VP::PreferenceList& list = mLists[i];
      ArrayHeader(arrayIds[i], list.Capacity(), BinaryType::Class, Names::IPref);
      for (std::int32_t k = 0; k < list.Count(); ++k) {
        entryIds.push_back(NewId());
        Reference(entryIds.back());
      }
      Nulls(list.Capacity() - list.Count());
    }

    std::size_t next = 0;
    for (std::size_t i = 0; i < PrefTypeCount; ++i) {
      for (const auto& entry : mLists[i]) Entry(i, *entry, entryIds[next++]);
    }
    mOut.Record(RecordType::MessageEnd);
    return mOut.Take();
  }

 private:
  std::int32_t NewId() { return mNextId++; }
  void Reference(std::int32_t id) {
    mOut.Record(RecordType::MemberReference);
    mOut.Int32(id);
  }
  // Member names and binary types of a list; the caller adds the additional type information.
  void ListMembers(BinaryType itemsType) {
    mOut.Int32(3);
    mOut.String("_items");
    mOut.String("_size");
    mOut.String("_version");
    mOut.Byte(static_cast<std::uint8_t>(itemsType));
    mOut.Byte(static_cast<std::uint8_t>(BinaryType::Primitive));
    mOut.Byte(static_cast<std::uint8_t>(BinaryType::Primitive));
  }
  void ArrayHeader(std::int32_t id, std::int32_t length, BinaryType elementType, std::string_view elementClass) {
    mOut.Record(RecordType::BinaryArray);
    mOut.Int32(id);
    mOut.Byte(0);  // single-dimensional
    mOut.Int32(1);
    mOut.Int32(length);
    mOut.Byte(static_cast<std::uint8_t>(elementType));
    mOut.String(elementClass);
    if (elementType == BinaryType::Class) mOut.Int32(mLibraryId);
  }
  void Nulls(std::int32_t count) {
    if (count <= 2) {
      for (std::int32_t i = 0; i < count; ++i) mOut.Record(RecordType::ObjectNull);
    } else if (count <= 255) {
      mOut.Record(RecordType::ObjectNullMultiple256);
      mOut.Byte(static_cast<std::uint8_t>(count));
    } else {
      mOut.Record(RecordType::ObjectNullMultiple);
      mOut.Int32(count);
    }
  }
  void Text(std::string_view s) {
    if (!IsValidUtf8(s)) throw std::invalid_argument("A key or text of the store is not valid UTF-8");
    std::int32_t id = mNextId;
    std::int32_t earlier = mTexts.FindOrAdd(s, id);
    if (earlier != 0) {
      Reference(earlier);
      return;
    }
    ++mNextId;
    mOut.Record(RecordType::BinaryObjectString);
    mOut.Int32(id);
    mOut.String(s);
  }

  void Entry(std::size_t list, const IPref& entry, std::int32_t id) {
    const int kind = ValueKindOfList(list);
    // Class record of the entry: members and types for the first entry of its class.
    if (mPrefClassIds[kind] == 0) {
      mPrefClassIds[kind] = id;
      mOut.Record(RecordType::ClassWithMembersAndTypes);
      mOut.Int32(id);
      mOut.String(kPrefClassNames[kind]);
      mOut.Int32(4);
      mOut.String("mType");
      mOut.String("mKey");
      mOut.String("mValue");
      mOut.String("mErrorMessage");
      const bool text = kind == kTextKind;
      mOut.Byte(static_cast<std::uint8_t>(BinaryType::Class));
      mOut.Byte(static_cast<std::uint8_t>(BinaryType::String));
      mOut.Byte(static_cast<std::uint8_t>(text ? BinaryType::String : BinaryType::Primitive));
      mOut.Byte(static_cast<std::uint8_t>(BinaryType::String));
      mOut.String(Names::PrefTypeClass);
      mOut.Int32(mLibraryId);
      if (!text) mOut.Byte(static_cast<std::uint8_t>(kPrefPrimitive[kind]));
      mOut.Int32(mLibraryId);
    } else {
      mOut.Record(RecordType::ClassWithId);
      mOut.Int32(id);
      mOut.Int32(mPrefClassIds[kind]);
    }

    // mType, inline.
    const std::int32_t typeId = NewId();
    if (mPrefTypeClassId == 0) {
      mPrefTypeClassId = typeId;
      mOut.Record(RecordType::ClassWithMembersAndTypes);
      mOut.Int32(typeId);
      mOut.String(Names::PrefTypeClass);
      mOut.Int32(1);
      mOut.String("value__");
      mOut.Byte(static_cast<std::uint8_t>(BinaryType::Primitive));
      mOut.Byte(static_cast<std::uint8_t>(PrimitiveType::Int32));
      mOut.Int32(mLibraryId);
    } else {
      mOut.Record(RecordType::ClassWithId);
      mOut.Int32(typeId);
      mOut.Int32(mPrefTypeClassId);
    }
    mOut.Int32(static_cast<std::int32_t>(entry.Type()));

    Text(entry.Key());
    switch (kind) {
      case 0: mOut.Int32(As<int>(entry, list).Value()); break;
      case 1: mOut.Single(As<float>(entry, list).Value()); break;
      case 2: mOut.Double(As<double>(entry, list).Value()); break;
      case 3: mOut.Int64(As<std::int64_t>(entry, list).Value()); break;
      case 4: Text(As<std::string>(entry, list).Value()); break;
      default: mOut.Boolean(As<bool>(entry, list).Value()); break;
    }
    if (std::optional<std::string> error = entry.ErrorMessage()) {
      Text(*error);
    } else {
      mOut.Record(RecordType::ObjectNull);
    }
  }

  template <class T>
  static const VP::Pref<T>& As(const IPref& entry, std::size_t list) {
    if (typeid(entry) != typeid(VP::Pref<T>)) {
      throw std::invalid_argument("List " + ToString(static_cast<PrefType>(list)) + " holds an entry of another type");
    }
    return static_cast<const VP::Pref<T>&>(entry);
  }

  std::size_t EntryCount() const {
    std::size_t n = 0;
    for (const auto& list : mLists) n += static_cast<std::size_t>(list.Count());
    return n;
  }
  static std::size_t CountTexts(const VP::PreferenceLists& lists) {
    std::size_t n = 1;
    for (std::size_t i = 0; i < static_cast<std::size_t>(lists.Count()); ++i) {
      n += static_cast<std::size_t>(lists[i].Count()) * (ValueKindOfList(i) == kTextKind ? 2 : 1);
    }
    return n;
  }
  std::size_t EstimateSize() const {
    std::size_t n = 2048;
    for (const auto& list : mLists) {
      for (const auto& entry : list) n += 48 + entry->Key().size();
    }
    return n;
  }

  const VP::PreferenceLists& mLists;
  Output mOut;
  TextIds mTexts;
  std::int32_t mNextId = 1;
  std::int32_t mLibraryId = 0;
  std::int32_t mPrefClassIds[kValueKinds] = {};
  std::int32_t mPrefTypeClassId = 0;
};

}  // namespace

std::vector<std::uint8_t> WritePreferences(const VP::PreferenceLists& lists) { return GraphWriter(lists).Write(); }

}  // namespace VantorEngine::Serialization::Nrbf
