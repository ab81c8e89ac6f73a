/*
 * Fills a directory with small fixture files, given as text, raw bytes, or generated images and
 * tones, plus a font copied from the system. Every path is relative to the root passed in, and
 * missing parent folders are created first. The object holds only that root, so separate instances
 * on the same root work on the same files.
 */
#pragma once
// Writes packaged files into a test's application data directory.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/audio/WavBuilder.h"
#include "host/render/ImageCodec.h"

namespace TestSupport {

class ResourceFiles {
 public:
  explicit ResourceFiles(std::string root) : mRoot(std::move(root)) {}

  std::string Path(const std::string& relative) const { return mRoot + "/" + relative; }
  void Text(const std::string& relative, const std::string& text) const { Bytes(relative, text); }
  void Bytes(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    // Binary mode keeps the bytes exactly as given, and an existing file is replaced.
    std::ofstream(Path(relative), std::ios::binary) << bytes;
  }
  // A PNG of one colour.
  void Png(const std::string& relative, int width, int height) const {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    // Four bytes per pixel, all 200, alpha included: a 4 by 4 image takes 64 bytes.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4), 200);
    Host::ImageCodec::WritePng(Path(relative), width, height, rgba.data());
  }
  // A mono 8 kHz tone.
  void Wav(const std::string& relative, double seconds) const {
    TestAudio::WavFormat f;
    // The tone is generated at the format's own rate, so its length matches the requested seconds.
    auto bytes = TestAudio::Wav(f, TestAudio::Tone(f.rate, seconds, {440}, 0.5));
    Bytes(relative, std::string(bytes.begin(), bytes.end()));
  }
  void Font(const std::string& relative) const {
    std::filesystem::create_directories(std::filesystem::path(Path(relative)).parent_path());
    // Without overwrite_existing, a second copy to the same path would throw, as it does when the
    // system font isn't installed.
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", Path(relative),
                               std::filesystem::copy_options::overwrite_existing);
  }

 private:
  std::string mRoot;
};

}  // namespace TestSupport
