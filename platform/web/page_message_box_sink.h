// Message boxes shown by the page: the engine is suspended until the user closes the box on
// the page (page_imports.js), as a modal box suspends the desktop program's worker.
#pragma once

#include "resources/message_sink.h"

namespace vlx::web {

class PageMessageBoxSink final : public MessageBoxSink {
 public:
  std::int32_t ShowMessageBox(std::u16string_view caption, std::u16string_view text,
                              std::uint32_t type) override;
};

}  // namespace vlx::web
