#pragma once
// The framework's log wrapper. Every framework and game class logs through it instead of the host
// log: it writes only in editor runs, while the stored logging switch is on, and after the level
// filter of Vantor::LoggingType.

#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "host/scene/SceneObjectFwd.h"

namespace VantorEngine {

// Level filter of Debugger (32-bit values).
enum class LogType : int { Default = 0, ErrorsOnly = 1, Verbose = 2 };

class Debugger {
 public:
  template <class M>
  static void Log(const M& message) {
    Write(Level::Info, Text(message), nullptr);
  }
  template <class M>
  static void Log(const M& message, const Host::SceneObject* context) {
    Write(Level::Info, Text(message), context);
  }
  template <class M>
  static void LogWarning(const M& message) {
    Write(Level::Warning, Text(message), nullptr);
  }
  template <class M>
  static void LogWarning(const M& message, const Host::SceneObject* context) {
    Write(Level::Warning, Text(message), context);
  }
  template <class M>
  static void LogError(const M& message) {
    Write(Level::Error, Text(message), nullptr);
  }
  template <class M>
  static void LogError(const M& message, const Host::SceneObject* context) {
    Write(Level::Error, Text(message), context);
  }

 private:
  enum class Level { Info, Warning, Error };
  static void Write(Level level, const std::string& message, const Host::SceneObject* context);

  template <class M>
  static std::string Text(const M& m) {
    if constexpr (std::is_convertible_v<const M&, std::string_view>) {
      return std::string(std::string_view(m));
    } else if constexpr (std::is_same_v<M, bool>) {
      return m ? "True" : "False";
    } else {
      std::ostringstream os;
      os << m;
      return os.str();
    }
  }
};

}  // namespace VantorEngine
