// The engine's view of the operator: numbered strings from the resource module in use, and
// the one message box routine. The application (app/) implements it over its resources and a
// sink that shows, prints or records the box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vlx {

// Box types (buttons in the low four bits, icon in the next four), with the values a dialog
// application uses, so that a type read from anywhere means the same.
inline constexpr std::uint32_t MB_OK = 0x00;
inline constexpr std::uint32_t MB_OKCANCEL = 0x01;
inline constexpr std::uint32_t MB_ABORTRETRYIGNORE = 0x02;
inline constexpr std::uint32_t MB_YESNOCANCEL = 0x03;
inline constexpr std::uint32_t MB_YESNO = 0x04;
inline constexpr std::uint32_t MB_RETRYCANCEL = 0x05;
inline constexpr std::uint32_t MB_TYPEMASK = 0x0F;
inline constexpr std::uint32_t MB_ICONHAND = 0x10;
inline constexpr std::uint32_t MB_ICONQUESTION = 0x20;
inline constexpr std::uint32_t MB_ICONEXCLAMATION = 0x30;
inline constexpr std::uint32_t MB_ICONINFORMATION = 0x40;
inline constexpr std::uint32_t MB_ICONMASK = 0xF0;

// Buttons that close a box.
inline constexpr std::int32_t IDOK = 1;
inline constexpr std::int32_t IDCANCEL = 2;
inline constexpr std::int32_t IDYES = 6;
inline constexpr std::int32_t IDNO = 7;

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
