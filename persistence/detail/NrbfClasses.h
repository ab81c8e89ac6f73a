#pragma once
// The store's classes as the reader knows them: which class a record names (assembly versions in
// the names are not compared), its members and the member types the store accepts, and what the
// reader notes of each class defined in the data.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "persistence/detail/NrbfNames.h"
#include "persistence/detail/NrbfWire.h"

namespace VantorEngine::Serialization::Nrbf::detail {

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
inline std::string WithoutAssemblies(std::string_view name) {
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

inline const std::string& InnerListPlain() {
  static const std::string plain = WithoutAssemblies(Names::InnerList);
  return plain;
}

inline std::optional<ClassKind> Classify(std::string_view name) {
  // The names as our writer and the usual writers spell them.
  static constexpr std::pair<std::string_view, ClassKind> exact[] = {
      {Names::Store, ClassKind::Store},
      {Names::OuterList, ClassKind::OuterList},
      {Names::InnerList, ClassKind::InnerList},
      {Names::PrefInt32, ClassKind::PrefInt32},
      {Names::PrefSingle, ClassKind::PrefSingle},
      {Names::PrefDouble, ClassKind::PrefDouble},
      {Names::PrefInt64, ClassKind::PrefInt64},
      {Names::PrefString, ClassKind::PrefString},
      {Names::PrefBoolean, ClassKind::PrefBoolean},
      {Names::PrefTypeClass, ClassKind::PrefTypeEnum},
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

inline std::optional<LibraryKind> ClassifyLibrary(std::string_view name) {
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

inline std::span<const std::string_view> MembersOf(ClassKind k) {
  switch (k) {
    case ClassKind::Store: return kStoreMembers;
    case ClassKind::OuterList:
    case ClassKind::InnerList: return kListMembers;
    case ClassKind::PrefTypeEnum: return kEnumMembers;
    default: return kEntryMembers;
  }
}

inline std::string_view ClassName(ClassKind k) {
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

inline bool IsObjectType(BinaryType t) {
  return t == BinaryType::SystemClass || t == BinaryType::Class || t == BinaryType::Object;
}

// Whether a member of binary type `t` can hold what the store keeps in `slot` of a `kind` object.
inline bool AcceptsMemberType(ClassKind kind, std::uint8_t slot, BinaryType t, PrimitiveType p) {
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

}  // namespace VantorEngine::Serialization::Nrbf::detail
