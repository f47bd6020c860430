// The bytes of a dialog template for the system's dialog manager, written from what the
// resource reader accepted, so that the system never reads a resource library's own bytes.
//
// Only what the window layer shows is written: push buttons, statics (text, frames, icons
// whose image the layer sets itself), progress bars and link controls. A control of any other
// class, or a static that would have the system load a picture, becomes an empty static of
// its size, so a dialog from an unusual resource library still opens. Menus, window classes
// and creation data are left out.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/dialog_template.h"

namespace vlx {

// Static styles that tell what a static shows.
inline constexpr std::uint32_t kStaticTypeMask = 0x1Fu;
inline constexpr std::uint32_t kStaticBitmap = 0x0Eu;
inline constexpr std::uint32_t kStaticOwnerDraw = 0x0Du;
inline constexpr std::uint32_t kStaticEnhancedMetafile = 0x0Fu;

// Extended-form template bytes of `dialog`, with the window style bits `clear_style` taken
// away (WS_VISIBLE: the layer shows the window itself once it is initialised). The result is
// to be passed as it is; its first byte is aligned as the system needs it.
std::vector<std::uint8_t> WriteDialogTemplate(const DialogTemplate& dialog, std::uint32_t clear_style);

// True when the class name (compared without case) is one the template keeps.
bool IsShownControlClass(const std::u16string& class_name);

}  // namespace vlx
