#pragma once
// Files and the two directories the application works in.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

namespace Files {
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
// True when nothing is at `path`: no entry, or a symbolic link to nothing (writing creates what it
// names). A link loop or a folder that cannot be searched is not missing: reading it says why.
bool IsMissing(const std::string& path);

constexpr std::uint64_t NoSizeLimit = std::numeric_limits<std::uint64_t>::max();
// Opens a regular file for reading. A FIFO, a device or a directory is refused at once (the open
// never waits for a writer), and so is a file larger than `maxSize` bytes. The descriptor (closed
// with ::close by the caller), or -1 with `error` saying why; `size` receives the file's size.
int OpenForReading(const std::string& path, std::uint64_t maxSize, std::uint64_t* size, std::string* error = nullptr);
// Reads up to `count` bytes from a descriptor, retrying when interrupted; -1 with errno on failure.
long ReadSome(int fd, void* buffer, std::size_t count);
// Reads a whole regular file of at most `maxSize` bytes; nothing when it cannot be opened or read.
// `error` (if given) says why.
std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path, std::string* error = nullptr,
                                                   std::uint64_t maxSize = NoSizeLimit);
std::optional<std::string> ReadText(const std::string& path, std::string* error = nullptr,
                                    std::uint64_t maxSize = NoSizeLimit);

// Replaces `path` atomically: the bytes go to a temporary file in the same folder, which is flushed
// to disk and then renamed over the target. On failure the previous file is untouched, the temporary
// file is removed and `error` says why. A symbolic link stays: the file it points to is replaced, in
// that file's own folder. A link loop, and a target that is not a regular file (a directory, a
// FIFO, a device), are refused.
bool WriteAtomic(const std::string& path, const void* data, std::size_t size, std::string* error = nullptr);
inline bool WriteAtomic(const std::string& path, std::string_view text, std::string* error = nullptr) {
  return WriteAtomic(path, text.data(), text.size(), error);
}
inline bool WriteAtomic(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error = nullptr) {
  return WriteAtomic(path, bytes.data(), bytes.size(), error);
}
// The file a write to `path` replaces: `path` itself, or the end of its chain of symbolic links
// (which need not exist yet). Nothing, with `error` set, for a link loop or an unreadable link.
std::optional<std::string> ResolveLinks(const std::string& path, std::string* error = nullptr);
// Removes the temporary files WriteAtomic leaves beside `path` (or beside the file its link points
// to) when the program is stopped half-way through a write. Only for a caller that knows no other
// writer of that file is alive (see LockFolder). The number removed.
int RemoveStaleTemporaries(const std::string& path);
// Renames the file at `path` (the file a link points to, for a link) to `path + suffix`, or when
// that name is taken to `path + suffix + ".1"`, ".2", ...: an earlier file of those names is never
// replaced. The name used, or nothing with `error` set.
std::optional<std::string> MoveAside(const std::string& path, std::string_view suffix, std::string* error = nullptr);
bool Delete(const std::string& path, std::string* error = nullptr);
bool CreateDirectories(const std::string& path, std::string* error = nullptr);
// Joins two path parts with one separator.
std::string Join(std::string_view a, std::string_view b);

// An advisory lock on a whole folder, so that two copies of the program on one data folder do not
// overwrite each other's files. The process locks one folder at a time and keeps it until it asks
// for another folder or the program ends; asking again for the same folder answers at once.
//   Owned:    this process holds the folder; no other copy writes there.
//   Taken:    another copy holds it; this one must not write there (said once, as a warning).
//   Unlocked: the folder cannot be locked (missing, or a file system without locks); writes go on
//             as they would without the lock.
// On the web a page is the one copy of the program on its own file system, so a folder it has is
// Owned there (and never Taken).
enum class FolderLock { Owned, Taken, Unlocked };
FolderLock LockFolder(const std::string& folder);
// Lets go of the folder locked last (tests; the end of the program does it anyway).
void ReleaseFolderLock();

// Fault injection for tests: the next `count` atomic writes (or moves aside) fail at the given
// point, exactly as a full disk, a read-only folder or a lost device would (the temporary file is
// cleaned up, the target untouched).
enum class WriteFault { None, Create, Write, Flush, Rename, MoveAside };
void FailNextWrites(int count, WriteFault at = WriteFault::Write);
// The same for reading: the next `count` opens fail as a file without read permission does
// (EACCES), or the next reads fail as a failing device does (EIO); with `path`, only the opens of
// that file and the reads of what they opened count. Root ignores permissions, so tests reach those
// paths through this.
enum class ReadFault { None, Open, Read };
void FailNextReads(int count, ReadFault at = ReadFault::Open, std::string path = {});
}  // namespace Files

}  // namespace Host
