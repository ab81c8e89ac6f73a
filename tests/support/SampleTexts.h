#pragma once
// The sample sentence of every language the game ships (content/fonts/SampleTexts.txt, the same file
// the web's fonts are cut down by): "language<TAB>text" lines, '#' starts a comment.

#include <fstream>
#include <string>
#include <vector>

namespace TestSupport {

struct SampleText {
  std::string language;
  std::string text;
};

inline std::vector<SampleText> SampleTexts() {
  std::vector<SampleText> out;
  std::ifstream in(VANTOR_SOURCE_DIR "/content/fonts/SampleTexts.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    out.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return out;
}

}  // namespace TestSupport
