// The MS-NRBF writer of the store's graph. The graph has a fixed shape (store, list of lists, its
// storage array, 11 lists, their storage arrays, the entries), so the breadth-first walk is written
// out level by level instead of through a general object queue.

#include <algorithm>
#include <bit>
#include <cstring>
#include <forward_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "host/core/BitCast.h"
#include "persistence/Nrbf.h"
#include "persistence/detail/NrbfNames.h"
#include "persistence/detail/NrbfWire.h"
#include "persistence/detail/Utf8.h"

namespace VantorEngine::Serialization::Nrbf {

namespace {

using IPref = VP::IPref;

// Value kind of an entry class, which is also the index of its class record: Int32, Single, Double,
// Int64, String, Boolean. Lists 0 to 5 hold these in this order and lists 6 to 10 texts, as far as
// the store itself makes them; a file read may put an entry of any kind in any list.
constexpr int kValueKinds = 6;
constexpr int kTextKind = 4;
constexpr int ValueKindOfList(std::size_t list) { return list < 6 ? static_cast<int>(list) : kTextKind; }

constexpr std::string_view kPrefClassNames[kValueKinds] = {Names::PrefInt32, Names::PrefSingle, Names::PrefDouble,
                                                           Names::PrefInt64, Names::PrefString, Names::PrefBoolean};
constexpr PrimitiveType kPrefPrimitive[kValueKinds] = {PrimitiveType::Int32,  PrimitiveType::Single,
                                                       PrimitiveType::Double, PrimitiveType::Int64,
                                                       PrimitiveType::Null,   PrimitiveType::Boolean};

// The hash of the text table below: one wide multiply of two words per 16 bytes, whose halves are
// mixed. The length goes in too, since short texts are read in overlapping words. Both words are
// mixed with constants, so only texts holding one of those exact byte patterns hash alike.
inline std::uint64_t HashWords(std::uint64_t a, std::uint64_t b, std::size_t n) {
  __extension__ using Wide = unsigned __int128;
  const Wide m = static_cast<Wide>(a ^ 0x9E3779B97F4A7C15ull) * (b ^ n ^ 0xC2B2AE3D27D4EB4Full);
  return static_cast<std::uint64_t>(m) ^ static_cast<std::uint64_t>(m >> 64);
}
inline std::uint64_t HashText(const ShortText& t) { return HashWords(t.a, t.b, t.view.size()); }
inline std::uint64_t HashText(std::string_view s) {
  if (ShortText::Fits(s)) return HashText(ShortText(s));
  const char* p = s.data();
  const std::size_t n = s.size();
  if (n < 4) {
    auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
    return HashWords(n == 0 ? 0 : byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16, 0, n);
  }
  std::uint64_t h = n;
  for (const char* end = p + n - 16; p < end; p += 16) h = HashWords(LoadWord64(p), LoadWord64(p + 8), h);
  return HashWords(LoadWord64(s.data() + n - 16), LoadWord64(s.data() + n - 8), h);
}

// Writes into room claimed beforehand. Its position is a local, so the compiler keeps it in a
// register: through the buffer's own fields every byte store (which may alias anything) would make
// it read them again.
class Cursor {
 public:
  explicit Cursor(std::uint8_t* p) : mP(p) {}
  void Byte(std::uint8_t v) { *mP++ = v; }
  void Record(RecordType t, std::int32_t v) {
    Byte(static_cast<std::uint8_t>(t));
    Int32(v);
  }
  void Int32(std::int32_t v) { Store(static_cast<std::uint32_t>(v)); }
  void Int64(std::int64_t v) { Store(static_cast<std::uint64_t>(v)); }
  void Single(float v) { Store(Host::BitCast<std::uint32_t>(v)); }
  void Double(double v) { Store(Host::BitCast<std::uint64_t>(v)); }
  void Value(int v) { Int32(v); }
  void Value(float v) { Single(v); }
  void Value(double v) { Double(v); }
  void Value(std::int64_t v) { Int64(v); }
  void Value(bool v) { Byte(v ? 1 : 0); }
  // The length in 7-bit groups, low group first, high bit = more follows; then the bytes.
  [[gnu::always_inline]] void String(std::string_view s) {
    if (ShortText::Fits(s)) return String(ShortText(s));
    auto n = static_cast<std::uint32_t>(s.size());
    while (n >= 0x80) {
      *mP++ = static_cast<std::uint8_t>(n | 0x80);
      n >>= 7;
    }
    *mP++ = static_cast<std::uint8_t>(n);
    if (!s.empty()) std::memcpy(mP, s.data(), s.size());
    mP += s.size();
  }
  // Its length fits in one group; its bytes are its two words stored again.
  [[gnu::always_inline]] void String(const ShortText& t) {
    const std::size_t n = t.view.size();
    Byte(static_cast<std::uint8_t>(n));
    if (n >= 8) {
      const std::uint64_t a = t.a, b = t.b;  // copies: the text's own address stays untaken
      std::memcpy(mP, &a, 8);
      std::memcpy(mP + n - 8, &b, 8);
    } else {
      const auto a = static_cast<std::uint32_t>(t.a), b = static_cast<std::uint32_t>(t.b);
      std::memcpy(mP, &a, 4);
      std::memcpy(mP + n - 4, &b, 4);
    }
    mP += n;
  }
  std::uint8_t* Position() const { return mP; }

