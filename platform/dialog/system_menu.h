// The commands a dialog adds to its window menu. A choice of one arrives at the dialog's
// OnSysCommand. Where the window manager owns the title bar's menu (the Qt layer), the dialog
// shows these commands in a context menu of its own; on Windows each command added is also
// appended to the system menu of the title bar at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vlx {

class SystemMenu {
 public:
  struct Item {
    bool separator = false;
    std::uint32_t command_id = 0;
    std::u16string text;  // '&' marks the mnemonic
  };

  // The window layer's own menu that every item goes to once it is added; none: the items
  // are only listed.
  void ShowIn(std::function<void(const Item&)> window_menu) { window_menu_ = std::move(window_menu); }

  void AppendSeparator() { Append({true, 0, {}}); }
  void AppendItem(std::uint32_t command_id, std::u16string text) { Append({false, command_id, std::move(text)}); }
  const std::vector<Item>& Items() const { return items_; }
  // True when at least one command (not only separators) was added.
  bool HasCommands() const {
    for (const Item& item : items_) {
      if (!item.separator) return true;
    }
    return false;
  }
  // True when `command_id` (low four bits ignored) is one of the commands added.
  bool HasCommand(std::uint32_t command_id) const {
    for (const Item& item : items_) {
      if (!item.separator && (item.command_id & 0xFFF0u) == (command_id & 0xFFF0u)) return true;
    }
    return false;
  }

 private:
  void Append(Item item) {
    if (window_menu_) window_menu_(item);
    items_.push_back(std::move(item));
  }

  std::function<void(const Item&)> window_menu_;
  std::vector<Item> items_;
};

}  // namespace vlx
