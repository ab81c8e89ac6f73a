// The advert managers over a network on a manual clock, in a headless device run: the interval
// between interstitials, requests that replace one another, single instances across scene loads,
// rewards of watched videos, events handled on the main thread, managers gone before their events.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ads/AdsManager.h"
#include "ads/AdsManager4Video.h"
#include "host/ads/AdNetwork.h"
#include "host/scene/Time.h"
#include "host/system/MainThread.h"
#include "host/system/Settings.h"
#include "support/HeadlessWorld.h"

using namespace Host;
using VantorEngine::AdsManager;
using VantorEngine::AdsManager4Video;

namespace {

constexpr const char* LoadInsert = "load insert ad.....";
constexpr const char* InsertShown = "insert ad show success.....";
constexpr const char* LoadVideo = "load video ad.....";
constexpr const char* ShowVideo = "show video ad.....";
constexpr const char* VideoShown = "video ad show success.....";
constexpr const char* Watched = "finish watched ads";

class AdsTest : public TestSupport::HeadlessWorldTest {
 protected:
  // A device run: the managers' log lines must be written there too.
  bool Editor() const override { return false; }

  void SetUp() override {
    HeadlessWorldTest::SetUp();
    network = std::make_unique<AdNetwork>(Config());
    for (const char* scene : {"Menu", "Game"})
      World().RegisterScene(scene, [this, scene](Host::World& w) {
        ++builds[scene];
        w.CreateSceneObject(std::string(scene) + " Board");
        SceneObject& ads = w.CreateSceneObject("Ads");
        if (withInterstitials) ads.AddComponent<AdsManager>();
        if (withVideos) ads.AddComponent<AdsManager4Video>();
      });
  }
  void TearDown() override {
    mWorld.reset();
    network.reset();
    // Work posted for managers that are gone now does nothing.
    MainThread::RunPending();
    HeadlessWorldTest::TearDown();
  }
  virtual AdNetworkConfig Config() {
    AdNetworkConfig c;
    c.clock = AdClock::Manual;
    c.interstitialDisplaySeconds = 0;  // on screen until the test closes it
    return c;
  }

  // Frames of `frame` seconds; the network's clock moves with the world's, just before each frame.
  void Tick(double seconds, float frame = 0.25f) {
    for (double t = 0; t < seconds; t += frame) {
      network->Advance(frame);
      World().Frame(frame);
    }
  }
  // A frame of no length that brings real time to `t` (the network's clock stays).
  void AtRealTime(double t) { World().Frame(0, t); }

  int Logged(std::string_view message) const {
    int n = 0;
    for (auto& e : mLog.Entries()) n += e.level == LogLevel::Info && e.message == message;
    return n;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (auto& e : mLog.Entries()) out.push_back(e.message);
    return out;
  }
  int LoadsOf(AdKind kind) const {
    int n = 0;
    for (auto& l : network->Loads()) n += l.kind == kind;
    return n;
  }
  int ManagersOf(bool video) const {
    return static_cast<int>(video ? mWorld->FindObjectsOfType<AdsManager4Video>(true).size()
                                  : mWorld->FindObjectsOfType<AdsManager>(true).size());
  }

  std::unique_ptr<AdNetwork> network;
  std::map<std::string, int> builds;
  bool withInterstitials = true;
  bool withVideos = false;
};

// Interstitials.

TEST_F(AdsTest, InterstitialsShowAtMostOnceEveryFifteenRealSecondsCountedFromStartUp) {
  World().LoadScene("Menu");
  Tick(2);
  AdsManager* m = AdsManager::Instance();
  ASSERT_NE(m, nullptr);
  ASSERT_FALSE(m->needLoad);
  ASSERT_TRUE(m->interstitial->IsLoaded());
  EXPECT_FLOAT_EQ(m->lastShowTime, 0);

  struct Case {
    double time;
    bool shown;
  };
  const Case cases[] = {{2, false}, {14.75, false}, {15, true}, {20, false}, {29.75, false}, {30, true}, {45.5, true}};
  int shows = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    AtRealTime(c.time);
    const int loads = LoadsOf(AdKind::Interstitial);
    m->ShowAd();
    EXPECT_EQ(network->IsShowing(), c.shown);
    if (!c.shown) {
      EXPECT_EQ(LoadsOf(AdKind::Interstitial), loads);  // too early: nothing else happened
      EXPECT_FALSE(m->needLoad);
      continue;
    }
    EXPECT_FLOAT_EQ(m->lastShowTime, static_cast<float>(c.time));
    EXPECT_EQ(Logged(InsertShown), ++shows);
    EXPECT_EQ(LoadsOf(AdKind::Interstitial), loads + 1);
    // The advert is closed and the next one loaded before the next case.
    network->Close();
    network->Advance(1.5);
    AtRealTime(c.time);
    EXPECT_FALSE(m->needLoad);
  }
}

