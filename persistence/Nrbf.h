#pragma once
// The preference file's binary form: the store's object graph in the published MS-NRBF format,
// written and read by our own code.
//
// Writing makes these choices: a header (root id 1, header id -1, version 1.0); one library record
// "VantorEngine", before its first use; member types always written, the first object of a class as
// a class record with members and types (5 for a library class, 4 for a system class), later
// objects as class-with-id records naming the first one's id; each entry's PrefType inline as an
// object with the member `value__`; a text as a string record where it first occurs and as a member
// reference where an equal text occurs again (texts are compared by value, so the "NULL" markers
// are written once); referenced objects in the order they were first referenced (breadth first
// from the root); storage arrays as single-dimensional binary arrays whose length is the list's
// capacity, null runs of 1 or 2 as null records, of 3 to 255 as a null-multiple-256 record and
// longer as a null-multiple record; one shared empty storage array for every list of capacity 0;
// a message-end record. Ids are positive, numbered in the order objects are first met.
//
// An entry is written with the class of its own value type and its type as it holds it, whichever
// list it is in (a file read may put an entry of any value type or type in any list).
//
// Reading decodes the records one at a time into typed records and builds only the store's own
// classes, found by name (assembly versions in the names are not compared). Entries are taken as
// the platform's reader takes them: any entry in any list, with any 32-bit value as its type; they
// stay where they were found. Anything else - another class or library, a record the store does
// not use, a member of the wrong type, a dangling or wrong-kind reference, an id used twice, an
// entry in two places, text that is not UTF-8, a length past the end of the data, nesting deeper
// than the store's - is an error: std::runtime_error naming the fault and the byte where it was
// found. No length read from the data is allocated before the bytes it describes are known to be
// there.

#include <cstdint>
#include <span>
#include <vector>

#include "persistence/ByteSource.h"
#include "persistence/VP.h"

namespace VantorEngine::Serialization::Nrbf {

// The graph of a store holding `lists` (which must hold 11 lists). Throws std::invalid_argument when
// a key or text is not valid UTF-8, since such a file could not be read back.
std::vector<std::uint8_t> WritePreferences(const VP::PreferenceLists& lists);
// The same into `out` (its contents replaced), using its room again: a store saved again and again
// then writes into memory it already has.
void WritePreferences(const VP::PreferenceLists& lists, std::vector<std::uint8_t>& out);

// The 11 lists of the store graph in `in`; throws std::runtime_error on any fault.
VP::PreferenceLists ReadPreferences(ByteSource& in);
VP::PreferenceLists ReadPreferences(std::span<const std::uint8_t> bytes);

}  // namespace VantorEngine::Serialization::Nrbf
