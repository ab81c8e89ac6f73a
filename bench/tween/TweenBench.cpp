// What tweens cost. The main workload is 100,000 running float tweens, each with an update callback,
// stepped frame after frame: once through the framework (one routine per tween on the engine
// object), once through tweeny (the peer) and once as a bare loop that evaluates the same easing
// and writes through the same kind of setter. Goals: our frame at most 0.5x tweeny's and at most
// 2x the bare loop (linear and quad in-out); a steady frame allocates nothing; To, Start and the completion of one tween
// cost at most 4 heap allocations together. The ratio to the bare loop is also measured from frames
// of the two taken in turns (BM_FrameRatioToBareLoop). Also: the bare loop's work run as one routine per item
// (what the one-routine-per-tween design costs by itself), and nanoseconds per evaluation of every
// ease type. Arg 0 is the linear ease, arg 1 quad in-out. The BySize benchmarks run the same frame
// of ours and of the bare loop with 1,000 to 1,000,000 tweens, warm and cold, for the charts that
// tools/bench-charts.sh draws.
//
//   BUILD/bench/tween/bench_tween --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <cstdint>  // tweeny needs it before its own headers

#include <tweeny/tweeny.h>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/Vantor.h"
#include "host/routines/Routine.h"
#include "host/scene/Time.h"
#include "host/scene/World.h"
#include "host/system/Log.h"
#include "tween/Tween.h"

using namespace VantorEngine::Interpolations;
using BenchSupport::Allocations;

