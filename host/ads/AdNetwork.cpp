#include "host/ads/AdNetwork.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <random>
#include <system_error>
#include <type_traits>

#include "host/system/Log.h"
#include "host/system/MainThread.h"

namespace Host {

namespace {

// The host log is not thread-safe: anything said off the main thread is said there.
void Report(LogLevel level, std::string message) {
  if (MainThread::IsMainThread()) Log::Write(level, message);
  else MainThread::Post([level, message = std::move(message)] { Log::Write(level, message); });
}

// Networks alive, oldest first; the last is the current one.
std::mutex& NetworksLock() {
  static std::mutex lock;
  return lock;
}
std::vector<AdNetwork*>& Networks() {
  static std::vector<AdNetwork*> networks;
  return networks;
}

}  // namespace

namespace detail {

// The network's state, shared by the network and its ad objects; one lock guards all of it,
// including the state fields of the ad objects.
class AdCore {
 public:
  // Runs under the lock at the event's due time and returns what to call once the lock is released
  // (empty when the event turned out to be stale).
  using Fire = std::function<std::function<void()>()>;

  explicit AdCore(const AdNetworkConfig& config)
      : config(config), rng(config.seed), start(std::chrono::steady_clock::now()) {}

  // Starts delivering: the worker thread, or the main thread's frame callback that pumps the
  // network. Where no thread can be started the network is pumped instead; the delivery used.
  AdDelivery Start(const std::shared_ptr<AdCore>& self) {
    std::unique_lock<std::mutex> lock(mutex);
    running = true;
    if (config.delivery == AdDelivery::Worker) {
      try {
        worker = std::thread([this] { Run(); });
        workerId = worker.get_id();
        return AdDelivery::Worker;
      } catch (const std::system_error& e) {
        Report(LogLevel::Warning, std::string("The advert network could not start its thread (") + e.what() +
                                      "); its events come each frame on the main thread");
      }
    }
    pumped = true;
    lock.unlock();
    std::weak_ptr<AdCore> weak = self;
    const std::uint64_t token = MainThread::AddFrameCallback([weak] {
      if (auto core = weak.lock()) core->PumpFromFrame();
    });
    lock.lock();
    frameCallback = token;
    return AdDelivery::Pumped;
  }

  void Stop() {
    std::vector<Entry> dropped;
    std::uint64_t callback = 0;
    {
      std::unique_lock<std::mutex> lock(mutex);
      if (stopping || !running) return;
      if (InHandler()) {
        Report(LogLevel::Error, "The advert network cannot be shut down from one of its own handlers");
        return;
      }
      stopping = true;
      running = false;
      dropped.swap(queue);
      screen = AdScreen{};
      screenClose = nullptr;
      callback = std::exchange(frameCallback, 0);
      // A pump on another thread stops after the handler it is running, which ends first.
      if (pumped) idle.wait(lock, [&] { return delivering == 0 && pumper == std::thread::id{}; });
    }
    if (pumped) {
      MainThread::RemoveFrameCallback(callback);
      return;
    }
    wake.notify_all();
    idle.notify_all();
    worker.join();
  }

  std::shared_ptr<InterstitialAd> MakeInterstitial(std::shared_ptr<AdCore> self, std::string_view unit) {
    return std::make_shared<InterstitialAd>(InterstitialAd::Key{}, std::move(self), std::string(unit));
  }
  std::shared_ptr<RewardedVideoAd> MakeVideo(std::shared_ptr<AdCore> self) {
    return std::make_shared<RewardedVideoAd>(RewardedVideoAd::Key{}, std::move(self));
  }

