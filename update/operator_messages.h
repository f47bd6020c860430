// The engine's view of the operator: numbered strings from the resource module in use, and
// the one message box routine. The application (resources/) implements it over its resources and a
// sink that shows, prints or records the box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "update/message_box_types.h"

namespace vlx {

class OperatorMessages {
 public:
  virtual ~OperatorMessages() = default;

  // Text of string `id` in the resource module in use; empty when it has no such string.
  virtual std::u16string LoadResString(std::uint32_t id) const = 0;

  // Shows `text` in a modal box of `type` with the caption of string 500, and returns the
  // button that closed it. May be called from the worker and the GUI thread at once.
  virtual std::int32_t MessageBox(std::u16string_view text, std::uint32_t type) = 0;
};

}  // namespace vlx
