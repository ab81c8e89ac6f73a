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
#include <cstring>
#include <filesystem>
#include <fstream>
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

VP::PreferenceLists IntegerStore(int entries);

// The store of IntegerStore(n), which is what n calls of VP::SetInt("key<i>", ...) on an empty
// store make (setting 100,000 keys one by one would take minutes: a setter searches its list).
bool FillStore(benchmark::State& state, Folder kind) {
  if (!UseFolder(state, kind)) return false;
  VP::DeleteAll();
  const std::vector<std::uint8_t> bytes = Nrbf::WritePreferences(IntegerStore(static_cast<int>(state.range(0))));
  {
    std::ofstream file(VP::FilePath(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  VP::Reload();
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

// Caches as a game leaves them for a save or a load: the last use of the store's data was long
// ago, so none of it is in any cache. Writing a buffer larger than the last-level cache (32 MiB
// here) pushes everything else out.
void ClearCaches() {
  static std::vector<std::uint8_t> junk(48u << 20);
  static std::uint8_t round = 0;
  ++round;
  for (std::size_t i = 0; i < junk.size(); i += 64) junk[i] = round;
  benchmark::ClobberMemory();
}

// Runs `work` once per iteration, with the caches cleared before each one (untimed) when `cold`.
template <class Work>
void Iterate(benchmark::State& state, bool cold, Work&& work) {
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      ClearCaches();
      state.ResumeTiming();
    }
    work();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The format's own work, in memory: the store's graph to bytes, and bytes to the store's lists.
// "Cold" variants clear the caches before every iteration; the plain ones run with the data in the
// caches from the iteration before.
// Into a new vector each time (its memory taken from the heap and cleared).
void BM_Encode(benchmark::State& state) {
  VP::PreferenceLists store = IntegerStore(static_cast<int>(state.range(0)));
  Iterate(state, false, [&] { benchmark::DoNotOptimize(Nrbf::WritePreferences(store)); });
}

// Into the buffer of the last encode, as Save() does.
void BM_EncodeInto(benchmark::State& state, bool cold) {
  VP::PreferenceLists store = IntegerStore(static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> out;
  Iterate(state, cold, [&] {
    Nrbf::WritePreferences(store, out);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  });
}

// The lists made and, when they go at the end of the iteration, their entries freed again.
void BM_Decode(benchmark::State& state, bool cold) {
  std::vector<std::uint8_t> bytes = Nrbf::WritePreferences(IntegerStore(static_cast<int>(state.range(0))));
  Iterate(state, cold, [&] { benchmark::DoNotOptimize(Nrbf::ReadPreferences(bytes)); });
}

// An encode into the kept buffer and a decode of what it wrote: the in-memory part of a save and
// the load that follows.
void BM_EncodePlusDecode(benchmark::State& state, bool cold) {
  VP::PreferenceLists store = IntegerStore(static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> out;
  Iterate(state, cold, [&] {
    Nrbf::WritePreferences(store, out);
    benchmark::DoNotOptimize(Nrbf::ReadPreferences(out));
  });
}

// Anchors, the raw byte work beside the format's: the same file's bytes copied with memcpy into a
// kept buffer, and read by a bare loop over the entry records (the record kinds checked, ids, key
// lengths and values taken, each key's bytes summed, nothing made).
void BM_CopyBytes(benchmark::State& state, bool cold) {
  const std::vector<std::uint8_t> bytes = Nrbf::WritePreferences(IntegerStore(static_cast<int>(state.range(0))));
  std::vector<std::uint8_t> copy(bytes.size());
  Iterate(state, cold, [&] {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  });
}

// Where the entries after the first begin: the record of "key1", found by its text.
std::size_t SecondEntryAt(const std::vector<std::uint8_t>& bytes) {
  static constexpr std::uint8_t kText[] = {6, 0, 0, 0, 0, 4, 'k', 'e', 'y', '1'};
  for (std::size_t i = 0; i + sizeof kText <= bytes.size(); ++i) {
    if (bytes[i] == 6 && bytes[i + 5] == 4 && std::memcmp(&bytes[i + 6], kText + 6, 4) == 0) return i - 22;
  }
  return bytes.size();
}

void BM_ParseLoop(benchmark::State& state, bool cold) {
  const std::vector<std::uint8_t> bytes = Nrbf::WritePreferences(IntegerStore(static_cast<int>(state.range(0))));
  const std::size_t first = state.range(0) > 1 ? SecondEntryAt(bytes) : bytes.size();
  const auto load32 = [](const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  };
  Iterate(state, cold, [&] {
    const std::uint8_t* p = bytes.data() + first;
    const std::uint8_t* const end = bytes.data() + bytes.size();
    std::uint64_t sum = 0;
    // class-with-id, id, class; class-with-id, id, class, type; text, id, length, key; value; null.
    while (end - p >= 33 && p[0] == 1 && p[9] == 1 && p[22] == 6) {
      const std::size_t length = p[27];
      if (length >= 0x80 || static_cast<std::size_t>(end - p) < 33 + length || p[32 + length] != 10) break;
      sum += load32(p + 1) + load32(p + 5) + load32(p + 10) + load32(p + 14) + load32(p + 18) + load32(p + 23);
      for (std::size_t k = 0; k < length; ++k) sum += p[28 + k];
      sum += load32(p + 28 + length);
      p += 33 + length;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(p);
  });
}

constexpr bool kWarm = false, kCold = true;

}  // namespace

// Entries 10 to 100,000, by tens: the cost per entry should not depend on the count.
#define VANTOR_SIZES ->RangeMultiplier(10)->Range(10, 100000)->Unit(benchmark::kMicrosecond)
// Clearing the caches takes milliseconds, which the benchmark library does not count, so the cold
// variants run a fixed number of iterations.
#define VANTOR_COLD_SIZES VANTOR_SIZES->Iterations(100)
BENCHMARK_CAPTURE(BM_Save, disk, Folder::Disk)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Save, tmpfs, Folder::Tmpfs) VANTOR_SIZES;
BENCHMARK_CAPTURE(BM_ColdLoad, disk, Folder::Disk)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ColdLoad, tmpfs, Folder::Tmpfs) VANTOR_SIZES;
BENCHMARK_CAPTURE(BM_SavePlusLoad, disk, Folder::Disk)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SavePlusLoad, tmpfs, Folder::Tmpfs) VANTOR_SIZES;
BENCHMARK(BM_Encode) VANTOR_SIZES;
BENCHMARK_CAPTURE(BM_EncodeInto, warm, kWarm) VANTOR_SIZES;
BENCHMARK_CAPTURE(BM_EncodeInto, cold, kCold) VANTOR_COLD_SIZES;
BENCHMARK_CAPTURE(BM_Decode, warm, kWarm) VANTOR_SIZES;
BENCHMARK_CAPTURE(BM_Decode, cold, kCold) VANTOR_COLD_SIZES;
BENCHMARK_CAPTURE(BM_EncodePlusDecode, warm, kWarm) VANTOR_SIZES;
BENCHMARK_CAPTURE(BM_EncodePlusDecode, cold, kCold) VANTOR_COLD_SIZES;
BENCHMARK_CAPTURE(BM_CopyBytes, warm, kWarm) VANTOR_SIZES;
BENCHMARK_CAPTURE(BM_CopyBytes, cold, kCold) VANTOR_COLD_SIZES;
BENCHMARK_CAPTURE(BM_ParseLoop, warm, kWarm) VANTOR_SIZES;
BENCHMARK_CAPTURE(BM_ParseLoop, cold, kCold) VANTOR_COLD_SIZES;

BENCHMARK_MAIN();
