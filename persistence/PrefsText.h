#pragma once
// Readable forms of a store's contents, for tools and diagnostics.
//
// Text: one entry a line, list by list in PrefType order and entry order: the list's PrefType name,
// a tab, the key, a tab, the value. Integers in decimal; floats and doubles in the round-trip form
// of 7 (double: 15) significant digits when those read back exactly, otherwise 9 (17); booleans
// true/false; texts in double quotes. Keys and texts escape \, ", control characters (\n, \r, \t,
// \u00XX) so that each entry stays on its line.
//
// JSON: an object with one member per PrefType name, in value order, each an array of
// {"key": ..., "value": ...}; a value that is a number NaN or infinite is given as the text "NaN",
// "Infinity" or "-Infinity". The marker entry of a complex type also gets "components": the floats
// of its hidden text when that text decodes to a float list (absent otherwise).

#include <string>

#include "persistence/VP.h"

namespace VantorEngine::Serialization {

std::string FormatAsText(const VP::PreferenceLists& lists);
std::string FormatAsJson(const VP::PreferenceLists& lists);

}  // namespace VantorEngine::Serialization
