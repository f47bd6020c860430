// Message boxes as the system's own (MessageBoxW). A box is modal and owned by the main dialog
// while that exists.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "resources/message_sink.h"

struct HWND__;

namespace vlx {

class Win32MessageBoxSink final : public MessageBoxSink {
 public:
  // The window that owns the boxes (the main dialog); null for none.
  void SetOwner(HWND__* owner) { owner_.store(owner); }
  HWND__* Owner() const { return owner_.load(); }

  // Any thread may ask: the system's box runs its own message loop on the asking thread.
  std::int32_t ShowMessageBox(std::u16string_view caption, std::u16string_view text,
                              std::uint32_t type) override;

 private:
  std::atomic<HWND__*> owner_{nullptr};
};

}  // namespace vlx
