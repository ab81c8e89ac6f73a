// Whole games played by script in the headless host: swipes over the flying items, checking the
// waves, the score, the lives, the big log, the bomb, pausing, the end panel and the stored best.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "game/Bot.h"
#include "game/Hud.h"
#include "host/input/InputScript.h"
#include "host/physics/Physics.h"
#include "host/presentation/Graphic.h"
#include "host/presentation/WorldText.h"
#include "host/system/Files.h"
#include "host/system/Settings.h"
#include "persistence/R2.h"
#include "resources/R.h"
#include "ui/Toast.h"

using namespace GameTest;
using Skarvik::Controller;
using Skarvik::GameEvent;
using Skarvik::GameItem;
using Skarvik::ItemType;
using VantorEngine::ResourceManagement::R;
using VantorEngine::Serialization::VP;

namespace {

struct Launched {
  double time;
  ItemType type;
  int cutsBefore;  // the cycle's cut counter when it appeared
  float x;
};

class Games : public GameScene {
 protected:
  // One frame of the script: notes the items that appeared since the last frame and, unless told
  // to let logs fall, swipes through the first uncut log that has risen into view, away from bombs.
  void PlayFrame(bool cut = true) {
    std::set<GameItem*> now;
    for (GameItem* item : Flying()) {
      now.insert(item);
      if (!mLastFlying.count(item)) {
        mAppeared[item] = mAppearances++;
        launches.push_back({Host::Time::RealtimeSinceStartupAsDouble(), item->itemType(), Game().cuttedCount(),
                            item->GetTransform().Position().x});
      }
    }
    mLastFlying = now;
    // Looked at in the order they appeared: a pooled item keeps its old place among the items'
    // parent's children, so that order depends on the pools' history, not on this game.
    std::vector<GameItem*> inOrder = Flying();
    std::sort(inOrder.begin(), inOrder.end(), [&](GameItem* a, GameItem* b) { return mAppeared[a] < mAppeared[b]; });
    if (cut)
      for (GameItem* item : inOrder) {
        Host::Vector3 p = item->GetTransform().Position();
        if (item->isTouched || item->itemType() == ItemType::Bomb || p.y < 0.25f || std::abs(p.x) > 2.4f) continue;
        for (float direction : {1.0f, -1.0f})
          if (!BombOnPath(ScreenOf(*item), direction)) {
            SwipeThrough(*item, 30, 7, direction);
            return;
          }
      }
    Step(1);
  }
  // Whether a bomb is near the band a swipe through `screen` sweeps (90 pixels before the item to
  // 120 after it, in `direction`), with room for the bomb's own flight during the swipe.
  bool BombOnPath(Host::Vector2 screen, float direction) {
    for (GameItem* item : Flying()) {
      if (item->itemType() != ItemType::Bomb || item->isTouched) continue;
      Host::Vector2 b = ScreenOf(*item);
      float along = (b.x - screen.x) * direction;
      if (along > -170 && along < 200 && std::abs(b.y - screen.y) < 120) return true;
    }
    return false;
  }
  // Plays until `done` or the game ends or `seconds` of real time pass.
  bool PlayUntil(const std::function<bool()>& done, float seconds, bool cut = true) {
    double until = Host::Time::RealtimeSinceStartupAsDouble() + seconds;
    while (Host::Time::RealtimeSinceStartupAsDouble() < until) {
      if (done()) return true;
      if (!Game().isPlaying) return false;
      PlayFrame(cut);
    }
    return done();
  }
  // Waves: items appearing less than a quarter second apart belong to one wave.
  std::vector<std::vector<Launched>> Waves() const {
    std::vector<std::vector<Launched>> waves;
    for (const Launched& l : launches) {
      if (waves.empty() || l.time - waves.back().back().time > 0.25) waves.emplace_back();
      waves.back().push_back(l);
    }
    return waves;
  }
  std::string LifeIcons() {
    std::string s;
    Host::Transform* panel = Vw().LifePanel();
    for (int i = 0; i < panel->ChildCount(); ++i) {
      auto* image = panel->GetChild(i)->GetSceneObject().GetComponent<Host::Image>();
      s += image->GetSprite() == R::sprite::LifeEmpty()    ? 'O'
           : image->GetSprite() == R::sprite::LifeFilled() ? 'x'
                                                           : '?';
    }
    return s;
  }

