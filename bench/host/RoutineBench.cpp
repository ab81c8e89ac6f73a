// What routines cost: waiting routines must cost nothing per frame, stepping routines that wait one
// frame must stay close to plain function calls, and a steady frame must not allocate.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/Vantor.h"
#include "host/scene/World.h"
#include "host/system/Application.h"
#include "host/system/Log.h"

using namespace Host;

namespace {

struct Owner : Behaviour {};

struct Bench {
  Bench() {
    Log::SetConsoleEnabled(false);
    world = std::make_unique<World>();
    owner = &world->CreateSceneObject("owner").AddComponent<Owner>();
  }
  std::unique_ptr<World> world;
  Owner* owner;
};

// Two routines, not one with a co_await in each branch: clang 14 crashes splitting that coroutine.
Routine WaitLongReal() { co_await WaitForSecondsRealtime(1e9f); }
Routine WaitLongScaled() { co_await WaitForSeconds(1e9f); }
Routine WaitLong(bool real) { return real ? WaitLongReal() : WaitLongScaled(); }

Routine EveryFrame(long long& counter) {
  for (;;) {
    ++counter;
    co_await NextFrame();
  }
}

// A frame's cost with N routines waiting on scaled or real seconds (half each).
void BM_FrameWithWaitingRoutines(benchmark::State& state) {
  Bench b;
  for (int i = 0; i < state.range(0); ++i) b.owner->StartRoutine(WaitLong(i % 2 == 0));
  b.world->Frame(1.0f / 60);
  for (auto _ : state) b.world->Frame(1.0f / 60);
  state.counters["waiting"] = static_cast<double>(state.range(0));
  state.counters["ns_per_routine"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithWaitingRoutines)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Arg(3000)
    ->Arg(30000)
    ->Arg(300000)
    ->Unit(benchmark::kMicrosecond);

// How cost grows: a frame resuming N routines that each wait one frame (1,000 to 1,000,000).
void BM_StepRoutinesBySize(benchmark::State& state) {
  Bench b;
  long long counter = 0;
  for (int i = 0; i < state.range(0); ++i) b.owner->StartRoutine(EveryFrame(counter));
  b.world->Frame(1.0f / 60);
  const long long before = counter;
  for (auto _ : state) b.world->Frame(1.0f / 60);
  benchmark::DoNotOptimize(counter);
  if (counter - before < state.iterations() * state.range(0)) state.SkipWithError("a routine was not resumed");
  state.counters["ns_per_routine"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_StepRoutinesBySize)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Arg(3000)
    ->Arg(30000)
    ->Arg(300000)
    ->Unit(benchmark::kMicrosecond);

// A frame that resumes 100,000 routines, each waiting one frame.
void BM_Step100kRoutines(benchmark::State& state) {
  Bench b;
  long long counter = 0;
  for (int i = 0; i < 100000; ++i) b.owner->StartRoutine(EveryFrame(counter));
  b.world->Frame(1.0f / 60);
  long long before = BenchSupport::Allocations();
  long long frames = 0;
  for (auto _ : state) {
    b.world->Frame(1.0f / 60);
    ++frames;
  }
  benchmark::DoNotOptimize(counter);
  state.counters["allocs_per_frame"] =
      static_cast<double>(BenchSupport::Allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_Step100kRoutines)->Unit(benchmark::kMicrosecond);

// The reference: 100,000 calls of a plain std::function doing the same work.
void BM_Call100kStdFunctions(benchmark::State& state) {
  long long counter = 0;
  std::vector<std::function<void()>> fns;
  for (int i = 0; i < 100000; ++i) fns.emplace_back([&counter] { ++counter; });
  for (auto _ : state) {
    for (auto& f : fns) f();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_Call100kStdFunctions)->Unit(benchmark::kMicrosecond);

// Heap allocations of starting one Vantor::After and letting it finish, once the pools are warm.
void BM_AfterStartAndFinish(benchmark::State& state) {
  ApplicationSettings s;
  s.persistentDataPath = "/tmp/vantor-bench";
  Application::Configure(s);
  Bench b;
  VantorEngine::Vantor::StartEngine();
  int fired = 0;
  // Warm the pools.
  VantorEngine::Vantor::After(0, [&fired] { ++fired; });
  b.world->Frame(1.0f / 60);
  long long allocs = 0, rounds = 0;
  for (auto _ : state) {
    long long before = BenchSupport::Allocations();
    VantorEngine::Vantor::After(0, [&fired] { ++fired; });
    b.world->Frame(1.0f / 60);
    allocs += BenchSupport::Allocations() - before;
    ++rounds;
  }
  state.counters["allocs_per_after"] = static_cast<double>(allocs) / static_cast<double>(rounds);
  benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_AfterStartAndFinish)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
