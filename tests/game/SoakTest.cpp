// Many bot games in a row, each with its own seed: nothing breaks, the preference file loads after
// every game and the stored best score is the highest score played. CI plays a few games (under the
// sanitizers too); a long soak:
//
//   VANTOR_SOAK_GAMES=2000 build-asan/tests/game/game_tests --gtest_filter='Soak.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "GameFixture.h"
#include "game/Bot.h"
#include "persistence/R2.h"

using namespace GameTest;
using VantorEngine::Serialization::VP;

namespace {

using Soak = GameScene;

int SoakGames() {
  const char* text = std::getenv("VANTOR_SOAK_GAMES");
  int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 12;
}

TEST_F(Soak, BotGamesKeepAGoodPreferenceFileAndTheHighestScore) {
  auto& bot = World().CreateSceneObject("Bot").AddComponent<Skarvik::Bot>();
  bot.skill = 0.5f;
  bot.restartDelay = 1e9f;  // the test starts every game itself, with its own seed
  const int games = SoakGames();
  const float frame = 1.0f / 30.0f;
  int highest = 0;
  for (int g = 0; g < games; ++g) {
    SCOPED_TRACE("game " + std::to_string(g));
    Host::Random::InitState(static_cast<std::uint32_t>(1000 + g));
    Ctl().OnStart();
    ASSERT_TRUE(RunUntil([&] { return !Game().isPlaying; }, 900, frame)) << "a game of the careless bot ends";
    highest = std::max(highest, Game().score);
    EXPECT_EQ(Host::Time::TimeScale(), 1.0f);
    EXPECT_TRUE(Flying().empty());
    // The file as a new run would read it.
    VP::Reload();
    ASSERT_NO_THROW(EXPECT_EQ(VantorEngine::Serialization::R2::integers::BestScore.Value(), highest));
    Step(3, frame);
  }
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 0);
  std::printf("soak: %d games, highest score %d\n", games, highest);
}

}  // namespace
