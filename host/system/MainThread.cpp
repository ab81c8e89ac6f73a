/*
 * Lets threads queue work that RunPending later carries out on the thread calling it: first the
 * frame callbacks, then one batch of posted work. A single mutex guards the lists, but the work
 * itself runs with it released, so that it can post more or change the callbacks without deadlock.
 */
#include "host/system/MainThread.h"

#include <atomic>
#include <memory>
#include <utility>

#include "host/system/Log.h"

namespace Host {
namespace {
struct Queue {
  std::mutex lock;
  std::vector<std::function<void()>> pending;
  std::vector<std::function<void()>> running;
  // Frame callbacks; shared, so that a frame calls them outside the lock while they may be removed.
  std::vector<std::pair<std::uint64_t, std::shared_ptr<std::function<void()>>>> callbacks;
  std::vector<std::shared_ptr<std::function<void()>>> calling;  // kept, so a frame allocates nothing
  bool inCallbacks = false;
  std::uint64_t nextCallback = 0;
  std::atomic<bool> hasMain{false};
  std::thread::id main;
};
Queue& Q() {
  static Queue q;
  return q;
}
}  // namespace

void MainThread::Post(std::function<void()> work) {
  if (!work) return;
  auto& q = Q();
  std::lock_guard<std::mutex> g(q.lock);
  q.pending.push_back(std::move(work));
}

namespace {
void RunLogged(const std::function<void()>& work, const char* what) {
  try {
    // An exception stops here, so later work still runs and RunPending gets to clear inCallbacks.
    work();
  } catch (const std::exception& e) {
    Log::Error(std::string(what) + " failed: " + e.what());
  } catch (...) {
    Log::Error(std::string(what) + " failed");
  }
}
}  // namespace

void MainThread::RunPending() {
  auto& q = Q();
  bool callbacks = false;
  {
    std::lock_guard<std::mutex> g(q.lock);
    // A callback that runs the pending work itself does not run the callbacks again.
    if (!q.inCallbacks && !q.callbacks.empty()) {
      q.inCallbacks = callbacks = true;
      // A callback removed during the frame is still called from this copy; one added waits for
      // the next frame.
      for (auto& [token, work] : q.callbacks) q.calling.push_back(work);
    }
  }
  if (callbacks) {
    for (auto& work : q.calling) RunLogged(*work, "A frame callback of the main thread");
    std::lock_guard<std::mutex> g(q.lock);
    q.calling.clear();
    q.inCallbacks = false;
  }
  {
    std::lock_guard<std::mutex> g(q.lock);
    if (q.pending.empty()) return;
    // Swapped after the callbacks, so what they post runs in this same call. If A in a batch posts
    // C, C waits in pending for the next call.
    q.running.swap(q.pending);
  }
  for (auto& work : q.running) RunLogged(work, "Work posted to the main thread");
  q.running.clear();
}

std::uint64_t MainThread::AddFrameCallback(std::function<void()> work) {
  if (!work) return 0;
  auto& q = Q();
  std::lock_guard<std::mutex> g(q.lock);
  // Tokens start at 1, leaving 0 to mean that empty work was refused.
  q.callbacks.emplace_back(++q.nextCallback, std::make_shared<std::function<void()>>(std::move(work)));
  return q.nextCallback;
}

void MainThread::RemoveFrameCallback(std::uint64_t token) {
  auto& q = Q();
  // Declared before the guard, so destroyed after it unlocks.
  std::shared_ptr<std::function<void()>> removed;  // released outside the lock
  std::lock_guard<std::mutex> g(q.lock);
  for (auto it = q.callbacks.begin(); it != q.callbacks.end(); ++it)
    if (it->first == token) {
      removed = std::move(it->second);
      q.callbacks.erase(it);
      return;
    }
}

std::size_t MainThread::PendingCount() {
  auto& q = Q();
  std::lock_guard<std::mutex> g(q.lock);
  return q.pending.size();
}

void MainThread::MarkCurrentAsMain() {
  auto& q = Q();
  q.main = std::this_thread::get_id();
  // Set after the id, so a thread that sees true also sees the id.
  q.hasMain = true;
}

bool MainThread::IsMainThread() {
  auto& q = Q();
  // Until a thread is marked, every thread counts as main.
  return !q.hasMain || q.main == std::this_thread::get_id();
}

}  // namespace Host
