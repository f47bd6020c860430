// Notification codes and system command ids with the values a dialog application uses, so
// that a handler bound to a code means the same as in any dialog of that kind. They are the
// system's own values on Windows: the window layer there hands them through unchanged.
//
// The system's headers define the same names as macros; a source file of a window layer that
// includes them includes this header first.
#pragma once

#include <cstdint>

namespace vlx {

// WM_COMMAND codes of a push button.
inline constexpr std::uint32_t BN_CLICKED = 0;
// WM_NOTIFY codes of the common controls (NM_FIRST - n).
inline constexpr std::uint32_t NM_CLICK = 0xFFFFFFFEu;
inline constexpr std::uint32_t NM_RETURN = 0xFFFFFFFCu;

// System commands; the low four bits are the system's own and are masked off by handlers.
inline constexpr std::uint32_t SC_CLOSE = 0xF060;

// What a WM_NOTIFY handler receives: the control, the code, and for a link control which of
// its links was activated (0 for the first).
struct NotifyHeader {
  std::uint32_t id_from = 0;
  std::uint32_t code = 0;
  int link_index = 0;
};

}  // namespace vlx
