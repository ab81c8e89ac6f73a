// The simulated advert network: load latency and failures, events on the worker thread or in the
// pump, the modal screen of interstitials and videos, rewards, shared and dropped ad objects, the
// clock, shutdown. The cases that hold for both deliveries run for each (the web build, without
// threads, runs the pumped one only).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "host/ads/AdNetwork.h"
#include "host/system/MainThread.h"
#include "support/HeadlessWorld.h"

namespace Host {
// The delivery by name in the test list.
void PrintTo(AdDelivery delivery, std::ostream* out) { *out << (delivery == AdDelivery::Worker ? "Worker" : "Pumped"); }
}  // namespace Host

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

AdNetworkConfig Wall(AdDelivery delivery) {
  AdNetworkConfig c;
  c.delivery = delivery;
  return c;
}

AdNetworkConfig Manual(AdDelivery delivery) {
  AdNetworkConfig c = Wall(delivery);
  c.clock = AdClock::Manual;
  return c;
}

using Events = std::vector<std::string>;

// Run for each delivery.
class AdNetworkTest : public TestSupport::HeadlessWorldTest, public ::testing::WithParamInterface<AdDelivery> {
 protected:
  bool Pumped() const { return GetParam() == AdDelivery::Pumped; }
  AdNetworkConfig Wall() const { return ::Wall(GetParam()); }
  AdNetworkConfig Manual() const { return ::Manual(GetParam()); }
  // The thread that raises the events of `network`: its worker, or this test's, which pumps it.
  std::thread::id DeliveryThread(const AdNetwork& network) const {
    return Pumped() ? std::this_thread::get_id() : network.WorkerThreadId();
  }
};

TEST_P(AdNetworkTest, AnInterstitialLoadsAfterItsLatency) {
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
  EXPECT_EQ(r.Threads()[0], DeliveryThread(network));
  EXPECT_EQ(network.Config().delivery, GetParam());
  if (!Pumped()) {
    EXPECT_NE(r.Threads()[0], std::this_thread::get_id());
  }

  // The request reached the network as it was built; a load while loaded is ignored.
  ad->LoadAd(TestRequest());
  auto loads = network.Loads();
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].kind, AdKind::Interstitial);
  EXPECT_EQ(loads[0].adUnitId, "unit-a");
  EXPECT_EQ(loads[0].testDevices, std::vector<std::string>{"SIMULATOR"});
  EXPECT_TRUE(ad->IsLoaded());
}

TEST_P(AdNetworkTest, WithTheWallClockWaitIdleReturnsOnceDueEventsAreDelivered) {
  AdNetworkConfig c = Wall();
  c.interstitialLatency = 0;
  AdNetwork network(c);
  auto ad = network.CreateInterstitial("unit-a");
  Recorder r;
  Watch(*ad, r);
  ad->LoadAd(TestRequest());
  network.WaitIdle();
  EXPECT_TRUE(ad->IsLoaded());
  EXPECT_EQ(r.Events(), Events{"loaded"});
  EXPECT_EQ(r.Threads()[0], DeliveryThread(network));
}