namespace {

constexpr int kTweens = 100000;
constexpr float kFrame = 1.0f / 60;
constexpr float kLongPlay = 1e6f;  // seconds: no tween completes while the benchmark runs

struct Engine {
  Engine() {
    Host::Log::SetConsoleEnabled(false);
    world = std::make_unique<Host::World>();
    VantorEngine::Vantor::Instance();
  }
  std::unique_ptr<Host::World> world;
};

EaseType EaseOf(const benchmark::State& state) { return state.range(0) == 0 ? EaseType::Linear : EaseType::QuadInOut; }

void SetEaseLabel(benchmark::State& state) { state.SetLabel(state.range(0) == 0 ? "linear" : "quad in-out"); }

void PerTweenCounters(benchmark::State& state, long long allocations) {
  state.counters["ns_per_tween"] = benchmark::Counter(
      static_cast<double>(kTweens), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// ---- the framework ----

// 100,000 playing float tweens on the engine object, each with an update callback.
struct FrameworkTweens {
  explicit FrameworkTweens(EaseType ease, int count = kTweens) : slots(static_cast<std::size_t>(count)) {
    for (int i = 0; i < count; ++i) {
      float* slot = &slots[static_cast<std::size_t>(i)];
      VantorEngine::To(0.0f, 1.0f, kLongPlay, [slot](float v) { *slot = v; })
          ->SetEase(ease)
          .OnUpdate([this](Interpolable&) { ++updates; })
          .Start();
    }
    engine.world->Frame(kFrame);  // warm
    updates = 0;
  }
  // Out of line, so that a profile finds the frame's instructions in one function.
  [[gnu::noinline]] void Frame() {
    engine.world->Frame(kFrame);
    benchmark::DoNotOptimize(slots.data());
  }
  Engine engine;
  std::vector<float> slots;
  long long updates = 0;
};

void BM_FrameOf100kTweens(benchmark::State& state) {
  FrameworkTweens tweens(EaseOf(state));
  const long long before = Allocations();
  for (auto _ : state) tweens.Frame();
  const long long allocations = Allocations() - before;
  if (tweens.updates < state.iterations() * kTweens) state.SkipWithError("not every tween was stepped every frame");
  PerTweenCounters(state, allocations);
  SetEaseLabel(state);
}
BENCHMARK(BM_FrameOf100kTweens)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- the peer ----

void BM_FrameOf100kTweenyTweens(benchmark::State& state) {
  std::vector<float> slots(kTweens);
  long long updates = 0;
  std::vector<tweeny::tween<float>> tweens;
  tweens.reserve(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    float* slot = &slots[static_cast<std::size_t>(i)];
    auto t = tweeny::from(0.0f).to(1.0f).during(static_cast<std::uint32_t>(kLongPlay * 1000));
    if (state.range(0) == 0) t.via(tweeny::easing::linear);
    else t.via(tweeny::easing::quadraticInOut);
    // The setter and the update callback, as in the framework's workload.
    t.onStep([slot](float v) {
      *slot = v;
      return false;
    });
    t.onStep([&updates](tweeny::tween<float>&) {
      ++updates;
      return false;
    });
    tweens.push_back(std::move(t));
  }
  for (auto& t : tweens) t.step(16);  // warm
  const long long before = Allocations();
  for (auto _ : state) {
    for (auto& t : tweens) t.step(16);
    benchmark::DoNotOptimize(slots.data());
  }
  const long long allocations = Allocations() - before;
  PerTweenCounters(state, allocations);
  SetEaseLabel(state);
}
BENCHMARK(BM_FrameOf100kTweenyTweens)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- the floor: the same easing and the same kind of setter, in a plain loop ----

struct BareLoop {
  struct Item {
    float start = 0, end = 1, duration = kLongPlay, timer = 0;
    Setter<float> setter;
  };
  explicit BareLoop(EaseType e, int count = kTweens)
      : ease(e), slots(static_cast<std::size_t>(count)), items(static_cast<std::size_t>(count)) {
    for (int i = 0; i < count; ++i) {
      float* slot = &slots[static_cast<std::size_t>(i)];
      items[static_cast<std::size_t>(i)].setter = [slot](float v) { *slot = v; };
    }
  }
  [[gnu::noinline]] void Frame() {
    for (auto& it : items) {
      it.timer += kFrame;
      it.setter(Easing::Ease(ease, it.start, it.end, it.timer / it.duration, nullptr));
    }
    benchmark::DoNotOptimize(slots.data());
  }
  EaseType ease;
  std::vector<float> slots;
  std::vector<Item> items;
};

void BM_FrameOf100kBareLoop(benchmark::State& state) {
  BareLoop loop(EaseOf(state));
  const long long before = Allocations();
  for (auto _ : state) loop.Frame();
  PerTweenCounters(state, Allocations() - before);
  SetEaseLabel(state);
}
BENCHMARK(BM_FrameOf100kBareLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The ratio of the two, from short stretches of frames taken in turns: on a shared machine a load
// that comes and goes then weighs on both sides alike. The first frame of each stretch (which
// finds the other side's data in the caches) is not counted.
void BM_FrameRatioToBareLoop(benchmark::State& state) {
  FrameworkTweens tweens(EaseOf(state));
  BareLoop loop(EaseOf(state));
  using Clock = std::chrono::steady_clock;
  constexpr int kStretch = 8;
  Clock::duration ours{}, bare{};
  long long counted = 0;
  for (auto _ : state) {
    tweens.Frame();
    auto t0 = Clock::now();
    for (int i = 1; i < kStretch; ++i) tweens.Frame();
    ours += Clock::now() - t0;
    loop.Frame();
    t0 = Clock::now();
    for (int i = 1; i < kStretch; ++i) loop.Frame();
    bare += Clock::now() - t0;
    counted += kStretch - 1;
  }
  const auto perTween = [&](Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count() / static_cast<double>(counted) / kTweens;
  };
  state.counters["ours_ns"] = perTween(ours);
  state.counters["bare_ns"] = perTween(bare);
  state.counters["ratio"] = perTween(ours) / perTween(bare);
  SetEaseLabel(state);
}
BENCHMARK(BM_FrameRatioToBareLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- what one routine per tween costs by itself: the bare loop's work, one routine per item ----

Host::Routine BareRoutine(float start, float end, float duration, Setter<float> setter, EaseType ease) {
  float timer = 0;
  for (;;) {
    timer += Host::Time::DeltaTime();
    setter(Easing::Ease(ease, start, end, timer / duration, nullptr));
    co_await Host::NextFrame();
  }
}

void BM_FrameOf100kBareRoutines(benchmark::State& state) {
  Engine engine;
  std::vector<float> slots(kTweens);
  const EaseType ease = EaseOf(state);
  for (int i = 0; i < kTweens; ++i) {
    float* slot = &slots[static_cast<std::size_t>(i)];
    VantorEngine::Vantor::RunRoutine(BareRoutine(
        0, 1, kLongPlay, [slot](float v) { *slot = v; }, ease));
  }
  engine.world->Frame(kFrame);
  const long long before = Allocations();
  for (auto _ : state) {
    engine.world->Frame(kFrame);
    benchmark::DoNotOptimize(slots.data());
  }
  PerTweenCounters(state, Allocations() - before);
  SetEaseLabel(state);
}
BENCHMARK(BM_FrameOf100kBareRoutines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- how cost grows: the same frame with 1,000 to 1,000,000 tweens ----

// Args: tween count, ease (0 linear, 1 quad in-out), caches (0: the frame finds the tweens as the
// last frame left them; 1: a 64 MiB walk between frames pushes them out of every cache level, as a
// game's other work may). Only the frames are timed, in the thread's CPU time.
// The cold cases run a fixed number of frames: each costs a walk of 64 MiB besides.
void WarmArgs(benchmark::internal::Benchmark* b) {
  for (int ease = 0; ease <= 1; ++ease)
    for (int n : {1000, 3000, 10000, 30000, 100000, 300000, 1000000}) b->Args({n, ease, 0});
}
void ColdArgs(benchmark::internal::Benchmark* b) {
  for (int ease = 0; ease <= 1; ++ease)
    for (int n : {1000, 3000, 10000, 30000, 100000, 300000, 1000000}) b->Args({n, ease, 1});
  b->Iterations(40);
}

// Touches 64 MiB (twice the last-level cache) so that nothing of the frame's data is left in it.
void EvictCaches() {
  static std::vector<unsigned char> junk(64u << 20);
  static unsigned char round = 0;
  ++round;
  for (std::size_t i = 0; i < junk.size(); i += 64) junk[i] = static_cast<unsigned char>(junk[i] + round);
  benchmark::DoNotOptimize(junk.data());
}

// The thread's CPU time: on a shared machine a frame the thread was taken off the core for would
// otherwise count the other programs' time.
double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

template <class Side>
void TimeFrames(benchmark::State& state, Side& side, const char* name) {
  const int n = static_cast<int>(state.range(0));
  const bool cold = state.range(2) != 0;
  double seconds = 0;
  for (auto _ : state) {
    if (cold) EvictCaches();
    const double t0 = ThreadSeconds();
    side.Frame();
    const double s = ThreadSeconds() - t0;
    state.SetIterationTime(s);
    seconds += s;
  }
  state.counters["ns_per_tween"] = seconds * 1e9 / static_cast<double>(state.iterations()) / n;
  state.SetLabel(std::string(name) + (state.range(1) == 0 ? ", linear" : ", quad in-out") + (cold ? ", cold" : ", warm"));
}

void BM_TweenFrameBySize(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  FrameworkTweens tweens(state.range(1) == 0 ? EaseType::Linear : EaseType::QuadInOut, n);
  TimeFrames(state, tweens, "tweens");
  if (tweens.updates < state.iterations() * n) state.SkipWithError("not every tween was stepped every frame");
}
BENCHMARK(BM_TweenFrameBySize)->Apply(WarmArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TweenFrameBySize)->Apply(ColdArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BareLoopBySize(benchmark::State& state) {
  BareLoop loop(state.range(1) == 0 ? EaseType::Linear : EaseType::QuadInOut, static_cast<int>(state.range(0)));
  TimeFrames(state, loop, "bare loop");
}
BENCHMARK(BM_BareLoopBySize)->Apply(WarmArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLoopBySize)->Apply(ColdArgs)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- one tween's life ----

// To, Start, and the frames until the tween has completed and terminated; arg 1 adds an update
// callback, arg 2 an update, a complete and a terminate callback.
void BM_TweenLifecycle(benchmark::State& state) {
  Engine engine;
  float slot = 0;
  long long updates = 0;
  auto once = [&] {
    auto t = VantorEngine::To(0.0f, 1.0f, 0.02f, [&slot](float v) { slot = v; });
    if (state.range(0) >= 1) t->OnUpdate([&updates](Interpolable&) { ++updates; });
    if (state.range(0) == 2) {
      t->OnComplete([&updates](Interpolable&) { ++updates; }).OnTerminate([&updates](Interpolable&) { ++updates; });
    }
    t->Start();
    while (!t->IsTerminated()) engine.world->Frame(kFrame);
  };
  for (int i = 0; i < 64; ++i) once();  // warm the pools
  const long long before = Allocations();
  for (auto _ : state) once();
  state.counters["allocs_per_tween"] =
      static_cast<double>(Allocations() - before) / static_cast<double>(state.iterations());
  static const char* const kLabels[] = {"no callback", "update callback", "update, complete, terminate"};
  state.SetLabel(kLabels[state.range(0)]);
}
BENCHMARK(BM_TweenLifecycle)->DenseRange(0, 2);

// ---- every ease type ----

void BM_EaseEvaluation(benchmark::State& state) {
  const auto type = static_cast<EaseType>(state.range(0));
  const Host::AnimationCurve curve = Host::AnimationCurve::EaseInOut(0, 0, 1, 1);
  std::array<float, 1024> times;
  for (std::size_t i = 0; i < times.size(); ++i)
    times[i] = static_cast<float>(i) / static_cast<float>(times.size() - 1);
  float sink = 0;
  for (auto _ : state) {
    for (float t : times) sink += Easing::Ease(type, 0.0f, 1.0f, t, &curve);
    benchmark::DoNotOptimize(sink);
  }
  state.counters["ns_per_eval"] = benchmark::Counter(
      static_cast<double>(times.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  static const char* const kNames[] = {
      "Linear",    "Custom",     "QuadIn",     "QuadOut",    "QuadInOut",    "QuadOutIn",    "CubicIn",
      "CubicOut",  "CubicInOut", "CubicOutIn", "QuartIn",    "QuartOut",     "QuartInOut",   "QuartOutIn",
      "QuintIn",   "QuintOut",   "QuintInOut", "QuintOutIn", "SineIn",       "SineOut",      "SineInOut",
      "SineOutIn", "ExpoIn",     "ExpoOut",    "ExpoInOut",  "ExpoOutIn",    "CircIn",       "CircOut",
      "CircInOut", "CircOutIn",  "ElasticIn",  "ElasticOut", "ElasticInOut", "ElasticOutIn", "BackIn",
      "BackOut",   "BackInOut",  "BackOutIn",  "BounceIn",   "BounceOut",    "BounceInOut",  "BounceOutIn"};
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_EaseEvaluation)->DenseRange(0, 41);

}  // namespace

BENCHMARK_MAIN();
