/*
 * Reads the XML template into plain structs and stops at the first fault with an exception that
 * names the line. ReadLocalizationTemplate walks the root's children once, sending keys to three
 * catalogues and each language's entries to that language's lists. Reader holds the checks and the
 * line numbers used in messages. Sets detect repeats while vectors keep the order of the text.
 */
#include "localization/LocalizationTemplate.h"

#include <charconv>
#include <set>
#include <stdexcept>

#include "host/resources/XmlReading.h"

namespace VantorEngine::Localization {

namespace {

// Keeps a view of the text, so that text must outlive the reader, and it must be the text that was
// parsed, or the node offsets would give wrong lines.
class Reader {
 public:
  explicit Reader(std::string_view text) : mText(text) {}

  // Counts the line feeds before the node's offset, rescanning from the start at each call. A
  // negative offset turns into a huge unsigned number, and the size check then ends the scan.
  int Line(const pugi::xml_node& node) const {
    int line = 1;
    const auto offset = static_cast<std::size_t>(node.offset_debug());
    for (std::size_t i = 0; i < offset && i < mText.size(); ++i) line += mText[i] == '\n';
    return line;
  }
  [[noreturn]] void Fault(const pugi::xml_node& node, const std::string& what) const {
    throw std::runtime_error("line " + std::to_string(Line(node)) + ": <" + node.name() + "> " + what);
  }
  // Rejects unknown attributes but does not notice missing ones; Required does that.
  void Only(const pugi::xml_node& node, std::initializer_list<std::string_view> allowed) const {
    for (pugi::xml_attribute a : node.attributes()) {
      bool known = false;
      for (std::string_view name : allowed) known = known || name == a.name();
      if (!known) Fault(node, std::string("takes no attribute \"") + a.name() + "\"");
    }
  }
  std::string Required(const pugi::xml_node& node, const char* attribute) const {
    pugi::xml_attribute a = node.attribute(attribute);
    // An empty value counts as missing, so keys and language names cannot be empty.
    if (!a || !*a.value()) Fault(node, std::string("has no ") + attribute);
    return a.value();
  }

 private:
  std::string_view mText;
};

}  // namespace

LocalizationTemplateText ReadLocalizationTemplate(std::string_view text) {
  pugi::xml_document doc;
  pugi::xml_node root = Host::Xml::Parse(doc, text, {.root = "TeskLocalizationTemplate"});
  Reader r(text);
  r.Only(root, {"nextScene", "loadSceneDelay"});
  LocalizationTemplateText t;
  t.nextScene = root.attribute("nextScene").value();
  // Without the attribute the struct's default of 3 stays.
  if (pugi::xml_attribute delay = root.attribute("loadSceneDelay")) {
    std::string_view v = delay.value();
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), t.loadSceneDelay);
    // The whole value must be consumed: "3" passes, while "3s" stops at the s and is a fault.
    if (ec != std::errc() || end != v.data() + v.size() || v.empty())
      r.Fault(root, "has the loadSceneDelay \"" + std::string(v) + "\", not a whole number");
  }
  std::set<std::string> stringKeys, audioKeys, spriteKeys;
  std::set<Language> languages;
  for (pugi::xml_node node : root.children()) {
    // Skips comments and other nodes that are not elements.
    if (node.type() != pugi::node_element) continue;
    std::string_view element = node.name();
    auto key = [&](std::vector<TemplateKey>& list, std::set<std::string>& seen, const char* what) {
      r.Only(node, {"name"});
      std::string name = r.Required(node, "name");
      if (!seen.insert(name).second) r.Fault(node, "names the " + std::string(what) + " key \"" + name + "\" again");
      list.push_back({name, r.Line(node)});
    };
    if (element == "StringKey") {
      key(t.stringKeys, stringKeys, "string");
    } else if (element == "AudioKey") {
      key(t.audioKeys, audioKeys, "audio");
    } else if (element == "SpriteKey") {
      key(t.spriteKeys, spriteKeys, "sprite");
    } else if (element == "Language") {
      r.Only(node, {"name"});
      std::string name = r.Required(node, "name");
      std::optional<Language> language = TryParseLanguage(name);
      if (!language) r.Fault(node, "names \"" + name + "\", which is no Language");
      if (!languages.insert(*language).second) r.Fault(node, "names " + name + " again");
      TemplateLanguage l;
      l.language = *language;
      // Fresh for each language and separate by kind, so "logo" may be a String and a Sprite here
      // and appear again in another language.
      std::set<std::string> strings, audios, sprites;
      for (pugi::xml_node entry : node.children()) {
        if (entry.type() != pugi::node_element) continue;
        std::string_view kind = entry.name();
        auto add = [&](std::vector<TemplateEntry>& list, std::set<std::string>& seen, const char* valueName) {
          r.Only(entry, {"name", valueName});
          std::string k = r.Required(entry, "name");
          if (!seen.insert(k).second) r.Fault(entry, "is a second entry \"" + k + "\" of " + name);
          pugi::xml_attribute value = entry.attribute(valueName);
          // The value must be present but may be empty, unlike the name: value="" is stored as an
          // empty text.
          if (!value) r.Fault(entry, std::string("has no ") + valueName);
          list.push_back({k, value.value()});
        };
        if (kind == "String") add(l.strings, strings, "value");
        else if (kind == "AudioClip") add(l.audios, audios, "path");
        else if (kind == "Sprite") add(l.sprites, sprites, "path");
        else r.Fault(entry, "is neither a String, an AudioClip nor a Sprite");
      }
      t.languages.push_back(std::move(l));
    } else {
      r.Fault(node, "is neither a StringKey, an AudioKey, a SpriteKey nor a Language");
    }
  }
  return t;
}

}  // namespace VantorEngine::Localization
