/*
 * Checks the list helpers where they differ from the array ones: AddIFNot, Shift and Shuffle
 * change the caller's list and return it, Select and SelectMany give arrays, and the filters give
 * new lists. Returned addresses show which calls work in place. The random cases reseed the shared
 * host generator before each run that is to be compared, because every draw moves it on.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/collections/ListExtensions.h"
#include "host/core/Math.h"
#include "host/core/Random.h"

using namespace VantorEngine::Extensions;
using Host::Color;

// The list operations share their meaning with the array ones; these cases pin what differs:
// in-place changes to the list itself, array operands and array results.

TEST(ListExtensionsInPlace, AddIFNotAppendsToTheListItself) {
  List<std::string> kinds{"Move", "Fade"};
  List<std::string>& same = ListExtensions::AddIFNot(kinds, "Fade");
  EXPECT_EQ(&same, &kinds);
  EXPECT_EQ(kinds, (List<std::string>{"Move", "Fade"}));
  // The inner call appends "Scale" and returns the list, so the outer call already finds it there
  // and adds nothing.
  ListExtensions::AddIFNot(ListExtensions::AddIFNot(kinds, "Scale"), "Scale");
  EXPECT_EQ(kinds, (List<std::string>{"Move", "Fade", "Scale"}));
}

TEST(ListExtensionsInPlace, ShiftAndShuffleReorderTheListItself) {
  List<int> tweens{1, 2, 3};
  EXPECT_EQ(&ListExtensions::Shift(tweens), &tweens);
  EXPECT_EQ(tweens, (List<int>{2, 3, 1}));
  List<int> empty;
  EXPECT_THROW(ListExtensions::Shift(empty), std::out_of_range);

  // A list and an array shuffled from the same seed come out in the same order.
  List<int> list{0, 1, 2, 3, 4, 5, 6};
  Array<int> array{0, 1, 2, 3, 4, 5, 6};
  Host::Random::InitState(2024);
  EXPECT_EQ(&ListExtensions::Shuffle(list), &list);
  // Shuffling the list has advanced the generator, so it must be seeded again for the array to get
  // the same draws.
  Host::Random::InitState(2024);
  ArrayExtensions::Shuffle(array);
  EXPECT_EQ(list, array.ToList());
  EXPECT_NE(list, (List<int>{0, 1, 2, 3, 4, 5, 6}));  // this seed does move things
}

TEST(ListExtensionsQuery, IntersectAndUnionTakeAnArrayAndReturnANewList) {
  const List<int> list{4, 1, 4, 2};
  const Array<int> other{2, 3, 4};
  List<int> both = ListExtensions::Intersect(list, other);
  List<int> all = ListExtensions::Union(list, other);
  // The list sets the order and its repeated 4 counts once; 1 is missing from the array.
  EXPECT_EQ(both, (List<int>{4, 2}));
  // The list's distinct 4, 1, 2 come first, followed by 3, the one element only the array has.
  EXPECT_EQ(all, (List<int>{4, 1, 2, 3}));
  EXPECT_EQ(list, (List<int>{4, 1, 4, 2}));
}

TEST(ListExtensionsQuery, SelectGivesAnArrayFiltersGiveNewLists) {
  const List<Color> colors{Color::Red(), Color::Clear(), Color::Blue()};
  Array<float> alphas = ListExtensions::Select(colors, [](const Color& c) { return c.a; });
  EXPECT_EQ(alphas, (Array<float>{1, 0, 1}));
  // Each colour gives its red and blue values in turn: 1, 0 for red, 0, 0 for clear and 0, 1 for
  // blue.
  Array<float> channels = ListExtensions::SelectMany(colors, [](const Color& c) { return List<float>{c.r, c.b}; });
  EXPECT_EQ(channels, (Array<float>{1, 0, 0, 0, 0, 1}));

  auto opaque = [](const Color& c) { return c.a > 0; };
  EXPECT_EQ(ListExtensions::Where(colors, opaque), (List<Color>{Color::Red(), Color::Blue()}));
  // The clear colour ends the run, so blue is never reached, while Where above still finds it.
  EXPECT_EQ(ListExtensions::TakeWhile(colors, opaque), (List<Color>{Color::Red()}));
  EXPECT_EQ(ListExtensions::Where(colors, [](const Color&, int i) { return i > 0; }),
            (List<Color>{Color::Clear(), Color::Blue()}));
  EXPECT_EQ(ListExtensions::Take(colors, -1), List<Color>{});
  EXPECT_EQ(ListExtensions::Take(colors, 2), (List<Color>{Color::Red(), Color::Clear()}));
}

TEST(ListExtensionsQuery, SearchesCountsAndVisits) {
  const List<int> n{5, 8, 5, 9};
  EXPECT_EQ(ListExtensions::Count(n, 5), 2);
  EXPECT_EQ(ListExtensions::Count(n, [](int v) { return v > 6; }), 2);
  EXPECT_EQ(ListExtensions::First(n, [](int v) { return v > 6; }), 8);
  EXPECT_EQ(ListExtensions::Last(n, [](int v) { return v > 6; }), 9);
  EXPECT_EQ(ListExtensions::First(n, [](int v) { return v > 60; }), 0);
  EXPECT_EQ(ListExtensions::LastElement(n), 9);
  EXPECT_EQ(ListExtensions::LastElement(List<Color>{}), Color());
  // Both predicates answer the opposite of the expected result, so that result can only come from
  // the list being empty.
  EXPECT_TRUE(ListExtensions::TrueForAll(List<int>{}, [](int) { return false; }));
  EXPECT_FALSE(ListExtensions::TrueForAny(List<int>{}, [](int) { return true; }));
  EXPECT_TRUE(ListExtensions::TrueForAny(n, [](int v) { return v == 9; }));

  std::vector<int> seen;
  bool done = false;
  // Value and index are packed into one number, so a wrong index shows too: 8 at index 1 gives 81.
  ListExtensions::For(
      n, [&](int v, int i) { seen.push_back(v * 10 + i); }, [&] { done = true; });
  EXPECT_EQ(seen, (std::vector<int>{50, 81, 52, 93}));
  EXPECT_TRUE(done);
}

TEST(ListExtensionsRandom, RandomPicksFromTheHostGeneratorAndRefusesAnEmptyList) {
  EXPECT_THROW(ListExtensions::Random(List<int>{}), std::out_of_range);
  const List<std::string> songs{"intro", "theme", "finale"};
  Host::Random::InitState(5);
  std::string first = ListExtensions::Random(songs);
  Host::Random::InitState(5);
  // The same seed must lead to the same index, drawn once from 0 up to but not including the
  // list's size of 3.
  EXPECT_EQ(first, songs[static_cast<std::size_t>(Host::Random::Range(0, 3))]);
}