  double NowLocked() const {
    if (config.clock == AdClock::Manual) return now;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // Whether the calling thread is inside one of the network's handlers (under the lock).
  bool InHandler() const {
    if (pumped) return pumper == std::this_thread::get_id();
    return std::this_thread::get_id() == workerId;
  }

  // Queues `fire` to run `delay` seconds from now (under the lock). Delays are kept within what the
  // wall clock's wait can express; a negative or NaN one means now.
  void ScheduleLocked(double delay, Fire fire) {
    if (!(delay > 0)) delay = 0;
    delay = std::min(delay, 1e9);
    queue.push_back(Entry{NowLocked() + delay, ++sequence, std::move(fire)});
    std::push_heap(queue.begin(), queue.end(), Later);
    // The worker sleeps until the earliest event is due, so only a new earliest one can need it
    // sooner. On the manual clock nothing later than the clock's target is due before an Advance
    // reaches it, and Advance wakes the worker then.
    const Entry& first = queue.front();
    if (pumped || first.order != sequence) return;
    if (config.clock == AdClock::Manual && first.due > target) return;
    wake.notify_one();
  }

  // Whether the next load fails, and how (under the lock; decided when the load starts, so a seeded
  // network fails the same loads every run).
  bool DecideFailureLocked(const std::string& unit, AdError& error) {
    if (unit.empty()) {
      error = {AdError::InvalidRequest, "the request names no ad unit"};
      return true;
    }
    if (failNext > 0) {
      --failNext;
      error = {AdError::NetworkError, "the network could not be reached"};
      return true;
    }
    if (config.failureChance > 0 && std::uniform_real_distribution<double>(0, 1)(rng) < config.failureChance) {
      error = {AdError::NoFill, "no advert is available for this unit"};
      return true;
    }
    return false;
  }

  void RecordLoadLocked(AdKind kind, const std::string& unit, const AdRequest& request) {
    loads.push_back(AdLoadRecord{kind, unit, request.TestDevices()});
  }

  // Puts an advert on screen (under the lock); `close` raises the ad's Closed event when it goes.
  std::uint64_t OpenScreenLocked(AdKind kind, std::string unit, double seconds, std::function<void()> close) {
    screen.kind = kind;
    screen.adUnitId = std::move(unit);
    screenSince = NowLocked();
    screenUntil = seconds > 0 ? screenSince + seconds : -1;
    screenClose = std::move(close);
    return ++screenSession;
  }

  std::function<void()> CloseScreenLocked() {
    screen = AdScreen{};
    ++screenSession;
    return std::exchange(screenClose, nullptr);
  }

  // Interstitial operations.
  void Load(InterstitialAd& ad, const AdRequest& request) {
    std::lock_guard<std::mutex> g(mutex);
    LoadLocked(ad, AdKind::Interstitial, config.interstitialLatency, request, {});
  }

  // Either kind: the request recorded, the outcome decided now and announced after `latency`.
  template <class Ad>
  void LoadLocked(Ad& ad, AdKind kind, double latency, const AdRequest& request, std::string_view unit) {
    if (!running || ad.mState == AdState::Loading || ad.mState == AdState::Loaded) return;
    ad.mState = AdState::Loading;
    // A video's unit is given with each load; an interstitial's with the object.
    if constexpr (std::is_same_v<Ad, RewardedVideoAd>) ad.mAdUnitId = std::string(unit);
    const std::uint64_t serial = ++ad.mLoadSerial;
    RecordLoadLocked(kind, ad.mAdUnitId, request);
    AdError error;
    const bool fails = DecideFailureLocked(ad.mAdUnitId, error);
    std::weak_ptr<Ad> weak = ad.weak_from_this();
    ScheduleLocked(latency, [weak, serial, fails, error]() -> std::function<void()> {
      auto ad = weak.lock();
      if (!ad) return {};
      // A stale result; the ad is still released outside the lock.
      if (ad->mLoadSerial != serial || ad->mState != AdState::Loading) return [ad] {};
      ad->mState = fails ? AdState::Failed : AdState::Loaded;
      if (fails) return [ad, error] { ad->FailedToLoad.Raise(*ad, error); };
      return [ad] { ad->Loaded.Raise(*ad); };
    });
  }

  bool Show(InterstitialAd& ad) {
    std::lock_guard<std::mutex> g(mutex);
    const double seconds = config.interstitialDisplaySeconds;
    const std::uint64_t session = OpenLocked(ad, AdKind::Interstitial, seconds);
    if (session == 0) return false;
    if (seconds > 0)
      ScheduleLocked(seconds, [this, session]() -> std::function<void()> {
        if (session != screenSession) return {};  // closed already
        return CloseScreenLocked();
      });
    return true;
  }

  // Either kind: a loaded advert takes the free screen for `seconds` and is told it opened; the
  // screen's session, or 0 when it cannot be shown.
  template <class Ad>
  std::uint64_t OpenLocked(Ad& ad, AdKind kind, double seconds) {
    if (!running || ad.mState != AdState::Loaded || screen.kind != AdKind::None) return 0;
    ad.mState = AdState::Shown;
    std::weak_ptr<Ad> weak = ad.weak_from_this();
    auto closed = [weak] {
      if (auto a = weak.lock()) a->Closed.Raise(*a);
    };
    const std::uint64_t session = OpenScreenLocked(kind, ad.mAdUnitId, seconds, closed);
    ScheduleLocked(0, [weak]() -> std::function<void()> {
      return [weak] {
        if (auto a = weak.lock()) a->Opened.Raise(*a);
      };
    });
    return session;
  }

  // Rewarded-video operations.
  void Load(RewardedVideoAd& video, const AdRequest& request, std::string_view unit) {
    std::lock_guard<std::mutex> g(mutex);
    LoadLocked(video, AdKind::RewardedVideo, config.videoLatency, request, unit);
  }

  bool Show(RewardedVideoAd& video) {
    std::lock_guard<std::mutex> g(mutex);
    const double length = config.videoLength;
    const std::uint64_t session = OpenLocked(video, AdKind::RewardedVideo, length);
    if (session == 0) return false;
    std::weak_ptr<RewardedVideoAd> weak = video.weak_from_this();
    // Played to its end: the reward, then the network closes the video.
    ScheduleLocked(length, [this, session, weak]() -> std::function<void()> {
      if (session != screenSession) return {};  // closed early: no reward
      std::function<void()> close = CloseScreenLocked();
      AdReward reward = config.reward;
      return [weak, reward, close] {
        if (auto v = weak.lock()) v->Rewarded.Raise(*v, reward);
        if (close) close();
      };
    });
    return true;
  }

  bool CloseFromApp() {
    std::lock_guard<std::mutex> g(mutex);
    if (!running || screen.kind == AdKind::None) return false;
    std::function<void()> close = CloseScreenLocked();
    // Closed is raised on the worker like every other event.
    ScheduleLocked(0, [close]() -> std::function<void()> { return close; });
    return true;
  }

  AdScreen ScreenLocked() const {
    AdScreen s = screen;
    if (s.kind == AdKind::None) return s;
    const double t = NowLocked();
    s.elapsed = t - screenSince;
    s.remaining = screenUntil < 0 ? -1 : std::max(0.0, screenUntil - t);
    return s;
  }

  // Manual clock: moves the target on by `seconds`; true when no event is due by then and the worker
  // has nothing left to do, so the clock moves without waking it (a frame then costs no system call).
  bool AdvanceLocked(double seconds) {
    const bool caughtUp = delivering == 0 && now >= target;
    if (seconds > 0) target += seconds;
    if (!running) return true;
    if (!caughtUp || (!queue.empty() && queue.front().due <= target)) return false;
    now = target;
    return true;
  }

  // Manual clock: whether everything due by the target time has been delivered.
  bool IdleLocked(double limit) const {
    if (!running) return true;
    if (delivering > 0) return false;
    if (config.clock == AdClock::Manual && now < target) return false;
    return queue.empty() || queue.front().due > limit;
  }

  void WaitIdle(std::unique_lock<std::mutex>& lock) {
    if (pumped) return PumpLocked(lock);
    const double limit = config.clock == AdClock::Manual ? target : NowLocked();
    idle.wait(lock, [&] { return IdleLocked(limit); });
  }

  // Pumped delivery: raises on the calling thread, one at a time and in order of due time, every
  // event due by the clock's target (manual) or by the time of the call (wall clock; what a handler
  // makes due waits for the next pump, so handlers that keep making events cannot hold the frame).
  void PumpLocked(std::unique_lock<std::mutex>& lock) {
    // A pump on another thread (natively) finishes first: handlers never run two at a time.
    idle.wait(lock, [&] { return pumper == std::thread::id{}; });
    if (!running) return;
    const bool manual = config.clock == AdClock::Manual;
    const double wallLimit = NowLocked();
    // On the wall clock only what was queued before the pump: a coarse clock (a browser's) may not
    // have moved while a handler queued an event due at once.
    const std::uint64_t lastQueued = sequence;
    pumper = std::this_thread::get_id();
    while (running && !queue.empty() &&
           (manual ? queue.front().due <= target : queue.front().due <= wallLimit && queue.front().order <= lastQueued)) {
      Entry entry = PopLocked();
      if (manual) now = std::max(now, entry.due);
      std::function<void()> deliver = entry.fire();
      if (deliver) DeliverLocked(lock, deliver);
    }
    if (manual && running) now = std::max(now, target);
    pumper = std::thread::id{};
    idle.notify_all();
  }

  // The main thread's frame callback: a frame with nothing due costs one look at the queue.
  void PumpFromFrame() {
    std::unique_lock<std::mutex> lock(mutex);
    if (!running || pumper != std::thread::id{}) return;
    const double limit = config.clock == AdClock::Manual ? target : NowLocked();
    if (queue.empty() || queue.front().due > limit) return;
    PumpLocked(lock);
  }

  std::mutex mutex;
  const AdNetworkConfig config;
  std::condition_variable wake;  // the worker: new events, a clock move, a stop
  std::condition_variable idle;  // whoever waits for the worker to catch up
  bool running = false;
  bool stopping = false;
  double now = 0;     // manual clock
  double target = 0;  // manual clock: the time Advance asked for
  int delivering = 0;
  int failNext = 0;
  std::mt19937 rng;
  std::vector<AdLoadRecord> loads;
  std::thread worker;
  std::thread::id workerId;
  bool pumped = false;         // no worker: events are raised by whoever pumps the network
  std::thread::id pumper;      // the thread pumping now, if any
  std::uint64_t frameCallback = 0;

  AdScreen screen;
  double screenSince = 0;
  double screenUntil = -1;
  std::uint64_t screenSession = 0;
  std::function<void()> screenClose;

 private:
  struct Entry {
    double due;
    std::uint64_t order;  // equal due times are delivered in the order they were queued
    Fire fire;
  };
  static bool Later(const Entry& a, const Entry& b) { return a.due != b.due ? a.due > b.due : a.order > b.order; }

  Entry PopLocked() {
    std::pop_heap(queue.begin(), queue.end(), Later);
    Entry entry = std::move(queue.back());
    queue.pop_back();
    return entry;
  }

  // Calls what an event delivers with the lock released.
  void DeliverLocked(std::unique_lock<std::mutex>& lock, std::function<void()>& deliver) {
    ++delivering;
    lock.unlock();
    try {
      deliver();
    } catch (const std::exception& e) {
      Report(LogLevel::Error, std::string("An advert event handler failed: ") + e.what());
    } catch (...) {
      Report(LogLevel::Error, "An advert event handler failed");
    }
    deliver = nullptr;  // what the handlers captured goes before the lock is taken again
    lock.lock();
    --delivering;
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
      const bool manual = config.clock == AdClock::Manual;
      const double limit = manual ? target : NowLocked();
      if (!queue.empty() && queue.front().due <= limit) {
        Entry entry = PopLocked();
        if (manual) now = std::max(now, entry.due);
        std::function<void()> deliver = entry.fire();
        if (deliver) DeliverLocked(lock, deliver);
        continue;
      }
      if (manual) now = std::max(now, target);
      idle.notify_all();
      if (manual || queue.empty()) wake.wait(lock);
      else
        wake.wait_until(lock, start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double>(queue.front().due)));
    }
    idle.notify_all();
  }

