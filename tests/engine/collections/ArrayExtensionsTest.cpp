/*
 * Pins down the array helpers by calling them on small literal arrays and comparing whole results.
 * Helpers that add or remove elements are checked to return a new array and leave the input alone,
 * while Shift and Shuffle are checked by address to work in place. Random picks and shuffles are
 * verified by reseeding the host generator, which is shared state, and replaying the same draws by
 * hand, so the order of seeding and drawing matters. The log test runs in a headless world fixture
 * and reads back the entries that reached the host log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/collections/ArrayExtensions.h"
#include "engine/core/Debugger.h"
#include "host/core/Math.h"
#include "host/core/Random.h"
#include "host/system/Log.h"
#include "support/HeadlessWorld.h"

using namespace VantorEngine::Extensions;
using Host::Color;

namespace {
// The order matters: None is 0, which is the empty value LastElement must return for an empty
// array, and Fade is 2, the number the log test expects.
enum class Kind { None, Move, Fade };
struct Widget {
  std::string name;
};
}  // namespace

// ---- Length rules: a new array for a new length, the same one for a reorder ----

TEST(ArrayExtensionsLength, AddAndAddIFNotReturnNewArraysAndKeepTheInput) {
  const Array<std::string> ab{"a", "b"};
  EXPECT_EQ(ArrayExtensions::Add(ab, "c"), (Array<std::string>{"a", "b", "c"}));
  EXPECT_EQ(ArrayExtensions::Add(Array<int>{}, 7), (Array<int>{7}));
  EXPECT_EQ(ArrayExtensions::AddIFNot(ab, "b"), ab);
  EXPECT_EQ(ArrayExtensions::AddIFNot(ab, "c"), (Array<std::string>{"a", "b", "c"}));
  // Checked after all the calls, so a change made by any of them would show here.
  EXPECT_EQ(ab, (Array<std::string>{"a", "b"}));
}

TEST(ArrayExtensionsLength, RemoveTakesTheFirstEqualElementOnly) {
  // With 'a' at both ends, removing it tells the first match from the last and from all of them:
  // only {b, c, a} is right.
  const Array<char> abca{'a', 'b', 'c', 'a'};
  EXPECT_EQ(ArrayExtensions::Remove(abca, 'a'), (Array<char>{'b', 'c', 'a'}));
  EXPECT_EQ(ArrayExtensions::Remove(abca, 'c'), (Array<char>{'a', 'b', 'a'}));
  // A value that is not found is no error: the result has the same contents as the input.
  EXPECT_EQ(ArrayExtensions::Remove(abca, 'z'), abca);
  EXPECT_EQ(ArrayExtensions::Remove(Array<char>{}, 'z'), Array<char>{});
  EXPECT_EQ(abca.Length(), 4);
}

TEST(ArrayExtensionsLength, RemoveAtMovesLaterElementsOnePlaceEarlier) {
  const Array<int> a{10, 20, 30};
  EXPECT_EQ(ArrayExtensions::RemoveAt(a, 0), (Array<int>{20, 30}));
  EXPECT_EQ(ArrayExtensions::RemoveAt(a, 1), (Array<int>{10, 30}));
  EXPECT_EQ(ArrayExtensions::RemoveAt(a, 2), (Array<int>{10, 20}));
  EXPECT_EQ(a, (Array<int>{10, 20, 30}));
}

TEST(ArrayExtensionsLength, RemoveAtOutsideTheArrayThrows) {
  struct Case {
    Array<int> array;
    int index;
  };
  // Just below the range, one past the last of three elements, and index 0 of an empty array,
  // which has no valid index.
  for (const Case& c : {Case{{10, 20, 30}, -1}, Case{{10, 20, 30}, 3}, Case{{}, 0}}) {
    SCOPED_TRACE(c.index);
    EXPECT_THROW(ArrayExtensions::RemoveAt(c.array, c.index), std::out_of_range);
  }
}

TEST(ArrayExtensionsLength, ShiftRotatesLeftInPlace) {
  Array<std::string> abc{"a", "b", "c"};
  // Holding the result by reference lets the address check show that the caller's own array was
  // rotated and handed back, not a copy.
  Array<std::string>& same = ArrayExtensions::Shift(abc);
  EXPECT_EQ(&same, &abc);
  EXPECT_EQ(abc, (Array<std::string>{"b", "c", "a"}));
  Array<std::string> one{"a"};
  EXPECT_EQ(ArrayExtensions::Shift(one), (Array<std::string>{"a"}));
  // One element rotates onto itself, but an empty array has no first element to move, so it is
  // refused.
  Array<std::string> none;
  EXPECT_THROW(ArrayExtensions::Shift(none), std::out_of_range);
}

// ---- Searching and counting ----

TEST(ArrayExtensionsSearch, IndexesAndCountsFollowElementEquality) {
  // Move sits at both ends, so the first and last index must differ: 0 and 2.
  const Array<Kind> kinds{Kind::Move, Kind::Fade, Kind::Move};
  EXPECT_TRUE(ArrayExtensions::Contains(kinds, Kind::Fade));
  EXPECT_FALSE(ArrayExtensions::Contains(kinds, Kind::None));
  EXPECT_EQ(ArrayExtensions::IndexOf(kinds, Kind::Move), 0);
  EXPECT_EQ(ArrayExtensions::LastIndexOf(kinds, Kind::Move), 2);
  EXPECT_EQ(ArrayExtensions::IndexOf(kinds, Kind::None), -1);
  EXPECT_EQ(ArrayExtensions::LastIndexOf(kinds, Kind::None), -1);
  EXPECT_EQ(ArrayExtensions::Count(kinds, Kind::Move), 2);
  EXPECT_EQ(ArrayExtensions::Count(kinds, Kind::None), 0);
  // Count also takes a predicate. Only Fade differs from Move, hence 1.
  EXPECT_EQ(ArrayExtensions::Count(kinds, [](Kind k) { return k != Kind::Move; }), 1);
  // The predicate accepts everything, so 0 can only come from the array being empty.
  EXPECT_EQ(ArrayExtensions::Count(Array<Kind>{}, [](Kind) { return true; }), 0);
}

TEST(ArrayExtensionsSearch, EmptySlotsAreComparedNotDereferenced) {
  Widget w{"w"};
  const Array<Widget*> slots{nullptr, &w, nullptr};
  EXPECT_TRUE(ArrayExtensions::Contains(slots, &w));
  EXPECT_TRUE(ArrayExtensions::Contains(slots, nullptr));
  // A bare nullptr has to be taken as a value to compare with, not as a predicate.
  EXPECT_EQ(ArrayExtensions::Count(slots, nullptr), 2);
  EXPECT_EQ(ArrayExtensions::IndexOf(slots, &w), 1);
  EXPECT_EQ(ArrayExtensions::Remove(slots, nullptr), (Array<Widget*>{&w, nullptr}));
}

TEST(ArrayExtensionsSearch, FirstLastAndLastElementFallBackToTheEmptyValue) {
  const Array<int> n{1, 4, 6, 7};
  auto even = [](int v) { return v % 2 == 0; };
  auto big = [](int v) { return v > 100; };
  EXPECT_EQ(ArrayExtensions::First(n, even), 4);
  EXPECT_EQ(ArrayExtensions::Last(n, even), 6);
  // No match gives the empty value of the element type, here 0, so the result alone does not tell
  // "not found" from a matching 0.
  EXPECT_EQ(ArrayExtensions::First(n, big), 0);
  EXPECT_EQ(ArrayExtensions::Last(n, big), 0);
  EXPECT_EQ(ArrayExtensions::LastElement(n), 7);

  EXPECT_EQ(ArrayExtensions::LastElement(Array<int>{}), 0);
  EXPECT_EQ(ArrayExtensions::LastElement(Array<Color>{}), Color(0, 0, 0, 0));
  EXPECT_EQ(ArrayExtensions::LastElement(Array<Kind>{}), Kind::None);
  EXPECT_EQ(ArrayExtensions::LastElement(Array<Widget*>{}), nullptr);
  // The array is not empty here: x is 1, the predicate wants more than 5, and the zero vector
  // comes back.
  EXPECT_EQ(ArrayExtensions::First(Array<Host::Vector3>{{1, 2, 3}}, [](Host::Vector3 v) { return v.x > 5; }),
            Host::Vector3(0, 0, 0));
}

TEST(ArrayExtensionsSearch, TrueForAnyAndAllOnEmptyAndFilledArrays) {
  auto positive = [](int v) { return v > 0; };
  // Over no elements "any" is false and "all" is true, whatever the predicate.
  EXPECT_FALSE(ArrayExtensions::TrueForAny(Array<int>{}, positive));
  EXPECT_TRUE(ArrayExtensions::TrueForAll(Array<int>{}, positive));
  EXPECT_TRUE(ArrayExtensions::TrueForAny(Array<int>{-1, 2}, positive));
  EXPECT_FALSE(ArrayExtensions::TrueForAll(Array<int>{-1, 2}, positive));
  EXPECT_TRUE(ArrayExtensions::TrueForAll(Array<int>{1, 2}, positive));
  EXPECT_FALSE(ArrayExtensions::TrueForAny(Array<int>{-1, -2}, positive));
}

// ---- Visiting and queries ----

TEST(ArrayExtensionsQuery, ForVisitsInOrderThenCallsTheCallback) {
  const Array<std::string> abc{"a", "b", "c"};
  std::vector<std::string> seen;
  // Both functions write to the same vector, so "done" in last place proves that the callback runs
  // after the visits.
  ArrayExtensions::For(
      abc, [&](const std::string& s) { seen.push_back(s); }, [&] { seen.push_back("done"); });
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "done"}));

  seen.clear();
  // The visitor may also take the element's index, counted from 0, and the final callback may be
  // left out.
  ArrayExtensions::For(abc, [&](const std::string& s, int i) { seen.push_back(s + std::to_string(i)); });
  EXPECT_EQ(seen, (std::vector<std::string>{"a0", "b1", "c2"}));

  int callbacks = 0;
  // With nothing to visit the callback still runs, exactly once.
  ArrayExtensions::For(
      Array<int>{}, [&](int) { ADD_FAILURE(); }, [&] { ++callbacks; });
  EXPECT_EQ(callbacks, 1);
}

TEST(ArrayExtensionsQuery, IntersectAndUnionKeepDistinctElementsInFirstAppearanceOrder) {
  const Array<int> a{3, 1, 3, 2, 1};
  const Array<int> b{2, 5, 3, 5};
  // The order comes from the first array: 3 is kept once, 1 is not in b, then 2 follows. Taking
  // b's order would give {2, 3}.
  EXPECT_EQ(ArrayExtensions::Intersect(a, b), (Array<int>{3, 2}));
  // The distinct elements of a come first, 3, 1, 2, and then what only b has, with its repeated 5
  // taken once.
  EXPECT_EQ(ArrayExtensions::Union(a, b), (Array<int>{3, 1, 2, 5}));
  EXPECT_EQ(ArrayExtensions::Intersect(a, Array<int>{}), Array<int>{});
  EXPECT_EQ(ArrayExtensions::Union(Array<int>{}, b), (Array<int>{2, 5, 3}));
}

TEST(ArrayExtensionsQuery, SelectAndSelectManyProjectInOrder) {
  const Array<int> n{1, 2, 3};
  Array<std::string> texts = ArrayExtensions::Select(n, [](int v) { return std::to_string(v * 10); });
  EXPECT_EQ(texts, (Array<std::string>{"10", "20", "30"}));
  // Each v yields v copies of itself, joined in order: {1}, {2, 2}, {3, 3, 3}. The projection
  // returns a std::vector here and an Array below, and both must be accepted.
  Array<int> repeated =
      ArrayExtensions::SelectMany(n, [](int v) { return std::vector<int>(static_cast<std::size_t>(v), v); });
  EXPECT_EQ(repeated, (Array<int>{1, 2, 2, 3, 3, 3}));
  EXPECT_EQ(ArrayExtensions::SelectMany(n, [](int) { return Array<int>{}; }), Array<int>{});
}

TEST(ArrayExtensionsQuery, TakeCountsFromTheFront) {
  const Array<int> n{1, 2, 3};
  struct Case {
    int count;
    Array<int> expected;
  };
  // A negative count acts like 0, and a count beyond the length is cut to it, so 10 of three
  // elements gives three.
  for (const Case& c : {Case{-1, {}}, Case{0, {}}, Case{2, {1, 2}}, Case{3, {1, 2, 3}}, Case{10, {1, 2, 3}}}) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(ArrayExtensions::Take(n, c.count), c.expected);
  }
}

TEST(ArrayExtensionsQuery, TakeWhileStopsAtTheFirstFailureWhereFiltersAll) {
  const Array<int> n{2, 4, 5, 6, 7, 8};
  auto even = [](int v) { return v % 2 == 0; };
  // The 5 ends the run, so the even 6 and 8 behind it are lost to TakeWhile but kept by Where.
  EXPECT_EQ(ArrayExtensions::TakeWhile(n, even), (Array<int>{2, 4}));
  EXPECT_EQ(ArrayExtensions::Where(n, even), (Array<int>{2, 4, 6, 8}));
  EXPECT_EQ(ArrayExtensions::TakeWhile(n, [](int, int i) { return i < 3; }), (Array<int>{2, 4, 5}));
  // The odd indexes 1, 3 and 5 hold 4, 6 and 8, and the value test then drops the 4.
  EXPECT_EQ(ArrayExtensions::Where(n, [](int v, int i) { return i % 2 == 1 && v > 4; }), (Array<int>{6, 8}));
  EXPECT_EQ(ArrayExtensions::TakeWhile(n, [](int v) { return v > 100; }), Array<int>{});
}

// ---- Random picks and shuffles: from the host generator, in a fixed order of draws ----

TEST(ArrayExtensionsRandom, RandomOfAnEmptyArrayThrows) {
  EXPECT_THROW(ArrayExtensions::Random(Array<Color>{}), std::out_of_range);
}

TEST(ArrayExtensionsRandom, RandomDrawsOneIndexFromTheHostGenerator) {
  const Array<int> n{10, 11, 12, 13};
  Host::Random::InitState(99);
  std::vector<int> picks;
  for (int i = 0; i < 50; ++i) picks.push_back(ArrayExtensions::Random(n));
  // Reseeding restarts the sequence. The picks match only if each used the one draw Range(0, 4);
  // an additional draw would put the later picks out of step.
  Host::Random::InitState(99);
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(picks[static_cast<std::size_t>(i)], 10 + Host::Random::Range(0, 4));
  }
  std::set<int> distinct(picks.begin(), picks.end());
  EXPECT_EQ(distinct, (std::set<int>{10, 11, 12, 13}));  // the last index is reachable
}

TEST(ArrayExtensionsRandom, ShuffleSwapsEachPositionWithADrawFromItselfToTheEnd) {
  Array<int> a{0, 1, 2, 3, 4, 5};
  Host::Random::InitState(7);
  Array<int>& same = ArrayExtensions::Shuffle(a);
  EXPECT_EQ(&same, &a);
  // Records where the generator stands after the shuffle, for comparison with the run made by
  // hand.
  std::uint32_t after = Host::Random::Next();

  // The same draws, by hand: one per position, the last included.
  Host::Random::InitState(7);
  std::vector<int> expected{0, 1, 2, 3, 4, 5};
  // Position i swaps with a draw from i to 5. At i = 5 the range can only give 5, but the call
  // stays so that both runs ask the generator equally often.
  for (int i = 0; i < 6; ++i)
    std::swap(expected[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(Host::Random::Range(i, 6))]);
  EXPECT_EQ(a.ToList(), expected);
  // The order alone would not reveal a surplus draw after the last swap, but the generator's next
  // value does.
  EXPECT_EQ(Host::Random::Next(), after);
}

TEST(ArrayExtensionsRandom, ShuffleCanLeaveAnyElementAnywhere) {
  // Over many seeds every element reaches every place, its own included (a shuffle that never
  // keeps an element in place, or never moves the last one, fails this).
  bool seen[4][4] = {};
  // The seeds are fixed, so the outcome is the same on every run. A fair shuffle hits each of the
  // 16 pairs of element and place about 100 times in 400.
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    Host::Random::InitState(seed);
    Array<int> a{0, 1, 2, 3};
    ArrayExtensions::Shuffle(a);
    std::vector<int> sorted = a.ToList();
    std::sort(sorted.begin(), sorted.end());
    // Must hold before the values index the table below, since an element outside 0 to 3 would
    // write past its end.
    ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2, 3}));
    for (int place = 0; place < 4; ++place) seen[a[place]][place] = true;
  }
  for (int e = 0; e < 4; ++e)
    for (int place = 0; place < 4; ++place) EXPECT_TRUE(seen[e][place]) << e << " never at " << place;
  // Unlike Shift, Shuffle accepts an empty array, as there is nothing to draw or swap.
  Array<int> none;
  EXPECT_NO_THROW(ArrayExtensions::Shuffle(none));
}

// ---- Log: one host entry per element, whatever the framework's logging switch ----

class ArrayExtensionsLog : public TestSupport::HeadlessWorldTest {
 protected:
  bool Editor() const override { return false; }  // a device run: Debugger writes nothing
};

TEST_F(ArrayExtensionsLog, WritesEachElementStraightToTheHostLog) {
  // Shows first that Debugger is silent in this fixture, so the entries counted later cannot have
  // come through it.
  VantorEngine::Debugger::Log("hidden");
  ASSERT_EQ(mLog.Entries().size(), 0u);

  ArrayExtensions::Log(Array<int>{1, 2});
  ArrayExtensions::Log(Array<bool>{true});
  ArrayExtensions::Log(Array<Kind>{Kind::Fade});
  Host::SceneObject& crate = World().CreateSceneObject("Crate");
  ArrayExtensions::Log(Array<Host::SceneObject*>{&crate, nullptr});
  // A raw pointer and a Ref both log the object's name, and a null pointer or an empty Ref logs
  // "Null".
  ArrayExtensions::Log(Array<Host::Ref<Host::SceneObject>>{Host::Ref<Host::SceneObject>(crate), {}});

  std::vector<std::string> texts;
  for (const auto& e : mLog.Entries()) {
    EXPECT_EQ(e.level, Host::LogLevel::Info);
    texts.push_back(e.message);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "True", "2", "Crate", "Null", "Crate", "Null"}));
}
