#pragma once
// Bytes read in order from memory or from a file, with every read checked against the end. A file
// is read in blocks, so reading a large file does not hold all of it in memory at once.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace VantorEngine::Serialization {

// Thrown when the data ends before a read is complete.
class TruncatedData : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown when a file cannot be opened or read at all: no permission, not a regular file, larger than
// allowed, a failing device. Nothing is known about its content, which may well be whole.
class UnreadableFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ByteSource {
 public:
  // Reads `bytes`, which must outlive the source.
  explicit ByteSource(std::span<const std::uint8_t> bytes);
  // Opens a regular file; throws UnreadableFile when it cannot be opened, is not a regular file (a
  // FIFO is refused, not waited on) or is larger than `maxSize`. A read that fails later throws
  // UnreadableFile too.
  static ByteSource OpenFile(const std::string& path, std::uint64_t maxSize, std::size_t blockSize = 16384);

  ByteSource(ByteSource&& other) noexcept;
  ByteSource& operator=(ByteSource&&) = delete;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  ~ByteSource();

  std::uint64_t Size() const { return mSize; }
  std::uint64_t Offset() const { return mConsumedBefore + static_cast<std::uint64_t>(mPos - mBlockStart); }
  std::uint64_t Remaining() const { return mSize - Offset(); }
  bool AtEnd() const { return Remaining() == 0; }

  // Each throws TruncatedData when fewer bytes are left than asked for.
  std::uint8_t ReadByte() {
    if (mPos == mEnd) Refill(1);
    return *mPos++;
  }
  void Read(void* dest, std::size_t count) {
    if (static_cast<std::size_t>(mEnd - mPos) >= count) {
      std::memcpy(dest, mPos, count);
      mPos += count;
      return;
    }
    ReadAcrossBlocks(dest, count);
  }
  // The bytes already buffered from the read position on, for parsing in place; Skip(n) with n at
  // most Buffered() moves past some of them.
  const std::uint8_t* Peek() const { return mPos; }
  std::size_t Buffered() const { return static_cast<std::size_t>(mEnd - mPos); }
  void Skip(std::size_t n) { mPos += n; }
  // Appends `count` bytes to `dest`.
  void AppendTo(std::string& dest, std::size_t count) {
    if (static_cast<std::size_t>(mEnd - mPos) >= count) {
      dest.append(reinterpret_cast<const char*>(mPos), count);
      mPos += count;
      return;
    }
    AppendAcrossBlocks(dest, count);
  }

 private:
  ByteSource() = default;
  // Makes at least one byte available or throws; `wanted` is only for the message.
  void Refill(std::size_t wanted);
  [[noreturn]] void Truncated(std::size_t wanted) const;
  void ReadAcrossBlocks(void* dest, std::size_t count);
  void AppendAcrossBlocks(std::string& dest, std::size_t count);

  const std::uint8_t* mBlockStart = nullptr;
  const std::uint8_t* mPos = nullptr;
  const std::uint8_t* mEnd = nullptr;
  std::uint64_t mConsumedBefore = 0;  // bytes before mBlockStart
  std::uint64_t mSize = 0;
  int mFd = -1;
  std::string mPath;
  std::vector<std::uint8_t> mBlock;
};

}  // namespace VantorEngine::Serialization
