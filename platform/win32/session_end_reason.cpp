// Apart from the window code: the resource headers and the system's headers share names.
#include "platform/win32/session_end_reason.h"

#include "resources/resource.h"
#include "resources/resource_choice.h"
#include "platform/win32/user_language.h"
#include "platform/win32/win32_program_files.h"

namespace vlx::win32 {

std::u16string SessionEndHoldReason() {
  Win32ProgramFiles files;
  const ResourceChoice choice = ChooseResourceModule(files, UserLanguage());
  return choice.module->FindString(IDS_SESSION_END_HOLD).value_or(std::u16string());
}

}  // namespace vlx::win32
