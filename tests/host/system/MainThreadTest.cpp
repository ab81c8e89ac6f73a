// The main thread's frame callbacks: run at the start of every RunPending, before the posted work,
// until removed; what they post runs in the same call; one that throws is logged and the others run.
#include "host/system/MainThread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host/system/Log.h"

using namespace Host;

namespace {

class FrameCallbacks : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsoleEnabled(false);
    MainThread::RunPending();  // nothing left over from another test
  }
  void TearDown() override {
    for (std::uint64_t token : mTokens) MainThread::RemoveFrameCallback(token);
    Log::SetConsoleEnabled(true);
  }
  std::uint64_t Add(std::function<void()> work) {
    mTokens.push_back(MainThread::AddFrameCallback(std::move(work)));
    return mTokens.back();
  }
  std::vector<std::string> mCalls;
  std::vector<std::uint64_t> mTokens;
};

TEST_F(FrameCallbacks, RunEachCallBeforeThePostedWorkUntilRemoved) {
  LogCapture log;
  const std::uint64_t first = Add([this] {
    mCalls.push_back("first");
    MainThread::Post([this] { mCalls.push_back("posted by first"); });
  });
  Add([] { throw std::runtime_error("broken"); });
  Add([this] {
    mCalls.push_back("third");
    MainThread::RunPending();  // run from a callback, it does not call the callbacks again
  });
  MainThread::Post([this] { mCalls.push_back("posted before"); });

  MainThread::RunPending();
  EXPECT_EQ(mCalls, (std::vector<std::string>{"first", "third", "posted before", "posted by first"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "broken"));
  EXPECT_EQ(MainThread::PendingCount(), 0u);

  mCalls.clear();
  MainThread::RemoveFrameCallback(first);
  MainThread::RemoveFrameCallback(first);  // removing twice is harmless
  MainThread::RunPending();
  EXPECT_EQ(mCalls, (std::vector<std::string>{"third"}));
  EXPECT_EQ(MainThread::AddFrameCallback(nullptr), 0u);
}

}  // namespace
