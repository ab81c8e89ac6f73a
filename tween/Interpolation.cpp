/*
 * Keeps the parts of the tween that need no template: the run-time list of accepted value kinds,
 * and the error reports that every Interpolation<T> shares.
 */
#include "tween/Interpolation.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

namespace VantorEngine::Interpolations {

const std::vector<std::type_index>& SupportedTypes() {
  // Built on the first call and kept until exit, so the returned reference stays valid. A kind
  // added here must also join the SupportedType concept, which is a separate list.
  static const std::vector<std::type_index> types = {
      typeid(float),         typeid(int),           typeid(Host::Vector2),
      typeid(Host::Vector3), typeid(Host::Vector4), typeid(Host::Quaternion),
      typeid(Host::Color),   typeid(Host::Rect),    typeid(Host::RectOffset),
      typeid(DoubleColor)};
  return types;
}

// Matches exact types without conversions: double gives false although float is listed.
bool IsSupportedType(std::type_index type) {
  const auto& types = SupportedTypes();
  return std::find(types.begin(), types.end(), type) != types.end();
}

namespace detail {

namespace {
std::string Demangle(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // Copied before the free below, since __cxa_demangle allocates its result with malloc. On
  // failure the raw type name is used and free gets null, which does nothing.
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  return out;
}
}  // namespace

void ThrowMissingValue(const char* operation) {
  throw std::invalid_argument(std::string(operation) + ": no value was given");
}

// Unwrap calls this after its empty check, so `given` is the type of a value really held.
void ThrowWrongType(const char* operation, const std::type_info& given, const std::string& expected) {
  throw std::invalid_argument(std::string(operation) + ": a value of type " + Demangle(given) +
                              " cannot be stored in a tween of " + expected);
}

// Logs rather than throws: Start returns after it, while PauseFor carries on.
void LogNotShared(const char* operation) {
  Debugger::LogError(std::string("Interpolation::") + operation +
                     ": the tween is not owned by a std::shared_ptr; create it with VantorEngine::To.");
}

}  // namespace detail

}  // namespace VantorEngine::Interpolations
