#include "platform/win32/system_menu.h"

#include <windows.h>

#include "platform/win32/utf.h"

namespace vlx {

void SystemMenu::AppendSeparator() {
  items_.push_back({true, 0, {}});
  if (menu_ != nullptr) AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
}

void SystemMenu::AppendItem(std::uint32_t command_id, std::u16string text) {
  if (menu_ != nullptr) {
    const std::wstring wide = win32::ToWide(text);
    AppendMenuW(menu_, MF_STRING, command_id, wide.c_str());
  }
  items_.push_back({false, command_id, std::move(text)});
}

bool SystemMenu::HasCommands() const {
  for (const Item& item : items_) {
    if (!item.separator) return true;
  }
  return false;
}

bool SystemMenu::HasCommand(std::uint32_t command_id) const {
  for (const Item& item : items_) {
    if (!item.separator && (item.command_id & 0xFFF0u) == (command_id & 0xFFF0u)) return true;
  }
  return false;
}

}  // namespace vlx