 public:
  void NoteEnd() {
    if (mEnds) mEnds->push_back(Game().score);
  }

 protected:
  std::vector<Launched> launches;
  std::set<GameItem*> mLastFlying;
  std::map<GameItem*, int> mAppeared;
  int mAppearances = 0;
  std::vector<int>* mEnds = nullptr;
};

TEST_F(Games, WavesHoldOneItemUntilAScoreOf20) {
  EXPECT_EQ(Game().maxLife, 3) << "one life per icon of the life panel";
  Ctl().OnStart();
  ASSERT_TRUE(PlayUntil([&] { return Game().score >= 20; }, 120));
  auto early = Waves();
  for (auto& wave : early) EXPECT_EQ(wave.size(), 1u) << "at " << wave.front().time;
  EXPECT_GE(early.size(), 15u);
  // The first wave comes one second after the start, then one a second.
  ASSERT_GE(early.size(), 3u);
  EXPECT_NEAR(early[2].front().time - early[1].front().time, 1.0, 0.05);
  std::size_t before = launches.size();
  ASSERT_TRUE(PlayUntil([&] { return Game().score >= 45; }, 120))
      << "score " << Game().score << " life " << Game().life;
  launches.erase(launches.begin(), launches.begin() + static_cast<std::ptrdiff_t>(before));
  std::size_t biggest = 0;
  for (auto& wave : Waves()) biggest = std::max(biggest, wave.size());
  EXPECT_EQ(biggest, 2u) << "from 20 on a wave holds up to max - 1 = 2 items";
  EXPECT_EQ(Game().life, 3);
}

TEST_F(Games, StartingTwiceKeepsOneWaveASecond) {
  Ctl().OnStart();
  Step(3);
  Ctl().OnStart();  // a double click on the start control
  PlayUntil([] { return false; }, 10.5f, false);
  auto waves = Waves();
  ASSERT_GE(waves.size(), 5u);
  for (std::size_t i = 1; i < waves.size(); ++i)
    EXPECT_NEAR(waves[i].front().time - waves[i - 1].front().time, 1.0, 0.05) << "wave " << i;
}

TEST_F(Games, ASlowDragNeitherMovesTheBladeNorCuts) {
  Ctl().OnStart();
  ASSERT_TRUE(RunUntil([&] { return !Flying().empty() && Flying().front()->GetTransform().Position().y > 0.5f; }, 3));
  GameItem& log = *Flying().front();
  Host::Vector3 bladeAt = Vw().blade.Get()->Position();
  Host::Vector2 at = ScreenOf(log) - Host::Vector2(60, 0);
  Move(at);
  Step(1);
  Press(at);
  for (int i = 0; i < 12; ++i) {  // with the log's own rise, under the 20 pixels a frame that cut
    at.x += 14;
    at.y = ScreenOf(log).y;
    Move(at);
    Step(1);
  }
  Release();
  EXPECT_FALSE(log.isTouched);
  EXPECT_EQ(Game().score, 0);
  EXPECT_EQ(Vw().blade.Get()->Position(), bladeAt);
}

TEST_F(Games, ALostLifeComesBackAfter100CutsWithTheBigLogOncePerCycle) {
  Ctl().OnStart();
  // The first log falls uncut.
  ASSERT_TRUE(PlayUntil([&] { return Game().life == 2; }, 10, false));
  EXPECT_EQ(LifeIcons(), "xOO");
  EXPECT_EQ(Game().score, 0);
  // Then the bot plays (it swipes through everything but the bombs), through two refill cycles.
  auto& bot = World().CreateSceneObject("Bot").AddComponent<Skarvik::Bot>();
  bot.skill = 1;
  int refills = 0;
  int lastCount = 0;
  int lifeBefore = Game().life;
  bool sawSlowMotion = false;
  ASSERT_TRUE(PlayUntil(
      [&] {
        if (Game().cuttedCount() < lastCount) {
          ++refills;
          // One lost life comes back: the first log's at the first refill, unless the bot (which
          // lets a log go rather than swipe into a bomb beside it) lost another since.
          SCOPED_TRACE("refill " + std::to_string(refills));
          EXPECT_EQ(Game().life, std::min(Game().maxLife, lifeBefore + 1));
          EXPECT_EQ(LifeIcons(), std::string(static_cast<std::size_t>(Game().maxLife - Game().life), 'x') +
                                     std::string(static_cast<std::size_t>(Game().life), 'O'));
          EXPECT_TRUE(Game().enableBigWood);
        }
        lifeBefore = Game().life;
        lastCount = Game().cuttedCount();
        EXPECT_LT(Game().cuttedCount(), 100);
        sawSlowMotion |= Host::Time::TimeScale() == 0.2f;
        return refills == 2;
      },
      400, false))
      << "score " << Game().score << " life " << Game().life << " refills " << refills;
  EXPECT_GE(Game().score, 200);
  EXPECT_TRUE(sawSlowMotion) << "the big log was cut";
  std::vector<int> bigPerCycle(3, 0);
  int cycle = 0, previous = 0;
  for (const Launched& l : launches) {
    if (l.cutsBefore < previous) ++cycle;
    previous = l.cutsBefore;
    if (l.type != ItemType::BigWood) continue;
    EXPECT_GE(l.cutsBefore, 70) << "the big log comes only after 70 cuts of a cycle";
    ++bigPerCycle[static_cast<std::size_t>(std::min(cycle, 2))];
  }
  EXPECT_EQ(bigPerCycle[0], 1);
  EXPECT_EQ(bigPerCycle[1], 1);
}

TEST_F(Games, EndingDuringSlowMotionPutsTheTimeScaleBackAtOnce) {
  StartWithoutWaves();
  GameItem& big = LaunchItem("BigWood", 2.0f, 0, 0);
  Step(20);
  SwipeThrough(big);
  ASSERT_FLOAT_EQ(Host::Time::TimeScale(), 0.2f);
  Controller::EndGame();
  EXPECT_EQ(Host::Time::TimeScale(), 1.0f);
  // The physics step keeps its slowed length until the next slow motion ends.
  EXPECT_FLOAT_EQ(Host::Time::FixedDeltaTime(), 0.004f);
  Run(3);
  EXPECT_EQ(Host::Time::TimeScale(), 1.0f);
  EXPECT_FALSE(big.GetSceneObject().ActiveSelf()) << "the view returned the items to their pools";
}

TEST_F(Games, PauseFreezesTheItemsAndTheWaves) {
  Ctl().OnStart();
  ASSERT_TRUE(RunUntil([&] { return !Flying().empty(); }, 2));
  Step(10);
  GameItem& log = *Flying().front();
  Ctl().OnPause();
  EXPECT_TRUE(Game().isPaused);
  EXPECT_FALSE(Game().isPlaying);
  EXPECT_EQ(Host::Time::TimeScale(), 0.0f);
  Host::Vector3 at = log.GetTransform().Position();
  std::size_t flying = Flying().size();
  Run(3);
  EXPECT_EQ(log.GetTransform().Position(), at);
  EXPECT_EQ(Flying().size(), flying) << "no wave while paused";
  EXPECT_TRUE(Vw().pauseGameUI.Get()->GetSceneObject().ActiveSelf());
  Ctl().OnPause();
  EXPECT_EQ(Host::Time::TimeScale(), 1.0f);
  EXPECT_TRUE(Game().isPlaying);
  Step(5);
  EXPECT_NE(log.GetTransform().Position(), at);
  Run(0.5f);
  EXPECT_FALSE(Vw().pauseGameUI.Get()->GetSceneObject().ActiveSelf()) << "the out animation hides the panel";
}

TEST_F(Games, PauseAndResumeWithoutAGameTurnInputOn) {
  ASSERT_FALSE(Game().isPlaying);
  Ctl().OnPause();
  Ctl().OnPause();
  EXPECT_TRUE(Game().isPlaying);
  EXPECT_FALSE(Game().isPaused);
  Run(2);
  EXPECT_TRUE(Flying().empty()) << "no waves without a start";
}

TEST_F(Games, TheEndPanelShowsTheScoreAndTheBestScoreIsStored) {
  Ctl().OnStart();
  ASSERT_TRUE(PlayUntil([&] { return Game().score >= 5; }, 60));
  // Then the logs fall until the lives are gone.
  PlayUntil([] { return false; }, 60, false);
  ASSERT_FALSE(Game().isPlaying);
  int score = Game().score;
  EXPECT_GE(score, 5);
  EXPECT_EQ(Game().life, 0);
  EXPECT_EQ(LifeIcons(), "xxx");
  Run(1);
  auto& end = *Vw().endGameUI.Get();
  EXPECT_TRUE(end.GetSceneObject().ActiveSelf());
  EXPECT_EQ(Vw().endScoreLabel.Get()->Text(), "Score " + std::to_string(score));
  EXPECT_EQ(Vw().endBestScoreLabel.Get()->Text(), "Best " + std::to_string(score));
  EXPECT_TRUE(Flying().empty());
  auto& hud = *Ctl().GetSceneObject().GetComponent<Skarvik::Hud>();
  EXPECT_TRUE(hud.newBest.Get()->ActiveSelf()) << "this game set the best";
  // The file on disk holds it.
  ASSERT_TRUE(Host::Files::Exists(VP::FilePath()));
  VP::Reload();
  EXPECT_EQ(VantorEngine::Serialization::R2::integers::BestScore.Value(), score);

  // A worse game keeps the best; the end panel leaves at the next start.
  Ctl().OnStart();
  Run(0.5f);
  EXPECT_FALSE(end.GetSceneObject().ActiveSelf());
  EXPECT_EQ(Vw().bestScoreLabel.Get()->Text(), "Best " + std::to_string(score));
  EXPECT_EQ(LifeIcons(), "OOO");
  PlayUntil([] { return false; }, 60, false);
  EXPECT_FALSE(hud.newBest.Get()->ActiveSelf());
  VP::Reload();
  EXPECT_EQ(VantorEngine::Serialization::R2::integers::BestScore.Value(), score);
}

TEST_F(Games, AScoreEqualToTheBestIsStoredAgain) {
  Ctl().OnStart();
  Controller::EndGame();  // 0 >= 0
  VP::Reload();
  EXPECT_TRUE(VP::HasKey(VantorEngine::Serialization::PrefType::Integer, "BestScore"));
  EXPECT_EQ(VantorEngine::Serialization::R2::integers::BestScore.Value(), 0);
}

TEST_F(Games, TheFirstCutBeyondTheBestShowsItAtOnceAndPlaysTheBestTweenOnce) {
  VantorEngine::Serialization::R2::integers::BestScore.SetValue(1);
  StartWithoutWaves();
  EXPECT_EQ(Vw().bestScoreLabel.Get()->Text(), "Best 1");
  auto* anim = Vw().bestScoreAnim.Get();
  ASSERT_NE(anim, nullptr);
  GameItem& a = LaunchItem("WoodA", 2.0f, 0, -1);
  GameItem& b = LaunchItem("WoodB", 2.0f, 0, 1);
  Step(20);
  SwipeThrough(a);
  EXPECT_EQ(Vw().bestScoreLabel.Get()->Text(), "Best 1") << "equal is not beyond";
  SwipeThrough(b);
  EXPECT_EQ(Vw().bestScoreLabel.Get()->Text(), "Best 2");
  EXPECT_TRUE(anim->IsPlaying());
  auto first = anim->interpolation;
  GameItem& c = LaunchItem("WoodC", 2.0f, 0, 0);
  Step(20);
  SwipeThrough(c);
  EXPECT_EQ(Vw().bestScoreLabel.Get()->Text(), "Best 3");
  EXPECT_EQ(anim->interpolation, first) << "not restarted while it plays";
  EXPECT_EQ(Vw().scoreLabel.Get()->Text(), "3");
}

TEST_F(Games, HitTextsGrowThenGoBackToTheirPoolAndLeaveAtTheEnd) {
  StartWithoutWaves();
  Vw().DisplayText("Hit", Host::Vector3(0.5f, 1, -1));
  Host::Transform* parent = Vw().textEffectsParent.Get();
  ASSERT_EQ(parent->ChildCount(), 1);
  Host::Transform& text = *parent->GetChild(0);
  auto* label = text.GetSceneObject().GetComponent<Host::WorldText>();
  EXPECT_EQ(label->Text(), "Hit");
  EXPECT_EQ(label->GetColor(), Host::Color(0, 1, 0, 1));
  EXPECT_EQ(text.LocalPosition(), Host::Vector3(0.5f, 1, -1));
  EXPECT_LT(text.LocalScale().x, 0.1f) << "grows from nothing";
  Run(0.25f);
  EXPECT_NEAR(text.LocalScale().x, 1.0f, 0.1f);
  Run(0.3f);
  EXPECT_FALSE(text.GetSceneObject().ActiveSelf()) << "pushed back to its pool";

  Vw().DisplayText("Hit", Host::Vector3(0, 0, -1));
  Vw().DisplayText("Hit", Host::Vector3(1, 0, -1));
  Run(0.1f);
  Controller::EndGame();
  for (int i = 0; i < parent->ChildCount(); ++i) EXPECT_FALSE(parent->GetChild(i)->GetSceneObject().ActiveSelf());
}

TEST_F(Games, ShakesRestartAndTheCameraEndsLevel) {
  StartWithoutWaves();
  Host::Transform& cam = Cam().GetTransform();
  for (int i = 0; i < 4; ++i) {
    Vw().ShakeCamera();
    Step(2);
  }
  EXPECT_NE(cam.Rotation(), Host::Quaternion::Identity()) << "shaking";
  Run(0.3f);
  EXPECT_EQ(cam.Rotation(), Host::Quaternion::Identity());
}

TEST_F(Games, LifeIconsMarkTheLostLivesAndARefillRestoresTheLast) {
  StartWithoutWaves();
  Controller::LoseLife();
  Controller::LoseLife();
  EXPECT_EQ(Game().life, 1);
  EXPECT_EQ(LifeIcons(), "xxO");
  // The cut that completes a cycle gives a life back.
  Game().SetCuttedCount(99);
  GameItem& log = LaunchItem("WoodA", 2.0f, 0, 0);
  Step(20);
  SwipeThrough(log);
  EXPECT_EQ(Game().life, 2);
  EXPECT_EQ(Game().cuttedCount(), 0);
  EXPECT_EQ(LifeIcons(), "xOO");
  // At full lives a refill gives nothing more.
  Controller::LoseLife();
  Controller::LoseLife();
  EXPECT_FALSE(Game().isPlaying);
}

TEST_F(Games, AColliderOnTheItemLayerWithoutAnItemIsAnErrorNotACrash) {
  StartWithoutWaves();
  Host::SceneObject& stray = World().CreateSceneObject("Stray");
  stray.SetLayer(SkarvikContent::ItemLayer);
  stray.GetTransform().SetPosition(Host::Vector3(0, 1, 0));
  stray.AddComponent<Host::BoxCollider2D>().SetSize(Host::Vector2(0.5f, 0.5f));
  Host::Vector2 at = ScreenOf(Host::Vector3(0, 1, 0));
  Move(at - Host::Vector2(100, 0));
  Step(1);
  Press(at - Host::Vector2(100, 0));
  Step(1);
  Move(at);
  Step(1);
  Release();
  Step(1);
  EXPECT_EQ(Game().score, 0);
  EXPECT_TRUE(Game().isPlaying);
  EXPECT_GE(mLog.Count(Host::LogLevel::Error), 1);
  EXPECT_TRUE(mLog.Contains("has no game item"));
}

TEST_F(Games, TheSameSeedAndInputGiveTheSameGame) {
  auto play = [&] {
    launches.clear();
    mLastFlying.clear();
    Move({0, 0});  // where the pointer was before the first game
    Host::Random::InitState(99);
    Ctl().OnStart();
    PlayUntil([&] { return launches.size() >= 40; }, 200);
    Controller::EndGame();
    std::vector<std::string> seen;
    for (auto& l : launches)
      seen.push_back(std::to_string(static_cast<int>(l.type)) + "@" + std::to_string(l.x).substr(0, 6));
    return seen;
  };
  auto first = play();
  auto second = play();
  ASSERT_EQ(first.size(), 40u);
  EXPECT_EQ(first, second);
}

// --- events without listeners, a damaged preference file ---

class NoScene : public TestSupport::HeadlessWorldTest {};

TEST_F(NoScene, GameEventsWithoutAControllerDoNothing) {
  static int calls = 0;
  auto count = [] { ++calls; };
  Controller::RegisterEvent(GameEvent::Start, +count);
  Controller::UnRegisterEvent(GameEvent::Start, +count);
  Controller::LoseLife();
  Controller::EndGame();
  EXPECT_EQ(calls, 0);
  // A controller with nobody listening raises its events into the void.
  auto& c = World().CreateSceneObject("Controller").AddComponent<Controller>();
  c.OnPause();
  c.OnPause();
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 2) << "no Model and no View in this scene";
}

