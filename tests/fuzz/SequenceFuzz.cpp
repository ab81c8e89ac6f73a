// Sequence files come from outside: loading any bytes either reads the four records (each one
// loads or keeps its settings) or throws std::runtime_error for a document that is not XML. What
// was read must save and read back to the same file, so saving is a fixed point from the first save.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "animation/TeskSequence.h"
#include "host/system/Application.h"
#include "host/system/Files.h"
#include "host/system/Log.h"

namespace {

const std::string& DataDir() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/fuzz-sequence-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    if (!made) std::abort();
    Host::ApplicationSettings s;
    s.dataPath = made;
    s.persistentDataPath = std::string(made) + "/persistent";
    Host::Application::Configure(s);
    Host::Log::SetConsoleEnabled(false);
    return std::string(made);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using VantorEngine::TeskSequence;
  using VantorEngine::TeskSequenceType;
  const std::string& dir = DataDir();
  {
    std::ofstream out(dir + "/in.teskseq", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TeskSequence first(nullptr, TeskSequenceType::In);
  try {
    if (!first.Load("Assets/in.teskseq")) std::abort();
  } catch (const std::runtime_error&) {
    return 0;
  }
  first.Save(dir + "/once.teskseq");
  TeskSequence second(nullptr, TeskSequenceType::In);
  if (!second.Load("once.teskseq")) std::abort();
  second.Save(dir + "/twice.teskseq");
  if (Host::Files::ReadText(dir + "/once.teskseq") != Host::Files::ReadText(dir + "/twice.teskseq")) __builtin_trap();
  return 0;
}
