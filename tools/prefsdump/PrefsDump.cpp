// prefsdump: shows what a game stored in its preference file.
//
//   prefsdump [--text | --json] FILE
//
// --text (the default) prints one entry a line: type, key and value separated by tabs. --json prints
// one JSON object with a member per type; complex values also show their decoded components.
// A file that cannot be read or is damaged is reported on standard error with exit status 1; a wrong
// command line gives exit status 2.

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "persistence/ByteSource.h"
#include "persistence/Nrbf.h"
#include "persistence/PrefsText.h"
#include "persistence/Serializer.h"

namespace {

constexpr const char* kUsage =
    "usage: prefsdump [--text | --json] FILE\n"
    "Prints the entries of a preference file (visualprefs.vp) as text (default) or as JSON.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace VantorEngine::Serialization;
  bool json = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--json") {
      json = true;
    } else if (arg == "--text") {
      json = false;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "prefsdump: unknown option %s\n%s", argv[i], kUsage);
      return 2;
    } else if (path.empty()) {
      path = arg;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (path.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    ByteSource in = ByteSource::OpenFile(path, Serializer::MaxFileSize);
    VP::PreferenceLists lists = Nrbf::ReadPreferences(in);
    std::string out = json ? FormatAsJson(lists) : FormatAsText(lists);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "prefsdump: %s: %s\n", path.c_str(), e.what());
    return 1;
  }
}
