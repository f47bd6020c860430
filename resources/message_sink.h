// Where a message box ends up: the GUI shows a window, the command-line updater prints a
// line, tests record. The routine in front of it has already chosen the caption and added
// the default icon, so a sink shows exactly what it is given.
#pragma once

#include <cstdint>
#include <string_view>

#include "update/message_box_types.h"

namespace vlx {

class MessageBoxSink {
 public:
  virtual ~MessageBoxSink() = default;
  // Shows a modal box and returns the button that closed it (IDOK, ...). May be called
  // from several threads at once.
  virtual std::int32_t ShowMessageBox(std::u16string_view caption, std::u16string_view text,
                                      std::uint32_t type) = 0;
};

}  // namespace vlx
