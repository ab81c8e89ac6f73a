/*
 * Turns small XML texts into sprite descriptions or fills materials, GUI skins, animation clips
 * and physics materials handed in by the caller. Every reader parses the text, checks the root
 * element's name, refuses unknown attributes, then converts values through shared helpers for
 * numbers, flags, colours and names. A problem found by these helpers ends in one fault function
 * that throws with the element and its offset. Targets are filled step by step, so after a throw
 * they may hold part of the new values and the caller should discard them.
 */
#include "host/resources/ResourceFormats.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include <pugixml.hpp>

#include "host/core/NumberText.h"
#include "host/presentation/Font.h"
#include "host/presentation/Gui.h"
#include "host/presentation/Material.h"
#include "host/presentation/Texture2D.h"
#include "host/resources/PackagedAssets.h"
#include "host/resources/Resources.h"
#include "host/resources/XmlReading.h"

namespace Host::ResourceFormats {

namespace {

// Because this never returns, the helpers below can end in a call to it without a return value.
// The offset is pugixml's position of the node in the parsed text.
[[noreturn]] void Fault(const pugi::xml_node& node, const std::string& what) {
  throw std::invalid_argument("<" + std::string(node.name()) + "> at offset " + std::to_string(node.offset_debug()) +
                              ": " + what);
}

// Parses `text` and checks the root element's name.
pugi::xml_node Root(pugi::xml_document& doc, std::string_view text, const char* rootName) {
  // The node returned is only a handle into doc, so each reader keeps its document as a local that
  // outlives every use of the node.
  return Xml::Parse<std::invalid_argument>(doc, text, {.root = rootName});
}

// Refuses attributes other than the ones listed, so that a misspelt one is not silently ignored.
void OnlyAttributes(const pugi::xml_node& node, std::initializer_list<std::string_view> allowed) {
  for (pugi::xml_attribute a : node.attributes()) {
    bool ok = false;
    for (auto name : allowed) ok = ok || name == a.name();
    if (!ok) Fault(node, "unknown attribute \"" + std::string(a.name()) + "\"");
  }
}

// Reads numbers separated by spaces, tabs or line breaks, so "1 0.5 0" gives three. A missing
// attribute reads as empty text in pugixml and gives no numbers, which faults whenever minCount is
// above 0. The caller can therefore index up to minCount without checking.
std::vector<float> Floats(const pugi::xml_node& node, const char* attribute, std::size_t minCount,
                          std::size_t maxCount) {
  std::string_view s = node.attribute(attribute).value();
  std::vector<float> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    // Trailing blanks end here; without this, an empty word would be reported as a bad number.
    if (i == s.size()) break;
    std::size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\n' && s[i] != '\r') ++i;
    float v = 0;
    auto [end, ec] = Host::NumberText::FromChars(s.data() + start, s.data() + i, v);
    // The word must be consumed to its end and be finite. Later range checks rely on this, since a
    // NaN would slip through comparisons such as v < 0.
    if (ec != std::errc() || end != s.data() + i || !std::isfinite(v))
      Fault(node, std::string(attribute) + ": \"" + std::string(s.substr(start, i - start)) + "\" is not a number");
    out.push_back(v);
  }
  if (out.size() < minCount || out.size() > maxCount)
    Fault(node, std::string(attribute) + " needs " + std::to_string(minCount) +
                    (minCount == maxCount ? "" : " to " + std::to_string(maxCount)) + " numbers");
  return out;
}

// Only an absent attribute gives the fallback. One that is present but empty, or holds two
// numbers, is a fault.
float Number(const pugi::xml_node& node, const char* attribute, float fallback) {
  if (!node.attribute(attribute)) return fallback;
  return Floats(node, attribute, 1, 1)[0];
}

// The limit itself is allowed, so a max of 1 accepts 0 and 1. The fallback goes through the same
// check as a written value.
float NonNegative(const pugi::xml_node& node, const char* attribute, float fallback, float max = INFINITY) {
  float v = Number(node, attribute, fallback);
  if (v < 0 || v > max) Fault(node, std::string(attribute) + " is out of range");
  return v;
}

// An empty value counts as missing. The pointer belongs to the document, so callers copy it or use
// it at once.
const char* Required(const pugi::xml_node& node, const char* attribute) {
  pugi::xml_attribute a = node.attribute(attribute);
  if (!a || !*a.value()) Fault(node, std::string("the attribute \"") + attribute + "\" is missing");
  return a.value();
}

// Just these four spellings are accepted; "TRUE", "1" or an empty value is a fault instead of
// quietly meaning false.
bool Flag(const pugi::xml_node& node, const char* attribute, bool fallback) {
  pugi::xml_attribute a = node.attribute(attribute);
  if (!a) return fallback;
  std::string_view v = a.value();
  if (v == "true" || v == "True") return true;
  if (v == "false" || v == "False") return false;
  Fault(node, std::string(attribute) + " must be true or false");
}

Color ColorOf(const pugi::xml_node& node, const char* attribute) {
  // Three numbers give an opaque colour, with alpha 1; the fourth sets alpha. The components are
  // not limited to a range here.
  auto c = Floats(node, attribute, 3, 4);
  return {c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.0f};
}

TextAnchor Anchor(const pugi::xml_node& node) {
  // The table index is cast straight to TextAnchor, so this order must match the enumerators:
  // "UpperLeft" becomes value 0 and "LowerRight" value 8.
  static constexpr std::string_view kNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                "LowerLeft",  "LowerCenter",  "LowerRight"};
  std::string_view v = node.attribute("alignment").value();
  for (int i = 0; i < 9; ++i)
    if (kNames[i] == v) return static_cast<TextAnchor>(i);
  Fault(node, "alignment \"" + std::string(v) + "\" is not a text anchor");
}

