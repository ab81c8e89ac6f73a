/*
 * Checks that the ending attached to a tween runs once when the tween completes, is finished by
 * hand or is cleared and then settled, and is dropped on a stop, a replacement or the holder's
 * destruction. The tests drive tweens on the fixture's clock and count endings in a shared member,
 * so each expected count includes the endings that ran earlier in the same test.
 */
#include <memory>

#include "engine/core/Vantor.h"
#include "tween/Tween.h"
#include "ui/TweenEnd.h"
#include "ui/WidgetFixture.h"

using VantorEngine::TweenEnd;
using VantorEngine::Vantor;

namespace {

class TweenEndTest : public TestSupport::WidgetTest {
 protected:
  VantorEngine::Interpolations::InterpolablePtr Tween(float seconds) {
    return VantorEngine::To(0.0f, 1.0f, seconds, [this](const float& v) { value = v; });
  }
  // Starts outside the tween's range of 0 to 1, so -1 means that no step has run yet.
  float value = -1;
  int endings = 0;
};

TEST_F(TweenEndTest, TheEndingRunsOnceAtTheCompletion) {
  TweenEnd end;
  end.Start(Tween(0.5f), [this] { ++endings; });
  EXPECT_TRUE(end.Pending());
  Advance(0.3);
  EXPECT_EQ(endings, 0);
  Advance(0.3);
  EXPECT_EQ(endings, 1);
  EXPECT_FALSE(end.Pending());
  // The completion already used up the ending, so a late Settle must leave the count at 1.
  end.Settle();
  Advance(2);
  EXPECT_EQ(endings, 1);
}

// The rule: Vantor::Clear stops the tween, and the next Settle runs what its completion would have.
TEST_F(TweenEndTest, AClearedTweenEndsAtTheNextSettle) {
  TweenEnd end;
  end.Start(Tween(1), [this] { ++endings; });
  Advance(0.3);
  Vantor::Clear();
  EXPECT_EQ(endings, 0);
  EXPECT_TRUE(end.Pending());
  end.Settle();
  EXPECT_EQ(endings, 1);
  EXPECT_FALSE(end.Pending());
  end.Settle();
  EXPECT_EQ(endings, 1);
}

TEST_F(TweenEndTest, StopDropsTheEndingAndANewStartReplacesIt) {
  TweenEnd end;
  int first = 0;
  end.Start(Tween(0.5f), [&] { ++first; });
  Advance(0.2);
  end.Start(Tween(0.5f), [this] { ++endings; });  // the first tween is terminated, its ending dropped
  Advance(1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(endings, 1);
  end.Start(Tween(0.5f), [this] { ++endings; });
  end.Stop();
  // Clear followed by Settle would run an ending that was still pending; after Stop there is none,
  // so the count stays at 1.
  Vantor::Clear();
  end.Settle();
  Advance(1);
  EXPECT_EQ(endings, 1);
}

TEST_F(TweenEndTest, FinishRunsTheEndingNowAndStopsTheTween) {
  TweenEnd end;
  end.Start(Tween(1), [this] { ++endings; });
  Advance(0.2);
  const float at = value;
  end.Finish();
  EXPECT_EQ(endings, 1);
  Advance(1);
  EXPECT_FLOAT_EQ(value, at);  // terminated: no more steps
  EXPECT_EQ(endings, 1);
}

TEST_F(TweenEndTest, AWatchEndsByItselfUnlessClearedFirst) {
  TweenEnd end;
  // Watch takes a length instead of a tween. 0.6 s outlasts the 0.5 s, so Settle finds nothing to
  // run; the second watch is cleared at 0.2 s, so Settle runs its ending.
  end.Watch(0.5f, [this] { ++endings; });
  Advance(0.6);
  end.Settle();
  EXPECT_EQ(endings, 0);
  EXPECT_FALSE(end.Pending());
  end.Watch(0.5f, [this] { ++endings; });
  Advance(0.2);
  Vantor::Clear();
  end.Settle();
  EXPECT_EQ(endings, 1);
}

TEST_F(TweenEndTest, ADestroyedHolderLeavesNothingBehindAndACopyHoldsNothing) {
  auto end = std::make_unique<TweenEnd>();
  end->Start(Tween(0.5f), [this] { ++endings; });
  TweenEnd copy(*end);
  EXPECT_FALSE(copy.Pending());
  end.reset();
  Advance(1);
  EXPECT_EQ(endings, 0);
  // An empty tween (an operation that refused to build one) ends at once.
  TweenEnd none;
  // No frame runs between this call and the check, so Start itself must run the ending.
  none.Start(nullptr, [this] { ++endings; });
  EXPECT_EQ(endings, 1);
}

}  // namespace
