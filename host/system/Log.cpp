/*
 * Turns each message into one entry and hands it on: Info, Warning and Error all end in Write,
 * which prints to standard error when the console is on and then calls the sinks. The sinks and
 * the console switch live in one state shared by the whole program. LogCapture is itself a sink
 * for as long as it lives, and answers its queries from the entries it has stored.
 */
#include "host/system/Log.h"

#include <cstdio>

#include "host/objects/Event.h"

namespace Host {
namespace {
struct LogState {
  Event<const LogEntry&> sinks;
  bool console = true;
};
LogState& State() {
  static LogState s;
  return s;
}
const char* LevelName(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view message, std::string_view context) {
  // The views need not end in a null character, so they are copied into strings before the %s
  // formats below read them.
  LogEntry e{level, std::string(message), std::string(context)};
  auto& s = State();
  if (s.console) {
    if (e.context.empty()) std::fprintf(stderr, "[%s] %s\n", LevelName(level), e.message.c_str());
    else std::fprintf(stderr, "[%s] %s (on \"%s\")\n", LevelName(level), e.message.c_str(), e.context.c_str());
  }
  // A sink may add or remove sinks while it is called.
  s.sinks.Invoke(e);
}
void Log::Info(std::string_view m, std::string_view c) { Write(LogLevel::Info, m, c); }
void Log::Warning(std::string_view m, std::string_view c) { Write(LogLevel::Warning, m, c); }
void Log::Error(std::string_view m, std::string_view c) { Write(LogLevel::Error, m, c); }
int Log::AddSink(Sink sink) { return static_cast<int>(State().sinks.Add(std::move(sink))); }
void Log::RemoveSink(int id) {
  // Ids of zero or less are ignored, including the -1 that LogCapture starts with.
  if (id > 0) State().sinks.Remove(static_cast<Event<const LogEntry&>::Token>(id));
}
void Log::SetConsoleEnabled(bool on) { State().console = on; }
bool Log::ConsoleEnabled() { return State().console; }

LogCapture::LogCapture() {
  // The sink holds this object's address, so the destructor must remove it.
  mSink = Log::AddSink([this](const LogEntry& e) { mEntries.push_back(e); });
}
LogCapture::~LogCapture() { Log::RemoveSink(mSink); }
int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (auto& e : mEntries) n += e.level == level;
  return n;
}
bool LogCapture::Contains(std::string_view text) const {
  for (auto& e : mEntries)
    if (e.message.find(text) != std::string::npos) return true;
  return false;
}
bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  for (auto& e : mEntries)
    if (e.level == level && e.message.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace Host