FontStyle StyleOf(const pugi::xml_node& node) {
  std::string_view v = node.attribute("fontStyle").value();
  if (v == "Normal") return FontStyle::Normal;
  if (v == "Bold") return FontStyle::Bold;
  if (v == "Italic") return FontStyle::Italic;
  if (v == "BoldAndItalic") return FontStyle::BoldAndItalic;
  Fault(node, "fontStyle \"" + std::string(v) + "\" is not a font style");
}

// Changes only what the element mentions, so everything else keeps the value the style already had
// in the skin.
void ReadStyle(const pugi::xml_node& node, GuiStyle& style) {
  OnlyAttributes(node, {"font", "fontSize", "fontStyle", "textColor", "background", "alignment", "wordWrap"});
  if (node.attribute("font")) style.SetFont(Resources::Load<Font>(node.attribute("font").value()));
  if (node.attribute("fontSize")) {
    // The upper bound and the whole number test come before the cast, so 12 passes, 12.5 faults,
    // and the conversion to int cannot overflow.
    float size = NonNegative(node, "fontSize", 0, 1000);
    if (size != std::floor(size)) Fault(node, "fontSize must be a whole number");
    style.SetFontSize(static_cast<int>(size));
  }
  if (node.attribute("fontStyle")) style.SetFontStyle(StyleOf(node));
  if (node.attribute("textColor")) style.Normal().textColor = ColorOf(node, "textColor");
  if (node.attribute("background")) style.Normal().background = ColorOf(node, "background");
  if (node.attribute("alignment")) style.SetAlignment(Anchor(node));
  // The current setting is the fallback, so leaving out wordWrap changes nothing.
  style.SetWordWrap(Flag(node, "wordWrap", style.WordWrap()));
}

}  // namespace

