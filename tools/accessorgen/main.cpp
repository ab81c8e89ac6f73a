// accessorgen: the build step that writes the accessor classes from the project's data files.
//
//   accessorgen --registry=TeskResource.xml --layers-and-tags=LayersAndTags.xml
//               --preference-keys=PreferenceKeys.xml [--localization=TeskLocalizationTemplate.xml]
//               --cpp-dir=DIR --csharp-dir=DIR
//
// Writes DIR/resources/R.h, DIR/persistence/R2.h and DIR/localization/R3.h, and R.cs, R2.cs and
// R3.cs in the C# folder. R3 has the localization template's key catalogues, or empty sections when
// no template is named. A file whose text is unchanged is left alone, so nothing that includes it
// is built again. A damaged data file, or a member that would not compile or would share its name
// with another, fails the run (exit 1) with a message naming the entries; nothing is written then.

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "codegen/AccessorClasses.h"
#include "host/system/Files.h"

namespace VS = VantorEngine::Serialization;

namespace {

int Usage() {
  std::cerr << "usage: accessorgen --registry=FILE --layers-and-tags=FILE --preference-keys=FILE "
               "[--localization=FILE] --cpp-dir=DIR --csharp-dir=DIR\n";
  return 2;
}

std::string Read(const std::string& path) {
  std::string error;
  std::optional<std::string> text = Host::Files::ReadText(path, &error);
  if (!text) throw std::runtime_error(error.empty() ? path + " cannot be read" : error);
  return *text;
}

// The file's name, for messages.
std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void WriteIfChanged(const std::string& path, const std::string& text) {
  std::optional<std::string> old = Host::Files::ReadText(path);
  if (old && *old == text) return;
  std::size_t slash = path.find_last_of('/');
  std::string error;
  if (slash != std::string::npos && !Host::Files::CreateDirectories(path.substr(0, slash), &error))
    throw std::runtime_error(error);
  if (!Host::Files::WriteAtomic(path, text, &error)) throw std::runtime_error(error);
}

}  // namespace

int main(int argc, char** argv) {
  std::string registry, layersAndTags, preferenceKeys, localization, cppDir, csharpDir;
  struct Option {
    const char* prefix;
    std::string* value;
  } options[] = {{"--registry=", &registry},
                 {"--layers-and-tags=", &layersAndTags},
                 {"--preference-keys=", &preferenceKeys},
                 {"--localization=", &localization},
                 {"--cpp-dir=", &cppDir},
                 {"--csharp-dir=", &csharpDir}};
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool known = false;
    for (Option& o : options) {
      if (arg.rfind(o.prefix, 0) == 0) {
        *o.value = arg.substr(std::string(o.prefix).size());
        known = true;
      }
    }
    if (!known) return Usage();
  }
  for (Option& o : options)
    if (o.value->empty() && o.value != &localization) return Usage();

  try {
    std::vector<VS::AccessorClass> classes;
    classes.push_back(
        VS::ResourceAccessors(Read(registry), BaseName(registry), Read(layersAndTags), BaseName(layersAndTags)));
    classes.push_back(VS::PreferenceAccessors(Read(preferenceKeys), BaseName(preferenceKeys)));
    classes.push_back(localization.empty() ? VS::LocalizationAccessors({}, {}, {})
                                           : VS::LocalizationAccessors(Read(localization), BaseName(localization)));

    std::vector<std::string> faults;
    for (const VS::AccessorClass& c : classes)
      for (std::string& f : VS::FindFaults(c)) faults.push_back(std::move(f));
    if (!faults.empty()) {
      for (const std::string& f : faults) std::cerr << "accessorgen: " << f << "\n";
      std::cerr << "accessorgen: " << faults.size() << " fault(s); no accessor class is written\n";
      return 1;
    }
    const char* folders[] = {"resources", "persistence", "localization"};
    for (std::size_t i = 0; i < classes.size(); ++i) {
      WriteIfChanged(cppDir + "/" + folders[i] + "/" + classes[i].name + ".h", VS::CppHeader(classes[i]));
      WriteIfChanged(csharpDir + "/" + classes[i].name + ".cs", VS::CSharpSource(classes[i]));
    }
  } catch (const std::exception& e) {
    std::cerr << "accessorgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
