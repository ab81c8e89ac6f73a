// releasedb: the build step that ships the resource registry to devices. It runs as an editor run
// on the application data directory, loads the registry "TeskResource" there, copies it into a new
// release database (ReleaseDatabase::CreateTemplate) and writes that database as the packaged
// template "TeskResourceTemplate".
//
//   releasedb --app-data-dir=DIR [--persistent-data-dir=DIR] --output=FILE
//
// Every resource the registry names is loaded on the way, so a missing or damaged file fails the
// build (exit 1) with the host's error naming it; the output is then left as it was.

#include <iostream>
#include <string>

#include "host/audio/Audio.h"
#include "host/resources/PackagedAssets.h"
#include "host/resources/Resources.h"
#include "host/scene/World.h"
#include "host/system/Application.h"
#include "host/system/Files.h"
#include "host/system/Log.h"
#include "resources/ReleaseDatabase.h"
#include "resources/TeskResource.h"

using VantorEngine::ResourceManagement::ReleaseDatabase;
using VantorEngine::ResourceManagement::Res;
using VantorEngine::ResourceManagement::TeskResource;

namespace {
int Usage() {
  std::cerr << "usage: releasedb --app-data-dir=DIR [--persistent-data-dir=DIR] --output=FILE\n";
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  Host::ApplicationSettings settings = Host::Application::ParseSettings(argc, argv);
  std::string output;
  for (auto& a : settings.unusedArguments) {
    if (a.rfind("--output=", 0) == 0) output = a.substr(9);
    else return Usage();
  }
  if (output.empty() || settings.dataPath.empty()) return Usage();
  settings.isEditor = true;
  Host::Application::Configure(settings);
  Host::Audio::SetDeviceKind(Host::AudioDeviceKind::Null);

  int errors = 0;
  int sink = Host::Log::AddSink([&](const Host::LogEntry& e) { errors += e.level == Host::LogLevel::Error; });
  Host::World world;

  std::string error;
  if (!Host::Resources::Locate(Host::ResourceKind::TextResource, TeskResource::DataAssetName, &error)) {
    std::cerr << "releasedb: the resource registry cannot be found: " << error << "\n";
    return 1;
  }
  ReleaseDatabase::CreateTemplate();
  ReleaseDatabase* db = world.FindObjectOfType<ReleaseDatabase>();
  if (!db) {
    std::cerr << "releasedb: the release database could not be made\n";
    return 1;
  }
  std::vector<std::string> unnamed;
  std::string text = db->TemplateText(&unnamed);
  for (auto& entry : unnamed)
    Host::Log::Error("releasedb: " + entry + " refers to an asset that is not a packaged resource");

  int entries = 0, templates = 0;
  for (auto& [kind, list] : db->Table()) {
    entries += static_cast<int>(list.size());
    if (kind == Res::ObjectTemplate) templates += static_cast<int>(list.size());
  }
  Host::Log::RemoveSink(sink);
  if (errors > 0) {
    std::cerr << "releasedb: " << errors << " error(s); " << output << " is not written\n";
    return 1;
  }
  if (!Host::Files::WriteAtomic(output, text, &error)) {
    std::cerr << "releasedb: " << error << "\n";
    return 1;
  }
  std::cout << "releasedb: " << entries << " entries written to " << output << " (" << templates
            << " object templates by name, found when the application registers them)\n";
  return 0;
}
