// Builds the widget of one control of a dialog template: Button (push and default push),
// Static (text, icon, frames), msctls_progress32 and SysLink, with class names compared
// without regard to case. A class this layer does not know gets an inert, empty widget of the
// control's size, so that a dialog from an unusual resource library still opens.
#pragma once

#include <QWidget>

#include "resources/dialog_template.h"
#include "resources/resource_module.h"
#include "platform/qt/dialog_units.h"

namespace vlx {

enum class ControlKind { kPushButton, kText, kIcon, kFrame, kProgressBar, kLink, kUnknown };

struct CreatedControl {
  QWidget* widget = nullptr;
  ControlKind kind = ControlKind::kUnknown;
};

// Static styles beyond those of resources/dialog_template.h that the factory interprets.
inline constexpr std::uint32_t SS_TYPEMASK = 0x1Fu;
inline constexpr std::uint32_t SS_CENTER = 0x1u;
inline constexpr std::uint32_t SS_RIGHT = 0x2u;
inline constexpr std::uint32_t SS_SIMPLE = 0xBu;
inline constexpr std::uint32_t SS_LEFTNOWORDWRAP = 0xCu;
inline constexpr std::uint32_t SS_REALSIZECONTROL = 0x40u;
inline constexpr std::uint32_t SS_CENTERIMAGE = 0x200u;
inline constexpr std::uint32_t SS_SUNKEN = 0x1000u;
inline constexpr std::uint32_t BS_TYPEMASK = 0xFu;
inline constexpr std::uint32_t PBS_VERTICAL = 0x4u;
inline constexpr std::uint32_t WS_EX_CLIENTEDGE = 0x200u;
inline constexpr std::uint32_t WS_EX_STATICEDGE = 0x20000u;

// Creates the control as a child of `parent` at its place in pixels, with its text, border,
// visibility, enabled state and focus policy (tab stops take focus from the keyboard).
// Icons named by the control's text come from `resources`.
CreatedControl CreateControl(const DialogControl& control, const ResourceModule& resources,
                             const DialogBaseUnits& units, QWidget* parent);

// A static's text without mnemonic markers: "&&" stands for "&", a single "&" is dropped.
QString StripMnemonics(const QString& text);

}  // namespace vlx
