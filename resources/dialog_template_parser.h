// Reads a dialog template resource, in the extended form (version 1, signature 0xFFFF) or
// the classic one, into a DialogTemplate.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "resources/dialog_template.h"

namespace vlx {

// Bounds of a template that the window layer can build. More controls than any dialog has
// are refused (tens of thousands of overlapping siblings exhaust the stack when painted), and
// so are positions and sizes beyond what a screen shows (a huge dialog takes gigabytes of
// window memory; a negative size gives a window that never shows). Dialog units.
inline constexpr std::size_t kMaxDialogControls = 1024;
inline constexpr std::int16_t kMaxDialogExtent = 2048;

// The template, or nothing when any field, text or item runs past the end of `bytes`, or
// when it lies outside the bounds above. `bytes` must start where the resource starts:
// items are aligned to four bytes from there.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const std::uint8_t> bytes);

// Why ParseDialogTemplate refuses `bytes`, in a few English words for a message to a person
// ("it is empty", "it lists 40000 controls; at most 1024 are accepted"); empty when it
// accepts them.
std::string DialogTemplateProblem(std::span<const std::uint8_t> bytes);

}  // namespace vlx
