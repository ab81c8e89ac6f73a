// One headless frame of a busy game: a score of 300 past the middle of a refill cycle (waves of up
// to 5 items, up to 4 bombs), items in flight and the bot's blade cutting. Reports microseconds per
// frame and the heap allocations per frame once the pools are warm. BM_GameFrameDrawn also draws
// each frame at 1280 x 720 through EGL (blade, cut effects, HUD) and reports the renderer's CPU
// time per frame (build + GL submission; the GPU is finished outside the timed part).
//
//   build/bench/game/bench_game --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "content/scene/GameContent.h"
#include "game/Bot.h"
#include "game/Controller.h"
#include "game/GameItem.h"
#include "game/Model.h"
#include "game/View.h"
#include "host/audio/Audio.h"
#include "host/core/Random.h"
#include "host/render/OffscreenCapture.h"
#include "host/render/RenderDevice.h"
#include "host/render/SceneRenderer.h"
#include "host/scene/Time.h"
#include "host/scene/World.h"
#include "host/system/Application.h"
#include "host/system/Log.h"
#include "host/system/Settings.h"
#include "persistence/VP.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class BusyGame {
 public:
  BusyGame() {
    Host::Log::SetConsoleEnabled(std::getenv("VANTOR_BENCH_LOG") != nullptr);
    mData = (std::filesystem::temp_directory_path() / "skarvik-bench").string();
    std::filesystem::create_directories(mData);
    Host::ApplicationSettings s;
    s.persistentDataPath = mData;
    s.dataPath = VANTOR_BUILT_CONTENT_DIR;
    s.isEditor = false;
    Host::Application::Configure(s);
    Host::Settings::Reload();
    VantorEngine::Serialization::VP::Reload();
    Host::Audio::SetDeviceKind(Host::AudioDeviceKind::Null);
    Host::Random::InitState(300);
    mWorld = std::make_unique<Host::World>();
    SkarvikContent::RegisterTemplates();
    SkarvikContent::RegisterScenes(*mWorld);
    mWorld->LoadScene(SkarvikContent::GameScene);
    auto& bot = mWorld->CreateSceneObject("Bot").AddComponent<Skarvik::Bot>();
    bot.skill = 1;
    bot.restartDelay = 1e9f;  // the benchmark starts the games itself
    mWorld->Frame(kFrame);
    Restart();
    // Warm up: the pools grow to what the busiest waves use.
    for (int i = 0; i < 60 * 60; ++i) Frame();
  }
  ~BusyGame() {
    mWorld.reset();
    SkarvikContent::RemoveTemplates();
    std::error_code ec;
    std::filesystem::remove_all(mData, ec);
  }
  void Frame() {
    Skarvik::Model* m = Model();
    if (!m->isPlaying) {
      Restart();
      ++restarts;
    }
    // Keep the game at its hardest rows and never out of lives.
    if (m->score > 330) m->score = 300;
    if (m->cuttedCount() < 55) m->SetCuttedCount(60);
    m->life = 1000;
    mWorld->Frame(kFrame);
  }
  long long restarts = 0;  // games ended by a cut bomb
  Skarvik::Model* Model() { return Skarvik::Controller::Instance()->model.Get(); }
  Host::World& World() { return *mWorld; }
  int Flying() {
    int n = 0;
    Skarvik::Controller::Instance()->view.Get()->ForEachItemInFlight([&n](Skarvik::GameItem&) { ++n; });
    return n;
  }

 private:
  void Restart() {
    Skarvik::Controller::Instance()->OnStart();
    Model()->score = 300;
    Model()->SetCuttedCount(60);
  }
  std::string mData;
  std::unique_ptr<Host::World> mWorld;
};

// VANTOR_BENCH_ALLOCATIONS=1 prints where the allocations of the timed frames come from.
struct AllocationSites {
  static constexpr int kDepth = 10, kSites = 64;
  struct Site {
    void* frames[kDepth];
    int depth;
    long long count;
  };
  static inline Site sites[kSites];
  static inline int used = 0;
  static void Record() {
    void* frames[kDepth];
    int depth = backtrace(frames, kDepth);
    for (int i = 0; i < used; ++i)
      if (sites[i].depth == depth && std::equal(frames, frames + depth, sites[i].frames)) {
        ++sites[i].count;
        return;
      }
    if (used == kSites) return;
    Site& s = sites[used++];
    std::copy(frames, frames + depth, s.frames);
    s.depth = depth;
    s.count = 1;
  }
  static void Print() {
    for (int i = 0; i < used; ++i) {
      std::fprintf(stderr, "--- %lld allocations from\n", sites[i].count);
      backtrace_symbols_fd(sites[i].frames, sites[i].depth, 2);
    }
  }
};

void BM_GameFrameAtScore300(benchmark::State& state) {
  BusyGame game;
  long long frames = 0, flying = 0;
  bool trace = std::getenv("VANTOR_BENCH_ALLOCATIONS") != nullptr;
  if (trace) {
    void* warm[4];
    backtrace(warm, 4);  // its first call loads what it needs
    BenchSupport::gOnAllocate = &AllocationSites::Record;
  }
  long long allocations = BenchSupport::Allocations();
  for (auto _ : state) {
    game.Frame();
    ++frames;
    flying += game.Flying();
  }
  allocations = BenchSupport::Allocations() - allocations;
  if (trace) {
    BenchSupport::gOnAllocate = nullptr;
    AllocationSites::Print();
  }
  state.counters["items_in_flight"] = static_cast<double>(flying) / static_cast<double>(frames);
  state.counters["bombs_cut_per_1000_frames"] =
      1000.0 * static_cast<double>(game.restarts) / static_cast<double>(frames);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_GameFrameAtScore300)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_GameFrameDrawn(benchmark::State& state) {
  BusyGame game;
  auto capture = Host::OffscreenCapture::Create(game.World(), 1280, 720);
  if (!capture) {
    state.SkipWithError("no EGL offscreen context");
    return;
  }
  Host::SceneRenderer& r = Host::SceneRenderer::Of(game.World());
  double cpu = 0, build = 0;
  long long frames = 0;
  for (auto _ : state) {
    game.Frame();
    auto t0 = std::chrono::steady_clock::now();
    r.RenderNow();
    auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    cpu += std::chrono::duration<double, std::milli>(t1 - t0).count();
    build += r.Stats().buildMilliseconds;
    ++frames;
    capture->Device().Finish();
  }
  state.counters["render_cpu_ms"] = cpu / static_cast<double>(frames);
  state.counters["build_ms"] = build / static_cast<double>(frames);
  state.counters["draw_calls"] = r.Stats().drawCalls;
}
BENCHMARK(BM_GameFrameDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