 private:
  template <class U>
  void Store(U v) {
    if constexpr (std::endian::native == std::endian::big) v = ByteSwapped(v);
    std::memcpy(mP, &v, sizeof(U));
    mP += sizeof(U);
  }
  template <class U>
  static U ByteSwapped(U v) {
    U r = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i) r = static_cast<U>(r << 8 | ((v >> (8 * i)) & 0xFF));
    return r;
  }
  std::uint8_t* mP;
};

// Bytes appended at a write position inside a buffer. Room is claimed from the buffer's reserved
// memory a step at a time, so no more of it is cleared (as a vector clears what it adds) than is
// about to be written.
class Output {
 public:
  // Room for `n` more bytes, to be written through the cursor and handed back with Commit.
  Cursor Claim(std::size_t n) { return Claim(Cursor(mPos), n); }
  // The same for a cursor not handed back yet.
  [[gnu::always_inline]] Cursor Claim(Cursor c, std::size_t n) {
    if (static_cast<std::size_t>(mEnd - c.Position()) >= n) return c;
    Commit(c);
    Grow(n);
    return Cursor(mPos);
  }
  void Commit(const Cursor& c) { mPos = c.Position(); }

  // Writes into `storage`, whose room is used again (what it held is overwritten).
  explicit Output(std::vector<std::uint8_t>&& storage = {}) : mBytes(std::move(storage)) {}
  void Reserve(std::size_t n) {
    if (mBytes.capacity() < n) {
      mBytes.clear();  // not worth copying to the new memory
      mBytes.reserve(n);
    }
    mPos = mBytes.data();
    mEnd = mPos + mBytes.size();
  }
  void Byte(std::uint8_t v) {
    Write(1, [&](Cursor& c) { c.Byte(v); });
  }
  void Record(RecordType t) { Byte(static_cast<std::uint8_t>(t)); }
  void Int32(std::int32_t v) {
    Write(4, [&](Cursor& c) { c.Int32(v); });
  }
  void Int64(std::int64_t v) {
    Write(8, [&](Cursor& c) { c.Int64(v); });
  }
  void Single(float v) {
    Write(4, [&](Cursor& c) { c.Single(v); });
  }
  void Double(double v) {
    Write(8, [&](Cursor& c) { c.Double(v); });
  }
  void Boolean(bool v) { Byte(v ? 1 : 0); }
  void Record(RecordType t, std::int32_t v) {
    Write(5, [&](Cursor& c) { c.Record(t, v); });
  }
  // Length-prefixed UTF-8.
  void String(std::string_view s) {
    CheckLength(s);
    Write(5 + s.size(), [&](Cursor& c) { c.String(s); });
  }
  static void CheckLength(std::string_view s) {
    if (s.size() > 0x7FFFFFFFu) throw std::invalid_argument("A text is too long for the preference file");
  }
  std::vector<std::uint8_t> Take() {
    mBytes.resize(static_cast<std::size_t>(mPos - mBytes.data()));
    return std::move(mBytes);
  }

