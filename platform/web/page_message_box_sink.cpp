/*
 * Hands a message box's caption, text and type to the page's JavaScript and returns the number the
 * page answers as the button id.
 */
#include "platform/web/page_message_box_sink.h"

#include <cstdint>

namespace vlx::web {

extern "C" int vlx_web_message_box(const char16_t* caption, int caption_length, const char16_t* text,
                                   int text_length, std::uint32_t type);

std::int32_t PageMessageBoxSink::ShowMessageBox(std::u16string_view caption, std::u16string_view text,
                                                std::uint32_t type) {
  // Each string goes as a pointer plus its UTF-16 length.
  return vlx_web_message_box(caption.data(), static_cast<int>(caption.size()), text.data(),
                             static_cast<int>(text.size()), type);
}

}  // namespace vlx::web
