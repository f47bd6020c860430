// What ties a run's report to the unit and to the files used: the unit's serial number, the
// control file's title and version, and the SHA-256 of the firmware image file.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "update/program_files.h"
#include "update/update_controller.h"
#include "update/update_descriptor.h"

namespace vlx::cli {

// SHA-256 (64 hex digits) of the whole image file in `folder`, read as the run reads it
// (exclusively, at most kMaxImageFileSize bytes); nothing when it cannot be read whole.
std::optional<std::string> ImageFileSha256(ProgramFiles& files, std::u16string_view folder);

// Adds "serial_number" (the unit's, null unless it was read), "title" and "version" (the
// control file's, as the file writes them: the title without the `caption_suffix` that the
// descriptor carries; null when the file was not read) and "image_sha256" (null when unknown).
void AddTraceability(nlohmann::json& report, const RunReport* run, const UpdateDescriptor* control,
                     std::u16string_view caption_suffix, const std::optional<std::string>& image_sha256);

}  // namespace vlx::cli
