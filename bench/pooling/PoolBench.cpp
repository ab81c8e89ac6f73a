// What a pool costs once it has grown: a Pop and a Push through the pool manager, with the
// manager's template found in the resource registry, must not allocate. The argument is the number of
// other objects in the world (each with a behaviour, as a scene's would have): the cost must not
// grow with it.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "engine/pooling/PoolManager.h"
#include "host/audio/Audio.h"
#include "host/resources/TemplateRef.h"
#include "host/scene/Template.h"
#include "host/scene/World.h"
#include "host/system/Application.h"
#include "host/system/Log.h"
#include "resources/TeskResource.h"

using namespace Host;
using VantorEngine::PoolManager;
using VantorEngine::Extensions::Space;
using VantorEngine::ResourceManagement::Res;
using VantorEngine::ResourceManagement::TeskResource;

namespace {

// A behaviour of the other objects, doing nothing.
class Bystander : public Behaviour {};

struct Bench {
  explicit Bench(int others) {
    Log::SetConsoleEnabled(false);
    std::string tmpl = (std::filesystem::temp_directory_path() / "vantor-bench-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    ApplicationSettings s;
    s.persistentDataPath = dir + "/persistent";
    s.dataPath = dir + "/app";
    s.isEditor = true;
    Application::Configure(s);
    Audio::SetDeviceKind(AudioDeviceKind::Null);
    world = std::make_unique<World>();
    for (int i = 0; i < others; ++i) world->CreateSceneObject("Other").AddComponent<Bystander>();
    // A log with one child, like the game's items.
    ObjectTemplates::Register("Log", [](SceneObject& root) {
      SceneObject& half = root.GetWorld().CreateSceneObject("Half");
      half.GetTransform().SetParent(&root.GetTransform(), false);
    });
    TeskResource::Add(Res::ObjectTemplate, "Log", TemplateRef("Log"));
    // The 10-instance pool, every instance taken once and returned.
    SceneObject* taken[10];
    for (auto*& o : taken) o = PoolManager::Pop("Log");
    for (auto* o : taken) PoolManager::Push(o);
  }
  ~Bench() {
    world.reset();
    ObjectTemplates::Remove("Log");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
  std::unique_ptr<World> world;
};

void Report(benchmark::State& state, long long allocations) {
  state.counters["allocs_per_pop_push"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

// Pop(tag) then Push(instance), the tag found again from the instance's name.
void BM_PopPush(benchmark::State& state) {
  Bench b(static_cast<int>(state.range(0)));
  long long before = BenchSupport::Allocations();
  for (auto _ : state) {
    SceneObject* o = PoolManager::Pop("Log");
    benchmark::DoNotOptimize(o);
    PoolManager::Push(o);
  }
  Report(state, BenchSupport::Allocations() - before);
}
BENCHMARK(BM_PopPush)->Arg(10)->Arg(10000);

// The game's form: placed at a position before it becomes active, returned by tag.
void BM_PopAtPositionPushByTag(benchmark::State& state) {
  Bench b(static_cast<int>(state.range(0)));
  long long before = BenchSupport::Allocations();
  float x = 0;
  for (auto _ : state) {
    SceneObject* o = PoolManager::Pop("Log", Vector3(x, 1, 0), Quaternion::Identity(), Space::World);
    x += 0.001f;
    PoolManager::Push("Log", *o);
  }
  Report(state, BenchSupport::Allocations() - before);
}
BENCHMARK(BM_PopAtPositionPushByTag)->Arg(10)->Arg(10000);

// The pool alone, without the manager's lookup of the tag and of its own instance: the anchor of
// the two above.
void BM_PoolerPopPush(benchmark::State& state) {
  Bench b(static_cast<int>(state.range(0)));
  VantorEngine::ObjectPooler* pool = PoolManager::Instance()->GetPool("Log");
  long long before = BenchSupport::Allocations();
  for (auto _ : state) {
    SceneObject* o = pool->Pop();
    benchmark::DoNotOptimize(o);
    pool->Push(*o);
  }
  Report(state, BenchSupport::Allocations() - before);
}
BENCHMARK(BM_PoolerPopPush)->Arg(10)->Arg(10000);

// Five instances out at a time, as a wave of logs would be.
void BM_WaveOfFive(benchmark::State& state) {
  Bench b(10);
  long long before = BenchSupport::Allocations();
  SceneObject* wave[5];
  for (auto _ : state) {
    for (auto*& o : wave) o = PoolManager::Pop("Log");
    for (auto* o : wave) PoolManager::Push(o);
  }
  Report(state, BenchSupport::Allocations() - before);
  state.counters["per_pop_push"] = benchmark::Counter(static_cast<double>(state.iterations()) * 5,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WaveOfFive);

}  // namespace

BENCHMARK_MAIN();
