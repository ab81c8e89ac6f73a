/*
 * Checks how Event registers, identifies, calls and drops its handlers. An EventKey names a
 * function, an object, or an object with one of its operations, and removal and lookup go by
 * comparing keys. Handlers write to a shared list of calls, so a test can compare who was called
 * and in what order. The later tests change the event while it is being raised, or destroy the
 * component or the event itself, where the order of steps decides the result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/objects/Event.h"
#include "host/system/Log.h"
#include "support/HeadlessWorld.h"

using namespace Host;

namespace {
using Calls = std::vector<std::string>;

void FreeA() {}
void FreeB() {}

// These types supply a virtual operation, its override and plain operations to build keys from.
// The bodies stay empty because the key tests never call them.
struct Base {
  virtual ~Base() = default;
  virtual void Virtual() {}
  void Plain() {}
};
struct Derived : Base {
  void Virtual() override {}
  void Other() {}
};

struct Listener {
  Calls* calls = nullptr;
  std::string name;
  void Start() { calls->push_back(name + ".start"); }
  void End() { calls->push_back(name + ".end"); }
  void Score(int n) { calls->push_back(name + "=" + std::to_string(n)); }
};

// A component, unlike Listener, so an event can drop its handler when the component is destroyed.
struct Hearer : Behaviour {
  Calls* calls = nullptr;
  void Hear() { calls->push_back("hearer"); }
};
}  // namespace

// --- keys ---

TEST(EventKeys, CompareTheObjectAndTheOperationAsTheirOwnType) {
  Derived d, e;
  struct Case {
    const char* what;
    EventKey a, b;
    bool same;
  };
  // Calling Virtual on d through Base or Derived reaches the same override, yet the two keys
  // differ because the operation is compared as it was named.
  const Case cases[] = {
      {"the same function", EventKey(&FreeA), EventKey(&FreeA), true},
      {"two functions", EventKey(&FreeA), EventKey(&FreeB), false},
      {"the same object and operation", EventKey(d, &Derived::Other), EventKey(d, &Derived::Other), true},
      {"the same virtual operation", EventKey(d, &Base::Virtual), EventKey(d, &Base::Virtual), true},
      {"one object, two operations", EventKey(d, &Base::Virtual), EventKey(d, &Base::Plain), false},
      {"two objects, one operation", EventKey(d, &Derived::Other), EventKey(e, &Derived::Other), false},
      {"an overrider is another operation", EventKey(d, &Base::Virtual), EventKey(d, &Derived::Virtual), false},
      {"an object alone is not one of its operations", EventKey(&d), EventKey(d, &Derived::Other), false},
      {"the same object alone", EventKey(&d), EventKey(&d), true},
      {"a function is not an object", EventKey(&FreeA), EventKey(reinterpret_cast<const void*>(&FreeA)), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.same) << c.what;
    EventKey copy = c.a;  // a copy keeps the operation it was made from
    EXPECT_EQ(copy == c.b, c.same) << c.what << " (copied)";
    // In the last case this puts an object key over a function key, so assignment has to replace
    // the kind as well as the value.
    copy = c.b;
    EXPECT_TRUE(copy == c.b) << c.what << " (assigned)";
  }
  EXPECT_TRUE(EventKey().IsEmpty());
  EXPECT_FALSE(EventKey(&FreeA).IsEmpty());
}

// --- handlers ---

class Events : public TestSupport::HeadlessWorldTest {
 protected:
  Calls calls;
  std::function<void()> Note(std::string name) {
    return [this, name] { calls.push_back(name); };
  }
};

TEST_F(Events, RemovalByKeyTakesTheLastOrTheFirstRegistration) {
  // Any stable address will do here, since the key is compared and not called.
  const EventKey key(reinterpret_cast<const void*>(this));
  for (bool first : {false, true}) {
    Event<> e;
    e.Add(key, Note("1"));
    e.Add(Note("x"));
    e.Add(key, Note("2"));
    calls.clear();
    // From 1, x, 2 with 1 and 2 under one key, Remove takes 2 and leaves 1, x, while RemoveFirst
    // takes 1 and leaves x, 2.
    EXPECT_TRUE(first ? e.RemoveFirst(key) : e.Remove(key));
    e.Invoke();
    EXPECT_EQ(calls, first ? (Calls{"x", "2"}) : (Calls{"1", "x"}));
    EXPECT_TRUE(e.Contains(key));
    EXPECT_TRUE(e.Remove(key));
    EXPECT_FALSE(e.Contains(key));
    EXPECT_FALSE(e.Remove(key));
    EXPECT_FALSE(e.Remove(EventKey())) << "the empty key identifies nothing, not the unkeyed handler";
    EXPECT_EQ(e.Count(), 1);
  }
}

TEST_F(Events, AnObjectsOperationIsRemovedByTheSamePairOnly) {
  Listener a{&calls, "a"}, b{&calls, "b"};
  Event<> e;
  e.Add(a, &Listener::Start);
  e.Add(a, &Listener::End);
  e.Add(b, &Listener::Start);
  EXPECT_TRUE(e.Remove(a, &Listener::Start));
  EXPECT_FALSE(e.Remove(a, &Listener::Start));
  e.Invoke();
  EXPECT_EQ(calls, (Calls{"a.end", "b.start"}));

  Event<int> scored;
  scored.Add(a, &Listener::Score);
  scored.Invoke(3);
  EXPECT_EQ(calls.back(), "a=3");
  EXPECT_TRUE(scored.Contains(EventKey(a, &Listener::Score)));
}

TEST_F(Events, APlainFunctionIsItsOwnKey) {
  // Static, so that the lambda below can count without a capture; a lambda with captures would not
  // convert to a function pointer. It hides the fixture's list of the same name.
  static int calls = 0;
  calls = 0;
  Event<> e;
  auto count = [] { ++calls; };
  // The plus turns the lambda into a plain function pointer, so each use gives the same address
  // and therefore the same key.
  e.Add(+count);
  e.Add(+count);
  e.Add(&FreeA);
  EXPECT_TRUE(e.Remove(+count));
  e.Invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(e.Contains(EventKey(&FreeA)));
}

TEST_F(Events, AComponentsHandlerGoesWithItsComponent) {
  auto& hearer = World().CreateSceneObject("hearer").AddComponent<Hearer>();
  hearer.calls = &calls;
  Event<> e;
  e.Add(hearer, &Hearer::Hear);
  e.Add(Ref<Hearer>(hearer), Note("bound"));
  e.Invoke();
  EXPECT_EQ(calls, (Calls{"hearer", "bound"}));
  // The key is made while the component is alive, so that it can still be looked up after the
  // destroy.
  const EventKey key(hearer, &Hearer::Hear);
  World().Destroy(hearer.GetSceneObject());
  // Gone from the moment it is destroyed, before its memory is released.
  EXPECT_EQ(e.Count(), 0);
  EXPECT_FALSE(e.Contains(key));
  EXPECT_FALSE(e.Remove(key));
  calls.clear();
  // Raised once before Step and once after it, to cover both the time when the memory still exists
  // and the time after its release.
  e.Invoke();
  Step();
  e.Invoke();
  EXPECT_TRUE(calls.empty());
}

TEST_F(Events, ChangesDuringARaiseFollowTheSnapshotOrTheListAsItStands) {
  // a removes itself and adds d. A raise calls the list as it was; a raise by index walks the list
  // as it is now, so b slides into a's place and is passed over, and d is reached.
  for (bool byIndex : {false, true}) {
    Event<> e;
    // The handler needs its own token, which Add returns only afterwards. Capturing the variable
    // by reference lets it read the value at raise time.
    Event<>::Token a = 0;
    a = e.Add([&] {
      calls.push_back("a");
      e.Remove(a);
      e.Add(Note("d"));
    });
    e.Add(Note("b"));
    e.Add(Note("c"));
    calls.clear();
    byIndex ? e.InvokeByIndex() : e.Invoke();
    // By index, a runs at 0 and leaves b, c, d; index 1 is then c and index 2 is d.
    EXPECT_EQ(calls, byIndex ? (Calls{"a", "c", "d"}) : (Calls{"a", "b", "c"}));
    calls.clear();
    e.Invoke();
    EXPECT_EQ(calls, (Calls{"b", "c", "d"}));
  }
}

TEST_F(Events, AHandlerMayClearTheEventOrDestroyWhatHoldsIt) {
  auto holder = std::make_unique<Event<>>();
  holder->Add([&] {
    calls.push_back("first");
    holder->Clear();
  });
  holder->Add(Note("cleared"));
  holder->Invoke();
  // A raise skips handlers that were removed after it began, even though it walks the list as it
  // was.
  EXPECT_EQ(calls, (Calls{"first"}));
  EXPECT_TRUE(holder->Empty());

  // Destroying the event differs from clearing it: the handlers that remain are still called.
  holder->Add([&] { holder.reset(); });
  holder->Add(Note("after"));
  holder->Invoke();  // the list outlives its event until the raise is over
  EXPECT_FALSE(holder);
  EXPECT_EQ(calls, (Calls{"first", "after"}));
}

// The log's sinks are an event too: a sink removed while an entry is written does not hear it.
TEST_F(Events, ALogSinkRemovedDuringAWriteIsNotCalledAfterwards) {
  int heard = 0, removed = 0;
  // This sink must be added first so that it runs first. It captures the other's id by reference
  // because that id is assigned on the next line.
  int remover = Log::AddSink([&](const LogEntry&) { Log::RemoveSink(removed); });
  removed = Log::AddSink([&](const LogEntry&) { ++heard; });
  Log::Info("one entry");
  EXPECT_EQ(heard, 0);
  // The sinks refer to locals of this test, so they must not stay in the log after it.
  Log::RemoveSink(remover);
  Log::RemoveSink(removed);  // already gone: nothing happens
}
