#pragma once
// The host log: info, warning and error entries, each optionally referring to a scene object.
// Entries go to every installed sink; the default sink writes to standard error.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string message;
  std::string context;  // name of the scene object the entry refers to, empty when none
};

class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  static void Info(std::string_view message, std::string_view context = {});
  static void Warning(std::string_view message, std::string_view context = {});
  static void Error(std::string_view message, std::string_view context = {});
  static void Write(LogLevel level, std::string_view message, std::string_view context = {});

  // Sinks receive every entry; AddSink returns an id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  // Whether entries are also written to standard error (on by default).
  static void SetConsoleEnabled(bool on);
  static bool ConsoleEnabled();
};

// Collects log entries while it lives; tests use it to see what was logged.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return mEntries; }
  int Count(LogLevel level) const;
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  void Clear() { mEntries.clear(); }

 private:
  std::vector<LogEntry> mEntries;
  int mSink = -1;
};

}  // namespace Host
