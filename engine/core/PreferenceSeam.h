#pragma once
// The engine object keeps its logging switch in the framework's preference store. The store lives in
// the persistence layer, above the engine core, so the core reaches it through this interface: the
// store registers itself here when it is first used, and the switch reads and writes through it.

#include <string_view>

namespace VantorEngine {

class IBoolPreferences {
 public:
  virtual ~IBoolPreferences() = default;
  virtual bool GetBool(std::string_view key, bool defaultValue) = 0;
  virtual void SetBool(std::string_view key, bool value) = 0;
};

// Installs the store the switch reads; nullptr removes it. Without a store the switch reads its
// default (on) and a write is reported as an error, because it could not be kept.
void SetBoolPreferences(IBoolPreferences* store);
IBoolPreferences* GetBoolPreferences();

}  // namespace VantorEngine
