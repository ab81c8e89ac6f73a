#include "host/system/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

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
// True when an injected fault fires at this point (errno set as the real failure would).
bool Inject(WriteFault at) {
  if (gFaultCount <= 0 || gFaultAt != at) return false;
  --gFaultCount;
  errno = at == WriteFault::Create ? EACCES : (at == WriteFault::Rename ? EXDEV : ENOSPC);
  return true;
}
}  // namespace

void FailNextWrites(int count, WriteFault at) {
  gFaultCount = count;
  gFaultAt = at;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::optional<std::vector<std::uint8_t>> ReadBytes(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, Errno("cannot open", path));
    return std::nullopt;
  }
  std::vector<std::uint8_t> data;
  char buf[65536];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    data.insert(data.end(), buf, buf + in.gcount());
    if (!in) break;
  }
  if (in.bad()) {
    SetError(error, Errno("cannot read", path));
    return std::nullopt;
  }
  return data;
}

std::optional<std::string> ReadText(const std::string& path, std::string* error) {
  auto bytes = ReadBytes(path, error);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool WriteAtomic(const std::string& path, const void* data, std::size_t size, std::string* error) {
  static std::atomic<unsigned> counter{0};
  fs::path target(path);
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::string tmp = (dir / ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "_" +
                            std::to_string(counter++)))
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
  if (Inject(WriteFault::Rename) || ::rename(tmp.c_str(), path.c_str()) != 0) {
    SetError(error, Errno("cannot replace", path));
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool Delete(const std::string& path, std::string* error) {
  std::error_code ec;
  fs::remove(path, ec);
  if (ec) {
    SetError(error, "cannot delete \"" + path + "\": " + ec.message());
    return false;
  }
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

}  // namespace Host::Files
