#include "engine/core/Debugger.h"

#include "engine/core/Vantor.h"
#include "host/scene/SceneObject.h"
#include "host/system/Application.h"
#include "host/system/Log.h"

namespace VantorEngine {

void Debugger::Write(Level level, const std::string& message, const Host::SceneObject* context) {
  // The level filter first, then the stored switch.
  if (level == Level::Info && Vantor::LoggingType == LogType::Verbose) return;
  if (level == Level::Warning && Vantor::LoggingType == LogType::ErrorsOnly) return;
  // Reading the switch may load the preference store, which may itself want to log: such an
  // entry is judged by the switch's default (on in editor runs) instead of asking the store again.
  thread_local bool inside = false;
  bool on;
  if (inside) {
    on = Host::Application::IsEditor();
  } else {
    inside = true;
    on = Vantor::EnableLog();
    inside = false;
  }
  if (!on) return;
  Host::LogLevel l = level == Level::Info      ? Host::LogLevel::Info
                     : level == Level::Warning ? Host::LogLevel::Warning
                                               : Host::LogLevel::Error;
  Host::Log::Write(l, message,
                   context && !context->IsDestroyed() ? std::string_view(context->Name()) : std::string_view{});
}

}  // namespace VantorEngine
