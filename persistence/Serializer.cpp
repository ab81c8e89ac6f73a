/*
 * Builds full paths and moves whole files to and from disk for the serializer's templates. The
 * file helpers report failure through an error string, which becomes a std::runtime_error here, so
 * the templates have only exceptions to handle.
 */
#include "persistence/Serializer.h"

#include <stdexcept>

#include "host/resources/XmlReading.h"
#include "host/system/Application.h"
#include "host/system/Files.h"

namespace VantorEngine::Serialization {

std::string Serializer::FullPath(std::string_view path, Location location) {
  switch (location) {
    case Location::DataPath: return Host::Files::Join(Host::Application::DataPath(), path);
    case Location::PersistentDataPath: return Host::Files::Join(Host::Application::PersistentDataPath(), path);
  }
  // Reached by a number cast to Location that matches neither named value.
  throw std::invalid_argument("Unknown file location " + std::to_string(static_cast<int>(location)));
}

void Serializer::WriteFile(const std::string& fullPath, const void* data, std::size_t size) {
  std::string error;
  if (!Host::Files::WriteAtomic(fullPath, data, size, &error)) throw std::runtime_error(error);
}

std::string Serializer::ReadText(const std::string& fullPath) {
  std::string error;
  std::optional<std::string> text = Host::Xml::ReadFile(fullPath, &error, MaxFileSize);
  if (!text) throw std::runtime_error(error);
  // Moves the text out of the optional, sparing a copy of up to MaxFileSize bytes.
  return std::move(*text);
}

void Serializer::Rethrow(const std::string& fullPath, const std::runtime_error& e) {
  throw DamagedFile("\"" + fullPath + "\": " + e.what());
}

}  // namespace VantorEngine::Serialization