  std::vector<Entry> queue;  // a heap, earliest first
  std::uint64_t sequence = 0;
  const std::chrono::steady_clock::time_point start;
};

}  // namespace detail

// Requests.

AdRequest::Builder& AdRequest::Builder::AddTestDevice(std::string_view deviceId) {
  mTestDevices.emplace_back(deviceId);
  return *this;
}

AdRequest AdRequest::Builder::Build() const {
  AdRequest r;
  r.mTestDevices = mTestDevices;
  return r;
}

bool AdRequest::IsTestDevice(std::string_view deviceId) const {
  return std::find(mTestDevices.begin(), mTestDevices.end(), deviceId) != mTestDevices.end();
}

// Interstitials.

InterstitialAd::InterstitialAd(Key, std::shared_ptr<detail::AdCore> core, std::string adUnitId)
    : mCore(std::move(core)), mAdUnitId(std::move(adUnitId)) {}

void InterstitialAd::LoadAd(const AdRequest& request) { mCore->Load(*this, request); }

bool InterstitialAd::IsLoaded() const { return State() == AdState::Loaded; }

AdState InterstitialAd::State() const {
  std::lock_guard<std::mutex> g(mCore->mutex);
  return mState;
}

bool InterstitialAd::Show() { return mCore->Show(*this); }

