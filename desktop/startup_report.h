// What the desktop program's start-up writes to standard error, the same on every system: why
// a resource library cannot be used, libraries refused for their size, and what a run saw
// beside its result.
#pragma once

#include <string>
#include <string_view>

#include "resources/resource_choice.h"
#include "resources/resource_module.h"
#include "platform/dialog/dialog_core.h"
#include "update/operator_messages.h"
#include "update/update_controller.h"

namespace vlx {

// What keeps the main dialog (template `template_id`) of `module` from being built;
// `window_problem` is the window layer's own word on it (DialogBase::CreateFailure).
std::string MainDialogProblem(const ResourceModule& module, std::uint32_t template_id,
                              const std::string& window_problem);

// The line for a library refused unread for its size, from the string table of `messages` and
// made safe like the others.
std::u16string OversizedLibraryText(std::u16string_view library_path, std::uint64_t file_size,
                                    const OperatorMessages& messages);

// The findings of a run beside its result, one line each, and the closing warning when a run
// that succeeded saw any; empty when it saw none. From the string table of `messages`, made
// safe for a terminal or a log (a resource library is outside input).
std::u16string RunFindingsText(const RunReport& report, const OperatorMessages& messages);

// What the program did when the desktop session wanted to end during a run, one line, from
// the string table of `messages` and made safe likewise.
std::u16string SessionEndText(SessionEndEvent event, const OperatorMessages& messages);

// The line a stop signal writes (the program goes on until a run under way has reported).
std::u16string StopNoticeText(const OperatorMessages& messages);

}  // namespace vlx