TEST_F(AdsTest, ShowingTheAdvertRequestsTheNextWhileItIsOnScreen) {
  World().LoadScene("Menu");
  Tick(2);
  AdsManager* m = AdsManager::Instance();
  std::weak_ptr<InterstitialAd> shown = m->interstitial;
  AtRealTime(16);
  m->ShowAd();
  ASSERT_TRUE(network->IsShowing());
  EXPECT_TRUE(m->needLoad);
  EXPECT_TRUE(shown.expired());  // replaced by the next request
  ASSERT_NE(m->interstitial, nullptr);
  EXPECT_EQ(m->interstitial->State(), AdState::Loading);
  EXPECT_EQ(LoadsOf(AdKind::Interstitial), 2);
  EXPECT_EQ(Messages(), (std::vector<std::string>{LoadInsert, InsertShown, LoadInsert}));

  Tick(1.5);
  EXPECT_TRUE(network->IsShowing());
  EXPECT_FALSE(m->needLoad);
  EXPECT_TRUE(m->interstitial->IsLoaded());
}

class SlowInterstitialsTest : public AdsTest {
 protected:
  AdNetworkConfig Config() override {
    AdNetworkConfig c = AdsTest::Config();
    c.interstitialLatency = 20;
    return c;
  }
};

TEST_F(SlowInterstitialsTest, ShowingWhileTheFirstAdvertStillLoadsReplacesTheRequestAndShowsNothing) {
  World().LoadScene("Menu");
  Tick(0.25);  // the first request, due 20 s later on the network's clock
  AdsManager* m = AdsManager::Instance();
  std::weak_ptr<InterstitialAd> first = m->interstitial;
  network->Advance(10);
  AtRealTime(16);

  m->ShowAd();
  EXPECT_FALSE(network->IsShowing());
  EXPECT_EQ(Logged(InsertShown), 0);
  EXPECT_EQ(Logged(LoadInsert), 2);
  EXPECT_EQ(LoadsOf(AdKind::Interstitial), 2);
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(m->interstitial->State(), AdState::Loading);

  network->Advance(10);  // the first request's time comes: it was dropped, nothing arrives
  EXPECT_EQ(MainThread::PendingCount(), 0u);
  AtRealTime(16);
  EXPECT_TRUE(m->needLoad);
  network->Advance(10);  // the second one loads
  AtRealTime(17);
  EXPECT_FALSE(m->needLoad);
  m->ShowAd();
  EXPECT_TRUE(network->IsShowing());
}

TEST_F(AdsTest, TheLoadedEventIsHandledOnTheMainThreadInTheNextFrame) {
  World().LoadScene("Menu");
  Tick(0.25);
  AdsManager* m = AdsManager::Instance();
  std::thread::id eventThread;
  m->interstitial->Loaded.Subscribe([&](InterstitialAd&) { eventThread = std::this_thread::get_id(); });

  network->Advance(1.5);  // delivered on the worker; the manager's part is only posted
  EXPECT_EQ(eventThread, network->WorkerThreadId());
  EXPECT_NE(eventThread, std::this_thread::get_id());
  EXPECT_TRUE(m->interstitial->IsLoaded());
  EXPECT_TRUE(m->needLoad);
  EXPECT_EQ(MainThread::PendingCount(), 1u);

  World().Frame(0.25f);
  EXPECT_EQ(MainThread::PendingCount(), 0u);
  EXPECT_FALSE(m->needLoad);
}