// Knows nothing of the texture's size, so whether the rectangle fits is left to the code that
// loads the sprite. An empty texture name is passed on for that code to fill in.
SpriteSheet ParseSprite(std::string_view text) {
  pugi::xml_document doc;
  pugi::xml_node root = Root(doc, text, "Sprite");
  OnlyAttributes(root, {"texture", "x", "y", "width", "height", "pivotX", "pivotY", "pixelsPerUnit"});
  if (root.first_child()) Fault(root, "a sprite has no content");
  SpriteSheet s;
  s.texture = root.attribute("texture").value();
  // Each !! turns an attribute handle into 0 or 1, so the sum tells no rectangle (0) from a
  // complete one (4). Anything between, such as x and y alone, is refused rather than filled with
  // guesses.
  int given = !!root.attribute("x") + !!root.attribute("y") + !!root.attribute("width") + !!root.attribute("height");
  if (given != 0 && given != 4) Fault(root, "a rectangle needs x, y, width and height");
  if (given == 4) {
    s.hasRect = true;
    s.rect = Rect(Number(root, "x", 0), Number(root, "y", 0), Number(root, "width", 0), Number(root, "height", 0));
    // A position of 0 is fine but a size of 0 is not. With this check done, the loader needs to
    // compare only the far edges with the texture.
    if (s.rect.x < 0 || s.rect.y < 0 || s.rect.width <= 0 || s.rect.height <= 0)
      Fault(root, "the rectangle must have a positive size and lie at non-negative coordinates");
  }
  s.pivot = {Number(root, "pivotX", 0.5f), Number(root, "pivotY", 0.5f)};
  s.pixelsPerUnit = Number(root, "pixelsPerUnit", 100);
  if (s.pixelsPerUnit <= 0) Fault(root, "pixelsPerUnit must be above 0");
  return s;
}

void ParseMaterial(std::string_view text, Material& into) {
  pugi::xml_document doc;
  pugi::xml_node root = Root(doc, text, "Material");
  OnlyAttributes(root, {"shader"});
  // Leaving out shader keeps the material's own, while an empty shader name is a fault through
  // Required.
  if (root.attribute("shader")) into.SetShader(Required(root, "shader"));
  for (pugi::xml_node p : root.children()) {
    // Text and other nodes that are not elements are passed over here, while an element of an
    // unknown kind is a fault below.
    if (p.type() != pugi::node_element) continue;
    std::string_view kind = p.name();
    // Read before the kind is looked at, so an element without a name reports that first, even
    // when its kind is unknown too.
    std::string name = Required(p, "name");
    if (kind == "Color") {
      OnlyAttributes(p, {"name", "value"});
      into.SetColor(name, ColorOf(p, "value"));
    } else if (kind == "Float") {
      OnlyAttributes(p, {"name", "value"});
      into.SetFloat(name, Floats(p, "value", 1, 1)[0]);
    } else if (kind == "Vector") {
      OnlyAttributes(p, {"name", "value"});
      auto v = Floats(p, "value", 4, 4);
      into.SetVector(name, {v[0], v[1], v[2], v[3]});
    } else if (kind == "Texture") {
      OnlyAttributes(p, {"name", "path", "offset", "scale"});
      // Without a path the property is still set, to an empty handle. Offset and scale are applied
      // afterwards and only when written.
      into.SetTexture(name,
                      p.attribute("path") ? Resources::Load<Texture2D>(p.attribute("path").value()) : Ref<Texture2D>());
      if (p.attribute("offset")) {
        auto o = Floats(p, "offset", 2, 2);
        into.SetTextureOffset(name, {o[0], o[1]});
      }
      if (p.attribute("scale")) {
        auto s = Floats(p, "scale", 2, 2);
        into.SetTextureScale(name, {s[0], s[1]});
      }
    } else {
      Fault(p, "a material property is <Color>, <Float>, <Vector> or <Texture>");
    }
  }
}