 private:
  static constexpr std::size_t kStep = 4096;
  // A step, or what is left of the reserved memory; past it the vector doubles it.
  [[gnu::noinline]] void Grow(std::size_t n) {
    const auto used = static_cast<std::size_t>(mPos - mBytes.data());
    mBytes.resize(used + std::max(n, std::min(kStep, mBytes.capacity() - used)));
    mPos = mBytes.data() + used;
    mEnd = mBytes.data() + mBytes.size();
  }
  template <class F>
  void Write(std::size_t n, F&& f) {
    Cursor c = Claim(n);
    f(c);
    Commit(c);
  }
  std::vector<std::uint8_t> mBytes;
  std::uint8_t* mPos = nullptr;
  std::uint8_t* mEnd = nullptr;
};

// Ids of the texts written so far, found by value: open addressing over small slots (hash and
// position in the list of texts), so the table stays in the first-level cache. A thread keeps its
// table from one write to the next, so a write neither allocates it nor clears more of it than the
// slots the last write used.
class TextIds {
 public:
  // The table this thread kept from its last write; a new one while another write on the thread
  // (started from an entry's own code) holds it.
  static TextIds Kept() {
    std::optional<TextIds>& kept = KeptHere();
    if (!kept) return TextIds();
    TextIds ids = std::move(*kept);
    kept.reset();
    return ids;
  }
  // Keeps `ids` for the thread's next write while it is at most 1 MiB, or no more than 64 bytes
  // for each text of the write it served: less than the entries of that store take in memory
  // anyway, and a large store saved again and again then neither asks the heap for megabytes nor
  // clears them on every save. A table grown for a store that has since shrunk is let go.
  static void Keep(TextIds&& ids) {
    std::optional<TextIds>& kept = KeptHere();
    if (!kept && ids.Bytes() <= std::max<std::size_t>(1u << 20, 64 * std::size_t{ids.mCount})) {
      kept.emplace(std::move(ids));
    }
  }

  // Forgets the texts of the last write (their views are only used to find their slots) and makes
  // room for about `expected` texts.
  void Reset(std::size_t expected) {
    std::size_t n = 16;
    while (n < expected * 2) n <<= 1;
    if (mSlots.size() < n) {
      mSlots.assign(n, Slot{});
      mMask = n - 1;
    } else {
      for (std::uint32_t k = 0; k < mCount; ++k) mSlots[mTexts[k].slot] = Slot{};
    }
    if (mTexts.size() < expected) mTexts.resize(expected);
    mCount = 0;
    SetLimit();
  }
  // Whether the slots are past the second-level cache, where a lookup waits for memory unless its
  // slot was fetched ahead (Prefetch).
  bool Large() const { return mSlots.size() * sizeof(Slot) > (512u << 10); }
  // Starts loading the slot a lookup of the text hashed `h` looks at first. Always inlined: GCC
  // drops a call to a function made only of a prefetch.
  [[gnu::always_inline]] void Prefetch(std::uint64_t h) const { __builtin_prefetch(&mSlots[h & mMask]); }
  // The id of an equal text written before, or 0 after recording `id` for this one (hashed `h`).
  [[gnu::always_inline]] std::int32_t FindOrAdd(std::string_view s, std::uint64_t h, std::int32_t id) {
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    std::size_t i = h & mMask;
    for (; mSlots[i].text != 0; i = (i + 1) & mMask) {
      if (mSlots[i].tag == tag) {
        const Text& t = mTexts[mSlots[i].text - 1];
        if (t.text == s) return t.id;
      }
    }
    if (mCount == mLimit) i = MakeRoom(h);
    mTexts[mCount] = {s, id, static_cast<std::uint32_t>(i)};
    mSlots[i] = {tag, ++mCount};
    return 0;
  }

 private:
  TextIds() = default;
  static std::optional<TextIds>& KeptHere() {
    thread_local std::optional<TextIds> kept;
    return kept;
  }
  std::size_t Bytes() const { return mSlots.size() * sizeof(Slot) + mTexts.size() * sizeof(Text); }
  struct Slot {
    std::uint32_t tag;   // high half of the text's hash
    std::uint32_t text;  // 1 + its index in mTexts; 0 when free
  };
  struct Text {
    std::string_view text;
    std::int32_t id;
    std::uint32_t slot;
  };
  // Texts are added while at most half of the slots are taken and there is room in mTexts.
  void SetLimit() { mLimit = static_cast<std::uint32_t>(std::min(mTexts.size(), mSlots.size() / 2)); }
  // Grows what is full and gives the free slot for the text hashed `h`.
  [[gnu::noinline]] std::size_t MakeRoom(std::uint64_t h) {
    if (mCount == mTexts.size()) mTexts.resize(std::max<std::size_t>(2 * mTexts.size(), 16));
    if (mCount == mSlots.size() / 2) {
      mSlots.assign(mSlots.size() * 2, Slot{});
      mMask = mSlots.size() - 1;
      for (std::uint32_t k = 0; k < mCount; ++k) {
        const std::uint64_t hk = HashText(mTexts[k].text);
        const std::size_t i = FreeSlot(hk);
        mSlots[i] = {static_cast<std::uint32_t>(hk >> 32), k + 1};
        mTexts[k].slot = static_cast<std::uint32_t>(i);
      }
    }
    SetLimit();
    return FreeSlot(h);
  }
  std::size_t FreeSlot(std::uint64_t h) const {
    std::size_t i = h & mMask;
    while (mSlots[i].text != 0) i = (i + 1) & mMask;
    return i;
  }
  std::vector<Slot> mSlots;
  std::size_t mMask = 0;
  std::vector<Text> mTexts;
  std::uint32_t mCount = 0;  // texts in use
  std::uint32_t mLimit = 0;
};

class GraphWriter {
 public:
  explicit GraphWriter(const VP::PreferenceLists& lists, std::vector<std::uint8_t>&& storage = {})
      : mLists(lists), mOut(std::move(storage)), mTexts(TextIds::Kept()) {
    mTexts.Reset(CountTexts(lists));
  }
  ~GraphWriter() { TextIds::Keep(std::move(mTexts)); }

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

