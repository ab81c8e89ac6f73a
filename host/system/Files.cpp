#include "host/system/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/system/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/em_asm.h>
#endif

namespace fs = std::filesystem;

namespace Host::Files {

namespace {
void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}
std::string Errno(const std::string& what, const std::string& path) {
  return what + " \"" + path + "\": " + std::strerror(errno);
}
int gFaultCount = 0;
WriteFault gFaultAt = WriteFault::None;
int gReadFaultCount = 0;
ReadFault gReadFaultAt = ReadFault::None;
std::string gReadFaultPath;  // empty: every file
int gReadFaultFd = -1;       // the descriptor of gReadFaultPath opened last
// True when an injected fault fires at this point (errno set as the real failure would).
bool Inject(WriteFault at) {
  if (gFaultCount <= 0 || gFaultAt != at) return false;
  --gFaultCount;
  errno = at == WriteFault::Create || at == WriteFault::MoveAside ? EACCES : at == WriteFault::Rename ? EXDEV : ENOSPC;
  return true;
}
bool Inject(ReadFault at) {
  if (gReadFaultCount <= 0 || gReadFaultAt != at) return false;
  --gReadFaultCount;
  errno = at == ReadFault::Open ? EACCES : EIO;
  return true;
}

// The folder of a path, "." for a bare name.
fs::path FolderOf(const fs::path& path) {
  fs::path dir = path.parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

// Makes a rename or a removal in `dir` durable. In a browser the files live in memory and last
// only in IndexedDB: the page's persistence (the web app's pre-js,
// host/backends/web/WebPersistence.js) writes the persistent folder there, one write at a time,
// and one more after it when a change comes while one is in flight.
void SyncFolder(const fs::path& dir) {
#ifdef __EMSCRIPTEN__
  (void)dir;
  // clang-format off
  EM_ASM({
    if (typeof Module['vantorSyncPersistent'] === 'function') Module['vantorSyncPersistent']();
  });
  // clang-format on
#else
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
#endif
}

// Renames `from` to `to` only when nothing is at `to`; -1 with errno (EEXIST when it is taken).
int RenameNoReplace(const char* from, const char* to) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
  // Without the kernel's no-replace rename a hard link claims the new name just as safely.
  if (::link(from, to) == 0) {
    if (::unlink(from) == 0) return 0;
    int e = errno;
    ::unlink(to);
    errno = e;
    return -1;
  }
  if (errno == EEXIST) return -1;
  // No hard links on this file system: look first, then rename.
  struct stat st {};
  if (::lstat(to, &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from, to);
}

// The folder this process holds (see LockFolder).
struct HeldFolder {
  bool known = false;
  std::string folder;
  int fd = -1;
  FolderLock state = FolderLock::Unlocked;
};
HeldFolder gHeld;
}  // namespace

void FailNextWrites(int count, WriteFault at) {
  gFaultCount = count;
  gFaultAt = at;
}

void FailNextReads(int count, ReadFault at, std::string path) {
  gReadFaultCount = count;
  gReadFaultAt = at;
  gReadFaultPath = std::move(path);
  gReadFaultFd = -1;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool IsMissing(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return false;
  return errno == ENOENT || errno == ENOTDIR;
}

int OpenForReading(const std::string& path, std::uint64_t maxSize, std::uint64_t* size, std::string* error) {
  // Not blocking, so that a FIFO is seen for what it is instead of waiting for a writer for ever.
  const bool targeted = gReadFaultPath.empty() || gReadFaultPath == path;
  int fd = targeted && Inject(ReadFault::Open) ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0 && !gReadFaultPath.empty()) {
    if (targeted) gReadFaultFd = fd;
    else if (fd == gReadFaultFd) gReadFaultFd = -1;  // the number was given again to another file
  }
  if (fd < 0) {
    SetError(error, Errno("cannot open", path));
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    SetError(error, Errno("cannot read", path));
    ::close(fd);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    SetError(error, "\"" + path + "\" is not a regular file" + (S_ISDIR(st.st_mode) ? " (a directory)" : ""));
    ::close(fd);
    return -1;
  }
  const auto bytes = static_cast<std::uint64_t>(st.st_size);
  if (bytes > maxSize) {
    SetError(error, "\"" + path + "\" is too large (" + std::to_string(bytes) + " bytes, at most " +
                        std::to_string(maxSize) + ")");
    ::close(fd);
    return -1;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (size) *size = bytes;
  return fd;
}

long ReadSome(int fd, void* buffer, std::size_t count) {
  if ((gReadFaultPath.empty() || fd == gReadFaultFd) && Inject(ReadFault::Read)) return -1;
  ssize_t n;
  do {
    n = ::read(fd, buffer, count);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path, std::string* error, std::uint64_t maxSize) {
  std::uint64_t size = 0;
  int fd = OpenForReading(path, maxSize, &size, error);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> data;
  data.reserve(static_cast<std::size_t>(size));
  std::uint8_t buf[65536];
  for (;;) {
    long n = ReadSome(fd, buf, sizeof buf);
    if (n < 0) {
      SetError(error, Errno("cannot read", path));
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
    if (data.size() > maxSize) {
      // It grew while being read.
      SetError(error, "\"" + path + "\" is too large (more than " + std::to_string(maxSize) + " bytes)");
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return data;
}

std::optional<std::string> ReadText(const std::string& path, std::string* error, std::uint64_t maxSize) {
  auto bytes = ReadBytes(path, error, maxSize);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::optional<std::string> ResolveLinks(const std::string& path, std::string* error) {
  fs::path current(path);
  // As many links as the kernel follows in one path.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current.string();
    std::error_code ec;
    fs::path target = fs::read_symlink(current, ec);
    if (ec) {
      SetError(error, "cannot follow the link \"" + current.string() + "\": " + ec.message());
      return std::nullopt;
    }
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  SetError(error, "cannot write \"" + path + "\": its symbolic links form a loop");
  return std::nullopt;
}

bool WriteAtomic(const std::string& path, const void* data, std::size_t size, std::string* error) {
  static std::atomic<unsigned> counter{0};
  std::optional<std::string> resolved = ResolveLinks(path, error);
  if (!resolved) return false;
  const std::string& targetPath = *resolved;
  struct stat st {};
  if (::lstat(targetPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    SetError(error, "cannot replace \"" + targetPath + "\": it is not a regular file" +
                        (S_ISDIR(st.st_mode) ? " (a directory)" : ""));
    return false;
  }
  fs::path target(targetPath);
  fs::path dir = FolderOf(target);
  std::string tmp =
      (dir / ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++)))
          .string();
  int fd = Inject(WriteFault::Create) ? -1 : ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    SetError(error, Errno("cannot create", tmp));
    return false;
  }
  const auto* p = static_cast<const char*>(data);
  std::size_t left = size;
  while (left > 0) {
    ssize_t n = Inject(WriteFault::Write) ? -1 : ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, Errno("cannot write", tmp));
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (Inject(WriteFault::Flush) || ::fsync(fd) != 0) {
    SetError(error, Errno("cannot flush", tmp));
    ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::close(fd) != 0) {
    SetError(error, Errno("cannot close", tmp));
    ::unlink(tmp.c_str());
    return false;
  }
  if (Inject(WriteFault::Rename) || ::rename(tmp.c_str(), targetPath.c_str()) != 0) {
    SetError(error, Errno("cannot replace", targetPath));
    ::unlink(tmp.c_str());
    return false;
  }
  SyncFolder(dir);
  return true;
}

int RemoveStaleTemporaries(const std::string& path) {
  std::optional<std::string> resolved = ResolveLinks(path);
  if (!resolved) return 0;
  fs::path target(*resolved);
  const std::string prefix = "." + target.filename().string() + ".tmp";
  const fs::path dir = FolderOf(target);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  std::vector<fs::path> stale;
  while (const dirent* e = ::readdir(d)) {
    if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    fs::path p = dir / e->d_name;
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) stale.push_back(std::move(p));
  }
  ::closedir(d);
  int removed = 0;
  for (const fs::path& p : stale) removed += ::unlink(p.c_str()) == 0;
  if (removed > 0) SyncFolder(dir);
  return removed;
}

std::optional<std::string> MoveAside(const std::string& path, std::string_view suffix, std::string* error) {
  std::optional<std::string> source = ResolveLinks(path, error);
  if (!source) return std::nullopt;
  for (int n = 0; n < 1000; ++n) {
    std::string aside = *source + std::string(suffix) + (n == 0 ? "" : "." + std::to_string(n));
    if (!Inject(WriteFault::MoveAside) && RenameNoReplace(source->c_str(), aside.c_str()) == 0) {
      SyncFolder(FolderOf(fs::path(aside)));
      return aside;
    }
    if (errno != EEXIST) {
      SetError(error, Errno("cannot move aside", *source));
      return std::nullopt;
    }
  }
  SetError(error, "cannot move aside \"" + *source + "\": every name up to " + *source + std::string(suffix) +
                      ".999 is taken");
  return std::nullopt;
}

bool Delete(const std::string& path, std::string* error) {
  std::error_code ec;
  bool removed = fs::remove(path, ec);
  if (ec) {
    SetError(error, "cannot delete \"" + path + "\": " + ec.message());
    return false;
  }
  if (removed) SyncFolder(FolderOf(fs::path(path)));
  return true;
}

bool CreateDirectories(const std::string& path, std::string* error) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) {
    SetError(error, "cannot create directory \"" + path + "\": " + ec.message());
    return false;
  }
  return true;
}

std::string Join(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  std::string r(a);
  if (r.back() != '/') r += '/';
  while (!b.empty() && b.front() == '/') b.remove_prefix(1);
  r += b;
  return r;
}

FolderLock LockFolder(const std::string& folder) {
  if (gHeld.known && gHeld.folder == folder) return gHeld.state;
  ReleaseFolderLock();
  gHeld.known = true;
  gHeld.folder = folder;
#ifdef __EMSCRIPTEN__
  // A page is one copy of the program with a file system of its own in its memory (MEMFS, IDBFS):
  // no other process works in it, and flock there locks nothing. The page owns every folder it
  // has; one that does not exist is unlocked, as natively.
  struct stat st {};
  gHeld.state = ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? FolderLock::Owned : FolderLock::Unlocked;
#else
  // The folder itself is locked (flock on its descriptor): no lock file to leave behind, and it
  // works in a folder that cannot be written to. The lock goes with the descriptor, so it ends when
  // the program does, however it ends.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    gHeld.state = FolderLock::Unlocked;
    return gHeld.state;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    gHeld.fd = fd;
    gHeld.state = FolderLock::Owned;
    return gHeld.state;
  }
  const int e = errno;
  ::close(fd);
  gHeld.state = e == EWOULDBLOCK ? FolderLock::Taken : FolderLock::Unlocked;
  if (gHeld.state == FolderLock::Taken)
    Log::Warning("Another copy of the program is using the data folder \"" + folder +
                 "\"; this copy plays on without saving");
#endif
  return gHeld.state;
}

void ReleaseFolderLock() {
  // Closing, never LOCK_UN: a child made by fork shares the descriptor's lock, and unlocking it
  // there would unlock the parent too.
  if (gHeld.fd >= 0) ::close(gHeld.fd);
  gHeld = HeldFolder{};
}

}  // namespace Host::Files
