#pragma once
// The advert network: our own simulated advertising SDK. It behaves the way a mobile SDK does, so
// the code placing adverts is written against the real shape of the problem:
//
// - Loading takes time (a latency per advert kind) and may fail (a failure chance, a test switch,
//   or a request without an ad unit id).
// - Every event (loaded, failed to load, opened, rewarded, closed) is raised on the network's own
//   worker thread, never on the caller's. Code that must touch the game has to post the work to the
//   main thread itself (Host::MainThread::Post). Where there are no threads (the web build) the
//   network is pumped instead (AdDelivery::Pumped, below).
// - Showing an advert makes it modal: the network reports it as on screen until it is closed, by
//   Close() (the app or its UI) or by the network (an interstitial after its display time, a
//   rewarded video when it has played to its end). A video that plays to its end raises the reward
//   and then closes; one closed early gives no reward.
// - An interstitial is one ad object per request (CreateInterstitial); the rewarded video is one
//   ad object shared by the whole network (RewardedVideo).
//
// Lifetime: the caller owns its ad objects through std::shared_ptr. The network keeps only weak
// references to them, so dropping an ad object while its load is in flight is safe: the late event
// is discarded, nothing calls into a dead object. An ad object may outlive its network; it then
// loads and shows nothing.
//
// Clock: with AdClock::Wall the latencies are wall-clock seconds. With AdClock::Manual the network's
// clock stands still until Advance(seconds) moves it; Advance returns once the worker has delivered
// every event that became due, so tests are deterministic while events still come from the worker.
// An Advance that makes nothing due moves the clock without waking the worker, so a game that
// advances the network every frame pays no system call for the frames without an advert event.
//
// Threads: every operation is safe from any thread. Handlers run on the worker thread, one at a time
// and in order of due time. A handler may use the network and its ad objects, but must not call
// Advance, WaitIdle or Shutdown (those wait for the worker and are refused there).
//
// Pumped delivery (AdDelivery::Pumped, the default on the web, which has no threads): there is no
// worker. The same events, in the same order and with the same lifetime, modal screen and reward
// rules, are raised on the thread that pumps the network, inside the pump: each frame on the main
// thread (a frame callback of Host::MainThread, run by the world at the start of every frame), and
// in Advance and WaitIdle. Nothing is delivered between pumps. On the wall clock a pump delivers
// what is due when it starts; what its handlers make due comes with the next one. The same calls
// stay refused in handlers.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace Host {

namespace detail {
class AdCore;
}

enum class AdKind { None, Interstitial, RewardedVideo };

struct AdReward {
  std::string type;
  double amount = 0;
};

struct AdError {
  enum Code { Internal = 0, InvalidRequest = 1, NetworkError = 2, NoFill = 3 };
  Code code = Internal;
  std::string message;
};

// What an advert is asked for with. Built once, then passed to a load.
class AdRequest {
 public:
  // The test device id of the simulator and the headless host.
  static constexpr const char* SimulatorDevice = "SIMULATOR";

  class Builder {
   public:
    Builder& AddTestDevice(std::string_view deviceId);
    AdRequest Build() const;

   private:
    std::vector<std::string> mTestDevices;
  };

  const std::vector<std::string>& TestDevices() const { return mTestDevices; }
  bool IsTestDevice(std::string_view deviceId) const;

 private:
  std::vector<std::string> mTestDevices;
};

// A list of handlers that the network raises on its worker thread. Subscribing and unsubscribing are
// safe from any thread; a handler removed while the event is being raised may still receive that
// raise.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = std::uint64_t;

  AdEvent() = default;
  AdEvent(const AdEvent&) = delete;
  AdEvent& operator=(const AdEvent&) = delete;

  Token Subscribe(Handler handler) {
    std::lock_guard<std::mutex> g(mLock);
    Token t = ++mNext;
    mHandlers.emplace_back(t, std::move(handler));
    return t;
  }
  bool Unsubscribe(Token token) {
    std::lock_guard<std::mutex> g(mLock);
    for (auto it = mHandlers.begin(); it != mHandlers.end(); ++it)
      if (it->first == token) {
        mHandlers.erase(it);
        return true;
      }
    return false;
  }
  int Count() const {
    std::lock_guard<std::mutex> g(mLock);
    return static_cast<int>(mHandlers.size());
  }

 private:
  friend class detail::AdCore;
  void Raise(Args... args) const {
    std::vector<std::pair<Token, Handler>> handlers;
    {
      std::lock_guard<std::mutex> g(mLock);
      handlers = mHandlers;  // handlers may subscribe or unsubscribe while called
    }
    for (auto& [token, handler] : handlers)
      if (handler) handler(args...);
  }

  mutable std::mutex mLock;
  std::vector<std::pair<Token, Handler>> mHandlers;
  Token mNext = 0;
};

// Where an ad object is in its life. Loading or loaded ads ignore a new load; a failed or shown one
// can be loaded again.
enum class AdState { Idle, Loading, Loaded, Failed, Shown };

class InterstitialAd : public std::enable_shared_from_this<InterstitialAd> {
 public:
  class Key {
    Key() = default;
    friend class detail::AdCore;
  };
  InterstitialAd(Key, std::shared_ptr<detail::AdCore> core, std::string adUnitId);

  const std::string& AdUnitId() const { return mAdUnitId; }
  // Starts loading; ignored while a load is in flight or an advert is loaded.
  void LoadAd(const AdRequest& request);
  bool IsLoaded() const;
  AdState State() const;
  // Puts the loaded advert on screen; false (and nothing shown) when it is not loaded or another
  // advert is on screen. A shown interstitial is used up: it is no longer loaded.
  bool Show();

