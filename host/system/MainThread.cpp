#include "host/system/MainThread.h"

#include <atomic>

#include "host/system/Log.h"

namespace Host {
namespace {
struct Queue {
  std::mutex lock;
  std::vector<std::function<void()>> pending;
  std::vector<std::function<void()>> running;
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

void MainThread::RunPending() {
  auto& q = Q();
  {
    std::lock_guard<std::mutex> g(q.lock);
    if (q.pending.empty()) return;
    q.running.swap(q.pending);
  }
  for (auto& work : q.running) {
    try {
      work();
    } catch (const std::exception& e) {
      Log::Error(std::string("Work posted to the main thread failed: ") + e.what());
    }
  }
  q.running.clear();
}

std::size_t MainThread::PendingCount() {
  auto& q = Q();
  std::lock_guard<std::mutex> g(q.lock);
  return q.pending.size();
}

void MainThread::MarkCurrentAsMain() {
  auto& q = Q();
  q.main = std::this_thread::get_id();
  q.hasMain = true;
}

bool MainThread::IsMainThread() {
  auto& q = Q();
  return !q.hasMain || q.main == std::this_thread::get_id();
}

}  // namespace Host
