// A dialog template as a plain structure, read from either template form (the extended one
// and the classic one). Positions and sizes are in dialog units.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vlx {

// A name in a resource or template is either a number (ordinal) or a text.
struct NameOrOrdinal {
  std::optional<std::uint16_t> ordinal;
  std::u16string text;
  bool empty() const { return !ordinal && text.empty(); }
  friend bool operator==(const NameOrOrdinal&, const NameOrOrdinal&) = default;
};

struct DialogControl {
  std::uint32_t id = 0;              // 0xFFFF / 0xFFFFFFFF for "no id" (-1)
  std::uint32_t style = 0;
  std::uint32_t ex_style = 0;
  std::uint32_t help_id = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  // Class name; the predefined ordinals are mapped to their names: 0x80 "Button",
  // 0x81 "Edit", 0x82 "Static", 0x83 "ListBox", 0x84 "ScrollBar", 0x85 "ComboBox"; other
  // ordinals become "#<number>". A class given by name keeps the spelling of the template,
  // which resource compilers may have upper-cased ("SYSLINK"): compare class names without
  // case, as the window system does.
  std::u16string class_name;
  NameOrOrdinal text;                // an ordinal text names a resource (an icon, say)
  std::vector<std::uint8_t> creation_data;
};

struct DialogTemplate {
  bool extended = false;             // read from the extended form
  std::uint32_t style = 0;
  std::uint32_t ex_style = 0;
  std::uint32_t help_id = 0;
  std::int16_t x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu;
  NameOrOrdinal window_class;
  std::u16string caption;
  // Present when the style holds DS_SETFONT (0x40) or DS_SHELLFONT.
  std::uint16_t point_size = 0;
  std::uint16_t weight = 0;
  bool italic = false;
  std::uint8_t charset = 0;
  std::u16string typeface;
  std::vector<DialogControl> controls;
};

// Window and dialog style bits that the window layer interprets.
inline constexpr std::uint32_t WS_POPUP = 0x80000000u;
inline constexpr std::uint32_t WS_CHILD = 0x40000000u;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000u;
inline constexpr std::uint32_t WS_DISABLED = 0x08000000u;
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000u;
inline constexpr std::uint32_t WS_BORDER = 0x00800000u;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000u;
inline constexpr std::uint32_t WS_GROUP = 0x00020000u;
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000u;
inline constexpr std::uint32_t WS_EX_APPWINDOW = 0x00040000u;
inline constexpr std::uint32_t DS_SETFONT = 0x40u;
inline constexpr std::uint32_t DS_MODALFRAME = 0x80u;
inline constexpr std::uint32_t DS_FIXEDSYS = 0x0008u;
inline constexpr std::uint32_t DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;
inline constexpr std::uint32_t BS_PUSHBUTTON = 0x0u;
inline constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x1u;
inline constexpr std::uint32_t SS_LEFT = 0x0u;
inline constexpr std::uint32_t SS_ICON = 0x3u;
inline constexpr std::uint32_t SS_NOPREFIX = 0x80u;
inline constexpr std::uint32_t LWS_RIGHT = 0x0020u;

}  // namespace vlx
