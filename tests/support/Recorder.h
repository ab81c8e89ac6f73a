/*
 * Every callback goes through Note, which appends the tag, a colon and the event name to a vector
 * owned by the caller, so the entries of several recorders show the order in which they were
 * called.
 */
#pragma once
// A behaviour that writes each moment it receives to a shared journal.

#include <string>
#include <vector>

#include "host/scene/SceneObject.h"

namespace TestSupport {

using Journal = std::vector<std::string>;

class Recorder : public Host::Behaviour {
 public:
  Journal* journal = nullptr;
  std::string tag = "r";
  // Counts destructor runs, apart from the destroyed entry; null turns it off, otherwise it must
  // outlive the recorder.
  int* destructed = nullptr;
  ~Recorder() override {
    if (destructed) ++*destructed;
  }
  void Note(const std::string& what) {
    if (journal) journal->push_back(tag + ":" + what);
  }

 protected:
  void OnCreated() override { Note("created"); }
  void OnEnabled() override { Note("enabled"); }
  void OnFirstFrame() override { Note("first"); }
  void OnFrame() override { Note("frame"); }
  void OnGui() override { Note("gui"); }
  void OnDisabled() override { Note("disabled"); }
  void OnDestroyed() override { Note("destroyed"); }
  void OnApplicationPause(bool p) override { Note(p ? "pause" : "resume"); }
  void OnApplicationQuit() override { Note("quit"); }
};

}  // namespace TestSupport
