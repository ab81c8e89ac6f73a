#pragma once
// UTF-8 checks shared by the preference file's reader and writers.

#include <string_view>

namespace VantorEngine::Serialization {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

}  // namespace VantorEngine::Serialization
