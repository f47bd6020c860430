// The message box routine's sink on a terminal: each box becomes a line of the console and
// is closed with OK at once, since nobody is there to press a button.
#pragma once

#include "resources/message_sink.h"
#include "cli/console.h"
#include "update/message_box_types.h"

namespace vlx::cli {

class ConsoleMessageSink final : public MessageBoxSink {
 public:
  explicit ConsoleMessageSink(Console& console) : console_(console) {}

  std::int32_t ShowMessageBox(std::u16string_view caption, std::u16string_view text,
                              std::uint32_t type) override {
    console_.ShowBox(caption, text, type);
    return IDOK;
  }

 private:
  Console& console_;
};

}  // namespace vlx::cli
