#pragma once
// A reference to an object template by its registered name. Templates are code recipes the
// application registers at start-up (host/scene/Template.h), so a reference made before a template is
// registered (a packaged list of resources read early, a build step that never registers the game's
// templates) still finds it once it is there. It reads as empty while no template has the name.

#include <memory>
#include <string>
#include <string_view>

namespace Host {

class ObjectTemplate;

class TemplateRef {
 public:
  TemplateRef() = default;
  explicit TemplateRef(std::string name) : mName(std::move(name)) {}
  // A reference to this template (by its name); empty for nullptr.
  explicit TemplateRef(const std::shared_ptr<const ObjectTemplate>& tpl);

  const std::string& Name() const { return mName; }
  // The template registered under the name now, or nullptr.
  std::shared_ptr<const ObjectTemplate> Get() const;
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const TemplateRef&) const = default;

 private:
  std::string mName;
};

}  // namespace Host
