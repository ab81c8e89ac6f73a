// The "localize" table is a text a translator edits: splitting any bytes into lines of cells never
// fails, numbers its lines in order within the text, and reads a text without quotes back exactly
// (carriage returns of CRLF line ends aside).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "localization/Config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<Config::Line> lines = Config::SplitLines(text);
  int feeds = 0;
  for (char c : text) feeds += c == '\n';
  if (lines.empty() || lines.front().number != 1) __builtin_trap();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].cells.empty() || lines[i].number > feeds + 1) __builtin_trap();
    if (i && lines[i].number <= lines[i - 1].number) __builtin_trap();
  }
  if (text.find('"') == std::string_view::npos) {
    std::string joined, expected(text);
    for (std::size_t at = 0; (at = expected.find("\r\n", at)) != std::string::npos; ++at) expected.erase(at, 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i) joined += '\n';
      for (std::size_t k = 0; k < lines[i].cells.size(); ++k) joined += (k ? "," : "") + lines[i].cells[k];
    }
    if (joined != expected || !lines.back().whole) __builtin_trap();
  }
  return 0;
}
