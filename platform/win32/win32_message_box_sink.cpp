#include "platform/win32/win32_message_box_sink.h"

#include <string>

#include "platform/win32/utf.h"

#include <windows.h>

namespace vlx {

std::int32_t Win32MessageBoxSink::ShowMessageBox(std::u16string_view caption, std::u16string_view text,
                                                 std::uint32_t type) {
  const std::wstring wide_caption = win32::ToWide(caption);
  const std::wstring wide_text = win32::ToWide(text);
  HWND owner = owner_.load();
  if (owner != nullptr && !IsWindow(owner)) owner = nullptr;
  // Without an owner the box must still come to the front: it may be the program's only
  // window (a missing control file).
  const UINT flags = type | (owner == nullptr ? MB_SETFOREGROUND | MB_TASKMODAL : 0);
  return MessageBoxW(owner, wide_text.c_str(), wide_caption.c_str(), flags);
}

}  // namespace vlx
