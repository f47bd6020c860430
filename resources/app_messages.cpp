#include "resources/app_messages.h"

#include "update/string_ids.h"

namespace vlx {

std::uint32_t WithDefaultIcon(std::uint32_t type) {
  if ((type & MB_ICONMASK) != 0) return type;
  switch (type & MB_TYPEMASK) {
    case MB_OK:
    case MB_OKCANCEL:
      return type | MB_ICONEXCLAMATION;
    case MB_YESNO:
    case MB_YESNOCANCEL:
      return type | MB_ICONQUESTION;
    default:
      return type;
  }
}

AppMessages::AppMessages(const ResourceModule& module_in_use, MessageBoxSink& sink)
    : module_(&module_in_use), sink_(sink) {}

void AppMessages::UseResourceModule(const ResourceModule& module) {
  module_.store(&module, std::memory_order_release);
}

const ResourceModule& AppMessages::ResourceModuleInUse() const {
  return *module_.load(std::memory_order_acquire);
}

std::u16string AppMessages::LoadResString(std::uint32_t id) const {
  return ResourceModuleInUse().FindString(id).value_or(std::u16string());
}

std::int32_t AppMessages::MessageBox(std::u16string_view text, std::uint32_t type) {
  const std::u16string caption = LoadResString(kStrCaption);
  return sink_.ShowMessageBox(caption, text, WithDefaultIcon(type));
}

}  // namespace vlx
