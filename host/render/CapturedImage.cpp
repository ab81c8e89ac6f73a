/*
 * Reads pixels of a captured picture, writes it as a PNG, and checks beforehand whether a path
 * could take the file. Failed writes are logged; a failed check hands its reason back.
 */
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "host/render/ImageCodec.h"
#include "host/render/OffscreenCapture.h"
#include "host/system/Log.h"

namespace Host {

Color CapturedImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  // Rows are stored from the top down while y counts up, so y 0 reads the last row.
  const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(height - 1 - y) * width + x) * 4;
  return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

bool CapturedImage::SavePng(const std::string& path) const {
  std::string error;
  if (Empty()) {
    Log::Error("No picture to write to \"" + path + "\"");
    return false;
  }
  if (!ImageCodec::WritePng(path, width, height, rgba.data(), &error)) {
    Log::Error("The picture cannot be written to \"" + path + "\": " + error);
    return false;
  }
  return true;
}

bool CapturedImage::CanWrite(const std::string& path, std::string& why) {
  namespace fs = std::filesystem;
  // With an error code, a file system error does not throw here; the path simply counts as no
  // folder.
  std::error_code ec;
  if (path.empty()) {
    why = "no file name was given";
    return false;
  }
  if (fs::is_directory(path, ec)) {
    why = "\"" + path + "\" is a folder";
    return false;
  }
  fs::path folder = fs::path(path).parent_path();
  // A bare name such as shot.png goes to the current folder.
  if (folder.empty()) folder = ".";
  if (!fs::is_directory(folder, ec)) {
    why = "the folder \"" + folder.string() + "\" does not exist";
    return false;
  }
  // Creating a file needs both write and search permission on its folder.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    why = "the folder \"" + folder.string() + "\" cannot be written";
    return false;
  }
  return true;
}

}  // namespace Host