    // Storage arrays in the order they were first referenced; entry ids follow the same order, one
    // after the other (a list sharing the empty array has no entries).
    const std::int32_t firstEntryId = mNextId;
    for (std::size_t i = 0; i < PrefTypeCount; ++i) {
      if (arrayIds[i] == 0) continue;
      const VP::PreferenceList& list = mLists[i];
      ArrayHeader(arrayIds[i], list.Capacity(), BinaryType::Class, Names::IPref);
      Cursor c = mOut.Claim(5 * static_cast<std::size_t>(list.Count()));
      const std::int32_t end = mNextId + list.Count();  // locals: a byte store may alias the members
      for (std::int32_t id = mNextId; id < end; ++id) c.Record(RecordType::MemberReference, id);
      mNextId = end;
      mOut.Commit(c);
      Nulls(list.Capacity() - list.Count());
    }

    std::int32_t next = firstEntryId;
    for (std::size_t i = 0; i < PrefTypeCount; ++i) Entries(i, next);
    mOut.Record(RecordType::MessageEnd);
    return mOut.Take();
  }

 private:
  std::int32_t NewId() { return mNextId++; }
  void Reference(std::int32_t id) { mOut.Record(RecordType::MemberReference, id); }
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
  [[gnu::always_inline]] static void CheckText(std::string_view s) {
    if (!IsValidUtf8(s)) NotUtf8();
    Output::CheckLength(s);
  }
  [[noreturn, gnu::noinline]] static void NotUtf8() {
    throw std::invalid_argument("A key or text of the store is not valid UTF-8");
  }
  // Room a text takes at most (TextInto).
  static constexpr std::size_t TextRoom(std::string_view s) { return 10 + s.size(); }
  void Text(std::string_view s) {
    CheckText(s);
    const TextRecord t = TextRecordOf(s, mNextId);
    Cursor c = mOut.Claim(TextRoom(s));
    TextInto(c, s, t);
    mOut.Commit(c);
  }
  // A checked text is a string record where it first occurs, a reference to that record where an
  // equal text occurs again. A new record takes its id from `nextId`.
  struct TextRecord {
    std::int32_t id;
    bool first;
  };
  template <class Str>
  [[gnu::always_inline]] TextRecord TextRecordOf(const Str& s, std::int32_t& nextId) {
    const std::int32_t earlier = mTexts.FindOrAdd(s, HashText(s), nextId);
    if (earlier != 0) return {earlier, false};
    return {nextId++, true};
  }
  // Through a cursor with TextRoom(s) bytes of room.
  template <class Str>
  [[gnu::always_inline]] static void TextInto(Cursor& c, const Str& s, TextRecord t) {
    if (!t.first) {
      c.Record(RecordType::MemberReference, t.id);
      return;
    }
    c.Record(RecordType::BinaryObjectString, t.id);
    c.String(s);
  }

