// The difficulty rules and the state of one game.
#include <gtest/gtest.h>

#include <any>

#include "engine/core/Observable.h"
#include "game/Model.h"
#include "persistence/R2.h"
#include "support/HeadlessWorld.h"

using Skarvik::Model;

namespace {

// Each test gets a headless world of its own, and the model under test lives in it as a component.
class ModelRules : public TestSupport::HeadlessWorldTest {
 protected:
  Model& NewModel() { return World().CreateSceneObject("Model").AddComponent<Model>(); }
};

struct RuleCase {
  int score;
  int cut;  // cuts in the refill cycle
  int max;
  int maxBomb;
  float bomb;
};

// Score picks the tier and the place in the cycle can lower it: at score 300, 10 cuts give waves
// of up to 3 with 2 bombs, while 60 cuts give 6 with 4. Score 50 alone drops the bomb chance to
// 0.1; at 51 it is 0.3 again.
TEST_F(ModelRules, WaveSizeBombsAndBombChanceFollowScoreAndCycle) {
  const RuleCase cases[] =
      {
          {0, 0, 1, 0, 0.0f},    {4, 4, 1, 0, 0.0f},
          {5, 5, 1, 0, 0.2f},  // the bomb chance rises before any bomb is allowed
          {6, 6, 2, 1, 0.2f},    {19, 19, 2, 1, 0.2f},
          {20, 49, 3, 2, 0.3f},  {20, 50, 4, 3, 0.3f},  // the cycle's first 50 cuts are easier
          {49, 49, 3, 2, 0.3f},  {50, 50, 4, 3, 0.1f},
          {51, 51, 4, 3, 0.3f},  {149, 60, 4, 3, 0.3f},
          {150, 60, 5, 4, 0.3f}, {249, 99, 5, 4, 0.3f},
          {250, 50, 6, 4, 0.3f}, {300, 10, 3, 2, 0.3f},
          {300, 60, 6, 4, 0.3f},
      };
  Model& m = NewModel();
  for (const RuleCase& c : cases) {
    SCOPED_TRACE("score " + std::to_string(c.score) + ", cuts " + std::to_string(c.cut));
    // Both inputs are set for every row because one model serves them all.
    m.score = c.score;
    m.SetCuttedCount(c.cut);
    EXPECT_EQ(m.min(), 1);
    EXPECT_EQ(m.max(), c.max);
    EXPECT_EQ(m.maxBomb(), c.maxBomb);
    EXPECT_FLOAT_EQ(m.bombProbability(), c.bomb);
  }
}

TEST_F(ModelRules, ResetDataStartsAGameWithoutTellingTheObservers) {
  struct Counter : VantorEngine::DesignPatterns::Observer {
    int calls = 0;
    const Model* last = nullptr;
    void OnChanged(const std::any& obj) override {
      ++calls;
      // The cast throws std::bad_any_cast unless the payload is exactly a Model*, so the payload's
      // type is checked too.
      last = std::any_cast<Model*>(obj);
    }
  } counter;
  Model& m = NewModel();
  EXPECT_EQ(m.RequiredSliceForce(), 400);
  EXPECT_EQ(m.lifeResetInterval, 100);
  EXPECT_EQ(m.bigWoodInterval, 70);
  m.AddObserver(&counter);
  m.maxLife = 3;
  // Values a new game must not keep, so the checks after ResetData can't pass by accident.
  m.life = -1;
  m.score = 42;
  m.SetCuttedCount(17);
  ASSERT_EQ(counter.calls, 1);
  EXPECT_EQ(counter.last, &m) << "a notification passes the model itself";
  m.score = 43;  // silent
  m.ResetData();
  // The cut count went from 17 to 0 without a second call.
  EXPECT_EQ(counter.calls, 1);
  EXPECT_EQ(m.life, 3);
  EXPECT_EQ(m.score, 0);
  EXPECT_EQ(m.cuttedCount(), 0);
  EXPECT_TRUE(m.isPlaying);
  EXPECT_FLOAT_EQ(m.interval, 0.01f);
  EXPECT_FLOAT_EQ(m.repeatRate, 1);
  EXPECT_TRUE(m.enableBigWood);
  // The counter is a local, so it is detached before it goes out of scope.
  m.RemoveObserver(&counter);
}

TEST_F(ModelRules, LivesAndTheStoredBestScore) {
  Model& m = NewModel();
  // Zero is the boundary: the last life is spent at 0, and a negative count is no life either.
  for (auto [life, has] : {std::pair{1, true}, {0, false}, {-2, false}}) {
    m.life = life;
    EXPECT_EQ(m.hasLife(), has) << life;
  }
  EXPECT_EQ(m.bestScore(), 0);
  VantorEngine::Serialization::R2::integers::BestScore.SetValue(77);
  // The same model sees the new stored value without a reset.
  EXPECT_EQ(m.bestScore(), 77);
}

}  // namespace
