/*
 * Exercises free helper functions for conversions, predicates, iteration, text and scene objects,
 * mostly against literal results. Some requirements are checked with static_assert, so breaking
 * one stops the build instead of failing a test. The sequence made by ToEnumerable moves the
 * caller's own iterator, so in those tests each step depends on how far the earlier ones went. The
 * scene object tests compare addresses, which proves that an existing component is found again and
 * not replaced by an equal one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/collections/ArrayExtensions.h"
#include "engine/collections/Extensions.h"
#include "support/HeadlessWorld.h"

using namespace VantorEngine::Extensions;
namespace Ext = VantorEngine::Extensions;

TEST(ExtensionsConversions, IntAndBool) {
  EXPECT_EQ(Ext::ToInt(true), 1);
  EXPECT_EQ(Ext::ToInt(false), 0);
  // Any number other than 0 counts as true, negative ones included.
  for (int n : {1, -1, 2, 1000000}) EXPECT_TRUE(Ext::ToBool(n)) << n;
  EXPECT_FALSE(Ext::ToBool(0));
}

TEST(ExtensionsConversions, QuaternionAndVector4KeepTheirComponents) {
  // Not a unit quaternion on purpose: nothing is normalised on the way.
  Host::Quaternion q = Ext::ToQuaternion(Host::Vector4(1, 2, 3, 4));
  EXPECT_EQ(q, Host::Quaternion(1, 2, 3, 4));
  EXPECT_EQ(Ext::ToVector4(Host::Quaternion(0.5f, -1, 0, 2)), Host::Vector4(0.5f, -1, 0, 2));
}

// ---- Not ----

TEST(ExtensionsNot, NegatesForTheSameArguments) {
  auto even = [](int v) { return v % 2 == 0; };
  auto odd = Ext::Not(even);
  EXPECT_TRUE(odd(3));
  EXPECT_FALSE(odd(4));
  // The negation can be handed on directly as a predicate to the array helpers.
  EXPECT_EQ(ArrayExtensions::Where(Array<int>{1, 2, 3, 4}, Ext::Not(even)), (Array<int>{1, 3}));

  // Works for two arguments as well: the opposite of "less than" is "greater or equal", so (2, 1)
  // passes.
  auto before = Ext::Not([](int a, int b) { return a < b; });
  EXPECT_TRUE(before(2, 1));
  EXPECT_FALSE(before(1, 2));

  // A predicate with state keeps its state inside the negation.
  int calls = 0;
  // The counter n lives inside the predicate, which answers false, false, true as n goes 1, 2, 3;
  // negated, that is true, true, false. Were the predicate copied afresh for each call, n would
  // stay at 1 and the third answer would be true.
  auto counted = Ext::Not([&calls, n = 0](int) mutable {
    ++calls;
    return ++n > 2;
  });
  EXPECT_TRUE(counted(0));
  EXPECT_TRUE(counted(0));
  EXPECT_FALSE(counted(0));
  EXPECT_EQ(calls, 3);
}

TEST(ExtensionsNot, AStoredPredicateComesBackInItsOwnForm) {
  std::function<bool(const std::string&)> isEmpty = [](const std::string& s) { return s.empty(); };
  auto hasText = Ext::Not(isEmpty);
  // A std::function goes in and one of the same signature comes out, so the result fits wherever
  // the original type is stored.
  static_assert(std::is_same_v<decltype(hasText), std::function<bool(const std::string&)>>);
  EXPECT_TRUE(hasText("a"));
  EXPECT_FALSE(hasText(""));
  const std::function<bool(int)> positive = [](int v) { return v > 0; };
  std::function<bool(int)> notPositive = Ext::Not(positive);
  EXPECT_TRUE(notPositive(0));
  EXPECT_FALSE(notPositive(1));
}

// ---- ToEnumerable ----

template <class I>
concept CanShare = requires(I&& current, std::remove_cvref_t<I> end) {
  Ext::ToEnumerable(std::forward<I>(current), end);
};

TEST(ExtensionsToEnumerable, YieldsEveryRemainingElementTheFirstIncluded) {
  std::vector<std::string> abc{"a", "b", "c"};
  auto it = abc.begin();
  std::vector<std::string> seen;
  for (const std::string& s : Ext::ToEnumerable(it, abc.end())) seen.push_back(s);
  // Stepping before the first read would lose "a", so the whole vector is compared.
  EXPECT_EQ(seen, abc);
  EXPECT_EQ(it, abc.end());  // the caller's iterator has been advanced
}

TEST(ExtensionsToEnumerable, SharesTheCallersPositionAndRunsOnce) {
  std::vector<int> n{1, 2, 3, 4};
  auto it = n.begin();
  auto sequence = Ext::ToEnumerable(it, n.end());
  for (int v : sequence)
    if (v == 2) break;
  EXPECT_EQ(*it, 2);  // the loop stopped on 2: consumed up to it, not past
  // The caller steps past the 2 by hand, and the sequence then carries on from 3 because it reads
  // the same iterator.
  ++it;
  std::vector<int> rest;
  std::ranges::copy(sequence, std::back_inserter(rest));
  EXPECT_EQ(rest, (std::vector<int>{3, 4}));
  int second = 0;
  // Starting another loop does not rewind: the shared iterator is already at the end, so nothing
  // is added.
  for (int v : sequence) second += v;
  EXPECT_EQ(second, 0);  // exhausted
  static_assert(std::ranges::input_range<decltype(sequence)>);
  // A temporary iterator has no one to share its position with.
  static_assert(CanShare<std::vector<int>::iterator&>);
  static_assert(!CanShare<std::vector<int>::iterator>);
}

TEST(ExtensionsToEnumerable, WorksOverASinglePassReader) {
  std::istringstream text("7 8 9");
  // A stream can be read only once, so this fails if the sequence needs a second pass or a saved
  // position. The default-constructed iterator below stands for the end of the stream.
  std::istream_iterator<int> reader(text);
  std::vector<int> seen;
  for (int v : Ext::ToEnumerable(reader, std::istream_iterator<int>())) seen.push_back(v);
  EXPECT_EQ(seen, (std::vector<int>{7, 8, 9}));
}

// ---- ForEach ----

TEST(ExtensionsForEach, VisitsEveryEntryInTheDictionarysOrder) {
  // std::map keeps its keys sorted, so the visits go a, b, c although "b" was put in first.
  std::map<std::string, int> scores{{"b", 2}, {"a", 1}, {"c", 3}};
  std::vector<std::string> seen;
  Ext::ForEach(scores, [&](const std::string& k, int v) { seen.push_back(k + std::to_string(v)); });
  EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b2", "c3"}));
  // A visitor that takes the value by reference writes into the dictionary itself: the 3 under "c"
  // becomes 30.
  Ext::ForEach(scores, [](const std::string&, int& v) { v *= 10; });
  EXPECT_EQ(scores["c"], 30);
}

// ---- Texts ----

TEST(ExtensionsText, ReplaceFirstAndLast) {
  // One row drives both functions: first and last hold the results expected when the first or the
  // last match is replaced.
  struct Case {
    const char* source;
    const char* find;
    const char* replace;
    const char* first;
    const char* last;
  };
  // The rows cover several matches, a single one where both results agree, an empty replacement
  // that deletes, dots that must be taken literally, and a replacement that itself contains the
  // searched text.
  const Case cases[] = {
      {"a-b-c", "-", "+", "a+b-c", "a-b+c"},
      {"name", "n", "N", "Name", "Name"},
      {"abab", "ab", "", "ab", "ab"},
      {"x..y..z", "..", ".", "x.y..z", "x..y.z"},
      {"end", "d", "dless", "endless", "endless"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Ext::ReplaceFirst(c.source, c.find, c.replace), c.first);
    EXPECT_EQ(Ext::ReplaceLast(c.source, c.find, c.replace), c.last);
  }
}

TEST(ExtensionsText, ReplacingTextThatIsNotThereThrows) {
  EXPECT_THROW(Ext::ReplaceFirst("a-b", "+", "-"), std::invalid_argument);
  EXPECT_THROW(Ext::ReplaceLast("a-b", "+", "-"), std::invalid_argument);
  EXPECT_THROW(Ext::ReplaceFirst("", "x", "y"), std::invalid_argument);
  // The exception must also name the text that was not found, in quotes. This block looks only at
  // the message; that the call throws is established above.
  try {
    Ext::ReplaceFirst("a-b", "+", "-");
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("\"+\""), std::string::npos) << e.what();
  }
}

TEST(ExtensionsText, IsInAlphabetTakesAsciiLettersOfEitherCase) {
  for (char c : {'a', 'q', 'z', 'A', 'Q', 'Z'}) EXPECT_TRUE(Ext::IsInAlphabet(c)) << c;
  // The characters '@', '[', '`' and '{' sit directly beside the ranges A to Z and a to z, so they
  // catch a bound that is off by one. The last two lie outside ASCII and are negative where char
  // is signed.
  for (char c : {'1', '-', '_', ' ', '@', '[', '`', '{', '\0', static_cast<char>(0xC4), static_cast<char>(0xE9)})
    EXPECT_FALSE(Ext::IsInAlphabet(c)) << static_cast<int>(c);
}

// ---- Scene objects ----

namespace {
// Two empty component types, distinct only by type, which is all the lookups need.
struct Marker : Host::Component {};
struct Other : Host::Component {};
}  // namespace

class ExtensionsSceneObjects : public TestSupport::HeadlessWorldTest {};

TEST_F(ExtensionsSceneObjects, GetOrAddComponentFindsOrAddsOnce) {
  Host::SceneObject& o = World().CreateSceneObject("o");
  Marker& added = Ext::GetOrAddComponent<Marker>(o);
  EXPECT_EQ(&Ext::GetOrAddComponent<Marker>(o), &added);
  Other& other = o.AddComponent<Other>();
  EXPECT_EQ(&Ext::GetOrAddComponent<Marker>(other), &added);  // through a component of the object
  EXPECT_EQ(o.GetComponents<Marker>().size(), 1u);
  EXPECT_EQ(&Ext::GetOrAddComponent<Other>(added), &other);
  // A new object already has its Transform, so asking for one must return that and not add
  // another.
  EXPECT_EQ(&Ext::GetOrAddComponent<Host::Transform>(o), &o.GetTransform());
  // Transform, Marker and Other: none of the lookups above added a component.
  EXPECT_EQ(Ext::GetAllComponents(o).Length(), 3);
}

TEST_F(ExtensionsSceneObjects, GetOrAddComponentAddsAgainOnceTheOldOneIsDestroyed) {
  Host::SceneObject& o = World().CreateSceneObject("o");
  Marker& first = o.AddComponent<Marker>();
  World().Destroy(first);
  Marker& second = Ext::GetOrAddComponent<Marker>(o);
  EXPECT_NE(&second, &first);
  EXPECT_FALSE(second.IsDestroyed());
}

TEST_F(ExtensionsSceneObjects, ChildrenAndComponentsInTheHostsOrder) {
  Host::SceneObject& root = World().CreateSceneObject("root");
  std::vector<Host::SceneObject*> made;
  for (const char* name : {"first", "second", "third"}) {
    Host::SceneObject& c = World().CreateSceneObject(name);
    c.GetTransform().SetParent(&root.GetTransform());
    made.push_back(&c);
  }
  // Moving the second child to the front makes the sibling order differ from the creation order,
  // so the next check can tell which one is used.
  made[1]->GetTransform().SetAsFirstSibling();
  EXPECT_EQ(Ext::GetChilds(root), (List<Host::SceneObject*>{made[1], made[0], made[2]}));
  EXPECT_TRUE(Ext::GetChilds(*made[0]).empty());

  Marker& m = root.AddComponent<Marker>();
  Other& o = root.AddComponent<Other>();
  Array<Host::Component*> all = Ext::GetAllComponents(root);
  EXPECT_EQ(all, (Array<Host::Component*>{&root.GetTransform(), &m, &o}));
  // A destroyed component has to drop out of the list at once, with no world step in between.
  World().Destroy(m);
  EXPECT_EQ(Ext::GetAllComponents(root), (Array<Host::Component*>{&root.GetTransform(), &o}));
}
