// The MS-NRBF reader of the store's graph, in three parts:
//  - the general decoder turns the bytes into typed records, one top-level record (with everything
//    written inside it) at a time, and refuses at once any class, library or record the store does
//    not use;
//  - the in-place reading takes the entry records of the usual shapes straight from the buffer,
//    and leaves everything else to the general decoder;
//  - the builder turns those records into the store's own objects and, at the end, checks the
//    graph's shape from the root down: store, list of 11 lists, storage arrays, entries.
// Entries are taken as the platform's reader takes them: a list may hold entries of any value type,
// and an entry's mType may name another list, or no PrefType at all. They stay where they were
// found, with their type as written, so a save writes them back unchanged.
// Nothing is allocated from a length or count in the data before the bytes are there: lengths are
// checked against what is left of the data, and arrays keep only the elements actually present.
//
// The parts, in persistence/detail: the wire format's primitives (NrbfWire.h), the store's classes
// (NrbfClasses.h), the general decoder (NrbfDecoder.h), the in-place reading of entries
// (NrbfInPlace.h), the id table (NrbfIdTable.h) and the builder (NrbfBuilder.h). They are headers
// included here only, so the reading loop below inlines the in-place paths into one another.

#include <span>
#include <stdexcept>
#include <string>

#include "persistence/Nrbf.h"
#include "persistence/detail/NrbfBuilder.h"
#include "persistence/detail/NrbfDecoder.h"
#include "persistence/detail/NrbfInPlace.h"

namespace VantorEngine::Serialization::Nrbf {

VP::PreferenceLists ReadPreferences(ByteSource& in) {
  try {
    detail::Decoder decoder(in);
    decoder.Start();
    detail::InPlaceReader inPlace(in, decoder);
    detail::Builder builder(in.Size());
    for (;;) {
      // Nearly every record: an entry read in place, taken here without the general decoding.
      if (inPlace.NextEntry()) {
        builder.Take(inPlace.Entry());
        inPlace.ReadUsualRun([&](const auto& entry) { builder.Take(entry); });
        continue;
      }
      const detail::Decoder::Got got = decoder.Next();
      if (got == detail::Decoder::Got::End) break;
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
