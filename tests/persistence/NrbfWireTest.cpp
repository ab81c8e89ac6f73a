// The length prefix, read in one place by every path of the reader: from a buffer that may end
// inside it, as the in-place reading gives it its bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "persistence/detail/NrbfWire.h"

using namespace VantorEngine::Serialization::Nrbf::detail;

namespace {

struct PrefixCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  LengthPrefix outcome;
  std::uint32_t length;  // when read
  std::size_t used;      // bytes taken when read
};

TEST(NrbfWire, LengthPrefixes) {
  const PrefixCase cases[] = {
      {"zero", {0x00}, LengthPrefix::Read, 0, 1},
      {"one byte, largest", {0x7F, 0xAA}, LengthPrefix::Read, 127, 1},
      {"two bytes, smallest", {0x80, 0x01}, LengthPrefix::Read, 128, 2},
      {"two bytes", {0xAC, 0x02}, LengthPrefix::Read, 300, 2},
      {"a longer form of zero", {0x80, 0x00}, LengthPrefix::Read, 0, 2},
      {"five bytes, 2^31 - 1", {0xFF, 0xFF, 0xFF, 0xFF, 0x07}, LengthPrefix::Read, 0x7FFFFFFFu, 5},
      {"five bytes, 2^31", {0x80, 0x80, 0x80, 0x80, 0x08}, LengthPrefix::TooLong, 0, 0},
      {"a sixth byte announced", {0xFF, 0xFF, 0xFF, 0xFF, 0x87, 0x00}, LengthPrefix::TooLong, 0, 0},
      {"no bytes", {}, LengthPrefix::Ended, 0, 0},
      {"ends after a continued byte", {0x80}, LengthPrefix::Ended, 0, 0},
      {"ends inside five bytes", {0xFF, 0xFF, 0xFF, 0xFF}, LengthPrefix::Ended, 0, 0},
  };
  for (const PrefixCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint8_t* p = c.bytes.data();
    const std::uint8_t* const end = p + c.bytes.size();
    std::uint32_t length = 0xDEADBEEF;
    const LengthPrefix got = ReadLengthPrefix([&]() -> int { return p == end ? -1 : *p++; }, length);
    EXPECT_EQ(got, c.outcome);
    if (c.outcome == LengthPrefix::Read) {
      EXPECT_EQ(length, c.length);
      EXPECT_EQ(static_cast<std::size_t>(p - c.bytes.data()), c.used);
    }
  }
}

}  // namespace
