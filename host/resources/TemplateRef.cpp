/*
 * Copies a template's name and looks it up again on each Get, without keeping the template alive.
 */
#include "host/resources/TemplateRef.h"

#include "host/scene/Template.h"

namespace Host {

TemplateRef::TemplateRef(const std::shared_ptr<const ObjectTemplate>& tpl) : mName(tpl ? tpl->Name() : std::string()) {}

std::shared_ptr<const ObjectTemplate> TemplateRef::Get() const {
  if (mName.empty()) return nullptr;
  return ObjectTemplates::Find(mName);
}

}  // namespace Host
