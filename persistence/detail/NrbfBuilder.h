#pragma once
// The builder: turns the records the decoder and the in-place reading give it into the store's own
// objects and, at the end, checks the graph's shape from the root down: store, list of 11 lists,
// storage arrays, entries.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "persistence/VP.h"
#include "persistence/detail/EntryMemory.h"
#include "persistence/detail/NrbfClasses.h"
#include "persistence/detail/NrbfDecoder.h"
#include "persistence/detail/NrbfFault.h"
#include "persistence/detail/NrbfIdTable.h"
#include "persistence/detail/NrbfRecords.h"

namespace VantorEngine::Serialization::Nrbf::detail {

using IPref = VP::IPref;

class Builder {
 public:
  explicit Builder(std::uint64_t dataSize) : mIds(static_cast<std::size_t>(dataSize / 12 + 64)), mDataSize(dataSize) {}

  // The objects the decoder decoded last. Inlined into the reading loop, its one caller.
  [[gnu::always_inline]] void Take(Decoder& d) {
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

  // An entry read in place (InPlaceReader): only the ids are left to check, in the order Entry()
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
    const std::uint64_t typeAt = u.offset + kEntryTypeAt;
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
      Fail(outer.offset,
           "the store holds " + std::to_string(outer.size) + " lists instead of " + std::to_string(PrefTypeCount));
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
    if (static_cast<std::uint32_t>(value) < kOddType) [[likely]]
      return static_cast<std::uint32_t>(value);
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

}  // namespace VantorEngine::Serialization::Nrbf::detail
