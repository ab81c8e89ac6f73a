#pragma once
// What a test can tell of a path without following links: whether something is there, its kind,
// size and inode, and a small regular file's content. Two states compare equal only when the file
// was neither replaced, moved nor changed. The content is read with the standard library, never
// through Host::Files, so a probe takes none of the read faults a test injects there.

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

namespace TestSupport {

struct FileState {
  bool exists = false;
  mode_t kind = 0;
  off_t size = 0;
  ino_t inode = 0;
  std::string text;  // a small regular file's content
  bool operator==(const FileState&) const = default;
};

inline FileState StateOf(const std::string& path) {
  FileState s;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.kind = st.st_mode & S_IFMT;
  s.size = st.st_size;
  s.inode = st.st_ino;
  if (S_ISREG(st.st_mode) && st.st_size < (1 << 20)) {
    std::ifstream in(path, std::ios::binary);
    s.text = in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<unreadable>";
  }
  return s;
}

}  // namespace TestSupport
