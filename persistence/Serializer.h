#pragma once
// Saving and loading one object graph as a file in one of the application's two directories, in
// the binary object-graph form (MS-NRBF) or as XML.
//
// A type takes part by specialising the two graph descriptions below:
//   template <> struct BinaryGraph<T> {
//     static std::vector<std::uint8_t> Write(const T&);   // the graph's MS-NRBF bytes
//     static std::unique_ptr<T> Read(ByteSource&);         // throws std::runtime_error
//   };
//   template <> struct XmlGraph<T> {
//     static std::string Write(const T&);                  // UTF-8 XML text
//     static std::unique_ptr<T> Read(std::string_view);    // throws std::runtime_error
//   };
// Files are replaced atomically: the new content goes to a temporary file in the same folder,
// which is flushed and renamed over the old one, so a failed save leaves the previous file whole.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/ByteSource.h"

namespace VantorEngine::Serialization {

template <class T>
struct BinaryGraph;
template <class T>
struct XmlGraph;

// Thrown by loading when the file could be read but its content is not a valid graph of the type:
// the file is damaged. A file that cannot be read at all throws UnreadableFile (ByteSource.h).
class DamagedFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Serializer {
 public:
  enum class Location : std::int32_t { DataPath = 0, PersistentDataPath = 1 };
  enum class Format : std::int32_t { BinaryFile = 0, XmlFile = 1 };

  // The largest file LoadFile and LoadXml read.
  static constexpr std::uint64_t MaxFileSize = 64u << 20;

  // BinaryFile: SaveFile; XmlFile: SaveXml; any other format: nothing. Errors (std::runtime_error,
  // or std::invalid_argument for a value the format cannot hold) go to the caller.
  template <class T>
  static void Serialize(const T& data, std::string_view path, Location location, Format format) {
    switch (format) {
      case Format::BinaryFile: SaveFile(data, path, location); break;
      case Format::XmlFile: SaveXml(data, path, location); break;
    }
  }
  // BinaryFile: LoadFile; XmlFile: LoadXml; any other format: nothing (nullptr). A file that cannot
  // be read throws UnreadableFile, one whose content is refused throws DamagedFile; other errors (out
  // of memory) pass as they are.
  template <class T>
  static std::unique_ptr<T> Deserialize(std::string_view path, Location location, Format format) {
    switch (format) {
      case Format::BinaryFile: return LoadFile<T>(path, location);
      case Format::XmlFile: return LoadXml<T>(path, location);
    }
    return nullptr;
  }

  // The directory of `location` joined with `path`.
  static std::string FullPath(std::string_view path, Location location);

 private:
  template <class T>
  static void SaveFile(const T& data, std::string_view path, Location location) {
    if constexpr (requires(std::vector<std::uint8_t> & b) { BinaryGraph<T>::WriteInto(data, b); }) {
      // A graph that can write into given memory writes into the same buffer every time: saving
      // again and again then asks the heap for nothing. A buffer past 1 MiB is kept only while it
      // is at most twice what this save wrote (a large store saved again and again does not take
      // and clear megabytes of fresh memory every time); one left over from a larger graph goes.
      thread_local std::vector<std::uint8_t> buffer;
      BinaryGraph<T>::WriteInto(data, buffer);
      WriteFile(FullPath(path, location), buffer.data(), buffer.size());
      if (buffer.capacity() > std::max<std::size_t>(1u << 20, 2 * buffer.size())) {
        std::vector<std::uint8_t>().swap(buffer);
      }
    } else {
      std::vector<std::uint8_t> bytes = BinaryGraph<T>::Write(data);
      WriteFile(FullPath(path, location), bytes.data(), bytes.size());
    }
  }
  template <class T>
  static std::unique_ptr<T> LoadFile(std::string_view path, Location location) {
    std::string full = FullPath(path, location);
    ByteSource in = ByteSource::OpenFile(full, MaxFileSize);
    try {
      return BinaryGraph<T>::Read(in);
    } catch (const UnreadableFile&) {
      throw;
    } catch (const std::runtime_error& e) {
      Rethrow(full, e);
    }
  }
  template <class T>
  static void SaveXml(const T& obj, std::string_view path, Location location) {
    std::string text = XmlGraph<T>::Write(obj);
    WriteFile(FullPath(path, location), text.data(), text.size());
  }
  template <class T>
  static std::unique_ptr<T> LoadXml(std::string_view path, Location location) {
    std::string full = FullPath(path, location);
    std::string text = ReadText(full);
    try {
      return XmlGraph<T>::Read(text);
    } catch (const std::runtime_error& e) {
      Rethrow(full, e);
    }
  }

  static void WriteFile(const std::string& fullPath, const void* data, std::size_t size);
  static std::string ReadText(const std::string& fullPath);
  // Throws DamagedFile with the file's path in front of the error's message.
  [[noreturn]] static void Rethrow(const std::string& fullPath, const std::runtime_error& e);
};

}  // namespace VantorEngine::Serialization
