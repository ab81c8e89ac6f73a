#pragma once
// The accessor classes R (resource names), R2 (preference keys) and R3 (localization keys): their
// members read from the project's data files, checked, and written both as the C# source the
// source generator lays out (ClassGenerator) and as the C++ header this project compiles. The build
// runs tools/accessorgen over content/ and compiles against its headers.
//
//   R:  content/TeskResource.xml (one section per resource kind, a property per registered name,
//       named after it with its first letter in upper case) and content/LayersAndTags.xml (the
//       sections `layers`, a mask per layer, and `tags`, a text constant per tag);
//   R2: content/PreferenceKeys.xml (one section per value type, a handle per key);
//   R3: the localization manager's key catalogues in content/TeskLocalizationTemplate.xml (sections
//       `strings`, `audios`, `sprites`, a property per key that calls the manager's lookup,
//       localization/TeskLocalization.h); empty sections without that file.
//
// Members that would not compile, or that would make two members of a section one identifier,
// are faults (FindFaults): the tool then writes nothing and names the entries.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VantorEngine::Serialization {

// One member of a section.
struct AccessorMember {
  std::string identifier;  // the name it is written under
  std::string text;        // the registered name, tag, key: what the member stands for
  int mask = 0;            // a layer's mask
  std::string origin;      // where it comes from, for messages: Sprite "woodA" (TeskResource.xml:31)
  std::string refusal;     // why no identifier could be made of the text (a text without a letter)
};

enum class SectionKind { Resource, Layers, Tags, Preference, Localization };

struct AccessorSection {
  std::string name;  // "audioclip", "integers", "strings"
  SectionKind kind = SectionKind::Resource;
  // Resource: the kind's name ("AudioClip"); Preference: the store type's name ("Integer");
  // Localization: the section name.
  std::string typeName;
  std::vector<AccessorMember> members;
  // The members' texts joined by commas, in order.
  std::string Names() const;
};

struct AccessorClass {
  std::string name;  // "R"
  // The namespace, as C# writes it ("VantorEngine.ResourceManagement"); empty for none.
  std::string classNamespace;
  std::string commentary;
  std::string cppUsage;  // example lines for the C++ header's comment
  std::vector<AccessorSection> sections;
};

// The readers throw std::runtime_error naming the file and the fault. `file` names the text in
// messages.
AccessorClass ResourceAccessors(std::string_view registryText, std::string_view registryFile,
                                std::string_view layersAndTagsText, std::string_view layersAndTagsFile);
AccessorClass PreferenceAccessors(std::string_view keysText, std::string_view keysFile);
AccessorClass LocalizationAccessors(const std::vector<std::string>& strings, const std::vector<std::string>& audios,
                                    const std::vector<std::string>& sprites);
// From the localization template's text (localization/LocalizationTemplate.h): its catalogues.
AccessorClass LocalizationAccessors(std::string_view templateText, std::string_view templateFile);

// Each fault names the entries concerned: a member whose identifier breaks the generator's rules
// (ClassField) or is reserved in C++, two members of a section with one identifier, a member that
// takes the name of the section's own members.
std::vector<std::string> FindFaults(const AccessorClass& accessors);

// Whether `identifier` is a C++ keyword or a name C++ keeps for the implementation (any "__", or
// "_" and an upper-case letter first).
bool IsCppReservedName(std::string_view identifier);

// String literals whose value is `text`, byte for byte.
std::string CppStringLiteral(std::string_view text);
std::string CSharpStringLiteral(std::string_view text);

// The C++ header ("R.h").
std::string CppHeader(const AccessorClass& accessors);
// The C# source ("R.cs"), as ClassGenerator writes it.
std::string CSharpSource(const AccessorClass& accessors);
// Writes "{directory}/{name}.cs" through ClassGenerator::Generate.
void GenerateCSharp(const AccessorClass& accessors, const std::string& directory);

}  // namespace VantorEngine::Serialization
