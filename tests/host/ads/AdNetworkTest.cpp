// The simulated advert network: load latency and failures, events on the worker thread, the modal
// screen of interstitials and videos, rewards, shared and dropped ad objects, the clock, shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/ads/AdNetwork.h"
#include "support/HeadlessWorld.h"

using namespace Host;

namespace {

// Events in the order they arrived, with the thread each came on.
class Recorder {
 public:
  void Add(std::string event) {
    std::lock_guard<std::mutex> g(mLock);
    mEvents.push_back(std::move(event));
    mThreads.push_back(std::this_thread::get_id());
  }
  std::vector<std::string> Events() const {
    std::lock_guard<std::mutex> g(mLock);
    return mEvents;
  }
  std::vector<std::thread::id> Threads() const {
    std::lock_guard<std::mutex> g(mLock);
    return mThreads;
  }

 private:
  mutable std::mutex mLock;
  std::vector<std::string> mEvents;
  std::vector<std::thread::id> mThreads;
};

void Watch(InterstitialAd& ad, Recorder& r) {
  ad.Loaded.Subscribe([&r](InterstitialAd&) { r.Add("loaded"); });
  ad.FailedToLoad.Subscribe(
      [&r](InterstitialAd&, const AdError& e) { r.Add("failed:" + std::to_string(static_cast<int>(e.code))); });
  ad.Opened.Subscribe([&r](InterstitialAd&) { r.Add("opened"); });
  ad.Closed.Subscribe([&r](InterstitialAd&) { r.Add("closed"); });
}

void Watch(RewardedVideoAd& ad, Recorder& r) {
  ad.Loaded.Subscribe([&r](RewardedVideoAd&) { r.Add("loaded"); });
  ad.FailedToLoad.Subscribe(
      [&r](RewardedVideoAd&, const AdError& e) { r.Add("failed:" + std::to_string(static_cast<int>(e.code))); });
  ad.Opened.Subscribe([&r](RewardedVideoAd&) { r.Add("opened"); });
  ad.Rewarded.Subscribe([&r, &ad](RewardedVideoAd& sender, const AdReward& reward) {
    r.Add(std::string(&sender == &ad ? "" : "other:") + "rewarded:" + reward.type + ":" +
          std::to_string(static_cast<int>(reward.amount)));
  });
  ad.Closed.Subscribe([&r](RewardedVideoAd&) { r.Add("closed"); });
}

AdRequest TestRequest() { return AdRequest::Builder().AddTestDevice(AdRequest::SimulatorDevice).Build(); }

AdNetworkConfig Manual() {
  AdNetworkConfig c;
  c.clock = AdClock::Manual;
  return c;
}

using Events = std::vector<std::string>;

class AdNetworkTest : public TestSupport::HeadlessWorldTest {};

TEST_F(AdNetworkTest, AnInterstitialLoadsAfterItsLatencyWithTheEventOnTheWorkerThread) {
  AdNetwork network(Manual());
  auto ad = network.CreateInterstitial("unit-a");
  Recorder r;
  Watch(*ad, r);
  EXPECT_EQ(ad->State(), AdState::Idle);
  ad->LoadAd(TestRequest());
  EXPECT_EQ(ad->State(), AdState::Loading);

  network.Advance(1.25);
  EXPECT_FALSE(ad->IsLoaded());
  EXPECT_TRUE(r.Events().empty());
  network.Advance(0.25);  // 1.5 s: the default latency
  EXPECT_TRUE(ad->IsLoaded());
  EXPECT_EQ(r.Events(), Events{"loaded"});
  ASSERT_EQ(r.Threads().size(), 1u);
  EXPECT_EQ(r.Threads()[0], network.WorkerThreadId());
  EXPECT_NE(r.Threads()[0], std::this_thread::get_id());

  // The request reached the network as it was built; a load while loaded is ignored.
  ad->LoadAd(TestRequest());
  auto loads = network.Loads();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].kind, AdKind::Interstitial);
  EXPECT_EQ(loads[0].adUnitId, "unit-a");
  EXPECT_EQ(loads[0].testDevices, std::vector<std::string>{"SIMULATOR"});
  EXPECT_TRUE(ad->IsLoaded());
}

TEST_F(AdNetworkTest, WithTheWallClockWaitIdleReturnsOnceDueEventsAreDelivered) {
  AdNetworkConfig c;
  c.interstitialLatency = 0;
  AdNetwork network(c);
  auto ad = network.CreateInterstitial("unit-a");
  Recorder r;
  Watch(*ad, r);
  ad->LoadAd(TestRequest());
  network.WaitIdle();
  EXPECT_TRUE(ad->IsLoaded());
  EXPECT_EQ(r.Events(), Events{"loaded"});
  EXPECT_EQ(r.Threads()[0], network.WorkerThreadId());
}