TEST_F(AdsTest, ASecondInterstitialManagerInALaterSceneDestroysItselfAndTheFirstKeepsItsAdvert) {
  World().LoadScene("Menu");
  Tick(2);
  AdsManager* first = AdsManager::Instance();
  std::shared_ptr<InterstitialAd> ad = first->interstitial;
  ASSERT_TRUE(ad->IsLoaded());

  World().LoadScene("Game");
  Tick(0.5);
  EXPECT_EQ(AdsManager::Instance(), first);
  EXPECT_EQ(ManagersOf(false), 1);
  EXPECT_TRUE(World().IsKeptAlive(first->GetSceneObject()));
  EXPECT_EQ(World().Find("Menu Board"), nullptr);
  EXPECT_NE(World().Find("Game Board"), nullptr);
  EXPECT_EQ(first->interstitial, ad);
  EXPECT_TRUE(ad->IsLoaded());
  EXPECT_FALSE(first->needLoad);
  EXPECT_EQ(LoadsOf(AdKind::Interstitial), 1);  // the duplicate requested nothing
}

TEST_F(AdsTest, AManagerDestroyedWhileItsLoadIsInFlightIgnoresTheLateEvent) {
  struct Case {
    const char* name;
    bool holdAd;         // someone else keeps the ad object, so its event still arrives
    bool deliverFirst;   // the event arrives (and is posted) before the manager goes
    std::size_t posted;  // work posted for the manager
  };
  const Case cases[] = {
      {"the ad goes with the manager", false, false, 0},
      {"the event comes after the manager's memory is gone", true, false, 1},
      {"the posted work runs after the manager is gone", true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& o = World().CreateSceneObject("Ads");
    AdsManager& m = o.AddComponent<AdsManager>();
    Tick(0.25);
    ASSERT_EQ(AdsManager::Instance(), &m);
    std::shared_ptr<InterstitialAd> held = c.holdAd ? m.interstitial : nullptr;
    std::weak_ptr<InterstitialAd> ad = m.interstitial;
    if (c.deliverFirst) {
      network->Advance(1.5);
      EXPECT_EQ(MainThread::PendingCount(), c.posted);
    }
    World().Destroy(o);
    EXPECT_EQ(AdsManager::Instance(), nullptr);
    // Runs what was posted, finding no manager, and releases the manager's memory at its end.
    World().Frame(0);
    if (!c.deliverFirst) {
      EXPECT_EQ(ad.expired(), !c.holdAd);
      network->Advance(1.5);  // the event comes after the memory is gone
      EXPECT_EQ(MainThread::PendingCount(), c.posted);
    }
    const std::size_t logged = mLog.Entries().size();
    Tick(1);  // runs the posted work, if any: it finds no manager
    AdsManager::ShowAdIfAny();
    EXPECT_EQ(mLog.Entries().size(), logged);
    EXPECT_EQ(MainThread::PendingCount(), 0u);
  }
}

TEST_F(AdsTest, AskingForAdvertsWithoutManagersDoesNothing) {
  AtRealTime(100);
  AdsManager::ShowAdIfAny();
  AdsManager4Video::ShowVideoAdIfAny();
  EXPECT_TRUE(mLog.Entries().empty());
  EXPECT_TRUE(network->Loads().empty());
  EXPECT_FALSE(network->IsShowing());
}

TEST_F(AdsTest, AdUnitIdsComeFromTheSettingsStore) {
  struct Case {
    const char* name;
    const char* interstitial;  // stored value; nullptr: no key
    const char* video;
    std::string expectInterstitial, expectVideo;
  };
  const Case cases[] = {
      {"defaults", nullptr, nullptr, "test-interstitial", "test-rewarded-video"},
      {"stored", "menu-interstitial", "menu-video", "menu-interstitial", "menu-video"},
      {"empty texts", "", "", "test-interstitial", "test-rewarded-video"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    network.reset();  // a fresh network, so its one video object loads again
    network = std::make_unique<AdNetwork>(Config());
    Settings::DeleteAll();
    if (c.interstitial) Settings::SetString(AdsManager::UnitIdKey, c.interstitial);
    if (c.video) Settings::SetString(AdsManager4Video::UnitIdKey, c.video);
    SceneObject& o = World().CreateSceneObject("Ads");
    o.AddComponent<AdsManager>();
    o.AddComponent<AdsManager4Video>();
    Tick(0.25);
    std::vector<AdLoadRecord> loads = network->Loads();
    ASSERT_GE(loads.size(), 2u);
    for (const AdLoadRecord& load : {loads[loads.size() - 2], loads.back()}) {
      EXPECT_EQ(load.adUnitId, load.kind == AdKind::Interstitial ? c.expectInterstitial : c.expectVideo);
      EXPECT_EQ(load.testDevices, std::vector<std::string>{"SIMULATOR"});
    }
    EXPECT_NE(loads[loads.size() - 2].kind, loads.back().kind);
    World().Destroy(o);
    Tick(0.25);
  }
}

TEST_F(AdsTest, NeitherAdvertShowsOverTheOtherAndTheCoveredOneStaysLoaded) {
  withVideos = true;
  World().LoadScene("Menu");
  Tick(3);
  AdsManager* interstitials = AdsManager::Instance();
  AdsManager4Video* videos = AdsManager4Video::Instance();
  ASSERT_TRUE(interstitials && videos);
  AtRealTime(20);

  videos->ShowVideoAd();
  ASSERT_EQ(network->Screen().kind, AdKind::RewardedVideo);
  std::shared_ptr<InterstitialAd> ad = interstitials->interstitial;
  interstitials->ShowAd();
  EXPECT_EQ(network->Screen().kind, AdKind::RewardedVideo);
  EXPECT_EQ(interstitials->interstitial, ad);
  EXPECT_TRUE(ad->IsLoaded());
  EXPECT_FLOAT_EQ(interstitials->lastShowTime, 0);
  EXPECT_EQ(Logged(InsertShown), 0);

  network->Close();
  network->WaitIdle();
  interstitials->ShowAd();
  EXPECT_EQ(network->Screen().kind, AdKind::Interstitial);
  videos->LoadVideoAd();  // closed early: the next video loads while the interstitial is on screen
  Tick(3);
  ASSERT_TRUE(videos->rewardBasedVideo->IsLoaded());
  videos->ShowVideoAd();
  EXPECT_EQ(network->Screen().kind, AdKind::Interstitial);
  EXPECT_TRUE(videos->rewardBasedVideo->IsLoaded());
  EXPECT_FALSE(videos->needload);
  EXPECT_EQ(Logged(VideoShown), 1);
}

// Rewarded videos.

class VideoAdsTest : public AdsTest {
 protected:
  void SetUp() override {
    withInterstitials = false;
    withVideos = true;
    AdsTest::SetUp();
  }
};

TEST_F(VideoAdsTest, AWatchedVideoStoresTheRewardReloadsTheSceneAndRequestsTheNextVideo) {
  World().LoadScene("Game");
  Tick(0.25);
  AdsManager4Video* m = AdsManager4Video::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->rewardBasedVideo, network->RewardedVideo());
  network->Advance(2.5);
  EXPECT_TRUE(m->rewardBasedVideo->IsLoaded());
  EXPECT_TRUE(m->needload);  // the loaded event waits for the main thread
  World().Frame(0.25f);
  EXPECT_FALSE(m->needload);
  Ref<SceneObject> board = World().Find("Game Board");
  mLog.Clear();

  m->ShowVideoAd();
  EXPECT_EQ(Messages(), (std::vector<std::string>{LoadVideo, ShowVideo, VideoShown}));
  EXPECT_EQ(network->Screen().kind, AdKind::RewardedVideo);
  EXPECT_EQ(network->Screen().adUnitId, "test-rewarded-video");
  EXPECT_TRUE(m->needload);

  network->Advance(5);  // watched to the end: the reward is posted, nothing touched yet
  EXPECT_FALSE(network->IsShowing());
  EXPECT_FALSE(Settings::HasKey(AdsManager4Video::RewardKey));
  EXPECT_EQ(builds["Game"], 1);

  World().Frame(0.25f);
  EXPECT_EQ(Settings::GetInt(AdsManager4Video::RewardKey), 1);
  EXPECT_FALSE(std::filesystem::exists(Settings::FilePath()));  // stored, not saved
  EXPECT_EQ(builds["Game"], 2);
  EXPECT_EQ(World().ActiveSceneName(), "Game");
  EXPECT_FALSE(board);
  EXPECT_NE(World().Find("Game Board"), nullptr);
  EXPECT_EQ(AdsManager4Video::Instance(), m);  // survived the reload; the scene's copy went
  EXPECT_EQ(ManagersOf(true), 1);
  EXPECT_EQ(LoadsOf(AdKind::RewardedVideo), 2);
  EXPECT_EQ(Messages(), (std::vector<std::string>{LoadVideo, ShowVideo, VideoShown, LoadVideo, Watched}));

  Tick(2.5);
  EXPECT_TRUE(m->rewardBasedVideo->IsLoaded());
  EXPECT_FALSE(m->needload);
}

TEST_F(VideoAdsTest, AVideoClosedEarlyGivesNoReward) {
  World().LoadScene("Game");
  Tick(3);
  AdsManager4Video* m = AdsManager4Video::Instance();
  m->ShowVideoAd();
  ASSERT_TRUE(network->IsShowing());
  Tick(2);
  ASSERT_TRUE(network->Close());
  Tick(10);
  EXPECT_FALSE(Settings::HasKey(AdsManager4Video::RewardKey));
  EXPECT_EQ(builds["Game"], 1);
  EXPECT_EQ(Logged(Watched), 0);
  EXPECT_TRUE(m->needload);
  EXPECT_EQ(LoadsOf(AdKind::RewardedVideo), 1);

  // The next request for a video loads one again.
  m->ShowVideoAd();
  EXPECT_FALSE(network->IsShowing());
  EXPECT_EQ(LoadsOf(AdKind::RewardedVideo), 2);
}

TEST_F(VideoAdsTest, AskingForAVideoBeforeOneIsLoadedShowsNothing) {
  World().LoadScene("Game");
  Tick(1);
  AdsManager4Video* m = AdsManager4Video::Instance();
  mLog.Clear();
  m->ShowVideoAd();
  EXPECT_EQ(Messages(), (std::vector<std::string>{LoadVideo, ShowVideo}));
  EXPECT_FALSE(network->IsShowing());
  EXPECT_EQ(LoadsOf(AdKind::RewardedVideo), 1);  // the load in flight goes on
  Tick(2);
  EXPECT_FALSE(m->needload);
  m->ShowVideoAd();
  EXPECT_TRUE(network->IsShowing());
}

TEST_F(VideoAdsTest, ASecondVideoManagerDestroysItselfAndTheRewardIsHandledOnce) {
  World().LoadScene("Menu");
  Tick(3);
  AdsManager4Video* first = AdsManager4Video::Instance();
  World().LoadScene("Game");
  Tick(0.5);
  EXPECT_EQ(AdsManager4Video::Instance(), first);
  EXPECT_EQ(ManagersOf(true), 1);
  EXPECT_EQ(network->RewardedVideo()->Rewarded.Count(), 1);
  EXPECT_EQ(LoadsOf(AdKind::RewardedVideo), 1);

  first->ShowVideoAd();
  Tick(5.25);
  EXPECT_EQ(builds["Game"], 2);
  EXPECT_EQ(Logged(Watched), 1);
  EXPECT_EQ(Settings::GetInt(AdsManager4Video::RewardKey), 1);
  EXPECT_EQ(ManagersOf(true), 1);
}

TEST_F(VideoAdsTest, AVideoManagerDestroyedBeforeTheRewardIsHandledDoesNothing) {
  struct Case {
    const char* name;
    bool deliverFirst;  // the reward arrives and is posted before the manager goes
  };
  for (Case c : {Case{"reward after the manager went", false}, Case{"posted reward after it went", true}}) {
    SCOPED_TRACE(c.name);
    SceneObject& o = World().CreateSceneObject("Ads");
    AdsManager4Video& m = o.AddComponent<AdsManager4Video>();
    Tick(3);
    m.ShowVideoAd();
    ASSERT_TRUE(network->IsShowing());
    if (c.deliverFirst) network->Advance(5);
    World().Destroy(o);
    EXPECT_EQ(network->RewardedVideo()->Rewarded.Count(), 0);
    EXPECT_EQ(network->RewardedVideo()->Loaded.Count(), 0);
    World().Frame(0);  // the manager's memory goes
    Tick(6);
    EXPECT_FALSE(network->IsShowing());
    EXPECT_FALSE(Settings::HasKey(AdsManager4Video::RewardKey));
    EXPECT_EQ(Logged(Watched), 0);
    EXPECT_EQ(AdsManager4Video::Instance(), nullptr);
    EXPECT_EQ(MainThread::PendingCount(), 0u);
  }
}

}  // namespace
