#pragma once
// Helpers of the preference store tests: a fresh world and an unloaded store per test, file access,
// and a small independent encoder of MS-NRBF records for expected bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/BitCast.h"
#include "persistence/VP.h"
#include "support/HeadlessWorld.h"

namespace PersistenceTest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string FixturePath(const std::string& name) { return std::string(VANTOR_FIXTURES_DIR) + "/prefs/" + name; }
// A fixture's bytes or text; a fixture that cannot be read fails the test loudly instead of reading
// as an empty file (which the reader would then refuse for a misleading reason).
inline std::string ReadableFixturePath(const std::string& name) {
  const std::string path = FixturePath(name);
  if (!std::ifstream(path, std::ios::binary)) throw std::runtime_error("cannot read the fixture " + path);
  return path;
}
inline Bytes ReadFixture(const std::string& name) { return ReadFile(ReadableFixturePath(name)); }
inline std::string ReadFixtureText(const std::string& name) { return ReadTextFile(ReadableFixturePath(name)); }

// Replaces the first occurrence of `from` by `to`; fails the test when `from` is not there.
inline Bytes Patched(Bytes bytes, const Bytes& from, const Bytes& to) {
  auto it = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
  EXPECT_NE(it, bytes.end()) << "pattern not found";
  if (it == bytes.end()) return bytes;
  auto at = bytes.erase(it, it + static_cast<std::ptrdiff_t>(from.size()));
  bytes.insert(at, to.begin(), to.end());
  return bytes;
}

inline bool Contains(const Bytes& bytes, const Bytes& part) {
  return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// Record bytes written by hand, independently of the store's writer.
class Record {
 public:
  Record& Byte(int v) {
    mBytes.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  Record& Int32(std::int32_t v) {
    for (int i = 0; i < 4; ++i) Byte(static_cast<int>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  Record& Int64(std::int64_t v) {
    for (int i = 0; i < 8; ++i) Byte(static_cast<int>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF));
    return *this;
  }
  Record& Single(float v) { return Int32(Host::BitCast<std::int32_t>(v)); }
  Record& Double(double v) { return Int64(Host::BitCast<std::int64_t>(v)); }
  // Length-prefixed UTF-8 text (7 bits per length byte).
  Record& Text(std::string_view s) {
    std::uint32_t n = static_cast<std::uint32_t>(s.size());
    while (n >= 0x80) {
      Byte(static_cast<int>((n & 0x7F) | 0x80));
      n >>= 7;
    }
    Byte(static_cast<int>(n));
    mBytes.insert(mBytes.end(), s.begin(), s.end());
    return *this;
  }
  Record& Ref(std::int32_t id) { return Byte(0x09).Int32(id); }
  Record& Append(const Bytes& b) {
    mBytes.insert(mBytes.end(), b.begin(), b.end());
    return *this;
  }
  Record& Append(const Record& r) { return Append(r.mBytes); }
  const Bytes& Get() const { return mBytes; }
  operator Bytes() const { return mBytes; }

 private:
  Bytes mBytes;
};

inline constexpr std::string_view kIPrefQualified =
    "VantorEngine.Serialization.VP+IPref, VantorEngine, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr std::string_view kMscorlib =
    "mscorlib, Version=2.0.5.0, Culture=neutral, PublicKeyToken=7cec85d7bea7798e";
inline std::string L1() { return "System.Collections.Generic.List`1[[" + std::string(kIPrefQualified) + "]]"; }
inline std::string L2() { return "System.Collections.Generic.List`1[[" + L1() + ", " + std::string(kMscorlib) + "]]"; }
inline std::string PrefClass(std::string_view valueType) {
  return "VantorEngine.Serialization.VP+Pref`1[[" + std::string(valueType) + ", " + std::string(kMscorlib) + "]]";
}

// A fresh world with its own persistent folder, and a store that has not read anything yet.
class StoreTest : public TestSupport::HeadlessWorldTest {
 protected:
  void SetUp() override {
    HeadlessWorldTest::SetUp();
    VantorEngine::Serialization::VP::Reload();
  }
  void TearDown() override {
    VantorEngine::Serialization::VP::Reload();
    HeadlessWorldTest::TearDown();
  }
  std::string StorePath() const { return PersistentDir() + "/visualprefs.vp"; }
  Bytes StoreBytes() const { return ReadFile(StorePath()); }
  void InstallFixture(const std::string& name) { WriteFile(StorePath(), ReadFixture(name)); }
};

}  // namespace PersistenceTest