TEST_F(AdNetworkTest, FailedLoadsRaiseTheirEventAndCanBeRetried) {
  struct Case {
    const char* name;
    AdKind kind;
    std::string unit;
    double failureChance;
    int failNext;
    AdError::Code code;
    bool retrySucceeds;
  };
  const Case cases[] = {
      {"no ad unit", AdKind::Interstitial, "", 0, 0, AdError::InvalidRequest, false},
      {"test switch", AdKind::Interstitial, "unit", 0, 1, AdError::NetworkError, true},
      {"no fill", AdKind::Interstitial, "unit", 1.0, 0, AdError::NoFill, false},
      {"video, test switch", AdKind::RewardedVideo, "unit", 0, 1, AdError::NetworkError, true},
      {"video, no ad unit", AdKind::RewardedVideo, "", 0, 0, AdError::InvalidRequest, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdNetworkConfig config = Manual();
    config.failureChance = c.failureChance;
    AdNetwork network(config);
    network.FailNextLoads(c.failNext);
    Recorder r;
    std::shared_ptr<InterstitialAd> ad;
    std::function<void()> load;
    std::function<AdState()> state;
    if (c.kind == AdKind::Interstitial) {
      ad = network.CreateInterstitial(c.unit);
      Watch(*ad, r);
      load = [&] { ad->LoadAd(TestRequest()); };
      state = [&] { return ad->State(); };
    } else {
      Watch(*network.RewardedVideo(), r);
      load = [&] { network.RewardedVideo()->LoadAd(TestRequest(), c.unit); };
      state = [&] { return network.RewardedVideo()->State(); };
    }
    const std::string failed = "failed:" + std::to_string(static_cast<int>(c.code));

    load();
    network.Advance(3);
    EXPECT_EQ(state(), AdState::Failed);
    EXPECT_EQ(r.Events(), Events{failed});

    load();  // a failed ad can be loaded again
    network.Advance(3);
    EXPECT_EQ(state(), c.retrySucceeds ? AdState::Loaded : AdState::Failed);
    EXPECT_EQ(r.Events().back(), c.retrySucceeds ? "loaded" : failed);
    EXPECT_EQ(network.Loads().size(), 2u);
  }
}

TEST_F(AdNetworkTest, TheSameSeedFailsTheSameLoads) {
  auto outcomes = [] {
    AdNetworkConfig config = Manual();
    config.failureChance = 0.5;
    config.seed = 7;
    AdNetwork network(config);
    std::vector<std::shared_ptr<InterstitialAd>> ads;
    for (int i = 0; i < 24; ++i) {
      ads.push_back(network.CreateInterstitial("unit"));
      ads.back()->LoadAd(TestRequest());
    }
    network.Advance(2);
    std::vector<bool> loaded;
    for (auto& ad : ads) loaded.push_back(ad->IsLoaded());
    return loaded;
  };
  std::vector<bool> first = outcomes();
  EXPECT_EQ(outcomes(), first);
  EXPECT_NE(std::count(first.begin(), first.end(), true), 0);
  EXPECT_NE(std::count(first.begin(), first.end(), false), 0);
}

TEST_F(AdNetworkTest, AShownInterstitialCoversTheScreenUntilItIsClosed) {
  struct Case {
    const char* name;
    double displaySeconds;  // 0: until closed
    double closeAt;         // seconds after Show when the app closes it; negative: never
    double closedAt;        // when it leaves the screen
  };
  const Case cases[] = {
      {"the network closes it after its display time", 4, -1, 4},
      {"the app closes it first", 4, 2, 2},
      {"it waits for the app", 0, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdNetworkConfig config = Manual();
    config.interstitialDisplaySeconds = c.displaySeconds;
    AdNetwork network(config);
    auto ad = network.CreateInterstitial("unit-a");
    auto other = network.CreateInterstitial("unit-b");
    Recorder r;
    Watch(*ad, r);
    ad->LoadAd(TestRequest());
    other->LoadAd(TestRequest());
    network.Advance(1.5);

    ASSERT_TRUE(ad->Show());
    EXPECT_TRUE(network.IsShowing());  // at once, before any event
    AdScreen screen = network.Screen();
    EXPECT_EQ(screen.kind, AdKind::Interstitial);
    EXPECT_EQ(screen.adUnitId, "unit-a");
    EXPECT_DOUBLE_EQ(screen.remaining, c.displaySeconds > 0 ? c.displaySeconds : -1);
    // Used up, and nothing else can show over it.
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_FALSE(ad->Show());
    EXPECT_FALSE(other->Show());
    EXPECT_TRUE(other->IsLoaded());
    network.WaitIdle();
    EXPECT_EQ(r.Events(), (Events{"loaded", "opened"}));

    if (c.closeAt >= 0) {
      network.Advance(c.closeAt - 0.25);
      EXPECT_TRUE(network.IsShowing());
      EXPECT_DOUBLE_EQ(network.Screen().elapsed, c.closeAt - 0.25);
      network.Advance(0.25);
      EXPECT_TRUE(network.Close());
      network.WaitIdle();
    } else {
      network.Advance(c.closedAt - 0.25);
      EXPECT_TRUE(network.IsShowing());
      EXPECT_DOUBLE_EQ(network.Screen().remaining, 0.25);
      network.Advance(0.25);
    }
    EXPECT_FALSE(network.IsShowing());
    EXPECT_EQ(network.Screen().kind, AdKind::None);
    network.Advance(20);  // a display time still to come closes nothing twice
    EXPECT_EQ(r.Events(), (Events{"loaded", "opened", "closed"}));
    EXPECT_FALSE(network.Close());
    EXPECT_TRUE(other->Show());
  }
}

TEST_F(AdNetworkTest, AnAdvertThatIsNotLoadedShowsNothing) {
  AdNetwork network(Manual());
  auto idle = network.CreateInterstitial("unit");
  auto loading = network.CreateInterstitial("unit");
  loading->LoadAd(TestRequest());
  network.Advance(1);
  EXPECT_FALSE(idle->Show());
  EXPECT_FALSE(loading->Show());
  EXPECT_FALSE(network.RewardedVideo()->Show());
  EXPECT_FALSE(network.IsShowing());
  EXPECT_FALSE(network.Close());
}

TEST_F(AdNetworkTest, ARewardedVideoRewardsOnlyWhenWatchedToItsEnd) {
  struct Case {
    const char* name;
    double closeAt;  // negative: watched to the end
    Events events;
  };
  const Case cases[] = {
      {"watched", -1, {"loaded", "opened", "rewarded:coins:1", "closed"}},
      {"closed early", 2, {"loaded", "opened", "closed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdNetwork network(Manual());
    auto video = network.RewardedVideo();
    Recorder r;
    Watch(*video, r);
    video->LoadAd(TestRequest(), "video-unit");
    network.Advance(2.25);
    EXPECT_FALSE(video->IsLoaded());
    network.Advance(0.25);  // 2.5 s: the default latency
    ASSERT_TRUE(video->IsLoaded());
    ASSERT_TRUE(video->Show());
    EXPECT_FALSE(video->IsLoaded());
    EXPECT_EQ(network.Screen().kind, AdKind::RewardedVideo);
    EXPECT_EQ(network.Screen().adUnitId, "video-unit");
    EXPECT_DOUBLE_EQ(network.Screen().remaining, 5);

    if (c.closeAt >= 0) {
      network.Advance(c.closeAt);
      EXPECT_TRUE(network.Close());
    } else {
      network.Advance(4.75);
      EXPECT_TRUE(network.IsShowing());
      EXPECT_EQ(r.Events().size(), 2u);  // no reward before the end
      network.Advance(0.25);
    }
    EXPECT_FALSE(network.IsShowing());
    network.Advance(10);
    EXPECT_EQ(r.Events(), c.events);
    for (auto id : r.Threads()) EXPECT_EQ(id, network.WorkerThreadId());
  }
}

TEST_F(AdNetworkTest, TheRewardedVideoIsOneSharedObjectThatKeepsItsLoadInFlight) {
  AdNetwork network(Manual());
  auto video = network.RewardedVideo();
  EXPECT_EQ(network.RewardedVideo(), video);
  Recorder r;
  Watch(*video, r);
  video->LoadAd(TestRequest(), "first");
  network.Advance(1.5);
  video->LoadAd(TestRequest(), "second");  // ignored: the first load goes on
  network.Advance(1);
  EXPECT_TRUE(video->IsLoaded());
  EXPECT_EQ(video->AdUnitId(), "first");
  EXPECT_EQ(network.Loads().size(), 1u);

  // After a show the same object loads again, for another unit if asked.
  ASSERT_TRUE(video->Show());
  network.Advance(5);
  video->LoadAd(TestRequest(), "second");
  network.Advance(2.5);
  EXPECT_TRUE(video->IsLoaded());
  EXPECT_EQ(video->AdUnitId(), "second");
  EXPECT_EQ(network.Loads().size(), 2u);
  EXPECT_EQ(r.Events(), (Events{"loaded", "opened", "rewarded:coins:1", "closed", "loaded"}));
}

TEST_F(AdNetworkTest, DroppingAnInterstitialWhileItLoadsIsSafe) {
  AdNetwork network(Manual());
  auto kept = network.CreateInterstitial("unit");
  Recorder r;
  Watch(*kept, r);
  auto dropped = network.CreateInterstitial("unit");
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> heldByHandler = token;
  std::atomic<int> calls{0};
  dropped->Loaded.Subscribe([token, &calls](InterstitialAd&) { ++calls; });
  token.reset();

  dropped->LoadAd(TestRequest());
  kept->LoadAd(TestRequest());
  std::weak_ptr<InterstitialAd> gone = dropped;
  dropped.reset();
  // The network holds neither the ad nor its handlers.
  EXPECT_TRUE(gone.expired());
  EXPECT_TRUE(heldByHandler.expired());

  network.Advance(2);
  EXPECT_EQ(calls.load(), 0);
  EXPECT_TRUE(kept->IsLoaded());
  EXPECT_EQ(r.Events(), Events{"loaded"});
}

TEST_F(AdNetworkTest, ShutdownWaitsForTheHandlerInProgressAndDropsWhatIsPending) {
  AdNetworkConfig config;  // wall clock: the interstitial loads at once, the video never in this test
  config.interstitialLatency = 0;
  config.videoLatency = 1e6;
  auto network = std::make_unique<AdNetwork>(config);
  auto ad = network->CreateInterstitial("unit");
  std::promise<void> entered, release;
  std::atomic<bool> finished{false};
  ad->Loaded.Subscribe([&](InterstitialAd&) {
    entered.set_value();
    release.get_future().wait();
    finished = true;
  });
  ad->LoadAd(TestRequest());
  entered.get_future().wait();

  // A load still in flight at shutdown is never delivered.
  auto video = network->RewardedVideo();
  std::atomic<int> lateCalls{0};
  video->Loaded.Subscribe([&](RewardedVideoAd&) { ++lateCalls; });
  video->LoadAd(TestRequest(), "unit");

  std::atomic<bool> finishedWhenShutdownReturned{false};
  std::thread stopper([&] {
    network->Shutdown();
    finishedWhenShutdownReturned = finished.load();
  });
  release.set_value();
  stopper.join();
  EXPECT_TRUE(finishedWhenShutdownReturned);
  EXPECT_FALSE(network->IsRunning());
  EXPECT_EQ(lateCalls.load(), 0);

  // A stopped network loads and shows nothing; stopping again and destroying are harmless.
  network->Shutdown();
  auto after = network->CreateInterstitial("unit");
  after->LoadAd(TestRequest());
  EXPECT_EQ(after->State(), AdState::Idle);
  EXPECT_FALSE(ad->Show());
  EXPECT_FALSE(network->IsShowing());
  EXPECT_EQ(network->Loads().size(), 2u);
  network->WaitIdle();  // returns at once
  network.reset();
  // Ad objects may outlive their network.
  EXPECT_TRUE(ad->IsLoaded());
  EXPECT_EQ(video->State(), AdState::Loading);
  after->LoadAd(TestRequest());
  EXPECT_EQ(after->State(), AdState::Idle);
  EXPECT_EQ(lateCalls.load(), 0);
}

TEST_F(AdNetworkTest, TheCurrentNetworkIsTheNewestAlive) {
  auto outer = std::make_unique<AdNetwork>(Manual());
  EXPECT_EQ(&AdNetwork::Current(), outer.get());
  {
    AdNetwork inner(Manual());
    EXPECT_EQ(&AdNetwork::Current(), &inner);
  }
  EXPECT_EQ(&AdNetwork::Current(), outer.get());
  AdNetwork* o = outer.get();
  outer.reset();
  // With none made by the application, a default network serves.
  AdNetwork& fallback = AdNetwork::Current();
  EXPECT_NE(&fallback, o);
  EXPECT_TRUE(fallback.IsRunning());
  EXPECT_EQ(fallback.Config().clock, AdClock::Wall);
  EXPECT_EQ(&AdNetwork::Current(), &fallback);
}

TEST_F(AdNetworkTest, AdvanceNeedsTheManualClock) {
  AdNetwork network;
  network.Advance(100);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "manual clock"));
}

}  // namespace
