/*
 * Renders preference lists as one string by walking them in index order. Both formatters get each
 * value through ValueText, which finds the concrete entry class by its runtime type and also says
 * whether JSON may show the value bare. For lists from Vector2 on, the JSON path also searches the
 * String list for a companion entry and decodes its floats. The lists are only read, and an entry
 * of an unhandled type ends the call with an exception instead of partial text.
 */
#include "persistence/PrefsText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "host/core/NumberText.h"
#include "persistence/detail/Base64.h"

namespace VantorEngine::Serialization {

namespace {

using IPref = VP::IPref;

// The round-trip form: the shorter precision when it reads back exactly.
template <class F>
std::string Number(F v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  constexpr int shortDigits = sizeof(F) == 4 ? 7 : 15;
  constexpr int longDigits = sizeof(F) == 4 ? 9 : 17;
  char buf[64];
  auto r = Host::NumberText::ToCharsGeneral(buf, buf + sizeof buf, v, shortDigits);
  F back{};
  Host::NumberText::FromChars(buf, r.ptr, back);
  // The float 16777216 becomes 16777220 at 7 digits, which reads back as a different value, so it
  // is written again with 9.
  if (back != v) r = Host::NumberText::ToCharsGeneral(buf, buf + sizeof buf, v, longDigits);
  return std::string(buf, r.ptr);
}

void AppendEscaped(std::string& out, std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  for (char ch : s) {
    // Plain char may be signed; without the cast, bytes from 0x80 up could compare below 0x20 and
    // UTF-8 text would be escaped instead of passing through.
    auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          out += ch;
        }
    }
  }
}

std::string Quoted(std::string_view s) {
  std::string out = "\"";
  AppendEscaped(out, s);
  return out + "\"";
}

template <class T>
const T* ValueOf(const IPref& entry) {
  // The exact type match is what makes the static_cast below valid. The returned pointer refers to
  // the entry's own value, so it must not outlive the entry.
  if (typeid(entry) != typeid(VP::Pref<T>)) return nullptr;
  return &static_cast<const VP::Pref<T>&>(entry).Value();
}

// The value as text and whether it is a JSON number/literal (true) or a text to quote (false).
std::pair<std::string, bool> ValueText(const IPref& entry) {
  if (auto* v = ValueOf<int>(entry)) return {std::to_string(*v), true};
  if (auto* v = ValueOf<std::int64_t>(entry)) return {std::to_string(*v), true};
  if (auto* v = ValueOf<float>(entry)) return {Number(*v), std::isfinite(*v)};
  if (auto* v = ValueOf<double>(entry)) return {Number(*v), std::isfinite(*v)};
  if (auto* v = ValueOf<bool>(entry)) return {*v ? "true" : "false", true};
  if (auto* v = ValueOf<std::string>(entry)) return {*v, false};
  throw std::invalid_argument("An entry of an unknown value type");
}

// The floats of the hidden text of a complex entry, when there is one and it decodes.
std::optional<std::vector<float>> Components(const VP::PreferenceLists& lists, const std::string& key) {
  // The first String entry with this key decides the result; later duplicates are not looked at.
  const std::string hidden = "___HIDDEN_" + key + "_HIDDEN___";
  for (const auto& entry : lists[IndexOf(PrefType::String)]) {
    if (entry->Key() != hidden) continue;
    const std::string* text = ValueOf<std::string>(*entry);
    if (!text) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    try {
      bytes = Base64::Decode(*text);
    } catch (const std::invalid_argument&) {
      // Undecodable text only costs the entry its components; the rest of the dump goes on.
      return std::nullopt;
    }
    // Expects a zero byte, then 4 bytes per float: 13 bytes give 3 floats, and a lone zero byte
    // gives an empty list, not nullopt.
    if (bytes.empty() || (bytes.size() - 1) % 4 != 0 || bytes[0] != 0) return std::nullopt;
    std::vector<float> floats;
    for (std::size_t i = 1; i < bytes.size(); i += 4) {
      // Little-endian whatever the host's byte order: 00 00 80 3F becomes 0x3F800000, which is
      // 1.0.
      std::uint32_t bits = std::uint32_t{bytes[i]} | std::uint32_t{bytes[i + 1]} << 8 |
                           std::uint32_t{bytes[i + 2]} << 16 | std::uint32_t{bytes[i + 3]} << 24;
      float f;
      std::memcpy(&f, &bits, 4);
      floats.push_back(f);
    }
    return floats;
  }
  return std::nullopt;
}

}  // namespace

std::string FormatAsText(const VP::PreferenceLists& lists) {
  std::string out;
  for (std::size_t i = 0; i < static_cast<std::size_t>(lists.Count()); ++i) {
    // The name comes from the list's position, not from the entry's own type.
    const std::string type = ToString(static_cast<PrefType>(i));
    for (const auto& entry : lists[i]) {
      auto [value, literal] = ValueText(*entry);
      out += type;
      out += '\t';
      AppendEscaped(out, entry->Key());
      out += '\t';
      // Tests the type rather than the literal flag, so a NaN float stays unquoted here, unlike in
      // JSON.
      out += ValueOf<std::string>(*entry) ? Quoted(value) : value;
      out += '\n';
    }
  }
  return out;
}

std::string FormatAsJson(const VP::PreferenceLists& lists) {
  std::string out = "{";
  for (std::size_t i = 0; i < static_cast<std::size_t>(lists.Count()); ++i) {
    out += i == 0 ? "\n  " : ",\n  ";
    out += Quoted(ToString(static_cast<PrefType>(i))) + ": [";
    bool first = true;
    for (const auto& entry : lists[i]) {
      out += first ? "\n    " : ",\n    ";
      first = false;
      auto [value, literal] = ValueText(*entry);
      out += "{\"key\": " + Quoted(entry->Key()) + ", \"value\": " + (literal ? value : Quoted(value));
      if (i >= IndexOf(PrefType::Vector2)) {
        if (auto floats = Components(lists, entry->Key())) {
          out += ", \"components\": [";
          for (std::size_t k = 0; k < floats->size(); ++k) {
            if (k) out += ", ";
            float f = (*floats)[k];
            // JSON has no literal for NaN or infinity, so those components become quoted text.
            out += std::isfinite(f) ? Number(f) : Quoted(Number(f));
          }
          out += "]";
        }
      }
      out += "}";
    }
    // Still true when the list had no entries, which closes it on the same line as [].
    out += first ? "]" : "\n  ]";
  }
  out += "\n}\n";
  return out;
}

}  // namespace VantorEngine::Serialization