  // The entries of one list, with ids from `next` on; the value type is chosen once per list.
  void Entries(std::size_t list, std::int32_t& next) {
    switch (ValueKindOfList(list)) {
      case 0: Entries<int>(list, next); break;
      case 1: Entries<float>(list, next); break;
      case 2: Entries<double>(list, next); break;
      case 3: Entries<std::int64_t>(list, next); break;
      case 4: Entries<std::string>(list, next); break;
      default: Entries<bool>(list, next); break;
    }
  }
  template <class T>
  void Entries(std::size_t list, std::int32_t& next) {
    std::int32_t id = next;  // a local: stores of bytes could alias `next`
    const VP::PreferenceList& entries = mLists[list];
    for (auto it = entries.begin(); (it = QuickEntries<T>(list, it, entries.end(), id)) != entries.end(); ++it, ++id) {
      // Through the entry's own class, so its accessors are direct calls.
      const IPref& entry = **it;
      if (typeid(entry) == typeid(VP::Pref<T>)) {
        EntryOf(static_cast<const VP::Pref<T>&>(entry), id);
      } else {
        OtherEntry(list, entry, id);
      }
    }
    next = id;
  }
  // An entry whose value type is not its list's (a file may hold one): written with the class of
  // its own value type, as it was read.
  [[gnu::noinline]] void OtherEntry(std::size_t list, const IPref& entry, std::int32_t id) {
    const std::type_info& t = typeid(entry);
    if (t == typeid(VP::Pref<int>)) return EntryOf(static_cast<const VP::Pref<int>&>(entry), id);
    if (t == typeid(VP::Pref<float>)) return EntryOf(static_cast<const VP::Pref<float>&>(entry), id);
    if (t == typeid(VP::Pref<double>)) return EntryOf(static_cast<const VP::Pref<double>&>(entry), id);
    if (t == typeid(VP::Pref<std::int64_t>)) return EntryOf(static_cast<const VP::Pref<std::int64_t>&>(entry), id);
    if (t == typeid(VP::Pref<std::string>)) return EntryOf(static_cast<const VP::Pref<std::string>&>(entry), id);
    if (t == typeid(VP::Pref<bool>)) return EntryOf(static_cast<const VP::Pref<bool>&>(entry), id);
    throw std::invalid_argument("List " + ToString(static_cast<PrefType>(list)) +
                                " holds an entry of a value type the preference file cannot hold");
  }
  // Nearly every entry: of the list's own class, of a class met before (so after the first PrefType
  // too), with a primitive value, no error message and a short ASCII key. Writes the entries from
  // `it` on while they are such, each as one record (CompactEntry), and gives the first other one.
  // What the loop changes stays in locals: a byte store may alias any member.
  template <class T, class It>
  It QuickEntries(std::size_t list, It it, const It end, std::int32_t& entryId) {
    if constexpr (std::is_same_v<T, std::string>) {
      return it;
    } else {
      const std::int32_t classId = mPrefClassIds[ValueKindOfList(list)];
      if (classId == 0) return it;
      std::int32_t id = entryId, nextId = mNextId;
      Cursor c = mOut.Claim(0);  // room is claimed entry by entry
      const bool fetchAhead = mTexts.Large();
      for (; it != end; ++it, ++id) {
        if (fetchAhead && end - it > kFetchAhead) FetchSlotOf<T>(**(it + kFetchAhead));
        const IPref& entry = **it;
        if (typeid(entry) != typeid(VP::Pref<T>)) break;
        const auto& e = static_cast<const VP::Pref<T>&>(entry);
        const std::string_view key = e.Key();
        if (e.ErrorMessage() || !ShortText::Fits(key)) break;
        // A short ASCII key is valid UTF-8 and not too long; the general path checks any other.
        const ShortText text(key);
        if (!text.IsAscii()) break;
        const std::int32_t typeId = nextId++;
        const TextRecord record = TextRecordOf(text, nextId);
        c = mOut.Claim(c, CompactRoom<T>(key));
        CompactEntry(c, id, classId, typeId, e.Type(), text, record, e.Value());
      }
      entryId = id;
      mNextId = nextId;
      mOut.Commit(c);
      return it;
    }
  }
  // With a large table of texts, the slot of the key of the entry this many places ahead is
  // fetched while the entries before it are written (the entries themselves lie one after the
  // other and are fetched by the processor on its own).
  static constexpr std::ptrdiff_t kFetchAhead = 8;
  template <class T>
  [[gnu::always_inline]] void FetchSlotOf(const IPref& entry) const {
    if (typeid(entry) != typeid(VP::Pref<T>)) return;
    const std::string_view key = static_cast<const VP::Pref<T>&>(entry).Key();
    if (ShortText::Fits(key)) mTexts.Prefetch(HashText(ShortText(key)));
  }
  template <class T>
  static constexpr std::size_t CompactRoom(std::string_view key) {
    return 22 + TextRoom(key) + sizeof(T) + 1;
  }
  // Both class-with-id records, the type, the key, the value and the null, through a cursor with
  // CompactRoom bytes of room.
  template <class T, class Str>
  [[gnu::always_inline]] void CompactEntry(Cursor& c, std::int32_t id, std::int32_t classId, std::int32_t typeId,
                                           PrefType type, const Str& key, TextRecord text, T value) {
    c.Record(RecordType::ClassWithId, id);
    c.Int32(classId);
    c.Record(RecordType::ClassWithId, typeId);
    c.Int32(mPrefTypeClassId);
    c.Int32(static_cast<std::int32_t>(type));
    TextInto(c, key, text);
    c.Value(value);
    c.Byte(static_cast<std::uint8_t>(RecordType::ObjectNull));
  }
  template <class T>
  [[gnu::noinline]] void EntryOf(const VP::Pref<T>& entry, std::int32_t id) {
    constexpr int kind = detail::KindOf<T>();
    if (mPrefClassIds[kind] != 0) {
      // Every entry after the first of its class (so after the first PrefType too): both
      // class-with-id records and the type in one go.
      const std::int32_t classId = mPrefClassIds[kind], typeClassId = mPrefTypeClassId, typeId = NewId();
      if constexpr (!std::is_same_v<T, std::string>) {
        // Nearly every entry: a primitive value and no error message. The whole record in one go.
        std::optional<std::string> error = entry.ErrorMessage();
        if (!error) {
          // Checked in the order of the general path: the key, then the entry's class.
          const std::string_view key = entry.Key();
          CheckText(key);
          const T value = entry.Value();
          const PrefType type = entry.Type();
          const TextRecord text = TextRecordOf(key, mNextId);
          Cursor c = mOut.Claim(CompactRoom<T>(key));
          CompactEntry(c, id, classId, typeId, type, key, text, value);
          mOut.Commit(c);
          return;
        }
      }
      Cursor c = mOut.Claim(22);
      c.Record(RecordType::ClassWithId, id);
      c.Int32(classId);
      c.Record(RecordType::ClassWithId, typeId);
      c.Int32(typeClassId);
      c.Int32(static_cast<std::int32_t>(entry.Type()));
      mOut.Commit(c);
      EntryMembers(entry);
      return;
    }

    // The first entry of its class: a class record with members and types.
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
      mOut.Record(RecordType::ClassWithId, typeId);
      mOut.Int32(mPrefTypeClassId);
    }
    mOut.Int32(static_cast<std::int32_t>(entry.Type()));
    EntryMembers(entry);
  }
  // mKey, mValue and mErrorMessage.
  template <class T>
  void EntryMembers(const VP::Pref<T>& entry) {
    Text(entry.Key());
    WriteValue(entry.Value());
    if (std::optional<std::string> error = entry.ErrorMessage()) {
      // The table of texts keeps a view of it, so the copy must live until the end of the write.
      mErrorMessages.push_front(std::move(*error));
      Text(mErrorMessages.front());
    } else {
      mOut.Record(RecordType::ObjectNull);
    }
  }
  void WriteValue(int v) { mOut.Int32(v); }
  void WriteValue(float v) { mOut.Single(v); }
  void WriteValue(double v) { mOut.Double(v); }
  void WriteValue(std::int64_t v) { mOut.Int64(v); }
  void WriteValue(const std::string& v) { Text(v); }
  void WriteValue(bool v) { mOut.Boolean(v); }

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
  // Enough for entries with short keys; longer texts grow the buffer.
  std::size_t EstimateSize() const { return 2048 + 56 * EntryCount(); }

  const VP::PreferenceLists& mLists;
  Output mOut;
  TextIds mTexts;
  std::forward_list<std::string> mErrorMessages;  // copies of the error messages written
  std::int32_t mNextId = 1;
  std::int32_t mLibraryId = 0;
  std::int32_t mPrefClassIds[kValueKinds] = {};
  std::int32_t mPrefTypeClassId = 0;
};

}  // namespace

std::vector<std::uint8_t> WritePreferences(const VP::PreferenceLists& lists) { return GraphWriter(lists).Write(); }

void WritePreferences(const VP::PreferenceLists& lists, std::vector<std::uint8_t>& out) {
  out = GraphWriter(lists, std::move(out)).Write();
}

}  // namespace VantorEngine::Serialization::Nrbf
