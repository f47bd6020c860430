// The commands a dialog adds to its window menu. The window manager owns the title-bar menu
// on this desktop, so the dialog shows these commands in its own context menu (right click,
// the Menu key or Shift+F10) and sends the chosen one to OnSysCommand.
#pragma once

#include <cstdint>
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

  void AppendSeparator() { items_.push_back({true, 0, {}}); }
  void AppendItem(std::uint32_t command_id, std::u16string text) {
    items_.push_back({false, command_id, std::move(text)});
  }
  const std::vector<Item>& Items() const { return items_; }
  // True when at least one command (not only separators) was added.
  bool HasCommands() const {
    for (const Item& item : items_) {
      if (!item.separator) return true;
    }
    return false;
  }

 private:
  std::vector<Item> items_;
};

}  // namespace vlx
