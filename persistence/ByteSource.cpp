/*
 * Serves sequential reads from a window of bytes, mPos to mEnd, which is either the caller's whole
 * span or one block of an open file. The header's inline reads work inside the window and come
 * here only when it holds too few bytes. The loops below then copy what is left and call Refill
 * for the next block, until the request is met or an exception ends it.
 */
#include "persistence/ByteSource.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "host/system/Files.h"

namespace VantorEngine::Serialization {

ByteSource::ByteSource(std::span<const std::uint8_t> bytes)
    : mBlockStart(bytes.data()), mPos(bytes.data()), mEnd(bytes.data() + bytes.size()), mSize(bytes.size()) {}

ByteSource ByteSource::OpenFile(const std::string& path, std::uint64_t maxSize, std::size_t blockSize) {
  ByteSource s;
  s.mPath = path;
  std::string error;
  s.mFd = Host::Files::OpenForReading(path, maxSize, &s.mSize, &error);
  if (s.mFd < 0) throw UnreadableFile(error);
  // A small file takes a block of its own size.
  s.mBlock.resize(static_cast<std::size_t>(std::min<std::uint64_t>(blockSize == 0 ? 1 : blockSize, s.mSize)));
  // An empty window at offset 0: nothing is read until the first read calls Refill.
  s.mBlockStart = s.mPos = s.mEnd = s.mBlock.data();
  return s;
}

ByteSource::ByteSource(ByteSource&& o) noexcept
    : mBlockStart(o.mBlockStart),
      mPos(o.mPos),
      mEnd(o.mEnd),
      mConsumedBefore(o.mConsumedBefore),
      mSize(o.mSize),
      mFd(o.mFd),
      mPath(std::move(o.mPath)),
      mBlock(std::move(o.mBlock)) {
  // The moved vector keeps its buffer, so the pointers stay valid.
  o.mFd = -1;
  o.mBlockStart = o.mPos = o.mEnd = nullptr;
  o.mSize = 0;
}

ByteSource::~ByteSource() {
  if (mFd >= 0) ::close(mFd);
}

void ByteSource::Truncated(std::size_t wanted) const {
  throw TruncatedData("the data ends too early: " + std::to_string(wanted) + " more bytes needed at byte " +
                      std::to_string(Offset()) + " of " + std::to_string(mSize));
}

void ByteSource::Refill(std::size_t wanted) {
  if (mFd < 0 || Remaining() == 0) Truncated(wanted);
  // Counts the used-up block before the pointers are reset, so Offset() stays continuous. With
  // 16384-byte blocks and a 40000-byte file, the third refill has 32768 here and asks for the last
  // 7232.
  mConsumedBefore += static_cast<std::uint64_t>(mEnd - mBlockStart);
  std::size_t ask = static_cast<std::size_t>(std::min<std::uint64_t>(mBlock.size(), mSize - mConsumedBefore));
  const long n = Host::Files::ReadSome(mFd, mBlock.data(), ask);
  if (n < 0) throw UnreadableFile("cannot read \"" + mPath + "\": " + std::strerror(errno));
  mBlockStart = mPos = mBlock.data();
  mEnd = mBlockStart + n;
  if (n == 0) {
    // The file became shorter than it was when opened.
    mSize = mConsumedBefore;
    Truncated(wanted);
  }
}

void ByteSource::ReadAcrossBlocks(void* dest, std::size_t count) {
  // Checked before copying, so a request beyond the known size leaves the position and `dest`
  // untouched.
  if (count > Remaining()) Truncated(count);
  auto* out = static_cast<std::uint8_t*>(dest);
  while (count > 0) {
    if (mPos == mEnd) Refill(count);
    std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(mEnd - mPos));
    std::memcpy(out, mPos, n);
    out += n;
    mPos += n;
    count -= n;
  }
}

void ByteSource::AppendAcrossBlocks(std::string& dest, std::size_t count) {
  // Must precede the reserve, so that a length larger than the remaining data is never allocated.
  if (count > Remaining()) Truncated(count);
  dest.reserve(dest.size() + count);
  while (count > 0) {
    if (mPos == mEnd) Refill(count);
    std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(mEnd - mPos));
    dest.append(reinterpret_cast<const char*>(mPos), n);
    mPos += n;
    count -= n;
  }
}

}  // namespace VantorEngine::Serialization
