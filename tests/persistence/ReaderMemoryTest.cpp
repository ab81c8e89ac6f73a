// What reading takes from the heap: room is made only for what the data holds, never for the
// lengths it claims. The heap is counted by the replacements of operator new and delete below
// while a test asks for it.

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "StoreTestSupport.h"
#include "persistence/Nrbf.h"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<std::size_t> gInUse{0};
std::atomic<std::size_t> gPeak{0};

void* Counted(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  if (gCounting) {
    const std::size_t now = gInUse += malloc_usable_size(p);
    std::size_t peak = gPeak;
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {}
  }
  return p;
}
void Uncounted(void* p) {
  if (!p) return;
  if (gCounting) gInUse -= std::min<std::size_t>(gInUse, malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return Counted(n); }
void* operator new[](std::size_t n) { return Counted(n); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncounted(p); }

using namespace VantorEngine::Serialization;
using namespace PersistenceTest;

namespace {

// The largest heap in use above what was in use before, while `read` runs.
template <class Read>
std::size_t PeakHeapOf(Read read) {
  gInUse = 0;
  gPeak = 0;
  gCounting = true;
  read();
  gCounting = false;
  return gPeak;
}

}  // namespace

TEST(ReaderMemory, ArraysClaimingHugeLengthsGetRoomOnlyForTheirElements) {
  // 3000 arrays of length 2^30, each one reference and a run of nulls for the rest, then the end:
  // a file of 45 kB that is no store.
  Record r;
  r.Byte(0).Int32(1).Int32(-1).Int32(1).Int32(0);
  for (int i = 0; i < 3000; ++i) {
    r.Byte(7).Int32(100 + i).Byte(0).Int32(1).Int32(1 << 30).Byte(2).Ref(5);
    r.Byte(14).Int32((1 << 30) - 1);
  }
  r.Byte(11);
  const Bytes data = r.Get();
  std::string error;
  const std::size_t peak = PeakHeapOf([&] {
    try {
      Nrbf::ReadPreferences(data);
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
  });
  EXPECT_NE(error.find("a reference to object 1, which the data does not hold"), std::string::npos) << error;
  // What is kept per array takes a few times the bytes of its record; room for the lengths claimed
  // would take thousands of times the file.
  EXPECT_LT(peak, 32 * data.size()) << "peak heap " << peak << " for " << data.size() << " bytes";
}

TEST(ReaderMemory, AStoreTakesAFewTimesItsSize) {
  std::vector<VP::PreferenceList> lists(11);
  for (int i = 0; i < 1000; ++i) {
    lists[0].Add(std::make_unique<VP::Pref<int>>(PrefType::Integer, "key" + std::to_string(i), i));
  }
  const Bytes data = Nrbf::WritePreferences(VP::PreferenceLists(std::move(lists), 16, 11));
  std::size_t entries = 0;
  const std::size_t peak =
      PeakHeapOf([&] { entries = static_cast<std::size_t>(Nrbf::ReadPreferences(data)[0].Count()); });
  EXPECT_EQ(entries, 1000u);
  EXPECT_LT(peak, 3 * data.size()) << "peak heap " << peak << " for " << data.size() << " bytes";
}

TEST(ReaderMemory, StoresOfEveryShapeTakeAFewTimesTheirSize) {
  // Entries of the larger kinds (texts, doubles) and stores of a few entries, where the fixed
  // part of a read weighs most.
  struct Case {
    const char* name;
    int entries;
    bool texts;
  };
  for (const Case& c : {Case{"10 integers", 10, false}, Case{"1 integer", 1, false}, Case{"500 texts", 500, true},
                        Case{"20 texts", 20, true}}) {
    std::vector<VP::PreferenceList> lists(11);
    for (int i = 0; i < c.entries; ++i) {
      if (c.texts) {
        lists[4].Add(std::make_unique<VP::Pref<std::string>>(PrefType::String, "t" + std::to_string(i), "v"));
        lists[2].Add(std::make_unique<VP::Pref<double>>(PrefType::Double, "d" + std::to_string(i), i * 0.5));
      } else {
        lists[0].Add(std::make_unique<VP::Pref<int>>(PrefType::Integer, "key" + std::to_string(i), i));
      }
    }
    const Bytes data = Nrbf::WritePreferences(VP::PreferenceLists(std::move(lists), 16, 11));
    const std::size_t peak = PeakHeapOf([&] { Nrbf::ReadPreferences(data); });
    EXPECT_LT(peak, 3 * data.size()) << c.name << ": peak heap " << peak << " for " << data.size() << " bytes";
  }
}
