/*
 * Checks in which order an Observable component passes a value to its observers, and how changes
 * to the list during a notification affect that same pass. Listener writes each call into a shared
 * log, while ComponentListener is owned by the scene and can be destroyed under the subject's
 * feet. The passes behave as a walk by position over the live list: a removal shifts later entries
 * forward, an addition extends the pass, and a destroyed component keeps its slot until the pass
 * is over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Observable.h"
#include "support/HeadlessWorld.h"

using namespace VantorEngine::DesignPatterns;

namespace {
struct Listener : Observer {
  std::string name;
  std::vector<std::string>* log;
  std::function<void()> onCall;
  Listener(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  // The value must hold exactly an int, or any_cast throws. The entry is logged before onCall
  // runs, so a change made there shows only in later entries.
  void OnChanged(const std::any& obj) override {
    log->push_back(name + "=" + std::to_string(std::any_cast<int>(obj)));
    if (onCall) onCall();
  }
};
struct ComponentListener : Host::Behaviour, Observer {
  // Has to be set before the first notification. The counter lives in the test, so it can still be
  // read after the component is gone.
  int* calls = nullptr;
  void OnChanged(const std::any&) override { ++*calls; }
};
}  // namespace

class ObservableList : public TestSupport::HeadlessWorldTest {
 protected:
  // Creates the subject on first use, inside the test body, and returns the same one afterwards.
  Observable& subject() {
    if (!mSubject) mSubject = &World().CreateSceneObject("model").AddComponent<Observable>();
    return *mSubject;
  }
  Observable* mSubject = nullptr;
  std::vector<std::string> log;
};

TEST_F(ObservableList, NotifiesInOrderAndCountsDuplicates) {
  Listener a("a", &log), b("b", &log);
  subject().NotifyObservers(0);  // empty: nothing happens
  EXPECT_TRUE(log.empty());
  subject().AddObserver(&a);
  subject().AddObserver(&b);
  subject().AddObserver(&a);
  subject().NotifyObservers(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a=1", "b=1", "a=1"}));
  subject().RemoveObserver(&a);  // the first registration goes
  EXPECT_TRUE(subject().HasObserver(&a));
  log.clear();
  subject().NotifyObservers(2);
  // Taking out the last registration of a instead would have left a before b.
  EXPECT_EQ(log, (std::vector<std::string>{"b=2", "a=2"}));
  Listener stranger("s", &log);
  subject().RemoveObserver(&stranger);  // ignored
  subject().RemoveAllObservers();
  EXPECT_FALSE(subject().HasObserver(&b));
}

TEST_F(ObservableList, ChangesDuringANotificationFollowTheListAsItIs) {
  Listener a("a", &log), b("b", &log), c("c", &log), late("late", &log);
  subject().AddObserver(&a);
  subject().AddObserver(&b);
  subject().AddObserver(&c);
  // a removes itself: b shifts into its place and is skipped in this pass.
  a.onCall = [&] { subject().RemoveObserver(&a); };
  // With a gone from index 0, b moves to 0 and c to 1; the pass continues at 1 and calls c.
  subject().NotifyObservers(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a=1", "c=1"}));
  // An observer added during the pass is told in the same pass.
  log.clear();
  b.onCall = [&] {
    // The check keeps late registered once, however often b is called.
    if (!subject().HasObserver(&late)) subject().AddObserver(&late);
  };
  subject().NotifyObservers(2);
  EXPECT_EQ(log, (std::vector<std::string>{"b=2", "c=2", "late=2"}));
}

TEST_F(ObservableList, ADestroyedComponentObserverIsNeverCalled) {
  int calls = 0;
  auto& l = World().CreateSceneObject("view").AddComponent<ComponentListener>();
  l.calls = &calls;
  subject().AddObserver(&l);
  subject().NotifyObservers(1);
  World().Destroy(l.GetSceneObject());
  Step();  // its memory is gone now
  subject().NotifyObservers(2);
  // The count stays at 1: the dead entry is recognised without a call into freed memory.
  EXPECT_EQ(calls, 1);
}

TEST_F(ObservableList, AnObserverDestroyedDuringAPassKeepsItsPlaceInIt) {
  int calls = 0;
  auto& view = World().CreateSceneObject("view").AddComponent<ComponentListener>();
  view.calls = &calls;
  Listener x("x", &log), y("y", &log), z("z", &log), w("w", &log);
  subject().AddObserver(&x);
  subject().AddObserver(&view);
  subject().AddObserver(&y);
  subject().AddObserver(&z);
  subject().AddObserver(&w);
  x.onCall = [&] { World().Destroy(view.GetSceneObject()); };
  // y's removal shifts z into its place; the destroyed view still holds its own, so only z is
  // passed over.
  y.onCall = [&] { subject().RemoveObserver(&y); };
  // x is at 0, view at 1, y at 2, z at 3, w at 4. Once y removes itself, z is at 2 and w at 3,
  // where the pass goes on. Had view's slot closed up at once, the positions would have shifted
  // twice.
  subject().NotifyObservers(1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"x=1", "y=1", "w=1"}));
  // Five registrations less y and the destroyed view: the dead slot no longer counts after the
  // pass.
  EXPECT_EQ(subject().ObserverCount(), 3);
  EXPECT_FALSE(subject().HasObserver(&view));
}

TEST_F(ObservableList, AComponentObserverIsFoundAndRemovedLikeAnyOther) {
  int calls = 0;
  auto& view = World().CreateSceneObject("view").AddComponent<ComponentListener>();
  view.calls = &calls;
  subject().AddObserver(&view);
  subject().AddObserver(&view);
  // Takes away one of the two registrations, so the next notification calls the view once.
  subject().RemoveObserver(&view);
  EXPECT_TRUE(subject().HasObserver(&view));
  subject().NotifyObservers(1);
  EXPECT_EQ(calls, 1);
  subject().RemoveObserver(&view);
  EXPECT_FALSE(subject().HasObserver(&view));
}

TEST_F(ObservableList, ANullObserverIsRefused) {
  subject().AddObserver(nullptr);
  EXPECT_FALSE(subject().HasObserver(nullptr));
  EXPECT_EQ(subject().ObserverCount(), 0);
  subject().NotifyObservers(1);  // nothing to call
}
