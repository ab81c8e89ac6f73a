/*
 * Reads content.list from a content folder and checks that the files it names exist and are not
 * empty. A path leading outside the folder ends the check at once, while missing files are
 * gathered first so the message can give their number. File system queries report through an
 * error_code, so an absent folder becomes a message rather than an exception.
 */
#include "app/ContentCheck.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace SkarvikApp {
namespace {
// A line of the list names a file inside the folder: relative, no way out of it.
bool Inside(const std::filesystem::path& p) {
  if (p.empty() || p.is_absolute()) return false;
  // Whole components are compared: "a/../b" is refused although it stays inside, while "a..b"
  // passes.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}
}  // namespace

bool CheckContent(const std::string& folder, std::string& problem) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string hint = " (build it with `cmake --build build`, or point --app-data-dir at a built content folder)";
  if (!fs::is_directory(folder, ec)) {
    problem = "The game's content folder \"" + folder + "\" does not exist" + hint;
    return false;
  }
  fs::path list = fs::path(folder) / "content.list";
  if (!fs::is_regular_file(list, ec)) {
    problem =
        "The game's content folder \"" + folder + "\" is not a built content folder: it has no content.list" + hint;
    return false;
  }
  std::ifstream in(list);
  std::string line;
  std::vector<std::string> missing;
  std::size_t named = 0;
  while (std::getline(in, line)) {
    // In a list with CRLF line ends the leftover '\r' would become part of the file name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    ++named;
    fs::path p(line);
    if (!Inside(p)) {
      problem = "The game's content folder \"" + folder + "\" has a damaged content.list (\"" + line +
                "\" is not a file inside it)";
      return false;
    }
    fs::path file = fs::path(folder) / p;
    // On failure file_size returns a huge number, not 0, so ec has to be tested after it.
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) == 0 || ec) missing.push_back(line);
  }
  // getline stops alike at the end and on an error. A count of 0 also catches a list that did not
  // open or holds only comments.
  if (in.bad() || named == 0) {
    problem = "The game's content folder \"" + folder + "\" has an unreadable or empty content.list" + hint;
    return false;
  }
  if (!missing.empty()) {
    problem = "The game's content folder \"" + folder + "\" is incomplete: " + std::to_string(missing.size()) + " of " +
              std::to_string(named) + " files are missing (" + missing.front() + (missing.size() > 1 ? ", ..." : "") +
              ")" + hint;
    return false;
  }
  return true;
}

}  // namespace SkarvikApp
