// What the desktop program's start-up writes to standard error, the same on every system: why
// a resource library cannot be used, libraries refused for their size, and what a run saw
// beside its result.
#pragma once

#include <ostream>
#include <string>

#include "app/resource_choice.h"
#include "app/resource_module.h"
#include "update/update_controller.h"

namespace vlx {

// What keeps the main dialog (template `template_id`) of `module` from being built;
// `window_problem` is the window layer's own word on it (DialogBase::CreateFailure).
std::string MainDialogProblem(const ResourceModule& module, std::uint32_t template_id,
                              const std::string& window_problem);

// One line for each library refused unread for its size; `library_path` is its path in UTF-8.
void WriteOversizedLibrary(std::ostream& err, const std::string& library_path, std::uint64_t file_size);

// The findings of a run beside its result, and the closing warning when a run that succeeded
// saw any.
void WriteRunFindings(std::ostream& err, const RunReport& report);

}  // namespace vlx