TEST_F(Games, UnregisteringRemovesTheHandlerOfTheSameObjectAndOperation) {
  struct Listener {
    int starts = 0, ends = 0;
    void Start() { ++starts; }
    void End() { ++ends; }
  } a, b;
  Controller::RegisterEvent(GameEvent::Start, a, &Listener::Start);
  Controller::RegisterEvent(GameEvent::End, a, &Listener::End);
  Controller::RegisterEvent(GameEvent::Start, b, &Listener::Start);
  Controller::UnRegisterEvent(GameEvent::Start, a, &Listener::Start);
  Ctl().OnStart();
  Controller::EndGame();
  EXPECT_EQ(a.starts, 0);
  EXPECT_EQ(a.ends, 1);
  EXPECT_EQ(b.starts, 1);
  Controller::UnRegisterEvent(GameEvent::End, a, &Listener::End);
  Controller::UnRegisterEvent(GameEvent::Start, b, &Listener::Start);
}

namespace {
struct StartCounter {
  int starts = 0;
  void Start() { ++starts; }
};
// A component whose handler is an operation it inherits.
struct StartHearer : Host::Behaviour, StartCounter {};
}  // namespace

TEST_F(Games, AComponentsHandlerIsHeldByHandleAndRemovedByItsPair) {
  auto& kept = World().CreateSceneObject("kept").AddComponent<StartHearer>();
  auto& gone = World().CreateSceneObject("gone").AddComponent<StartHearer>();
  Controller::RegisterEvent(GameEvent::Start, kept, &StartHearer::Start);
  Controller::RegisterEvent(GameEvent::Start, gone, &StartHearer::Start);
  World().Destroy(gone.GetSceneObject());
  Ctl().OnStart();
  EXPECT_EQ(kept.starts, 1);
  EXPECT_EQ(gone.starts, 0);
  Controller::UnRegisterEvent(GameEvent::Start, kept, &StartHearer::Start);
  Controller::EndGame();
  Ctl().OnStart();
  EXPECT_EQ(kept.starts, 1);
  Controller::EndGame();
}

