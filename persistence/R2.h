#pragma once
// Named, typed handles on the preference store's keys, one section per value type, so game code
// writes R2::integers::BestScore.Value() instead of repeating a key and its type. Reading an absent
// key gives the type's zero value (and creates the entry for the primitive types); writing changes
// memory only, so the caller saves the store.
//
// The sections list this game's keys. The class is hand-written for now; its shape is the one the
// source generator writes.

#include <cstdint>
#include <string>
#include <utility>

#include "host/core/Math.h"
#include "persistence/VP.h"

namespace VantorEngine::Serialization {

class R2 {
 public:
  template <class T>
  class PrefGetSet {
   public:
    explicit PrefGetSet(std::string key) : mKey(std::move(key)) {}
    const std::string& Key() const { return mKey; }
    T Value() const { return VP::Get<T>(mKey); }
    void SetValue(const T& value) const { VP::Set<T>(mKey, value); }

   private:
    std::string mKey;
  };

  struct integers {
    static constexpr const char* Names = "BestScore";
    static inline const PrefGetSet<int> BestScore{"BestScore"};
  };
  struct floats {
    static constexpr const char* Names = "";
  };
  struct doubles {
    static constexpr const char* Names = "";
  };
  struct longs {
    static constexpr const char* Names = "";
  };
  struct strings {
    static constexpr const char* Names = "";
  };
  struct bools {
    static constexpr const char* Names = "";
  };
  struct vector2s {
    static constexpr const char* Names = "";
  };
  struct vector3s {
    static constexpr const char* Names = "";
  };
  struct vector4s {
    static constexpr const char* Names = "";
  };
  struct quaternions {
    static constexpr const char* Names = "";
  };
  struct colors {
    static constexpr const char* Names = "";
  };
};

}  // namespace VantorEngine::Serialization
