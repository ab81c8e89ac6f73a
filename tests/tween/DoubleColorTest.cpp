/*
 * Checks that a pair of colours can be read and written both by index and through First and
 * Second, that other indices are refused, and that arithmetic works channel by channel on both
 * colours.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tween/DoubleColor.h"

using Host::Color;
using VantorEngine::Interpolations::DoubleColor;

TEST(DoubleColor, IndexerReadsAndWritesBothColours) {
  DoubleColor pair(Color(1, 0, 0, 1), Color(0, 0, 1, 1));
  EXPECT_EQ(pair[0], Color(1, 0, 0, 1));
  EXPECT_EQ(pair[1], Color(0, 0, 1, 1));
  pair[1] = Color(0, 1, 0, 0.5f);
  EXPECT_EQ(pair.Second(), Color(0, 1, 0, 0.5f));
  pair.First() = Color(0.5f, 0.5f, 0.5f, 1);
  EXPECT_EQ(pair[0], Color(0.5f, 0.5f, 0.5f, 1));
}

TEST(DoubleColor, OtherIndicesThrowAndChangeNothing) {
  const DoubleColor original(Color(1, 0, 0, 1), Color(0, 0, 1, 1));
  for (int index : {-1, 2, 7}) {
    SCOPED_TRACE(index);
    DoubleColor pair = original;
    // Indexing through a const reference selects the const operator[], so the reading and the
    // writing overload are both shown to throw.
    const DoubleColor& constPair = pair;
    EXPECT_THROW((void)constPair[index], std::out_of_range);
    EXPECT_THROW(pair[index] = Color(1, 1, 1, 1), std::out_of_range);
    EXPECT_EQ(pair, original);
  }
}

TEST(DoubleColor, NamedPairsAndArithmetic) {
  EXPECT_EQ(DoubleColor::white(), DoubleColor(Color(1, 1, 1, 1), Color(1, 1, 1, 1)));
  EXPECT_EQ(DoubleColor::red(), DoubleColor(Color(1, 0, 0, 1), Color(1, 0, 0, 1)));
  EXPECT_EQ(DoubleColor::blue(), DoubleColor(Color(0, 0, 1, 1), Color(0, 0, 1, 1)));
  EXPECT_EQ(DoubleColor::green(), DoubleColor(Color(0, 1, 0, 1), Color(0, 1, 0, 1)));
  EXPECT_EQ(DoubleColor::black(), DoubleColor(Color(0, 0, 0, 1), Color(0, 0, 0, 1)));

  // Results are not clamped to 0..1: alpha 1 + 0.5 stays 1.5 and red 0 - 1 stays -1. The inputs
  // are binary fractions, so the sums are exact and can be compared with EXPECT_EQ.
  const DoubleColor a(Color(0.5f, 0.25f, 1, 1), Color(0, 1, 0.5f, 0.5f));
  const DoubleColor b(Color(0.25f, 0.25f, 0, 0.5f), Color(1, 0, 0.5f, 0.25f));
  EXPECT_EQ(a + b, DoubleColor(Color(0.75f, 0.5f, 1, 1.5f), Color(1, 1, 1, 0.75f)));
  EXPECT_EQ(a - b, DoubleColor(Color(0.25f, 0, 1, 0.5f), Color(-1, 1, 0, 0.25f)));
  EXPECT_EQ(a * 2, DoubleColor(Color(1, 0.5f, 2, 2), Color(0, 2, 1, 1)));
  EXPECT_EQ(a / 2, DoubleColor(Color(0.25f, 0.125f, 0.5f, 0.5f), Color(0, 0.5f, 0.25f, 0.25f)));
}