class DamagedPreferences : public GameScene {
 protected:
  void BeforeScene() override {
    std::filesystem::create_directories(PersistentDir());
    std::ofstream(VP::FilePath(), std::ios::binary) << "this is not a preference file";
  }
};

TEST_F(DamagedPreferences, TheGameStartsKeepsTheFileAsideAndTheNextSaveIsGood) {
  EXPECT_EQ(mLog.Count(Host::LogLevel::Error), 1);
  EXPECT_TRUE(mLog.Contains("visualprefs.vp.damaged"));
  auto kept = Host::Files::ReadText(VP::FilePath() + ".damaged");
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, "this is not a preference file");
  EXPECT_FALSE(Host::Files::Exists(VP::FilePath()));
  EXPECT_EQ(Game().bestScore(), 0);
  Ctl().OnStart();
  EXPECT_EQ(Vw().bestScoreLabel.Get()->Text(), "Best 0");
  Controller::EndGame();
  VP::Reload();
  EXPECT_EQ(VantorEngine::Serialization::R2::integers::BestScore.Value(), 0);
  EXPECT_TRUE(VP::HasKey(VantorEngine::Serialization::PrefType::Integer, "BestScore"));
}

}  // namespace

namespace {

TEST_F(Games, LosingTheFocusPausesAndTheBackKeyResumesOrQuits) {
  World().SendApplicationPause(true);
  EXPECT_FALSE(Game().isPaused) << "nothing to pause before a game";
  Ctl().OnStart();
  Step(1);
  World().SendApplicationPause(true);
  EXPECT_TRUE(Game().isPaused);
  World().SendApplicationPause(false);
  World().SendApplicationPause(true);
  EXPECT_TRUE(Game().isPaused) << "coming back leaves it paused; a second loss does not resume it";
  World().GetInput().BackKey();
  Step(1);
  EXPECT_FALSE(Game().isPaused);
  EXPECT_TRUE(Game().isPlaying);
  EXPECT_FALSE(Host::Application::IsQuitRequested());
  Controller::EndGame();
  Step(1);
  World().GetInput().BackKey();
  Step(1);
  EXPECT_FALSE(Host::Application::IsQuitRequested()) << "the first press on the end panel only asks";
  EXPECT_TRUE(VantorEngine::Toast::IsVisible());
  World().GetInput().BackKey();
  Step(1);
  EXPECT_TRUE(Host::Application::IsQuitRequested()) << "the second press on the end panel leaves the game";
}

TEST_F(Games, TheAdvertCardCoversTheScreenWhileAnInterstitialShows) {
  Host::SceneObject* card = Ctl().GetSceneObject().GetComponent<Skarvik::Hud>()->advertCard.Get();
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->ActiveSelf());
  // The first interstitial loads, and the game may show one 15 real seconds after start-up.
  mAds->Advance(2.0);
  Run(16);
  Ctl().OnStart();
  Controller::EndGame();
  mAds->WaitIdle();
  ASSERT_TRUE(mAds->IsShowing());
  Step(1);
  EXPECT_TRUE(card->ActiveSelf());
  World().GetInput().BackKey();  // closes the advert, not the game
  Step(1);
  mAds->WaitIdle();
  Step(1);
  EXPECT_FALSE(mAds->IsShowing());
  EXPECT_FALSE(card->ActiveSelf());
  EXPECT_FALSE(Host::Application::IsQuitRequested());
}

}  // namespace