TEST_P(AdNetworkTest, FailedLoadsRaiseTheirEventAndCanBeRetried) {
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

TEST_P(AdNetworkTest, TheSameSeedFailsTheSameLoads) {
  auto outcomes = [this] {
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

TEST_P(AdNetworkTest, AShownInterstitialCoversTheScreenUntilItIsClosed) {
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

TEST_P(AdNetworkTest, AnAdvertThatIsNotLoadedShowsNothing) {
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

TEST_P(AdNetworkTest, ARewardedVideoRewardsOnlyWhenWatchedToItsEnd) {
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
    for (auto id : r.Threads()) EXPECT_EQ(id, DeliveryThread(network));
  }
}

TEST_P(AdNetworkTest, TheRewardedVideoIsOneSharedObjectThatKeepsItsLoadInFlight) {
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

TEST_P(AdNetworkTest, DroppingAnInterstitialWhileItLoadsIsSafe) {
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

// Natively only: a worker thread and a thread that shuts the network down.
class AdNetworkWorkerTest : public TestSupport::HeadlessWorldTest {
 protected:
  void SetUp() override {
    HeadlessWorldTest::SetUp();
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the web build has no threads";
#endif
  }
};

TEST_F(AdNetworkWorkerTest, ShutdownWaitsForTheHandlerInProgressAndDropsWhatIsPending) {
  // Wall clock: the interstitial loads at once, the video never in this test.
  AdNetworkConfig config = Wall(AdDelivery::Worker);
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

TEST_P(AdNetworkTest, ShutdownDropsWhatIsPendingAndAStoppedNetworkDoesNothing) {
  AdNetworkConfig config = Wall();
  config.interstitialLatency = 0;
  config.videoLatency = 1e6;
  auto network = std::make_unique<AdNetwork>(config);
  auto ad = network->CreateInterstitial("unit");
  Recorder r;
  Watch(*ad, r);
  ad->LoadAd(TestRequest());
  network->WaitIdle();
  ASSERT_TRUE(ad->IsLoaded());
  auto video = network->RewardedVideo();
  Recorder late;
  Watch(*video, late);
  video->LoadAd(TestRequest(), "unit");
  auto shown = network->CreateInterstitial("unit");
  Watch(*shown, late);
  network->Shutdown();
  EXPECT_FALSE(network->IsRunning());

  network->Shutdown();
  network->WaitIdle();  // returns at once
  Step(2);              // a frame pumps nothing either
  shown->LoadAd(TestRequest());
  EXPECT_EQ(shown->State(), AdState::Idle);
  EXPECT_EQ(network->Loads().size(), 2u);
  network.reset();
  Step();
  EXPECT_EQ(r.Events(), Events{"loaded"});
  EXPECT_TRUE(late.Events().empty());
  EXPECT_EQ(video->State(), AdState::Loading);
  EXPECT_TRUE(ad->IsLoaded());
  EXPECT_FALSE(ad->Show());
}

// A handler cannot wait for the network it runs in: the calls are refused and said in the log,
// and the network goes on.
TEST_P(AdNetworkTest, AHandlerCannotAdvanceWaitForOrShutDownItsNetwork) {
  AdNetwork network(Manual());
  auto ad = network.CreateInterstitial("unit");
  int calls = 0;
  ad->Loaded.Subscribe([&](InterstitialAd&) {
    ++calls;
    network.Advance(10);
    network.WaitIdle();
    network.Shutdown();
  });
  ad->LoadAd(TestRequest());
  network.Advance(2);
  MainThread::RunPending();  // what the worker had to say is logged on the main thread
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(network.IsRunning());
  EXPECT_DOUBLE_EQ(network.Now(), 2);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "AdNetwork::Advance cannot be called from an advert event handler"));
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "AdNetwork::WaitIdle cannot be called from an advert event handler"));
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "cannot be shut down from one of its own handlers"));
  EXPECT_TRUE(ad->Show());
  network.WaitIdle();
  EXPECT_TRUE(network.IsShowing());
}

TEST_P(AdNetworkTest, TheCurrentNetworkIsTheNewestAlive) {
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
  EXPECT_EQ(fallback.Config().delivery, AdNetworkConfig{}.delivery);
  EXPECT_EQ(&AdNetwork::Current(), &fallback);
}

// The manual clock moved in steps of different lengths: every event arrives during the first
// Advance whose target reaches its due time (never before, never later, exactly once), handlers see
// the clock at that due time, and the order is that of due time (equal times: the order queued). The
// events come from loads and shows started by handlers (due inside the same Advance), from the main
// thread between advances (due later), and from a show on the main thread (due at once).
TEST_P(AdNetworkTest, ManualClockDeliversEachEventAtTheAdvanceThatReachesIt) {
  struct Case {
    const char* name;
    std::vector<double> steps;  // repeated in turn
  };
  const Case cases[] = {
      {"quarter seconds", {0.25}},
      {"frames of 1/60 s", {1.0 / 60}},
      {"uneven steps", {0.7, 0.05, 1.3, 0.001}},
      {"steps that land just past each event", {1.5000001, 2.9999998, 0.4}},
      {"one long step takes several events", {20}},
  };
  struct Arrival {
    std::string event;
    int advance;  // the Advance in progress when it arrived
    double now;   // the network's clock seen by the handler
    std::thread::id thread;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdNetworkConfig config = Manual();
    config.interstitialLatency = 1.5;
    config.videoLatency = 2.5;
    config.interstitialDisplaySeconds = 3;
    config.videoLength = 4;
    AdNetwork network(config);
    std::atomic<int> advance{-1};
    std::mutex lock;
    std::vector<Arrival> arrivals;
    auto arrive = [&](std::string event) {
      std::lock_guard<std::mutex> g(lock);
      arrivals.push_back({std::move(event), advance.load(), network.Now(), std::this_thread::get_id()});
    };
    auto arrived = [&](const std::string& event) {
      std::lock_guard<std::mutex> g(lock);
      return std::any_of(arrivals.begin(), arrivals.end(), [&](const Arrival& a) { return a.event == event; });
    };

    // A loads, its handler shows it; when it closes its handler loads the video.
    auto a = network.CreateInterstitial("unit-a");
    auto b = network.CreateInterstitial("unit-b");
    auto video = network.RewardedVideo();
    a->Loaded.Subscribe([&](InterstitialAd& ad) {
      arrive("a loaded");
      EXPECT_TRUE(ad.Show());
    });
    a->Opened.Subscribe([&](InterstitialAd&) { arrive("a opened"); });
    a->Closed.Subscribe([&](InterstitialAd&) {
      arrive("a closed");
      video->LoadAd(TestRequest(), "video");
    });
    b->Loaded.Subscribe([&](InterstitialAd&) { arrive("b loaded"); });
    video->Loaded.Subscribe([&](RewardedVideoAd&) { arrive("video loaded"); });
    video->Opened.Subscribe([&](RewardedVideoAd&) { arrive("video opened"); });
    video->Rewarded.Subscribe([&](RewardedVideoAd&, const AdReward&) { arrive("video rewarded"); });
    video->Closed.Subscribe([&](RewardedVideoAd&) { arrive("video closed"); });

    struct Expected {
      std::string event;
      double due;
    };
    std::vector<Expected> expected{{"a loaded", 1.5}, {"a opened", 1.5}, {"a closed", 4.5}, {"video loaded", 7.0}};
    a->LoadAd(TestRequest());

    std::vector<double> clocks;  // the clock after each Advance, summed as the network sums it
    double clock = 0;
    int videoShownAfter = -1;
    for (int i = 0; clock < 30; ++i) {
      ASSERT_LT(i, 5000);
      advance = i;
      const double step = c.steps[static_cast<std::size_t>(i) % c.steps.size()];
      network.Advance(step);
      clock += step;
      clocks.push_back(clock);
      EXPECT_DOUBLE_EQ(network.Now(), clock);
      // Between advances the main thread starts a load, and shows the video once it is loaded.
      if (clock >= 2 && b->State() == AdState::Idle) {
        b->LoadAd(TestRequest());
        expected.push_back({"b loaded", clock + 1.5});
      }
      if (videoShownAfter < 0 && arrived("video loaded")) {
        ASSERT_TRUE(video->Show());
        videoShownAfter = i;
        expected.push_back({"video opened", clock});
        expected.push_back({"video rewarded", clock + 4});
        expected.push_back({"video closed", clock + 4});
      }
    }
    ASSERT_GE(videoShownAfter, 0);
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Expected& x, const Expected& y) { return x.due < y.due; });

    std::lock_guard<std::mutex> g(lock);
    ASSERT_EQ(arrivals.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      const Expected& e = expected[k];
      const Arrival& got = arrivals[k];
      SCOPED_TRACE(e.event);
      EXPECT_EQ(got.event, e.event);
      EXPECT_DOUBLE_EQ(got.now, e.due);
      EXPECT_EQ(got.thread, DeliveryThread(network));
      if (e.event == "video opened") {
        // Due at once: the worker may deliver it before the next Advance starts, at the latest
        // during it; pumped, the next Advance delivers it.
        if (Pumped()) {
          EXPECT_EQ(got.advance, videoShownAfter + 1);
        }
        EXPECT_GE(got.advance, videoShownAfter);
        EXPECT_LE(got.advance, videoShownAfter + 1);
        continue;
      }
      const int reaching = static_cast<int>(
          std::find_if(clocks.begin(), clocks.end(), [&](double t) { return t >= e.due; }) - clocks.begin());
      EXPECT_EQ(got.advance, reaching) << "due at " << e.due;
    }
  }
}