// The skin's own styles are changed in place, so one that has no element stays as it was, and a
// repeated element adds its attributes over the earlier ones.
void ParseGuiSkin(std::string_view text, GuiSkin& into) {
  pugi::xml_document doc;
  pugi::xml_node root = Root(doc, text, "GuiSkin");
  OnlyAttributes(root, {"font"});
  if (root.attribute("font")) into.SetFont(Resources::Load<Font>(root.attribute("font").value()));
  for (pugi::xml_node s : root.children()) {
    if (s.type() != pugi::node_element) continue;
    std::string_view kind = s.name();
    if (kind == "Box") ReadStyle(s, into.Box());
    else if (kind == "Label") ReadStyle(s, into.Label());
    else if (kind == "Button") ReadStyle(s, into.Button());
    else Fault(s, "a skin's styles are <Box>, <Label> and <Button>");
  }
}

void ParseAnimationClip(std::string_view text, AnimationClip& into) {
  pugi::xml_document doc;
  pugi::xml_node root = Root(doc, text, "AnimationClip");
  OnlyAttributes(root, {"loop", "frameRate"});
  into.SetLoop(Flag(root, "loop", false));
  if (root.attribute("frameRate")) {
    float fps = Number(root, "frameRate", 60);
    // SetFrameRate quietly keeps the old rate for values that are not above 0, so the fault has to
    // be raised here.
    if (fps <= 0) Fault(root, "frameRate must be above 0");
    into.SetFrameRate(fps);
  }
  for (pugi::xml_node c : root.children()) {
    if (c.type() != pugi::node_element) continue;
    if (std::string_view(c.name()) != "Curve") Fault(c, "an animation clip holds <Curve> elements");
    OnlyAttributes(c, {"path", "property"});
    std::string property = Required(c, "property");
    // SetCurve would refuse the property too, but checking here names the element and its offset,
    // and does so before any keys are read.
    if (!AnimationClip::IsAnimatableProperty(property)) Fault(c, "\"" + property + "\" cannot be animated");
    AnimationCurve curve;
    for (pugi::xml_node k : c.children()) {
      if (k.type() != pugi::node_element) continue;
      if (std::string_view(k.name()) != "Key") Fault(k, "a curve holds <Key> elements");
      OnlyAttributes(k, {"time", "value", "inTangent", "outTangent"});
      if (!k.attribute("time") || !k.attribute("value")) Fault(k, "a key needs a time and a value");
      Keyframe key(Number(k, "time", 0), Number(k, "value", 0), Number(k, "inTangent", 0), Number(k, "outTangent", 0));
      // A negative result from AddKey is taken as a key already standing at that time.
      if (curve.AddKey(key) < 0) Fault(k, "two keys at the same time");
    }
    // A missing path reads as "", which means the root itself. A later curve with the same path
    // and property replaces the earlier one, as SetCurve does.
    into.SetCurve(c.attribute("path").value(), property, std::move(curve));
  }
}

void ParsePhysicsMaterial3D(std::string_view text, PhysicsMaterial3D& into) {
  pugi::xml_document doc;
  pugi::xml_node root = Root(doc, text, "PhysicsMaterial3D");
  OnlyAttributes(root, {"dynamicFriction", "staticFriction", "bounciness"});
  // The material's present value serves as the fallback, so an absent attribute leaves the
  // default. Friction has no upper limit, while bounciness must lie from 0 to 1.
  into.dynamicFriction = NonNegative(root, "dynamicFriction", into.dynamicFriction);
  into.staticFriction = NonNegative(root, "staticFriction", into.staticFriction);
  into.bounciness = NonNegative(root, "bounciness", into.bounciness, 1);
}

void ParsePhysics2DMaterial(std::string_view text, Physics2DMaterial& into) {
  pugi::xml_document doc;
  pugi::xml_node root = Root(doc, text, "Physics2DMaterial");
  OnlyAttributes(root, {"friction", "bounciness"});
  into.friction = NonNegative(root, "friction", into.friction);
  into.bounciness = NonNegative(root, "bounciness", into.bounciness, 1);
}

}  // namespace Host::ResourceFormats
