/*
 * Implements the text and scene object helpers that need no template. Both replace functions
 * search for a position, throw through a shared helper when there is none, and otherwise splice a
 * new string, leaving the source untouched. The scene object helpers return new sequences of
 * pointers to objects they do not own.
 */
#include "engine/collections/Extensions.h"

#include <stdexcept>

namespace VantorEngine::Extensions {

namespace {
// Needs at + length to lie within the source, as a successful search ensures; otherwise the
// unsigned size sum could wrap or substr throw. For "a-b-c" with at 1, length 1 and "+", the
// pieces "a", "+" and "b-c" give "a+b-c".
std::string ReplaceAt(std::string_view source, std::size_t at, std::size_t length, std::string_view replace) {
  std::string out;
  out.reserve(source.size() - length + replace.size());
  out.append(source.substr(0, at));
  out.append(replace);
  out.append(source.substr(at + length));
  return out;
}

[[noreturn]] void NotFound(std::string_view source, std::string_view find) {
  throw std::invalid_argument("\"" + std::string(find) + "\" does not occur in \"" + std::string(source) + "\"");
}
}  // namespace

std::string ReplaceFirst(std::string_view source, std::string_view find, std::string_view replace) {
  std::size_t at = source.find(find);
  // An empty `find` matches at 0, so the replacement is put in front; ReplaceLast matches at the
  // end and appends it.
  if (at == std::string_view::npos) NotFound(source, find);
  return ReplaceAt(source, at, find.size(), replace);
}

std::string ReplaceLast(std::string_view source, std::string_view find, std::string_view replace) {
  std::size_t at = source.rfind(find);
  if (at == std::string_view::npos) NotFound(source, find);
  return ReplaceAt(source, at, find.size(), replace);
}

bool IsInAlphabet(char c) {
  // Plain ASCII on purpose: std::tolower depends on the locale and is undefined for negative chars.
  char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower >= 'a' && lower <= 'z';
}

// The result is a snapshot, so reparenting children while walking it does not disturb the loop.
List<Host::SceneObject*> GetChilds(const Host::SceneObject& object) {
  const Host::Transform& t = object.GetTransform();
  List<Host::SceneObject*> out;
  out.reserve(static_cast<std::size_t>(t.ChildCount()));
  for (int i = 0; i < t.ChildCount(); ++i) out.push_back(&t.GetChild(i)->GetSceneObject());
  return out;
}

Array<Host::Component*> GetAllComponents(const Host::SceneObject& object) {
  return Array<Host::Component*>(object.GetComponents<Host::Component>());
}

}  // namespace VantorEngine::Extensions