// Advances that reach nothing leave due times where they were: many small steps up to the latency
// and a zero step at the end deliver the load exactly when the clock gets there.
TEST_P(AdNetworkTest, AdvancesThatReachNothingDeliverNothing) {
  AdNetworkConfig config = Manual();
  config.interstitialLatency = 1;
  AdNetwork network(config);
  auto ad = network.CreateInterstitial("unit");
  Recorder r;
  Watch(*ad, r);
  ad->LoadAd(TestRequest());
  for (int i = 0; i < 7; ++i) {
    network.Advance(0.125);
    network.Advance(0);
    network.Advance(-1);  // a negative step does not move the clock
  }
  EXPECT_DOUBLE_EQ(network.Now(), 0.875);
  EXPECT_TRUE(r.Events().empty());
  EXPECT_EQ(ad->State(), AdState::Loading);
  network.Advance(0.125);
  EXPECT_EQ(r.Events(), Events{"loaded"});
  EXPECT_TRUE(ad->IsLoaded());
}

TEST_P(AdNetworkTest, AdvanceNeedsTheManualClock) {
  AdNetwork network(Wall());
  network.Advance(100);
  EXPECT_TRUE(mLog.Contains(LogLevel::Error, "manual clock"));
}

#ifdef __EMSCRIPTEN__
INSTANTIATE_TEST_SUITE_P(Delivery, AdNetworkTest, ::testing::Values(AdDelivery::Pumped),
                         [](const auto&) { return std::string("Pumped"); });
