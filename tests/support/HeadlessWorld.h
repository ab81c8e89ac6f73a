#pragma once
// A fresh headless world for each test: its own temporary persistent and application data folders,
// a seeded random generator, a virtual clock advanced by the test, and a capture of the log.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "host/audio/Audio.h"
#include "host/core/Random.h"
#include "host/scene/World.h"
#include "host/system/Application.h"
#include "host/system/Log.h"
#include "host/system/Settings.h"

namespace TestSupport {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vantor-test-XXXXXX").string();
    char* made = ::mkdtemp(tmpl.data());
    if (made) mPath = made;
  }
  ~TempDir() {
    std::error_code ec;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return mPath; }

 private:
  std::string mPath;
};

class HeadlessWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Log::SetConsoleEnabled(false);
    Host::ApplicationSettings s;
    s.persistentDataPath = mData.Path() + "/persistent";
    s.dataPath = mData.Path() + "/app";
    s.isEditor = Editor();
    Host::Application::Configure(s);
    Host::Application::ResetQuitRequest();
    Host::Settings::Reload();
    Host::Random::InitState(12345);
    Host::Audio::SetDeviceKind(Host::AudioDeviceKind::Null);
    mWorld = std::make_unique<Host::World>();
  }
  void TearDown() override {
    mWorld.reset();
    Host::Settings::Reload();
    Host::Log::SetConsoleEnabled(true);
  }
  // Editor runs log through the framework's log wrapper; override for device runs.
  virtual bool Editor() const { return true; }

  Host::World& World() { return *mWorld; }
  // Runs `frames` frames of `seconds` each (unscaled).
  void Step(int frames = 1, float seconds = 1.0f / 60.0f) {
    for (int i = 0; i < frames; ++i) mWorld->Frame(seconds);
  }
  // Runs frames of `seconds` until `total` seconds of real time have passed.
  void Run(float total, float seconds = 1.0f / 60.0f) {
    int frames = static_cast<int>(total / seconds + 0.5f);
    Step(frames, seconds);
  }
  std::string PersistentDir() const { return mData.Path() + "/persistent"; }
  std::string AppDataDir() const { return mData.Path() + "/app"; }

  TempDir mData;
  Host::LogCapture mLog;
  std::unique_ptr<Host::World> mWorld;
};

}  // namespace TestSupport
