/*
 * Keeps one non-owning pointer to the installed preference store; it is null until one is set.
 */
#include "engine/core/PreferenceSeam.h"

namespace VantorEngine {
namespace {
IBoolPreferences*& Store() {
  static IBoolPreferences* s = nullptr;
  return s;
}
}  // namespace
void SetBoolPreferences(IBoolPreferences* store) { Store() = store; }
IBoolPreferences* GetBoolPreferences() { return Store(); }
}  // namespace VantorEngine