#else
INSTANTIATE_TEST_SUITE_P(Delivery, AdNetworkTest, ::testing::Values(AdDelivery::Worker, AdDelivery::Pumped),
                         [](const auto& info) {
                           return std::string(info.param == AdDelivery::Worker ? "Worker" : "Pumped");
                         });
#endif

// What only the pumped network does: its handlers run on the thread that pumps it, inside the pump
// (Advance, WaitIdle, or the world's frame), and nothing arrives in between, even when it is due.
class PumpedAdNetworkTest : public TestSupport::HeadlessWorldTest {};

TEST_F(PumpedAdNetworkTest, EventsArriveOnlyInsideAPumpOnTheThreadThatPumps) {
  struct Case {
    const char* name;
    AdClock clock;
    std::function<void(AdNetwork&)> pump;
  };
  const Case cases[] = {
      {"Advance", AdClock::Manual, [](AdNetwork& n) { n.Advance(0.5); }},
      {"WaitIdle", AdClock::Wall, [](AdNetwork& n) { n.WaitIdle(); }},
      {"a frame, wall clock", AdClock::Wall, [this](AdNetwork&) { Step(); }},
      {"a frame, manual clock", AdClock::Manual, [this](AdNetwork&) { Step(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdNetworkConfig config = c.clock == AdClock::Manual ? Manual(AdDelivery::Pumped) : Wall(AdDelivery::Pumped);
    config.interstitialLatency = 0;  // due at once
    AdNetwork network(config);
    ASSERT_EQ(network.Config().delivery, AdDelivery::Pumped);
    EXPECT_EQ(network.WorkerThreadId(), std::thread::id{});
    auto ad = network.CreateInterstitial("unit");
    Recorder r;
    Watch(*ad, r);
    bool pumping = false;
    std::vector<bool> insidePump;
    auto note = [&](InterstitialAd&) { insidePump.push_back(pumping); };
    ad->Loaded.Subscribe(note);
    ad->Opened.Subscribe(note);
    auto pump = [&] {
      pumping = true;
      c.pump(network);
      pumping = false;
    };

    ad->LoadAd(TestRequest());
    ASSERT_EQ(ad->State(), AdState::Loading);  // due, not delivered
    EXPECT_TRUE(r.Events().empty());
    pump();
    EXPECT_EQ(r.Events(), Events{"loaded"});
    ASSERT_TRUE(ad->Show());
    EXPECT_TRUE(network.IsShowing());
    EXPECT_EQ(r.Events(), Events{"loaded"}) << "opened before a pump";
    pump();
    EXPECT_EQ(r.Events(), (Events{"loaded", "opened"}));
    pump();  // once each
    EXPECT_EQ(r.Events(), (Events{"loaded", "opened"}));
    EXPECT_EQ(insidePump, (std::vector<bool>{true, true}));
    for (auto id : r.Threads()) EXPECT_EQ(id, std::this_thread::get_id());
  }
}

// On the wall clock a pump delivers what was due when it began: a handler that keeps failing and
// reloading at once cannot hold the frame for ever, it goes on one load a pump.
TEST_F(PumpedAdNetworkTest, WhatAHandlerMakesDueOnTheWallClockComesWithTheNextPump) {
  AdNetworkConfig config = Wall(AdDelivery::Pumped);
  config.interstitialLatency = 0;
  config.failureChance = 1;
  AdNetwork network(config);
  auto ad = network.CreateInterstitial("unit");
  int failures = 0;
  ad->FailedToLoad.Subscribe([&](InterstitialAd& a, const AdError&) {
    ++failures;
    a.LoadAd(TestRequest());
  });
  ad->LoadAd(TestRequest());
  for (int frame = 1; frame <= 3; ++frame) {
    Step();
    EXPECT_EQ(failures, frame);
  }
  EXPECT_EQ(ad->State(), AdState::Loading);
}

// A network asked for a worker where no thread can start (the web build) is pumped, and says so.
TEST_F(PumpedAdNetworkTest, WhereNoThreadStartsAWorkerNetworkIsPumped) {
#ifndef __EMSCRIPTEN__
  GTEST_SKIP() << "threads start in the native build";
#endif
  AdNetworkConfig config = Manual(AdDelivery::Worker);
  AdNetwork network(config);
  EXPECT_EQ(network.Config().delivery, AdDelivery::Pumped);
  EXPECT_TRUE(mLog.Contains(LogLevel::Warning, "could not start its thread"));
  auto ad = network.CreateInterstitial("unit");
  ad->LoadAd(TestRequest());
  network.Advance(1.5);
  EXPECT_TRUE(ad->IsLoaded());
}

}  // namespace