namespace {

// A bot's games recorded as an input script replay to the same games in a new scene: every
// decision of the game comes from its seed and its input (the bot even presses Play by pointer).
TEST_F(Games, ARecordedRunReplaysToTheSameGames) {
  auto play = [&](Host::InputScriptPlayer* player, Host::InputScript* recorded) {
    // A new run: a fresh world, the same seed.
    mWorld.reset();
    VP::Reload();
    // The same stored state too: the rate-us count decides when its prompt covers Play again.
    Host::Settings::DeleteAll();
    Host::Random::InitState(77);
    mWorld = std::make_unique<Host::World>();
    SkarvikContent::RegisterScenes(World());
    World().LoadScene(SkarvikContent::GameScene);
    std::unique_ptr<Host::InputRecorder> recorder;
    Skarvik::Bot* bot = nullptr;
    if (player) {
      player->Begin(World().GetInput());
    } else {
      recorder = std::make_unique<Host::InputRecorder>(World());
      bot = &World().CreateSceneObject("Bot").AddComponent<Skarvik::Bot>();
      bot->skill = 0.5f;
      bot->restartDelay = 0.5f;
    }
    std::vector<int> scores;
    Controller::RegisterEvent(GameEvent::End, static_cast<Games&>(*this), &Games::NoteEnd);
    mEnds = &scores;
    for (int f = 0; f < 60 * 240 && scores.size() < 3; ++f) {
      if (player) player->FeedNextFrame(World());
      Step(1);
    }
    mEnds = nullptr;
    if (recorder) {
      recorder->Stop();
      *recorded = recorder->Script();
      World().Destroy(bot->GetSceneObject());
    }
    return scores;
  };
  Host::InputScript script;
  std::vector<int> first = play(nullptr, &script);
  ASSERT_EQ(first.size(), 3u) << "the bot pressed Play three times";
  Host::InputScriptPlayer player(script);
  std::vector<int> again = play(&player, nullptr);
  EXPECT_EQ(again, first);
}

}  // namespace
