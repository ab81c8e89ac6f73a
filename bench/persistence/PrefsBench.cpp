// Save() and a cold load of stores of integer entries, and the memory a load takes.
//
//   build/bench/persistence/persistence_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Save, ColdLoad and SavePlusLoad go through the real file, once with the persistent data folder in
// the temporary directory on disk ("disk") and once on tmpfs in /dev/shm ("tmpfs"). Save() flushes
// the file and its folder, so on disk its time is mostly the disk's; on tmpfs the flush returns at
// once and what is left is the store's own work and the file system calls. Encode and Decode are
// the format's work alone, in memory. SavePlusLoad also prints the mean of its parts in
// microseconds: "save", "reload" (dropping the loaded store) and "load" (the cold load).
// "peak_x" is the largest extra heap in use during a load divided by the file's size; "kept_x" is
// what the loaded store keeps, also divided by the file's size (both counted by the allocator
// below).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "host/system/Application.h"
#include "persistence/Nrbf.h"
#include "persistence/VP.h"

namespace {
// Heap accounting, on only while a load's memory is measured so the timings do not pay for it.
bool gCounting = false;
std::size_t gInUse = 0;
std::size_t gPeak = 0;

void* Counted(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  if (gCounting) {
    gInUse += malloc_usable_size(p);
    if (gInUse > gPeak) gPeak = gInUse;
  }
  return p;
}
void Uncounted(void* p) {
  if (!p) return;
  if (gCounting) {
    std::size_t n = malloc_usable_size(p);
    gInUse = gInUse > n ? gInUse - n : 0;
  }
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return Counted(n); }
void* operator new[](std::size_t n) { return Counted(n); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncounted(p); }

namespace {

using VantorEngine::Serialization::PrefType;
using VantorEngine::Serialization::VP;
namespace Nrbf = VantorEngine::Serialization::Nrbf;

enum class Folder { Disk, Tmpfs };

// One persistent data folder per kind, made on first use and removed when the program ends.
class Folders {
 public:
  ~Folders() {
    std::error_code ignored;
    for (const std::string& f : mMade) std::filesystem::remove_all(f, ignored);
  }
  // Empty when there is no tmpfs at /dev/shm.
  const std::string& Of(Folder kind) {
    std::string& folder = kind == Folder::Disk ? mDisk : mTmpfs;
    if (folder.empty()) {
      std::error_code ec;
      const std::filesystem::path parent =
          kind == Folder::Disk ? std::filesystem::temp_directory_path() : std::filesystem::path("/dev/shm");
      if (!std::filesystem::is_directory(parent, ec)) return folder;
      std::string tmpl = (parent / "vantor-bench-XXXXXX").string();
      if (::mkdtemp(tmpl.data())) {
        folder = tmpl;
        mMade.push_back(folder);
      }
    }
    return folder;
  }

 private:
  std::string mDisk, mTmpfs;
  std::vector<std::string> mMade;
};
Folders gFolders;

bool UseFolder(benchmark::State& state, Folder kind) {
  const std::string& folder = gFolders.Of(kind);
  if (folder.empty()) {
    state.SkipWithError("no folder for this file system (tmpfs is looked for at /dev/shm)");
    return false;
  }
  Host::ApplicationSettings s;
  s.persistentDataPath = folder;
  s.isEditor = false;
  Host::Application::Configure(s);
  return true;
}

bool FillStore(benchmark::State& state, Folder kind) {
  if (!UseFolder(state, kind)) return false;
  VP::DeleteAll();
  for (int i = 0; i < state.range(0); ++i) VP::SetInt("key" + std::to_string(i), i * 7 - 1000);
  VP::Save();
  return true;
}

void BM_Save(benchmark::State& state, Folder kind) {
  if (!FillStore(state, kind)) return;
  for (auto _ : state) VP::Save();
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(VP::FilePath()));
}

void BM_ColdLoad(benchmark::State& state, Folder kind) {
  if (!FillStore(state, kind)) return;
  const double fileBytes = static_cast<double>(std::filesystem::file_size(VP::FilePath()));
  // Memory of one load, counted before the timed loop.
  VP::Reload();
  gInUse = gPeak = 0;
  gCounting = true;
  VP::HasKey(PrefType::Integer, "key0");
  gCounting = false;
  state.counters["peak_x"] = static_cast<double>(gPeak) / fileBytes;
  state.counters["kept_x"] = static_cast<double>(gInUse) / fileBytes;
  for (auto _ : state) {
    VP::Reload();
    benchmark::DoNotOptimize(VP::HasKey(PrefType::Integer, "key0"));
  }
  state.counters["file_bytes"] = fileBytes;
}

void BM_SavePlusLoad(benchmark::State& state, Folder kind) {
  if (!FillStore(state, kind)) return;
  using Clock = std::chrono::steady_clock;
  Clock::duration save{}, reload{}, load{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    VP::Save();
    const auto t1 = Clock::now();
    VP::Reload();
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(VP::HasKey(PrefType::Integer, "key0"));
    const auto t3 = Clock::now();
    save += t1 - t0;
    reload += t2 - t1;
    load += t3 - t2;
  }
  const auto mean = [&](Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(state.iterations());
  };
  state.counters["save"] = mean(save);
  state.counters["reload"] = mean(reload);
  state.counters["load"] = mean(load);
}

VP::PreferenceLists IntegerStore(int entries) {
  std::vector<VP::PreferenceList> lists(11);
  for (int i = 0; i < entries; ++i) {
    lists[0].Add(std::make_unique<VP::Pref<int>>(PrefType::Integer, "key" + std::to_string(i), i * 7 - 1000));
  }
  return VP::PreferenceLists(std::move(lists), 16, 11);
}

// The format's own work, in memory: the store's graph to bytes, and bytes to the store's lists.
void BM_Encode(benchmark::State& state) {
  VP::PreferenceLists store = IntegerStore(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Nrbf::WritePreferences(store));
}

void BM_Decode(benchmark::State& state) {
  std::vector<std::uint8_t> bytes = Nrbf::WritePreferences(IntegerStore(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(Nrbf::ReadPreferences(bytes));
}

}  // namespace

BENCHMARK_CAPTURE(BM_Save, disk, Folder::Disk)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Save, tmpfs, Folder::Tmpfs)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ColdLoad, disk, Folder::Disk)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ColdLoad, tmpfs, Folder::Tmpfs)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SavePlusLoad, disk, Folder::Disk)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SavePlusLoad, tmpfs, Folder::Tmpfs)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Encode)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
