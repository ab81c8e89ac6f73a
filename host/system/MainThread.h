#pragma once
// Everything in the game runs on the main thread. Work that arrives from another thread (an advert
// network's callbacks, a loader) is posted here and runs on the main thread at the start of the next
// frame, right after input is sampled, in the order it was posted.

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Host {

class MainThread {
 public:
  // Safe from any thread.
  static void Post(std::function<void()> work);
  // Runs the frame callbacks, then what was posted so far (the world calls it each frame). Work
  // posted by a frame callback runs in the same call; work posted by posted work waits for the next.
  static void RunPending();
  // Work run at the start of every RunPending, that is once a frame, for as long as it is added: a
  // service without a thread of its own delivers there what has become due (the advert network on
  // the web). Safe from any thread; a callback removed while the callbacks run may be called that
  // once more. The token removes it.
  static std::uint64_t AddFrameCallback(std::function<void()> work);
  static void RemoveFrameCallback(std::uint64_t token);
  static std::size_t PendingCount();
  // The thread that first configured the application (or ran a frame) is the main thread.
  static bool IsMainThread();
  static void MarkCurrentAsMain();
};

}  // namespace Host
