#pragma once
// Everything in the game runs on the main thread. Work that arrives from another thread (an advert
// network's callbacks, a loader) is posted here and runs on the main thread at the start of the next
// frame, right after input is sampled, in the order it was posted.

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Host {

class MainThread {
 public:
  // Safe from any thread.
  static void Post(std::function<void()> work);
  // Runs what was posted so far (the world calls it each frame). Work posted while this runs waits
  // for the next call.
  static void RunPending();
  static std::size_t PendingCount();
  // The thread that first configured the application (or ran a frame) is the main thread.
  static bool IsMainThread();
  static void MarkCurrentAsMain();
};

}  // namespace Host
