/*
 * Checks XML text and reads whole files, handing failures back as messages. Fault parses into the
 * caller's document, and its empty result is what lets Parse return the root. ReadFile leaves
 * unbounded reads to Files::ReadText and does bounded ones itself on one descriptor.
 */
#include "host/resources/XmlReading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/system/Files.h"

namespace Host::Xml {

std::string Fault(pugi::xml_document& doc, std::string_view text, const Expect& expect) {
  // load_buffer copies the text, so the view need not outlive the call. The document is replaced
  // even when a fault is returned.
  pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), expect.options, expect.encoding);
  if (!r) return expect.malformed + r.description() + std::string(expect.at) + std::to_string(r.offset);
  pugi::xml_node root = doc.document_element();
  // Only a fragment can parse without an element; pugixml reports any other text without one.
  if (!root) return expect.malformed + "the document has no element";
  if (!expect.root.empty() && root.name() != expect.root)
    return "the root element must be <" + std::string(expect.root) + ">";
  return {};
}

namespace {

std::optional<std::string> Failed(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

// Closes the file however the read ends.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::optional<std::string> ReadFile(const std::string& path, std::string* error, std::uint64_t maxBytes) {
  if (maxBytes == 0) return Files::ReadText(path, error);
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return Failed(error, "cannot open \"" + path + "\": " + std::strerror(errno));
  struct stat st {};
  // Asking the descriptor rather than the path keeps the checks on the very file that is read,
  // even if the path is replaced meanwhile.
  if (::fstat(file.fd, &st) != 0) return Failed(error, "cannot read \"" + path + "\": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return Failed(error, "\"" + path + "\" is not a file");
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (size > maxBytes)
    return Failed(error, "\"" + path + "\" is too large (" + std::to_string(size) + " bytes, at most " +
                             std::to_string(maxBytes) + ")");
  // The size found when opened is what is read: bytes added meanwhile are left out.
  std::string text(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  // One read may give less than asked: with 10 bytes expected and 4 received, the next asks for 6
  // at offset 4. An empty file skips the loop and gives an empty string, not nullopt.
  while (got < text.size()) {
    ssize_t n = ::read(file.fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failed(error, "cannot read \"" + path + "\": " + std::strerror(errno));
    // Without this exit, a file cut short would keep the loop running for ever.
    if (n == 0) return Failed(error, "cannot read \"" + path + "\": the file became shorter while it was read");
    got += static_cast<std::size_t>(n);
  }
  return text;
}

}  // namespace Host::Xml