  AdEvent<InterstitialAd&> Loaded;
  AdEvent<InterstitialAd&, const AdError&> FailedToLoad;
  AdEvent<InterstitialAd&> Opened;
  AdEvent<InterstitialAd&> Closed;

 private:
  friend class detail::AdCore;
  std::shared_ptr<detail::AdCore> mCore;
  const std::string mAdUnitId;
  // Guarded by the network's lock.
  AdState mState = AdState::Idle;
  std::uint64_t mLoadSerial = 0;
};

class RewardedVideoAd : public std::enable_shared_from_this<RewardedVideoAd> {
 public:
  class Key {
    Key() = default;
    friend class detail::AdCore;
  };
  RewardedVideoAd(Key, std::shared_ptr<detail::AdCore> core);

  // Starts loading a video of the given ad unit; ignored while a load is in flight or a video is
  // loaded.
  void LoadAd(const AdRequest& request, std::string_view adUnitId);
  bool IsLoaded() const;
  AdState State() const;
  // The ad unit of the last load.
  std::string AdUnitId() const;
  // Plays the loaded video; false (and nothing shown) when none is loaded or another advert is on
  // screen.
  bool Show();

  AdEvent<RewardedVideoAd&> Loaded;
  AdEvent<RewardedVideoAd&, const AdError&> FailedToLoad;
  AdEvent<RewardedVideoAd&> Opened;
  // Raised when the video has played to its end, just before Closed.
  AdEvent<RewardedVideoAd&, const AdReward&> Rewarded;
  AdEvent<RewardedVideoAd&> Closed;

 private:
  friend class detail::AdCore;
  std::shared_ptr<detail::AdCore> mCore;
  // Guarded by the network's lock.
  std::string mAdUnitId;
  AdState mState = AdState::Idle;
  std::uint64_t mLoadSerial = 0;
};

enum class AdClock { Wall, Manual };

// Where the events are raised: on the network's worker thread, or by whoever pumps the network
// (each frame on the main thread, and Advance and WaitIdle). A network asked for a worker where no
// thread can be started is pumped instead, and says so once in the log.
enum class AdDelivery { Worker, Pumped };

struct AdNetworkConfig {
  AdClock clock = AdClock::Wall;
#ifdef __EMSCRIPTEN__
  AdDelivery delivery = AdDelivery::Pumped;  // the web build has no threads
#else
  AdDelivery delivery = AdDelivery::Worker;
#endif
  double interstitialLatency = 1.5;  // seconds from a load to its result
  double videoLatency = 2.5;
  // How long an interstitial stays on screen unless closed first; 0 or less: until Close().
  double interstitialDisplaySeconds = 5.0;
  double videoLength = 5.0;  // a video closed before this gives no reward
  double failureChance = 0;  // of each load failing with "no fill", drawn from `seed`
  std::uint32_t seed = 1;
  AdReward reward{"coins", 1};
};

// What is on screen, for whoever draws the covering card.
struct AdScreen {
  AdKind kind = AdKind::None;
  std::string adUnitId;
  double elapsed = 0;    // seconds on screen so far
  double remaining = 0;  // seconds until the network closes it; negative: until Close()
};

// One load the network started, in order (for tests and diagnostics).
struct AdLoadRecord {
  AdKind kind = AdKind::None;
  std::string adUnitId;
  std::vector<std::string> testDevices;
};

class AdNetwork {
 public:
  // Starts the worker thread (or, pumped, the main thread's frame callback). The newest network
  // alive is the current one.
  explicit AdNetwork(AdNetworkConfig config = {});
  // Shuts down: the worker is joined, events not yet delivered are dropped.
  ~AdNetwork();
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  // The newest network alive; when there is none, a process-wide one with the default settings,
  // made on first use and shut down at exit.
  static AdNetwork& Current();

  std::shared_ptr<InterstitialAd> CreateInterstitial(std::string_view adUnitId);
  // The one rewarded-video ad object of this network.
  std::shared_ptr<RewardedVideoAd> RewardedVideo() const { return mVideo; }

  bool IsShowing() const;
  AdScreen Screen() const;
  // Closes the advert on screen (an early close of a video gives no reward); false when none is.
  bool Close();

  // Seconds on the network's clock since it started.
  double Now() const;
  // Manual clock only: moves the clock on by `seconds` and returns once every event due by then has
  // been delivered, in order of due time (pumped: delivers them on the calling thread).
  void Advance(double seconds);
  // Returns once every event due by now has been delivered and no handler is running (pumped:
  // delivers them on the calling thread).
  void WaitIdle();

  // The next `count` loads fail with a network error (a test switch).
  void FailNextLoads(int count);
  std::vector<AdLoadRecord> Loads() const;
  // The configuration, with the delivery in use.
  const AdNetworkConfig& Config() const { return mConfig; }

  // Stops and joins the worker (pumped: waits for a handler running on another thread); pending
  // events are dropped. Safe to call more than once; refused in a handler.
  void Shutdown();
  bool IsRunning() const;
  // The worker's id; pumped, the id of no thread.
  std::thread::id WorkerThreadId() const;

 private:
  AdNetworkConfig mConfig;  // set once by the constructor
  std::shared_ptr<detail::AdCore> mCore;
  std::shared_ptr<RewardedVideoAd> mVideo;
};

}  // namespace Host
