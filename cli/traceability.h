// What ties a run's report to the unit and to the files used: the unit's serial number, the
// control file's title and version, and the SHA-256 of the firmware image the run read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "update/update_descriptor.h"

namespace vlx::cli {

// The SHA-256 of `bytes` as the reports write it: 64 lower-case hexadecimal digits.
std::string Sha256Text(std::span<const std::uint8_t> bytes);

// Adds "serial_number" (the unit's as a number, null unless it was read), "title" and
// "version" (the control file's, as the file writes them: the title without the
// `caption_suffix` it was read with; null when the file was not read) and "image_sha256" (of
// the bytes the run read; null when it read none or not the whole file).
void AddTraceability(nlohmann::json& report, std::optional<std::uint32_t> serial_number,
                     const UpdateDescriptor* control, std::u16string_view caption_suffix,
                     const std::optional<std::string>& image_sha256);

}  // namespace vlx::cli
