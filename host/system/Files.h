#pragma once
// Files and the two directories the application works in.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

namespace Files {
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
// Reads a whole file; nothing when it cannot be opened or read. `error` (if given) says why.
std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path, std::string* error = nullptr);
std::optional<std::string> ReadText(const std::string& path, std::string* error = nullptr);
// Replaces `path` atomically: the bytes go to a temporary file in the same folder, which is flushed
// to disk and then renamed over the target. On failure the previous file is untouched, the temporary
// file is removed and `error` says why.
bool WriteAtomic(const std::string& path, const void* data, std::size_t size, std::string* error = nullptr);
inline bool WriteAtomic(const std::string& path, std::string_view text, std::string* error = nullptr) {
  return WriteAtomic(path, text.data(), text.size(), error);
}
inline bool WriteAtomic(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error = nullptr) {
  return WriteAtomic(path, bytes.data(), bytes.size(), error);
}
bool Delete(const std::string& path, std::string* error = nullptr);
bool CreateDirectories(const std::string& path, std::string* error = nullptr);
// Joins two path parts with one separator.
std::string Join(std::string_view a, std::string_view b);

// Fault injection for tests: the next `count` atomic writes fail at the given point, exactly as a
// full disk or a lost device would (the temporary file is cleaned up, the target untouched).
enum class WriteFault { None, Create, Write, Flush, Rename };
void FailNextWrites(int count, WriteFault at = WriteFault::Write);
}  // namespace Files

}  // namespace Host