// The rewarded video.

RewardedVideoAd::RewardedVideoAd(Key, std::shared_ptr<detail::AdCore> core) : mCore(std::move(core)) {}

void RewardedVideoAd::LoadAd(const AdRequest& request, std::string_view adUnitId) {
  mCore->Load(*this, request, adUnitId);
}

bool RewardedVideoAd::IsLoaded() const { return State() == AdState::Loaded; }

AdState RewardedVideoAd::State() const {
  std::lock_guard<std::mutex> g(mCore->mutex);
  return mState;
}

std::string RewardedVideoAd::AdUnitId() const {
  std::lock_guard<std::mutex> g(mCore->mutex);
  return mAdUnitId;
}

bool RewardedVideoAd::Show() { return mCore->Show(*this); }

// The network.

AdNetwork::AdNetwork(AdNetworkConfig config)
    : mConfig(std::move(config)), mCore(std::make_shared<detail::AdCore>(mConfig)) {
  mVideo = mCore->MakeVideo(mCore);
  mConfig.delivery = mCore->Start(mCore);
  std::lock_guard<std::mutex> g(NetworksLock());
  Networks().push_back(this);
}

AdNetwork::~AdNetwork() {
  {
    std::lock_guard<std::mutex> g(NetworksLock());
    auto& all = Networks();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
  }
  Shutdown();
}

