// The About box: dialog template 100 with the program's icon, name, version and the maker's
// line. It has no handlers of its own; OK and Esc close it.
#pragma once

#include "resources/resource_module.h"
#include "ui/window_layer.h"

namespace vlx {

inline constexpr std::uint32_t kAboutDialogTemplate = 100;

class CAboutDlg : public DialogBase {
 public:
  explicit CAboutDlg(const ResourceModule& resources, ParentWindow* parent = nullptr)
      : DialogBase(resources, kAboutDialogTemplate, parent) {}
};

}  // namespace vlx
