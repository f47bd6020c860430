// The commands a dialog adds to its window menu (the system menu of its title bar). Each
// command added is appended to the window's own menu at once; a choice of it arrives at the
// dialog's OnSysCommand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HMENU__;

namespace vlx {

class SystemMenu {
 public:
  struct Item {
    bool separator = false;
    std::uint32_t command_id = 0;
    std::u16string text;  // '&' marks the mnemonic
  };

  // The window's menu that the items go to; null: they are only listed.
  void Attach(HMENU__* menu) { menu_ = menu; }

  void AppendSeparator();
  void AppendItem(std::uint32_t command_id, std::u16string text);
  const std::vector<Item>& Items() const { return items_; }
  // True when at least one command (not only separators) was added.
  bool HasCommands() const;
  // True when `command_id` (low four bits ignored) is one of the commands added.
  bool HasCommand(std::uint32_t command_id) const;

 private:
  HMENU__* menu_ = nullptr;
  std::vector<Item> items_;
};

}  // namespace vlx
