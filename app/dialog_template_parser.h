// Reads a dialog template resource, in the extended form (version 1, signature 0xFFFF) or
// the classic one, into a DialogTemplate.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "app/dialog_template.h"

namespace vlx {

// The template, or nothing when any field, text or item runs past the end of `bytes`.
// `bytes` must start where the resource starts: items are aligned to four bytes from there.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const std::uint8_t> bytes);

}  // namespace vlx
