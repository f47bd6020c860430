// The text the Windows programs give the system while they hold off a logoff or shutdown.
#pragma once

#include <string>

namespace vlx::win32 {

// String IDS_SESSION_END_HOLD in the user's language, from the resource module the programs
// use (resource_choice.h); empty when it has none.
std::u16string SessionEndHoldReason();

}  // namespace vlx::win32