AdNetwork& AdNetwork::Current() {
  {
    std::lock_guard<std::mutex> g(NetworksLock());
    if (!Networks().empty()) return *Networks().back();
  }
  static AdNetwork fallback;
  return fallback;
}

std::shared_ptr<InterstitialAd> AdNetwork::CreateInterstitial(std::string_view adUnitId) {
  return mCore->MakeInterstitial(mCore, adUnitId);
}

bool AdNetwork::IsShowing() const { return Screen().kind != AdKind::None; }

AdScreen AdNetwork::Screen() const {
  std::lock_guard<std::mutex> g(mCore->mutex);
  return mCore->ScreenLocked();
}

bool AdNetwork::Close() { return mCore->CloseFromApp(); }

double AdNetwork::Now() const {
  std::lock_guard<std::mutex> g(mCore->mutex);
  return mCore->NowLocked();
}

void AdNetwork::Advance(double seconds) {
  if (mConfig.clock != AdClock::Manual) {
    Report(LogLevel::Error, "AdNetwork::Advance needs the manual clock; this network follows the wall clock");
    return;
  }
  std::unique_lock<std::mutex> lock(mCore->mutex);
  if (mCore->InHandler()) {
    Report(LogLevel::Error, "AdNetwork::Advance cannot be called from an advert event handler");
    return;
  }
  if (mCore->pumped) {
    if (seconds > 0) mCore->target += seconds;
    mCore->PumpLocked(lock);
    return;
  }
  if (mCore->AdvanceLocked(seconds)) return;
  // Something is due: the worker delivers it. It is told outside the lock, so it does not wake
  // only to wait for the lock.
  lock.unlock();
  mCore->wake.notify_one();
  lock.lock();
  mCore->WaitIdle(lock);
}

void AdNetwork::WaitIdle() {
  std::unique_lock<std::mutex> lock(mCore->mutex);
  if (mCore->InHandler()) {
    Report(LogLevel::Error, "AdNetwork::WaitIdle cannot be called from an advert event handler");
    return;
  }
  mCore->WaitIdle(lock);
}

void AdNetwork::FailNextLoads(int count) {
  std::lock_guard<std::mutex> g(mCore->mutex);
  mCore->failNext = std::max(0, count);
}

std::vector<AdLoadRecord> AdNetwork::Loads() const {
  std::lock_guard<std::mutex> g(mCore->mutex);
  return mCore->loads;
}

void AdNetwork::Shutdown() { mCore->Stop(); }

bool AdNetwork::IsRunning() const {
  std::lock_guard<std::mutex> g(mCore->mutex);
  return mCore->running;
}

std::thread::id AdNetwork::WorkerThreadId() const {
  std::lock_guard<std::mutex> g(mCore->mutex);
  return mCore->workerId;
}

}  // namespace Host
